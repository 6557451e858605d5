#pragma once
// Game sprites in a fight scene on the virtual clock: a scene with its
// floor band between line 2 (y 400) and line 1 (y 600) at scale 1, and a
// sprite library "hero" written by the movie-library builder whose symbol
// "root" has the labels of a fighter (待机, 攻击, 挨打, 死亡, a "战斗"
// family for the label tools), a body box on every frame and an attack
// box on the attack frames.
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "ContentPack.h"
#include "SceneFixture.h"
#include "fight/FightHooks.h"
#include "fight/sprite/KGameSprite.h"
#include "engine/foundation/Util.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Stage.h"
#include "support/FrameScripts.h"

class SpriteFixture : public SceneFixture {
public:
    static pf::test::KmcBuilder spriteBuilder(const pf::Value& property = pf::Value::object());

protected:
    void SetUp() override {
        SceneFixture::SetUp();
        KGameSprite::checkAreaMinTime = 10;
        KGameSprite::isDebugArea = false;
        KWorld::forceLine = 0;
        const std::map<std::string, std::pair<int, int>> pictures = {{"img_ground", {2560, 640}}};
        auto ground = sceneLibrary(pf::Value::object({{"screenH", 640},
                                                      {"screenW", 2560},
                                                      {"floor", 400},
                                                      {"floorHeight", 200},
                                                      {"floorWidth", 2560}}),
                                   {{"地面", "img_ground"}}, pictures);
        scene = sceneOf(loadLibrary(ground, pictures));
        // Sprites move only on the stage.
        stage = std::make_shared<pf::gpu::Stage>(kViewW, kViewH);
        stage->addChild(scene);
        auto hero = spriteBuilder();
        spriteLib = loadLibrary(hero, {{"img_body", {80, 160}}});
    }
    void TearDown() override {
        for (const std::string& name : personClasses_) Util::removeEngineClass(name);
        personClasses_.clear();
        testClasses.reset();
        scene.reset();
        stage.reset();
        KWorld::forceLine = 0;
        SceneFixture::TearDown();
        fightClasses_.reset();
    }

    // The fight layer's classes (persons, monsters, their logics) in a
    // module of the test's own, gone after the teardown.
    void registerFightClasses(const std::string& owner) {
        fightClasses_ = std::make_unique<pf::ModuleClasses>(owner);
        FightHooks::registerClasses(*fightClasses_);
    }

    std::shared_ptr<KGameSprite> sprite(const std::string& name = {}, const pf::Value& initObj = pf::Value::null()) {
        auto s = KGameSprite::create(spriteLib, "root", 1, false, false, KGameSprite::NaN, initObj);
        if (!name.empty()) s->setName(name);
        return s;
    }

    // The sprite standing idle in the scene at x on the line.
    std::shared_ptr<KGameSprite> stand(const std::shared_ptr<KGameSprite>& s, double x, int line = 1) {
        scene->addPerson(s, line);
        scene->flushDepth();
        frame();
        s->setX(x);
        s->gotoAndPlayLabel("待机");
        frame(70);
        return s;
    }

    // A started headless GPU runtime of the view's size over the fixture's
    // runtime (which the test sets headless before SetUp).
    std::unique_ptr<pf::gpu::GpuRuntime> headlessGpu(bool skipUnchangedFrames = true) {
        pf::gpu::GpuRuntime::Options o;
        o.stageWidth = kViewW;
        o.stageHeight = kViewH;
        o.skipUnchangedFrames = skipUnchangedFrames;
        auto gpu = std::make_unique<pf::gpu::GpuRuntime>(runtime, nullptr, o);
        EXPECT_TRUE(gpu->isValid()) << gpu->error();
        if (gpu->isValid()) gpu->start();
        return gpu;
    }

    // SetUp of a test in the content pack's meadow on a headless GPU with
    // frame scripts running: the fixture's SetUp, then the meadow scene on
    // the GPU's stage. Returns the GPU runtime (check isValid).
    std::unique_ptr<pf::gpu::GpuRuntime> setUpMeadow() {
        runtime.setHeadless(true);
        SpriteFixture::SetUp();
        auto gpu = headlessGpu();
        if (!gpu->isValid()) return gpu;
        Util::isShowParticle(true);
        scene->dispose();  // the scene's end also ends the script hosts
        pf::test::FrameScripts::start();
        scene = sceneOf(contentLibrary("caodi"));
        gpu->stage().addChild(scene);
        return gpu;
    }

    // A movie library of the content pack (content/fight/<name>.json), its
    // pictures as plain textures of their sizes; edit may change the
    // description first.
    pf::Value contentLibrary(const std::string& name, const std::function<void(pf::Value&)>& edit = {}) {
        std::ifstream in(std::string(PF_CONTENT_SOURCE "/fight/") + name + ".json");
        std::stringstream text;
        text << in.rdbuf();
        std::optional<pf::Value> description = pf::Json::parse(text.str());
        EXPECT_TRUE(description);
        if (!description) return pf::Value::null();
        std::map<std::string, std::pair<int, int>> pictures;
        for (const auto& [pic, p] : *description->get("pictures").asObject())
            pictures[pic] = {p.get("size").get(pf::Value(0)).toInt32(), p.get("size").get(pf::Value(1)).toInt32()};
        description->remove(pf::Value("pictures"));
        if (edit) edit(*description);
        auto b = pf::test::KmcBuilder::fromDescription(*description);
        for (const auto& [pic, size] : pictures) b.picture(pic, pic, size.first, size.second, 0xFF996633);
        return loadLibrary(b, pictures);
    }

    // The content pack's fight tables, as the content builder writes them
    // into the packaged folder's table folder.
    void buildContentTables() {
        const auto failed = content::ContentPack::buildFightTables(PF_CONTENT_SOURCE "/fight/tables",
                                                                   dir / "app" / "res" / "vmserver", {});
        ASSERT_FALSE(failed) << *failed;
    }

    // A person class of the test under that name: a game sprite that counts
    // as a person (class code "BP"), made by name as summons and the
    // shapeshift make theirs. Its module is closed at teardown.
    void addPersonClass(const std::string& name) {
        if (!testClasses) testClasses = std::make_unique<pf::ModuleClasses>("sprite-fixture");
        testClasses->add(name).factory([](std::span<const pf::Value> args) {
            auto s = KGameSprite::create(args.size() > 0 ? args[0] : pf::Value(),
                                         args.size() > 1 ? args[1].toString() : "");
            s->cn = "BP";
            return pf::Value(std::static_pointer_cast<pf::Host>(s));
        });
        Util::addEngineClass(name);
        personClasses_.push_back(name);
    }

    std::shared_ptr<pf::gpu::Stage> stage;
    std::shared_ptr<KWorld> scene;
    pf::Value spriteLib;
    std::unique_ptr<pf::ModuleClasses> testClasses;
    std::unique_ptr<pf::ModuleClasses> fightClasses_;

private:
    std::vector<std::string> personClasses_;
};

inline pf::test::KmcBuilder SpriteFixture::spriteBuilder(const pf::Value& property) {
    pf::test::KmcBuilder b("hero");
    auto s = b.symbol("root");
    s.frames(14).frameTime(33).set("screenH", 640).set("property", property);
    s.label("待机", 0, 4).label("攻击", 4, 8).label("挨打", 8, 10).label("死亡", 10, 12);
    s.label("战斗_待机", 12, 13).label("战斗_攻击", 13, 14);
    s.layer({pf::test::KmcBuilder::key("img_body").at(-40, -160).span(13)});
    s.area(0, "身体", -24, -150, 48, 150, 13);
    s.area(5, "攻击", 20, -110, 60, 30, 1);
    b.picture("atlas", "img_body", 80, 160, 0xFF996633);
    return b;
}
