// The engine clip fixture.
#include "MovieClipFixture.h"

#include "engine/foundation/Util.h"
#include "platform/gpu/TextureValue.h"
#include "platform/gpu/ConcreteTexture.h"

void MovieClipFixture::SetUp() {
    EngineFixture::SetUp();
    KMovieClip::clockOverride = &juggler;
    // Clear of the millisecond the clock started in.
    runtime.advance(5);
}

void MovieClipFixture::TearDown() {
    KMovieClip::disposeAll();
    juggler.purge();
    KMovieClip::clockOverride = nullptr;
    EngineFixture::TearDown();
}

pf::Value MovieClipFixture::load(pf::test::KmcBuilder& b) {
    std::optional<pf::Value> lib = KAssetManager::decodeLibrary(b.bytes());
    EXPECT_TRUE(lib.has_value());
    assets().kmcNext(*lib, 1);
    // The texture table the asset manager fills from the atlases; storage
    // comes with a drawing context, none is needed here.
    pf::Value ts = pf::Value::object();
    for (const char* name : {"img_a", "img_b", "img_c", "img_1", "img_2", "img_3", "img_9"})
        ts.set(name, pf::Value::object({{"t", TextureValue::wrap(std::make_shared<pf::gpu::ConcreteTexture>(8, 8))}}));
    lib->set("ts", ts);
    return *lib;
}

void MovieClipFixture::tick(double ms) {
    runtime.advance(ms);
    juggler.advanceTime(ms / 1000);
}

void MovieClipFixture::record(KMovieClip& clip, const std::vector<std::string>& types) {
    for (const std::string& type : types) {
        clip.addEventListener(type, [this, type](pf::gpu::Event& e) {
            events.push_back(e.data().isString() ? type + ":" + e.data().toString() : type);
        });
    }
}
