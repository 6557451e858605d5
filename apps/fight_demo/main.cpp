// The fight demo: brings up the runtime, the GPU stage and the engine, loads
// the content pack's fight scene ("res/scene/caodi.kmc" from the packaged
// folder) and shows it, the camera panning across it. In a desktop window
// by default (the mouse drags the scene); "--headless --frames=N
// --screenshot=FILE" draws N frames without a display on the virtual clock
// and writes the last one as a PNG; such a run plays the same way every time
// and prints the state it ended in. Scarecrows of the content pack
// ("res/person/daocaoren.kmc", made by class name through the symbol's
// className) stand on the two walking lines in depth order; the second
// swings at the fourth, who stands within its reach in the other group, and
// the hits it lands go through the damage step (a stand-in damage plug-in)
// with their hit-stop and hit clip, wear the armour down and break it, and
// are counted ("--debug-area" draws the boxes). The fight
// HUD of the content pack's HUD library ("res/ui/fightui.kmc") follows the
// first scarecrow as the player's sprite, with the pad, hp bars and a
// speech bubble. A warrior ("res/person/wushi.kmc") drills its actions,
// the first a throw whose frame launches a dart with an afterimage.
// "--effects" adds damage numbers, pop-ups and a ripple over them.
// "--defeat" defeats the third scarecrow: its drops and orbs fly out;
// "--capture" defeats it with its soul captured (the fight pauses while
// the camera zooms onto it and it fades to white). "--enter" brings a
// second bandit into the fight from a free side of the view.
// "--scene=yedong --light=6" shows the dark cave: two torches light it
// through the light map, the scarecrows cast shadows away from them and a
// dripping sound plays by distance from the camera's centre;
// "--sound-debug" draws the ambient mix over it (a red line from each
// source to the listener, the source's levels and the music's scale).
// The player's warrior ("res/person/yongshi.kmc") stands at the right end,
// and a bandit ("res/person/shanzei.kmc") walks up to it on its AI and
// attacks; persons push each other apart by weight, so a warrior walking
// into the bandit shoves it along. The keyboard plays the warrior: the
// arrows walk, jump and crouch, a attacks (held, the second swing
// follows), b plays both swings as one quick sequence with afterimages, c,
// x, y and z are the guard, dodges and the lane jump; "--keys=FILE" replays
// a key script instead (lines "MS KEY down|up", MS from the first frame;
// apps/fight_demo/shove.keys with "--bandit-wait=6000", which holds the
// bandit's AI back for that long, walks the warrior into the bandit and
// swings).
// A slime ("res/person/paopao.kmc", a simple monster) walks up the floor
// band, splits into two and big-jumps across to the bandit.
// apps/fight_demo/duel.keys walks the warrior to the bandit, jumps and
// swings until the bandit is defeated.
//
//   fight_demo [--app-dir=DIR] [--scene=NAME] [--light=N] [--pan-to=X] [--pan-ms=MS]
//              [--scale=S] [--follow[=all]] [--sprites=N] [--debug-area] [--sound-debug] [--no-hud]
//              [--no-warrior] [--effects] [--no-persons] [--no-monster] [--defeat] [--capture] [--enter]
//              [--keys=FILE] [--bandit-wait=MS]
//              [--headless --frames=N --screenshot=FILE]
#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/AppLoadFile.h"
#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/media/PlaySound.h"
#include "engine/movie/KMovieClip.h"
#include "fight/FightHooks.h"
#include "fight/effect/KDisplacementMapEffect.h"
#include "fight/hud/KContral.h"
#include "fight/hud/KeyScript.h"
#include "fight/person/BasicPerson.h"
#include "fight/person/KMoster.h"
#include "fight/hud/KFightUI.h"
#include "fight/hud/KMosterHP.h"
#include "fight/hud/KSkillIco.h"
#include "fight/hud/TalkBubbleLogic.h"
#include "fight/hud/RoleInfo.h"
#include "fight/scene/AroundSoundPlayLogic.h"
#include "fight/scene/CameraLogic.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/gpu/Event.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Stage.h"
#include "platform/io/Files.h"
#include "platform/io/Roots.h"
#include "platform/runtime/CommandLine.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"

namespace {

constexpr double kStageWidth = 1280;
constexpr double kStageHeight = 640;
constexpr int kDefaultHeadlessFrames = 90;
// A library that has not answered after this many frames is missing.
constexpr int kLoadFrames = 300;
// A headless run's engine clock starts at this date (1 January 2024, 00:00
// in Beijing) and its random draws follow this seed, one whose draws (the
// warrior's hit reactions, its rising delays) let duel.keys defeat the
// bandit in 200 frames, with or without "--effects".
constexpr double kReplayClockStartMs = 1704038400000;
constexpr std::uint64_t kReplaySeed = 3;

double numberOption(const pf::CommandLine& cmd, const char* name, double fallback) {
    auto text = cmd.value(name);
    if (!text || text->empty()) return fallback;
    char* end = nullptr;
    const double v = std::strtod(text->c_str(), &end);
    return end && *end == 0 ? v : fallback;
}

// The key script of the file, its bad lines reported.
KeyScript readKeyScript(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "fight_demo: cannot read the key script %s\n", path.c_str());
        return {};
    }
    std::stringstream text;
    text << in.rdbuf();
    return KeyScript::parse(text.str(), [&path](int line, const std::string& why) {
        std::fprintf(stderr, "fight_demo: %s:%d: %s\n", path.c_str(), line, why.c_str());
    });
}

// The keyboard's keys of the pad by name, or nothing.
const char* padKey(SDL_Keycode code) {
    switch (code) {
        case SDLK_LEFT: return "left";
        case SDLK_RIGHT: return "right";
        case SDLK_UP: return "up";
        case SDLK_DOWN: return "down";
        case SDLK_a: return "a";
        case SDLK_b: return "b";
        case SDLK_c: return "c";
        case SDLK_x: return "x";
        case SDLK_y: return "y";
        case SDLK_z: return "z";
        default: return nullptr;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const pf::CommandLine cmd = pf::CommandLine::fromMain(argc, argv);
    pf::Runtime probe;
    probe.configure(cmd);
    const bool headless = probe.isHeadless();
    pf::Runtime runtime(headless ? std::make_shared<pf::VirtualClock>() : nullptr);
    runtime.setHeadless(headless);
    int frames = static_cast<int>(numberOption(cmd, "--frames", 0));
    if (headless && frames <= 0) frames = kDefaultHeadlessFrames;

    // The engine reads the packaged folder through the host's file hooks.
    pf::io::Files::instance().setRoots(pf::io::Roots::fromOptions(cmd));
    const pf::io::Roots& roots = pf::io::Files::instance().roots();
    Util::tmpDirectoryPath = roots.storage().string();
    Util::applicationDirectoryPath = roots.application().string();
    Util::getFileByteArray = &AppLoadFile::getFileByteArray;
    Util::getFileByteArraySync = &AppLoadFile::getFileByteArraySync;
    Util::cancelSyncLoad = &AppLoadFile::cancelSyncLoad;
    Util::hostRuntime = [&runtime]() -> pf::Runtime& { return runtime; };
    // A headless run plays the same way every time: its frames move every
    // clock (the runtime's, the GPU layer's and the engine's, which starts at
    // a fixed date instead of the device's), and the random draws (hit
    // reactions, rising delays, drops, effects) follow a fixed seed. A
    // window plays on the device's time.
    if (headless) {
        Util::timestamp(kReplayClockStartMs);
        Util::setRandomSeed(kReplaySeed);
    }
    KMovieClip::registerClass();
    FightHooks::install();
    // The engine's sounds, so that the scene's ambient sounds play.
    PlaySound::install();
    pf::ModuleClasses classes("fight demo");
    FightHooks::registerClasses(classes);

    pf::gpu::GpuRuntime::Options options;
    options.stageWidth = kStageWidth;
    options.stageHeight = kStageHeight;
    options.title = "Ziver fight demo";
    options.stageColor = 0x000000;
    pf::gpu::GpuRuntime gpu(runtime, nullptr, options);
    if (!gpu.isValid()) {
        std::fprintf(stderr, "fight_demo: %s\n", gpu.error().c_str());
        return 1;
    }
    gpu.start();

    const std::string sceneName = cmd.value("--scene").value_or(PF_FIGHT_DEMO_DEFAULT_SCENE);
    auto loaded = std::make_shared<pf::Value>();
    auto answered = std::make_shared<bool>(false);
    KAssetManager& assets = KAssetManager::getInstance();
    assets.addLoad(sceneName, pf::Value("scene"), pf::Fn::make([loaded, answered](const pf::Value& lib, const pf::Value&) {
                       *loaded = lib;
                       *answered = true;
                   }));
    assets.loadStart();
    for (int i = 0; i < kLoadFrames && !*answered; ++i) runtime.step(1);
    if (!loaded->isObject()) {
        std::fprintf(stderr, "fight_demo: no scene library \"%s\" under %s/res/scene\n", sceneName.c_str(),
                     roots.application().string().c_str());
        return 1;
    }

    // The shared effect library first (hit clips, stun stars, the fire
    // trail): the scene takes its shadow textures from it.
    auto effectAnswered = std::make_shared<bool>(false);
    auto effectLib = std::make_shared<pf::Value>();
    assets.addLoad("effect", pf::Value("effect"),
                   pf::Fn::make([effectLib, effectAnswered](const pf::Value& lib, const pf::Value&) {
                       *effectLib = lib;
                       *effectAnswered = true;
                   }));
    assets.loadStart();
    for (int i = 0; i < kLoadFrames && !*effectAnswered; ++i) runtime.step(1);
    if (!effectLib->isObject()) std::fprintf(stderr, "fight_demo: no effect library \"effect\"\n");
    // The damage plug-in a fight's content brings, standing in here: each
    // landed hit takes 4 to 6 hit points (the scarecrows' armour of 60
    // breaks on the twelfth), and every fourth starts the skill table's
    // stun row; the warrior's sword takes a quarter of the bandit's hit
    // points, so that the duel of "duel.keys" ends in its defeat.
    auto landed = std::make_shared<int>(0);
    Util::pluginObj().set("underAttack", pf::Value(pf::Fn::make([landed](const pf::Value& target, const pf::Value&) {
                              const int n = ++*landed;
                              auto hit = target.asHost<KGameSprite>();
                              if (hit && hit->name() == "山贼") return pf::Value::object({{"hp", -100}});
                              pf::Value result = pf::Value::object({{"hp", -(4.0 + n % 3)}});
                              const pf::Value rows = KAssetManager::getInstance()
                                                         .getLibObj("jinengbiao.jobj")
                                                         .get("技能功能")
                                                         .get("b_dcr_xuanyun");
                              if (n % 4 == 0 && rows.isArray()) result.set("buffer", Util::clone(rows));
                              return result;
                          })));

    auto scene = KWorld::create(*loaded);
    gpu.stage().addChild(scene);
    // "--light=N" darkens the scene with light type N (6: the light map of
    // the scene's lights).
    if (auto light = numberOption(cmd, "--light", 0); light != 0) scene->lightType(static_cast<int>(light));
    // The scarecrows: one library, a sprite each, alternating lines.
    const int spriteCount = static_cast<int>(numberOption(cmd, "--sprites", 4));
    KGameSprite::isDebugArea = cmd.hasFlag("--debug-area");
    AroundSoundPlayLogic::isShowDebug = cmd.hasFlag("--sound-debug");
    std::shared_ptr<KGameSprite> attacker, sparring;
    if (spriteCount > 0) {
        auto person = std::make_shared<pf::Value>();
        auto personAnswered = std::make_shared<bool>(false);
        assets.addLoad("daocaoren", pf::Value("person"),
                       pf::Fn::make([person, personAnswered](const pf::Value& lib, const pf::Value&) {
                           *person = lib;
                           *personAnswered = true;
                       }));
        assets.loadStart();
        for (int i = 0; i < kLoadFrames && !*personAnswered; ++i) runtime.step(1);
        if (!person->isObject()) std::fprintf(stderr, "fight_demo: no person library \"daocaoren\"\n");
        for (int i = 0; person->isObject() && i < spriteCount; ++i) {
            auto sprite = Util::newPerson(*person, pf::Value("root")).asHost<KGameSprite>();
            if (!sprite) break;
            sprite->setName("稻草人" + std::to_string(i + 1));
            // Each is a fighter of the monster table's scarecrow row: hit
            // points, armour, team, rewards, skills and drops.
            sprite->setFightData(RoleInfo::getInstance().getMosterData("daocaoren"));
            // The third, who greets the player in a bubble, stands on the
            // back line, so its bubble floats clear above the pad.
            scene->addPerson(sprite, i % 2 == 0 && i != 2 ? 1 : 2);
            sprite->setX(900 + i * 260);
            sprite->gotoAndPlayLabel(i == 1 ? "攻击" : "待机");
            // The third carries a mission: its tip stands over it.
            if (i == 2) sprite->setMissionObj(pf::Value::object({{"name", pf::Value("打败稻草人")}}));
            if (i == 1) attacker = sprite;
            if (i == 3 && attacker) {
                sparring = sprite;
                sprite->group("陪练");
                sprite->setX(attacker->x() + 60);
            }
        }
        scene->flushDepth();
    }
    // The warrior of the content pack ("res/person/wushi.kmc") drills its
    // actions through the label machine: each return to idle starts the
    // next one a moment later (a throw that launches its dart, attack,
    // jump, attack with the key a pressed in its window, which chains the
    // second swing); "--no-warrior" leaves it out.
    std::shared_ptr<KGameSprite> warrior;
    int warriorLabels = 0;
    if (!cmd.hasFlag("--no-warrior")) {
        auto lib = std::make_shared<pf::Value>();
        auto libAnswered = std::make_shared<bool>(false);
        assets.addLoad("wushi", pf::Value("person"), pf::Fn::make([lib, libAnswered](const pf::Value& l, const pf::Value&) {
                           *lib = l;
                           *libAnswered = true;
                       }));
        assets.loadStart();
        for (int i = 0; i < kLoadFrames && !*libAnswered; ++i) runtime.step(1);
        warrior = lib->isObject() ? Util::newPerson(*lib, pf::Value("root")).asHost<KGameSprite>() : nullptr;
        if (!warrior) std::fprintf(stderr, "fight_demo: no person library \"wushi\"\n");
    }
    if (warrior) {
        warrior->setName("武士");
        scene->addPerson(warrior, 2);
        warrior->setX(1560);
        warrior->turnDirection(true);
        auto drill = std::make_shared<int>(0);
        KGameSprite* w = warrior.get();
        warrior->addEventListener(KGameSprite::EVENT_GOTOANDPLAYLABEL, [w, drill, &warriorLabels](pf::gpu::Event& e) {
            ++warriorLabels;
            if (e.data().toString() != "待机") return;
            const int step = (*drill)++ % 4;
            KSetTimeout::getInstance().setTimeout(
                [w, step] {
                    w->gotoAndPlayLabel(step == 0 ? "投掷" : step == 2 ? "跳" : "攻击");
                    if (step == 3) KSetTimeout::getInstance().setTimeout([w] { w->clickA(); }, 150);
                },
                600);
        });
        warrior->gotoAndPlayLabel("待机");
        scene->flushDepth();
    }
    // The player's warrior ("res/person/yongshi.kmc", a person of the
    // default person class) and a bandit of the monster table
    // ("res/person/shanzei.kmc") whose AI walks it to the warrior and
    // attacks; "--no-persons" leaves them out.
    std::shared_ptr<KGameSprite> hero, bandit;
    int banditAttacks = 0;
    // "--bandit-wait=MS": the bandit's AI starts that long after the first
    // frame (a key script may first walk the warrior into it).
    const double banditWait = numberOption(cmd, "--bandit-wait", 0);
    std::function<void()> startBanditAi;
    // A key script starts the bandit's AI with its first frame, so the duel
    // begins with both in their places.
    const bool scripted = !cmd.value("--keys").value_or("").empty();
    auto loadPerson = [&](const char* name) {
            auto lib = std::make_shared<pf::Value>();
            auto done = std::make_shared<bool>(false);
            assets.addLoad(name, pf::Value("person"), pf::Fn::make([lib, done](const pf::Value& l, const pf::Value&) {
                               *lib = l;
                               *done = true;
                           }));
            assets.loadStart();
            for (int i = 0; i < kLoadFrames && !*done; ++i) runtime.step(1);
            auto person = lib->isObject() ? Util::newPerson(*lib, pf::Value("root")).asHost<KGameSprite>() : nullptr;
            if (!person) std::fprintf(stderr, "fight_demo: no person library \"%s\"\n", name);
            return person;
        };
    if (!cmd.hasFlag("--no-persons")) {
        hero = loadPerson("yongshi");
        bandit = loadPerson("shanzei");
        if (hero) {
            hero->setName("勇士");
            // Its sword: a attacks, and held past the first swing the
            // second follows; b plays both swings as one quick sequence
            // with afterimages.
            const pf::Value skills = pf::Value::object(
                {{"斩", pf::Value::object({{"id", "斩"}, {"action", "a"}, {"act", "攻击"}})},
                 {"连斩", pf::Value::object({{"id", "连斩"}, {"action", "a蓄"}, {"act", "攻击2"}})},
                 {"疾风斩", pf::Value::object({{"id", "疾风斩"},
                                               {"action", "b"},
                                               {"cd", 600},
                                               {"act", "攻击:残像,残像透明度:0.7,残像采集间隔:40,速率:1.5;"
                                                       "攻击2:特效残像,残像类型:扩散,加速率:0.8"}})}});
            hero->setFightData(pf::Value::object({{"hp", 500}, {"group", "-1"}, {"skill", skills}}));
            scene->addPerson(hero, 1);
            hero->setX(1650);
        }
        if (bandit) {
            bandit->setName("山贼");
            bandit->setFightData(RoleInfo::getInstance().getMosterData("shanzei"));
            // A person of the scene list: persons push each other apart.
            scene->addPerson(bandit, 1);
            bandit->setX(1950);
            bandit->turnDirection(true);
            bandit->addEventListener(KGameSprite::EVENT_GOTOANDPLAYLABEL, [&banditAttacks](pf::gpu::Event& e) {
                if (e.data().toString() == "攻击") ++banditAttacks;
            });
            std::weak_ptr<KGameSprite> weakBandit = bandit;
            startBanditAi = [weakBandit] {
                if (auto b = weakBandit.lock())
                    if (auto ai = b->getAi().asHost()) ai->callMethod("start", {});
            };
            if (banditWait <= 0 && !scripted) startBanditAi();
        }
        scene->flushDepth();
    }
    // A slime of the content pack ("res/person/paopao.kmc", a simple
    // monster by its className) walks up the floor band, splits (its copy
    // joins the scene's monsters) and big-jumps across to the bandit's side;
    // "--no-monster" leaves it out.
    std::shared_ptr<KMoster> slime;
    if (!cmd.hasFlag("--no-monster")) {
        slime = std::dynamic_pointer_cast<KMoster>(loadPerson("paopao"));
        if (slime) {
            slime->setName("泡泡怪");
            scene->addMoster(slime, 1);
            slime->setX(1250);
            slime->gotoAndPlayLabel("待机");
            std::weak_ptr<KMoster> weak = slime;
            const double line = scene->line1;
            slime->gotoPoint(pf::Value::object({{"x", 1420}, {"y", line - 60}}), false, 300);
            KSetTimeout::getInstance().setTimeout([weak] { if (auto m = weak.lock()) m->key_b(true); }, 2000);
            KSetTimeout::getInstance().setTimeout(
                [weak, line] { if (auto m = weak.lock()) m->gotoPoint(pf::Value::object({{"x", 1950}, {"y", line}})); },
                3200);
            scene->flushDepth();
        }
    }
    // The HUD over the scene, following the first scarecrow as the player's
    // sprite, with the pad (touches the scene does not take move it) and hp
    // bars over the others; "--no-hud" leaves them out.
    std::unique_ptr<KContral> pad;
    std::vector<std::unique_ptr<KMosterHP>> hpBars;
    std::unique_ptr<TalkBubbleLogic> bubble;
    if (!cmd.hasFlag("--no-hud")) {
        auto hudAnswered = std::make_shared<bool>(false);
        assets.addLoad(KFightUI::kLibName, pf::Value(KFightUI::kLibFolder),
                       pf::Fn::make([hudAnswered](const pf::Value&, const pf::Value&) { *hudAnswered = true; }));
        assets.loadStart();
        for (int i = 0; i < kLoadFrames && !*hudAnswered; ++i) runtime.step(1);
        std::shared_ptr<KGameSprite> player = hero ? hero : scene->persons.empty() ? nullptr : scene->persons.front();
        KFightUI& hud = KFightUI::getInstance();
        if (player) {
            player->group("-1");
            hud.setBp(player);
        }
        if (!hud.show(&gpu.stage())) std::fprintf(stderr, "fight_demo: no HUD library \"%s\"\n", KFightUI::kLibName);
        hud.addMoney(120);
        hud.flushPropLen(2);
        const pf::Value potion = pf::Value::object(
            {{"id", pf::Value("红药")},
             {"ico", pf::Value::object({{"libObj", pf::Value(KFightUI::kLibName)}, {"mcName", pf::Value("红药")}})}});
        hud.addItem(potion, 1);
        hud.addItem(potion, 2);
        hud.addSkillIco(pf::Value::object({{"id", pf::Value("旋风斩")}, {"order", pf::Value(1)}}));
        hud.addSkillIco(pf::Value::object({{"id", pf::Value("冲锋")}, {"order", pf::Value(2)}}));
        // The warrior is handed to the player (its own controller); the
        // scarecrow standing in gets a pad of its own.
        if (auto person = std::dynamic_pointer_cast<BasicPerson>(player)) person->contralStart();
        else if (player) pad = std::make_unique<KContral>(player);
        // A free skill icon whose cool-down has a third to run at the end.
        if (player) {
            const double coolDown = frames > 0 ? frames * 1000.0 / 30 * 1.5 : 3000;
            auto ico = KSkillIco::make(
                pf::Value::object({{"id", pf::Value("冲锋")},
                                   {"ico", pf::Value::object({{"libObj", pf::Value(KFightUI::kLibName)},
                                                              {"mcName", pf::Value("圆技能")}})},
                                   {"cd", pf::Value(coolDown)},
                                   {"startTime", pf::Value(KGameSprite::skillClock())}}),
                player);
            // Left of the combo count and above the guard button, clear of both.
            ico->setX(1040);
            ico->setY(260);
        }
        for (const auto& person : scene->persons)
            if (person != player) hpBars.push_back(std::make_unique<KMosterHP>(person));
        // The third scarecrow greets the player in a bubble.
        if (scene->persons.size() > 2) {
            bubble = std::make_unique<TalkBubbleLogic>(scene->persons[2]);
            bubble->talkBubble("一起来练习吧！", NAN, scene->persons[2]->name(), true);
        }
    }
    // "--effects": the engine's effect library, damage numbers, a hit count
    // and a "levelup" over the scarecrows every half second, a stun clip
    // popping up over the warrior, and a ripple where the second scarecrow
    // swings every two seconds (the wood's dust drifts left of x 850).
    if (cmd.hasFlag("--effects")) {
        auto tick = std::make_shared<int>(0);
        std::weak_ptr<KWorld> weakScene = scene;
        std::weak_ptr<KGameSprite> weakWarrior = warrior, weakAttacker = attacker;
        KSetTimeout::getInstance().setInterval(
            [weakScene, weakWarrior, weakAttacker, effectLib, tick] {
                auto w = weakScene.lock();
                if (!w) return;
                const int t = (*tick)++;
                for (std::size_t i = 0; i < w->persons.size(); ++i) {
                    const auto& p = w->persons[i];
                    if (p == weakWarrior.lock()) continue;
                    const double top = p->superY() - p->height() * 0.8;
                    if (i == 2 && t % 4 == 3) p->showEffectText("levelup");
                    else if (i == 0) w->showEffectText(std::to_string(2 + t % 4) + "hit", p->x(), top, 0xFFFFFF, 1, false);
                    else w->showEffectText(std::to_string(37 + (t * 53 + i * 29) % 900), p->x(), top, 0xFF3300, 1.2);
                }
                if (auto warrior = weakWarrior.lock(); warrior && t % 3 == 0) warrior->showEffectTextByLib(*effectLib, "眩晕");
                if (auto a = weakAttacker.lock(); a && t % 4 == 0)
                    KDisplacementMapEffect::getInstance().show(pf::gpu::Point{a->x() + 60, a->superY() - 80}, 5, 1, 120);
            },
            500);
    }
    // "--defeat": the third scarecrow is defeated a second in; its drops
    // (the hat of its table row, the bag with its straw and coins) and its
    // experience orbs fly out towards the first one, the player.
    if (cmd.hasFlag("--defeat") && scene->persons.size() > 2) {
        auto player = scene->persons.front();
        player->group("-1");
        RoleInfo::getInstance().setUser(player);
        std::weak_ptr<KGameSprite> victim = scene->persons[2];
        KSetTimeout::getInstance().setTimeout(
            [victim] {
                if (auto v = victim.lock()) v->modifyHP(-v->maxHP * 10);
            },
            1000);
    }
    // "--capture": the third scarecrow is defeated a second in and leaves
    // its soul: the fight pauses, the camera zooms onto it, it brightens
    // and fades, its soul joins the role record and the fight goes on.
    if (cmd.hasFlag("--capture") && scene->persons.size() > 2) {
        auto player = scene->persons.front();
        player->group("-1");
        RoleInfo::getInstance().setUser(player);
        auto victim = scene->persons[2];
        victim->fightData().set("gchance", pf::Value(100));
        std::weak_ptr<KGameSprite> weakVictim = victim;
        KSetTimeout::getInstance().setTimeout(
            [weakVictim] {
                if (auto v = weakVictim.lock()) v->modifyHP(-v->maxHP * 10);
            },
            1000);
    }
    // "--enter": a second bandit of the monster table enters the running
    // fight two seconds in (the camera has panned), walking in from a free
    // side of the view towards its middle.
    std::shared_ptr<KGameSprite> entrant;
    if (cmd.hasFlag("--enter") && bandit) {
        entrant = Util::newPerson(bandit->libObj(), pf::Value("root")).asHost<KGameSprite>();
        if (auto person = std::dynamic_pointer_cast<BasicPerson>(entrant)) {
            person->setName("山贼2");
            person->setFightData(RoleInfo::getInstance().getMosterData("shanzei"));
            std::weak_ptr<BasicPerson> weakEntrant = person;
            KSetTimeout::getInstance().setTimeout(
                [weakEntrant] {
                    if (auto e = weakEntrant.lock()) e->fightInit();
                },
                2000);
        }
    }
    // The camera pans from the scene's left end to the given point, or
    // follows the player's scarecrow ("--follow"), or frames them all
    // ("--follow=all", the first one the main sprite).
    const bool followAll = cmd.value("--follow") == std::optional<std::string>("all");
    if ((followAll || cmd.hasFlag("--follow")) && !scene->persons.empty()) {
        for (const auto& person : scene->persons) {
            person->follow(0.2, 0);
            if (!followAll) break;
        }
    } else {
        const double panTo = numberOption(cmd, "--pan-to", 1700);
        const double panMs = numberOption(cmd, "--pan-ms", 1500);
        const double scale = numberOption(cmd, "--scale", std::numeric_limits<double>::quiet_NaN());
        scene->cameraMoveToP(panTo, scene->height() / 2, scale, 0.2, panMs);
    }
    // In a window the mouse drags the scene (the camera's drag mode).
    if (!headless && scene->cl) scene->cl->touchStart(scene.get());

    // The keyboard, or a key script, plays the warrior through the pad's
    // route (its key buffer, then the key's handler).
    int keysSent = 0;
    std::weak_ptr<KGameSprite> weakHero = hero;
    auto press = [&keysSent, weakHero](const std::string& key, bool down) {
        auto h = weakHero.lock();
        if (!h) return;
        KContral::contral(key, h, down);
        ++keysSent;
    };
    KeyScript script;
    if (auto file = cmd.value("--keys"); file && !file->empty()) script = readKeyScript(*file);
    const double frameMs = 1000.0 / 30;
    auto sendDue = [&](int frame) {
        if (frame == 0 && scripted && banditWait <= 0 && startBanditAi) startBanditAi();
        script.sendDue(frame * frameMs, press);
    };
    if (hero && script.empty() && !headless)
        gpu.setEventObserver([press](const SDL_Event& e) {
            if ((e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) || e.key.repeat) return;
            if (const char* key = padKey(e.key.keysym.sym)) press(key, e.type == SDL_KEYDOWN);
        });

    if (startBanditAi && banditWait > 0) KSetTimeout::getInstance().setTimeout(startBanditAi, banditWait);
    if (headless && !script.empty()) {
        for (int i = 0; i < frames; ++i) {
            sendDue(i);
            runtime.step(1);
        }
    } else if (headless) {
        runtime.step(frames);
    } else if (!script.empty()) {
        for (int i = 0; (frames <= 0 || i < frames) && !runtime.exitRequested(); ++i) {
            sendDue(i);
            runtime.runFrame();
        }
    } else if (frames > 0) {
        for (int i = 0; i < frames && !runtime.exitRequested(); ++i) runtime.runFrame();
    } else {
        runtime.run();
    }

    int status = 0;
    std::string wrote;
    if (auto screenshot = cmd.value("--screenshot"); screenshot && !screenshot->empty()) {
        auto bitmap = gpu.drawToBitmap();
        // As a screen shows it: the lights' blends leave the frame's alpha
        // below 1, which a display ignores and a picture viewer would not.
        if (bitmap)
            for (std::size_t i = 3; i < bitmap->pixels().size(); i += 4) bitmap->pixels()[i] = 0xFF;
        if (!bitmap || !bitmap->savePng(*screenshot)) {
            std::fprintf(stderr, "fight_demo: could not write %s\n", screenshot->c_str());
            status = 1;
        } else {
            wrote = ", wrote " + *screenshot;
        }
    }
    // The state the run ended in: a headless replay prints the same line
    // every time.
    if (status == 0 && (headless || !wrote.empty())) {
        const HitRecord* hits = attacker && sparring ? attacker->passList().of(sparring.get()) : nullptr;
        std::printf("fight_demo: %d frames, camera at %.0f, %.0f, scale %.2f, %d draw calls, %d hits, "
                    "%d warrior labels, sparring hp %.0f armour %.0f (%d breaks), "
                    "bandit at %.0f (warrior at %.0f) after %d attacks, bandit hp %.0f%s, warrior hp %.0f, "
                    "%d keys (warrior in %s), %zu monsters (slime at %.0f), %d souls, entrant at %.0f%s\n",
                    frames, scene->getCameraX(), scene->getCameraY(), scene->getCameraScale(), gpu.lastDrawCount(),
                    hits ? hits->hitNum : 0, warriorLabels, sparring ? sparring->hp : 0,
                    sparring ? sparring->batiNum : 0, sparring ? sparring->batiDisableNum() : 0,
                    bandit ? bandit->x() : 0, hero ? hero->x() : 0, banditAttacks, bandit ? bandit->hp : 0,
                    bandit && bandit->isDie ? " (defeated)" : "", hero ? hero->hp : 0, keysSent,
                    hero ? hero->getCurrLabel().value_or("-").c_str() : "-", scene->mosters.size(),
                    slime ? slime->x() : 0, RoleInfo::getInstance().getSoul("b_daocaoren").isObject() ? 1 : 0,
                    entrant ? entrant->x() : 0, wrote.c_str());
    }
    gpu.setEventObserver(nullptr);
    bubble.reset();
    KSkillIco::clearSkillUICatch();
    hpBars.clear();
    pad.reset();
    KFightUI::dispose();
    FightHooks::uninstall();
    PlaySound::dispose();
    assets.disposeAll(pf::Value::null(), true);
    gpu.dispose();
    return status;
}
