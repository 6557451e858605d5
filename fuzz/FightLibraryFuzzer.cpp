// Reads arbitrary bytes as an engine movie library (".kmc") the way the
// fight takes one in: post-processed as the asset manager does, a scene
// built of it, a person of its root symbol made by the symbol's class name
// (`Util::newPerson`) and put on the scene's first walking line, then some
// frames of the fight with the pad's keys pressed and let go on the person
// (walk, attack, the second key). The seeds are the content pack's fight
// libraries (persons, monsters, scenes, effects, the HUD).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "fight/hud/KContral.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "support/FightStage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FightStage& fight = FightStage::get();
    std::optional<pf::Value> lib = KAssetManager::decodeLibrary(std::span<const std::uint8_t>(data, size));
    if (!lib || !lib->isObject()) return 0;
    const pf::Value held = FightStage::containersOf(*lib);
    try {
        KAssetManager::getInstance().kmcNext(*lib, 1);
        std::shared_ptr<KWorld> scene = fight.scene(*lib);
        fight.frames(1);
        auto person = Util::newPerson(*lib, pf::Value("root")).asHost<KGameSprite>();
        if (person) {
            scene->addPerson(person, 1);
            scene->flushDepth();
            person->setX(FightStage::kViewW / 2);
            person->gotoAndPlayLabel("待机");
        }
        fight.frames(4);
        for (const char* key : {"right", "a", "b", "left"}) {
            if (person) KContral::contral(key, person, true);
            fight.frames(6);
            if (person) KContral::contral(key, person, false);
            fight.frames(2);
        }
        if (person) person->dispose();
    } catch (const std::exception&) {
    }
    fight.clear();
    KAssetManager::releaseTree(held);
    return 0;
}
