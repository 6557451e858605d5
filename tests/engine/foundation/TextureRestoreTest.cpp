// Texture restore after a lost GPU context: every library texture reads its
// file again, the restore registry's listeners count up and back to 0.
#include <gtest/gtest.h>

#include <filesystem>

#include "EngineGpuFixture.h"
#include "engine/foundation/TextureRestore.h"
#include "engine/foundation/Util.h"
#include "platform/gpu/TextureValue.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/ConcreteTexture.h"

namespace {

using pf::test::KmcBuilder;

// Drops the GPU context on purpose and follows library textures as they come back from their
// files. The fixture's listener stores a Heard for each change in the restore registry: whether a
// record joined or left, the count after the change, and the record's address. After a loss, one
// step lets the records register and start their reads; a record leaves when its read ends, well
// or badly, or when it is disposed. Tests therefore step until the count is 0 before they look at
// pixels.
struct Heard {
    bool added;
    int count;
    const void* record;
};

class TextureRestoreTest : public EngineGpuFixture {
protected:
    void SetUp() override {
        EngineGpuFixture::SetUp();
        listener = pf::Fn::make([this](const pf::Value& added, const pf::Value& tr, const pf::Value& count) {
            // The address is kept only to compare identity. It owns nothing and must not be
            // followed, as the record may be gone by then.
            heard.push_back({added.toBoolean(), count.toInt32(), tr.asHost().get()});
        });
        Util::addTexturRestoryListener(listener);
        // If the second registration counted, each change would be heard twice and the exact count
        // lists below would not match.
        Util::addTexturRestoryListener(listener);  // listed once
    }
    void TearDown() override {
        // The registry belongs to Util and not to the fixture, while the listener captures this;
        // left in place, it would be called with a dead fixture in a later test.
        Util::removeTextureRestoryListener(listener);
        EngineGpuFixture::TearDown();
    }
    std::shared_ptr<pf::gpu::Texture> texture(const pf::Value& lib, const std::string& name) {
        return TextureValue::of(assets().getLibTexture(lib, name));
    }
    // Splits the single history into joins or departures, keeping the order in which they were
    // heard.
    std::vector<int> counts(bool added) const {
        std::vector<int> out;
        for (const Heard& h : heard)
            if (h.added == added) out.push_back(h.count);
        return out;
    }

    pf::Fn listener;
    std::vector<Heard> heard;
};

TEST_F(TextureRestoreTest, everyLibraryTextureReadsItsFileAgainAndTheCountFallsToZero) {
    KmcBuilder b = library("many");
    constexpr int kAtlases = 12;
    // The atlases run from atlas10 to atlas21, so pic0 lies on atlas10, the one file that is
    // rewritten below.
    for (int i = 0; i < kAtlases; ++i)
        b.picture("atlas" + std::to_string(i + 10), "pic" + std::to_string(i), 4, 4, 0xFFFF0000);
    b.write(dir / "app" / "res");
    pf::Value lib = load("many");
    ASSERT_TRUE(lib.isObject());
    ASSERT_EQ(lib.get("imgArr").length(), static_cast<std::size_t>(kAtlases));
    // The file changes on disk: what comes back is what the file holds now.
    pf::gpu::BitmapData blue(5, 4, 0xFF0000FF);
    writeApp("res/many/atlas10.png", blue.encodePng());

    gpu().simulateContextLoss();
    step();
    EXPECT_EQ(counts(true), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // All twelve have registered and none has left after a single step, so the reads are still
    // under way at this point.
    EXPECT_EQ(Util::textureRestoreCount(), kAtlases);
    ASSERT_TRUE(stepUntil([] { return Util::textureRestoreCount() == 0; }));
    // Each finished read takes out one record, so the counts fall by one from 11 to 0 whatever the
    // order of the pictures.
    EXPECT_EQ(counts(false), (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    for (int i = 0; i < kAtlases; ++i) {
        std::shared_ptr<pf::gpu::Texture> t = texture(lib, "pic" + std::to_string(i));
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->root()->isContentLost()) << i;
        // pic0 shows the new blue, which proves a fresh read from disk; the others return with
        // their old red.
        EXPECT_TRUE(pixelNear(*show(t), 1, 1, i == 0 ? 0x0000FF : 0xFF0000)) << i;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(TextureRestoreTest, aRestoredPictureGoesThroughTheColourOptionsAgain) {
    KmcBuilder b = library("tinted");
    b.picture("atlas0", "grey", 4, 4, 0xFF404040);
    b.write(dir / "app" / "res");
    pf::Value lib = assets().getLibObj("tinted", false);
    lib = load("tinted", pf::Value("r:20"));
    ASSERT_TRUE(lib.isObject());
    gpu().simulateContextLoss();
    step();
    ASSERT_TRUE(stepUntil([] { return Util::textureRestoreCount() == 0; }));
    // The option adds 20 to red: 0x40 is 64, 64 + 20 = 84, which is 0x54. Green and blue stay
    // 0x40. A restore that skipped the options would show 0x404040.
    EXPECT_TRUE(pixelNear(*show(texture(lib, "grey")), 1, 1, 0x544040));
}

TEST_F(TextureRestoreTest, aFileThatIsGoneLeavesTheTextureEmptyAndTheRegistryWithoutIt) {
    KmcBuilder b = library("hero");
    b.picture("atlas0", "red", 4, 4, 0xFFFF0000);
    b.write(dir / "app" / "res");
    pf::Value lib = load("hero");
    ASSERT_TRUE(lib.isObject());
    // Removed only after the load, so the texture exists but has nothing to be restored from.
    std::filesystem::remove(dir / "app" / "res" / "hero" / "atlas0.png");
    gpu().simulateContextLoss();
    step();
    EXPECT_EQ(Util::textureRestoreCount(), 1);
    ASSERT_TRUE(stepUntil([] { return Util::textureRestoreCount() == 0; }));
    // A failed read still takes the record out of the registry, otherwise the count would never
    // reach 0; the texture itself remains marked as lost.
    EXPECT_TRUE(texture(lib, "red")->root()->isContentLost());
    EXPECT_EQ(counts(false), (std::vector<int>{0}));
}

TEST_F(TextureRestoreTest, aRecordDisposedWhileItsReadIsInFlightUploadsNothing) {
    KmcBuilder b = library("hero");
    b.picture("atlas0", "red", 4, 4, 0xFFFF0000);
    b.write(dir / "app" / "res");
    pf::Value lib = load("hero");
    ASSERT_TRUE(lib.isObject());
    auto tr = lib.get("imgArr").get(pf::Value(0)).get("tr").asHost<TextureRestore>();
    ASSERT_NE(tr, nullptr);
    gpu().simulateContextLoss();
    step();
    // The read has to be pending here, or the disposal below would not test a read in flight.
    ASSERT_EQ(Util::textureRestoreCount(), 1);
    // Forgets the join, so that what follows holds only what the disposal causes.
    heard.clear();
    tr->dispose();
    // The departure is reported during dispose() itself, before any further step.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FALSE(heard[0].added);
    EXPECT_EQ(heard[0].count, 0);
    EXPECT_EQ(heard[0].record, tr.get());
    // Gives the pending read time to finish. Its late answer must neither upload pixels nor report
    // a second departure, which is why heard still has one entry below.
    step(30);
    EXPECT_TRUE(texture(lib, "red")->root()->isContentLost());
    EXPECT_EQ(heard.size(), 1u);
    // Without a handler the next loss leaves it alone.
    gpu().simulateContextLoss();
    step();
    EXPECT_EQ(Util::textureRestoreCount(), 0);
}

TEST_F(TextureRestoreTest, listenersAreCalledLastRegisteredFirstAndMayThrow) {
    std::vector<std::string> order;
    pf::Fn first = pf::Fn::make([&](const pf::Value&, const pf::Value&, const pf::Value&) { order.push_back("first"); });
    pf::Fn thrower = pf::Fn::make([&](const pf::Value&, const pf::Value&, const pf::Value&) {
        order.push_back("thrower");
        throw std::runtime_error("listener");
    });
    Util::addTexturRestoryListener(first);
    Util::addTexturRestoryListener(thrower);
    // Reports a change by hand with no record, so the listeners can be checked without a context
    // loss.
    Util::textureRestoreModify(true, nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"thrower", "first"}));
    // The fixture's listener was registered first and so runs last; that it heard the call shows
    // the exception did not stop the listeners behind the thrower.
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().record, nullptr);
    // Both listeners refer to the local variable order, so they have to leave the registry before
    // the test returns.
    Util::removeTextureRestoryListener(first);
    Util::removeTextureRestoryListener(thrower);
}

}  // namespace
