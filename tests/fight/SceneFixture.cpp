// The fight scene fixture.
#include "SceneFixture.h"

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "platform/gpu/TextureValue.h"
#include "fight/FightHooks.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/ConcreteTexture.h"

using pf::Value;
using pf::test::KmcBuilder;

// Runs fight scenes against a fixed view: the engine's global stage metrics are saved, replaced by
// the 1280 × 640 view for the length of a test and put back afterwards. A scene is made in three
// steps, a builder from sceneLibrary, its decoded value from loadLibrary and a KWorld from
// sceneOf. The frame method then moves the animation clock first and the engine's timeouts second,
// by the same time.
void SceneFixture::SetUp() {
    MovieClipFixture::SetUp();
    savedStageW_ = Util::stageW;
    savedStageH_ = Util::stageH;
    savedPowerScale_ = Util::powerScale;
    Util::stageW = kViewW;
    Util::stageH = kViewH;
    Util::powerScale = kViewH / 1536;
    FightHooks::install();
}

void SceneFixture::TearDown() {
    FightHooks::uninstall();
    Util::stageW = savedStageW_;
    Util::stageH = savedStageH_;
    Util::powerScale = savedPowerScale_;
    MovieClipFixture::TearDown();
}

KmcBuilder SceneFixture::sceneLibrary(const Value& keys, const std::vector<Layer>& layers,
                                      const std::map<std::string, std::pair<int, int>>& pictures) {
    KmcBuilder b("scene");
    auto symbol = b.symbol("root");
    if (auto all = keys.asObject())
        for (const auto& [key, value] : *all) symbol.set(key, value);
    for (const Layer& l : layers) {
        auto key = KmcBuilder::key(l.libName).at(l.x, l.y);
        if (!l.name.empty()) key.name(l.name);
        // A layer whose extra keys are not an object, such as the default null, adds nothing here.
        if (auto more = l.more.asObject())
            for (const auto& [k, v] : *more) key.set(k, v);
        symbol.layer({key});
    }
    for (const auto& [name, size] : pictures) b.picture("atlas", name, size.first, size.second, 0xFF336699);
    return b;
}

Value SceneFixture::loadLibrary(KmcBuilder& b, const std::map<std::string, std::pair<int, int>>& pictures) {
    std::optional<Value> lib = KAssetManager::decodeLibrary(b.bytes());
    // The function returns a value, so a fatal assertion cannot be used; a failed decode is
    // reported and the caller gets null.
    EXPECT_TRUE(lib.has_value());
    if (!lib) return Value::null();
    assets().kmcNext(*lib, 1);
    Value ts = Value::object();
    for (const auto& [name, size] : pictures)
        ts.set(std::string_view(name), Value::object({{"t", TextureValue::wrap(std::make_shared<pf::gpu::ConcreteTexture>(size.first,
                                                                                                        size.second))}}));
    lib->set("ts", ts);
    return *lib;
}

std::shared_ptr<KWorld> SceneFixture::sceneOf(const Value& lib, bool sized) {
    auto scene = KWorld::create(lib);
    if (sized) {
        scene->setWidth(kViewW);
        scene->setHeight(kViewH);
    }
    return scene;
}

void SceneFixture::frame(double ms) {
    tick(ms);
    // Timeouts count in seconds, so a frame of 50 ms advances them by 0.05.
    if (KSetTimeout* timeouts = KSetTimeout::instance()) timeouts->advanceTime(ms / 1000);
}
