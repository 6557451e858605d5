// The loading placeholder: content from builder libraries, and the release
// of the libraries it loaded, on the virtual clock.
#include <pugixml.hpp>

#include "../foundation/EngineFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/text/DisplayLoading.h"

namespace {

// Follows a library from the placeholder that loads it to its delayed release. showLib loads the
// file and, with automatic release, counts the placeholder as a user in libObjCatch; dispose takes
// the user off, and the last one leaves the library to a timer. That map and the timers are static
// and outlive a test, so the fixture clears them around each one. Time passes only through
// frames().
class Placeholder : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        KSetTimeout::dispose();
        DisplayLoading::libObjCatch.clear();
        library("maskloading").write(dir / "app/res/ui");
        library("pic").write(dir / "app/res/lib");
    }
    void TearDown() override {
        DisplayLoading::libObjCatch.clear();
        EngineFixture::TearDown();
    }
    // Frames for ms of engine time: the runtime, then the engine timers.
    void frames(double ms) {
        // Runs whole frames, so the time may overshoot ms by less than one frame. The timers take
        // seconds, hence the division.
        for (double t = 0; t < ms; t += pf::Runtime::kFrameIntervalMs) {
            step();
            KSetTimeout::getInstance().advanceTime(pf::Runtime::kFrameIntervalMs / 1000);
        }
    }
    // 300 ms is enough for the file to arrive, so callers get a placeholder with its content in
    // place.
    std::shared_ptr<DisplayLoading> shown(const std::string& file = "pic.kmc", bool autoDispose = true) {
        auto d = DisplayLoading::create();
        d->showLib(file, "res/lib", {}, autoDispose);
        frames(300);
        return d;
    }
    bool held(const std::string& file = "pic.kmc") { return !assets().getLibObj(file).isNullish(); }
    // -1 means no entry at all, while 0 means an entry without users that still awaits its
    // release.
    int count(const std::string& file = "pic.kmc") {
        auto it = DisplayLoading::libObjCatch.find(file);
        return it == DisplayLoading::libObjCatch.end() ? -1 : it->second;
    }
};

TEST_F(Placeholder, contentArrivesAndReplacesTheAnimation) {
    auto d = shown();
    ASSERT_TRUE(d->sd != nullptr);
    EXPECT_EQ(d->numChildren(), 2);  // the content and its mask
    // Held content is shown during showLib, and the event comes before it returns.
    auto again = DisplayLoading::create();
    int fin = 0;
    again->addEventListener(DisplayLoading::EVENT_LOADING_FIN, [&](pf::gpu::Event&) { ++fin; });
    again->showLib("pic.kmc", "res/lib");
    EXPECT_EQ(fin, 1);
    EXPECT_EQ(count(), 2);
}

TEST_F(Placeholder, theLastUserReleasesTheLibrary1000MsLater) {
    auto a = shown(), b = shown();
    EXPECT_EQ(count(), 2);
    a->dispose();
    EXPECT_EQ(count(), 1);
    frames(1500);
    EXPECT_TRUE(held());
    // The delay counts from this dispose: at 900 ms the library is still there, at 1100 ms it is
    // gone along with its entry.
    b->dispose();
    frames(900);
    EXPECT_TRUE(held());
    frames(200);
    EXPECT_FALSE(held());
    EXPECT_EQ(count(), -1);
}

TEST_F(Placeholder, showingTheFileAgainWithinTheDelayKeepsIt) {
    auto a = shown();
    a->dispose();
    frames(500);
    auto b = shown();
    // By now 500 + 300 + 1000 = 1800 ms have passed since the first dispose, well past its delay,
    // yet the new user keeps the library.
    frames(1000);
    EXPECT_TRUE(held());
    EXPECT_EQ(count(), 1);
}

TEST_F(Placeholder, aPlaceholderDisposedBeforeItsFileArrivesReleasesItsLibrary) {
    auto d = DisplayLoading::create();
    d->showLib("pic.kmc", "res/lib");
    // No frame has run, so the load is still under way. It is not cancelled: the library arrives,
    // has 0 users and goes after the usual delay.
    d->dispose();
    frames(300);
    EXPECT_TRUE(held());
    EXPECT_EQ(count(), 0);
    frames(1100);
    EXPECT_FALSE(held());
}

TEST_F(Placeholder, aLoadWithoutAutomaticReleaseIsNotCounted) {
    auto d = shown("pic.kmc", false);
    // Without an entry no dispose can trigger the release, so the library stays until someone else
    // removes it.
    EXPECT_EQ(count(), -1);
    d->dispose();
    frames(1500);
    EXPECT_TRUE(held());
}

TEST_F(Placeholder, anImageSrcOutsideTheRootsLoadsNothing) {
    // Written one level above res, so there is a real file for a path that climbs out.
    library("secret").write(dir / "app");
    pugi::xml_document doc;
    for (const char* src : {"../secret.kmc", "res/../../secret.kmc", "C:/x/secret.kmc", "file://x/secret.kmc"}) {
        // Loading replaces the previous tree, so nodes taken from it are valid only until the next
        // round.
        doc.load_string((std::string("<img src=\"") + src + "\"/>").c_str());
        auto d = DisplayLoading::create();
        d->showXML(doc.first_child());
        frames(300);
        EXPECT_EQ(d->sd, nullptr) << src;
        EXPECT_FALSE(held("secret.kmc")) << src;
    }
    // A leading slash is accepted as long as the path stays within the roots.
    doc.load_string("<img src=\"/res/lib/pic.kmc\" autoScale=\"true\"/>");
    auto ok = DisplayLoading::create();
    ok->showXML(doc.first_child());
    frames(300);
    EXPECT_NE(ok->sd, nullptr);
    EXPECT_EQ(ok->autoScaleType, 1);
}

}  // namespace
