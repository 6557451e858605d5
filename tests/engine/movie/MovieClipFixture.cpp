// The engine clip fixture.
#include "MovieClipFixture.h"

#include "engine/foundation/Util.h"
#include "engine/movie/MovieTextures.h"
#include "platform/gpu/ConcreteTexture.h"

void MovieClipFixture::SetUp() {
    EngineFixture::SetUp();
    KMovieClip::clockOverride = &juggler;
    MovieTextures::lookup = [](const pf::Value&, const std::string& name) -> std::shared_ptr<pf::gpu::Texture> {
        if (name.rfind("img", 0) != 0) return nullptr;
        // Storage comes with a drawing context; none is needed here.
        return std::make_shared<pf::gpu::ConcreteTexture>(8, 8);
    };
    // Clear of the millisecond the clock started in.
    runtime.advance(5);
}

void MovieClipFixture::TearDown() {
    KMovieClip::disposeAll();
    juggler.purge();
    KMovieClip::clockOverride = nullptr;
    MovieTextures::lookup = nullptr;
    EngineFixture::TearDown();
}

pf::Value MovieClipFixture::load(pf::test::KmcBuilder& b) {
    std::optional<pf::Value> lib = KAssetManager::decodeLibrary(b.bytes());
    EXPECT_TRUE(lib.has_value());
    assets().kmcNext(*lib, 1);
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
