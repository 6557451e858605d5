// Reads arbitrary bytes as the fight's text inputs, the way the fight
// reads them:
//   - as a key script ("MS KEY down|up" lines), replayed on a fighter in a
//     scene through the pad (KContral::contral) at the keys' times;
//   - as each fight table file (".jobj": AMF 3, else JSON text) in the app's
//     folder (res/vmserver/): the role's fight data and level rows, the
//     monster rows, the skill rows and contents, and a fighter that takes
//     the monster rows as its fight data and runs the lasting-effect rows
//     of the skill table, for some frames.
// The seeds are the content pack's fight tables and the fight demo's key
// scripts.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "fight/hud/KContral.h"
#include "fight/hud/KeyScript.h"
#include "fight/hud/RoleInfo.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "support/FightStage.h"
#include "support/KmcBuilder.h"

namespace {

using pf::Value;

constexpr const char* kTables[] = {"guaiwuNPCbiao.jobj", "jinengbiao.jobj", "renwushujubiao.jobj",
                                   "daojubiao.jobj", "chixuxiaoguocanshu.jobj"};
// Rows of one sheet looked at, at most.
constexpr std::size_t kMaxRows = 8;

// A fighter's library: idle, walk and attack labels over one picture, a body
// box on every frame.
const std::vector<std::uint8_t>& fighterBytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        pf::test::KmcBuilder b("fighter");
        b.symbol("root").frames(12).frameTime(66).label("待机", 0, 4).label("移动", 4, 8).label("攻击", 8, 12).layer(
            {pf::test::KmcBuilder::key("img_body").at(-40, -160).span(11)});
        for (int f = 0; f < 12; ++f) b.symbol("root").area(f, "body", -40, -160, 80, 160);
        b.picture("atlas", "img_body", 8, 8, 0xFF996633);
        return b.bytes();
    }();
    return bytes;
}

// A meadow: a floor band between y 400 and 600 on a stage of 2560 × 640.
std::shared_ptr<KWorld> meadow(FightStage& fight) {
    static const std::vector<std::uint8_t> bytes = [] {
        pf::test::KmcBuilder b("meadow");
        b.symbol("root")
            .set("screenH", 640)
            .set("screenW", 2560)
            .set("floor", 400)
            .set("floorHeight", 200)
            .set("floorWidth", 2560)
            .layer({pf::test::KmcBuilder::key("img_ground").name("地面")});
        b.picture("atlas", "img_ground", 8, 8, 0xFF336699);
        return b.bytes();
    }();
    std::optional<Value> lib = KAssetManager::decodeLibrary(bytes);
    if (!lib) return nullptr;
    KAssetManager::getInstance().kmcNext(*lib, 1);
    return fight.scene(*lib);
}

std::shared_ptr<KGameSprite> fighter(KWorld& scene) {
    std::optional<Value> lib = KAssetManager::decodeLibrary(fighterBytes());
    if (!lib) return nullptr;
    KAssetManager::getInstance().kmcNext(*lib, 1);
    auto person = KGameSprite::create(*lib, "root");
    scene.addPerson(person, 1);
    scene.flushDepth();
    person->setX(FightStage::kViewW / 2);
    person->gotoAndPlayLabel("待机");
    return person;
}

// The first keys of a sheet of the table.
std::vector<std::string> idsOf(const Value& sheet) {
    std::vector<std::string> ids;
    if (auto o = sheet.asObject())
        for (const auto& [key, value] : *o) {
            if (ids.size() == kMaxRows) break;
            ids.push_back(key);
        }
    return ids;
}

void keyScript(FightStage& fight, std::string_view text) {
    KeyScript script = KeyScript::parse(text);
    std::shared_ptr<KWorld> scene = meadow(fight);
    std::shared_ptr<KGameSprite> person = scene ? fighter(*scene) : nullptr;
    if (!person) return;
    auto press = [&person](const std::string& key, bool down) { KContral::contral(key, person, down); };
    // At most two seconds of the script, 30 frames a second.
    for (int frame = 0; frame < 60; ++frame) {
        script.sendDue(frame * 1000.0 / 30, press);
        fight.frames(1);
    }
    person->dispose();
}

// Every container of the tables as read, to release after the input (a
// hostile file may hold cycles).
std::vector<Value> readTables() {
    std::vector<Value> read;
    for (const char* name : kTables) {
        const Value table = KAssetManager::getInstance().readJson("/res/" + Util::vmDir + "/" + name);
        read.push_back(FightStage::containersOf(table));
    }
    return read;
}

void tables(FightStage& fight, const std::uint8_t* data, std::size_t size, std::vector<Value>& read) {
    const std::filesystem::path dir = fight.appDir() / "res" / Util::vmDir;
    std::filesystem::create_directories(dir);
    for (const char* name : kTables) {
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    read = readTables();
    RoleInfo& role = RoleInfo::getInstance();
    (void)role.getFightData();
    KAssetManager& assets = KAssetManager::getInstance();
    const Value monsters = assets.readJson("/res/" + Util::vmDir + "/guaiwuNPCbiao.jobj").get(RoleInfo::MONSTER_SHEET);
    for (const std::string& id : idsOf(monsters)) (void)role.getMosterData(id);
    (void)role.getGidFromModel("fighter");
    const Value skills = assets.readJson("/res/" + Util::vmDir + "/jinengbiao.jobj");
    for (const std::string& id : idsOf(skills.get(RoleInfo::SKILL_ACTION_SHEET))) {
        (void)role.getSkillContArr(id);
        (void)role.getSkillContent(id);
    }
    for (const std::string& id : idsOf(skills.get(RoleInfo::SKILL_CONTENT_SHEET))) (void)role.getSkillContent(id);

    std::shared_ptr<KWorld> scene = meadow(fight);
    std::shared_ptr<KGameSprite> person = scene ? fighter(*scene) : nullptr;
    if (!person) return;
    for (const std::string& id : idsOf(monsters)) {
        const Value rows = monsters.get(std::string_view(id));
        if (rows.isArray() && rows.length() > 0) person->setFightData(rows.at(0));
        fight.frames(1);
    }
    for (const std::string& id : idsOf(skills.get(RoleInfo::SKILL_CONTENT_SHEET))) {
        person->addBuffer(Value::object({{"id", Value("fuzz" + id)}, {"buffer", Value(id)}}));
        fight.frames(3);
    }
    fight.frames(30);
    person->dispose();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FightStage& fight = FightStage::get();
    try {
        keyScript(fight, std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
    }
    fight.clear();
    std::vector<Value> read;
    try {
        tables(fight, data, size, read);
    } catch (const std::exception&) {
    }
    RoleInfo::dispose();
    fight.clear();
    for (const Value& table : read) KAssetManager::releaseTree(table);
    return 0;
}
