// FightHooks: the frame-script API's operations that start persons from
// scripts: a monster wave from the monster table (`createPersons`) and the
// persons a game sprite spawns (`addPersons`).
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/movie/ExecKScript.h"
#include "fight/FightHooks.h"
#include "fight/person/BasicPerson.h"
#include "fight/person/KAI.h"
#include "fight/scene/CameraLogic.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "hanzi/PinYinUtil.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Members.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;

// Splits at "|", keeping empty parts out.
Value splitIds(const std::string& ids) {
    Value out = Value::array();
    std::size_t at = 0;
    // The bound is inclusive so that a trailing bar ends cleanly: "12||7|" gives "12" and "7", and
    // the last pass starts at the end of the text, finds an empty part and breaks. An empty text
    // gives an empty array.
    while (at <= ids.size()) {
        const std::size_t bar = ids.find('|', at);
        const std::string part = ids.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
        if (!part.empty()) out.asArray()->push(Value(part));
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    return out;
}

// Uses the camera logic's edges when the scene has one, else the scene's own camera values.
double viewLeft(KWorld& w) { return w.cl ? w.cl->left() : w.getCameraLeft(); }
double viewRight(KWorld& w) { return w.cl ? w.cl->right() : w.getCameraRight(); }

// The wave's monsters, last queued first, just outside the view on their side.
void enterWave(const Value& rows, int dir) {
    const std::shared_ptr<KWorld> world = KWorld::instance;
    const pf::Array* list = rows.arrayPtr();
    if (!world || !list) return;
    // A copy, so nothing done while persons are being made can disturb the loop.
    const std::vector<Value> items = list->items();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto person = Util::newPerson(it->get("model"), it->get("mcName")).asHost<KGameSprite>();
        if (!person) continue;
        person->setFightData(*it);
        world->addPerson(person, Util::getRandom() < 0.5 ? 1 : 2);
        // One body width beyond the edge: with a view from 200 to 1000 and a width of 80, dir -1
        // gives x 120 and any other value gives 1080.
        person->setX(dir == -1 ? viewLeft(*world) - person->width() : viewRight(*world) + person->width());
        if (auto ai = person->getAi().asHost<KAI>()) {
            ai->isAutoStart = true;
            ai->start();
        }
    }
}

// Picks random rows of the monster table, queues their models for loading and lets enterWave bring
// the monsters in once the load is done. The picks and the side are also left on the host in cpArr
// and cDir.
void createPersons(ExecKScript& host, KWorld& world, const std::string& ids, int maxNum) {
    host.cDir = 1;
    if (auto owner = std::dynamic_pointer_cast<KGameSprite>(host.clipDisplay())) {
        // The wave's side is the opposite of the owner's direction: an owner with direction 1
        // gives -1, the left edge. Without an owning sprite it stays 1, the right.
        host.cDir = -owner->gameDirection();
        // For a sprite's script maxNum caps its whole group, not the wave: with 3 asked and two
        // others of the group present, one monster is added; with three present, none. The owner
        // itself isn't counted.
        for (auto it = world.persons.rbegin(); it != world.persons.rend(); ++it)
            if (*it && it->get() != owner.get() && (*it)->group() == owner->group())
                if (--maxNum <= 0) return;
    }
    if (maxNum <= 0) return;
    const Value choices = splitIds(ids);
    KAssetManager& assets = KAssetManager::getInstance();
    const Value sheet = assets.readJson("/res/" + Util::vmDir + "/guaiwuNPCbiao.jobj").get("怪物表");
    if (!sheet.isObject()) return;
    host.cpArr = Value::array();
    for (int i = 0; i < maxNum; ++i) {
        // Drawn anew on each pass, so one id can come up several times. A pass whose id has no row
        // is skipped, not repeated, and the wave is then smaller than maxNum.
        const Value id = Util::getRandomStr(choices);
        if (id.isNullish()) continue;
        const Value entry = sheet.get(std::string_view(id.toString()));
        const pf::Array* entryRows = entry.arrayPtr();
        if (!entryRows || entryRows->length() == 0) continue;
        const Value row = entryRows->get(0);
        assets.addLoad(row.get("model").toString(), Value("person"));
        host.cpArr.asArray()->push(row);
    }
    if (host.cpArr.length() == 0) return;
    // The callback holds its own rows and side, as the load may finish after a later wave has put
    // a new array on the host.
    const Value rows = host.cpArr;
    const int dir = host.cDir;
    // Shared by all copies of the callback, so the wave enters once even if full progress is
    // reported again.
    auto entered = std::make_shared<bool>(false);
    assets.loadQueue([rows, dir, entered](double progress) {
        if (progress < 1 || *entered) return;
        *entered = true;
        enterWave(rows, dir);
    });
}

// An AI model name from the library's file and the symbol stays one file
// name of the table folder.
bool oneFileName(const std::string& name) {
    // Refuses an empty name, path separators, ".." and an embedded null character, since the name
    // is joined into a file path.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

void spawnOne(const std::weak_ptr<KGameSprite>& weakOwner, const Value& lib, const Value& mcName) {
    auto owner = weakOwner.lock();
    const std::shared_ptr<KWorld> world = KWorld::instance;
    // This runs from a timer, so the owner may have been disposed and the scene may have gone
    // since addPersons was called.
    if (!owner || owner->isDisposing() || owner->isDisposed() || !world) return;
    // A symbol the library lacks makes no person.
    if (!Util::getMcObject(lib, mcName.toString()).isObject()) return;
    auto person = Util::newPerson(lib, mcName).asHost<KGameSprite>();
    if (!person) return;
    // A person without a symbol object is disposed before it joins the scene.
    if (person->mcObj().isNullish()) {
        person->dispose();
        return;
    }
    person->prop_user = owner;
    // Position, fight data, group and border settings come from the owner before the person is
    // added, so it doesn't join the scene with default values.
    person->setX(owner->x());
    owner->setPropFightData(*person, 0.1);
    person->group(owner->group());
    person->spriteAutoSkip = owner->spriteAutoSkip;
    person->isCheckWorldBorder = owner->isCheckWorldBorder;
    world->addPerson(person, owner->line());
    // Its AI model, when the table folder has one for it.
    try {
        std::string file = lib.get("fileName").isNullish() ? std::string() : lib.get("fileName").toString();
        // Only the last extension is cut: "wolf.swf" with the symbol "root" gives "wolf_AI";
        // another symbol adds "_" and its pinyin before "_AI".
        if (const auto dot = file.rfind('.'); dot != std::string::npos) file.erase(dot);
        std::string name = file;
        if (person->mcName() != "root") name += "_" + PinYinUtil::toPinyin(person->mcName());
        name += "_AI";
        // From here on a return or an exception costs only the AI model; the person is already in
        // the scene and stays there.
        if (!Util::newFile || !oneFileName(name)) return;
        const Util::FileRef ref = Util::newFile(Util::tmpDirectoryPath + "/res/" + Util::vmDir + "/" + name + ".jobj");
        if (!ref.exists) return;
        if (auto ai = person->getAi().asHost<KAI>()) {
            ai->setAIModel(Value(name));
            ai->start();
        }
    } catch (const std::exception&) {
    }
}

void addPersons(ExecKScript& host, const std::string& mcName, int num, const Value& libArg, double delayRandTime) {
    auto owner = std::dynamic_pointer_cast<KGameSprite>(host.clipDisplay());
    if (!owner) return;
    Value lib = libArg;
    // A null library means the owner's own, and a string is looked up by name among the loaded
    // assets. Anything that isn't an object after that starts nobody.
    if (lib.isNullish()) lib = owner->libObj();
    else if (lib.isString()) lib = KAssetManager::getInstance().getLibObj(lib.toString());
    if (!lib.isObject()) return;
    // Weak, so that waiting timers don't keep the owner alive.
    std::weak_ptr<KGameSprite> weak = owner;
    const Value symbol(mcName);
    // Each person gets its own random delay below delayRandTime: 500 with a draw of 0.4 waits 200
    // ms. A num of 0 or less starts none.
    for (int i = 0; i < num; ++i)
        KSetTimeout::getInstance().setTimeout([weak, lib, symbol] { spawnOne(weak, lib, symbol); },
                                              delayRandTime * Util::getRandom());
}

}  // namespace

namespace FightHooks {

Value personsOperation(ExecKScript& host, std::string_view name, std::span<const Value> argv) {
    const pf::Args a(argv);
    KWorld* world = KWorld::instance.get();
    // Both operations need a scene. The answer is null in every case, including an unknown name,
    // because the persons appear later, from callbacks.
    if (!world) return Value::null();
    if (name == "createPersons") {
        createPersons(host, *world, a.str(0), static_cast<int>(a.num(1, 3)));
    } else if (name == "addPersons") {
        addPersons(host, a.str(0), static_cast<int>(a.num(1, 0)), a.val(2), a.num(3, 500));
    }
    return Value::null();
}

}  // namespace FightHooks
