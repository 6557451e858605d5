// Frame sounds of engine clips through the real mixer: the entry's volume
// times the clip's volume scale, its group and range, sounds of another
// library, the clip's switch, and a one-frame child that repeats its frame
// work without its sounds.
#include <cmath>
#include <memory>

#include "../movie/MovieClipFixture.h"
#include "MixerFixture.h"
#include "engine/movie/KMovieClip.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

namespace {

using pf::test::KmcBuilder;

class FrameSoundTest : public MovieClipFixture {
protected:
    void SetUp() override {
        MovieClipFixture::SetUp();
        runtime.setHeadless(true);
        KSetTimeout::dispose();
    }
    void TearDown() override {
        MixerFixture::resetMixer();
        MovieClipFixture::TearDown();
    }
    // One runtime frame: the mixer, the engine timeouts and the clips' clock.
    void clipFrame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            step();
            KSetTimeout::getInstance().advanceTime(pf::Runtime::kFrameIntervalMs / 1000);
            juggler.advanceTime(pf::Runtime::kFrameIntervalMs / 1000);
        }
    }
    std::shared_ptr<PlaySound::Record> recordOf(const pf::Value& lib, const char* name) {
        PlaySound::SoundPtr s = PlaySound::getSoundByByteArray(lib.get("sObj").get(name).asByteArray());
        for (const auto& r : PlaySound::PlayingV)
            if (r->s == s) return r;
        return nullptr;
    }
    // A jump in a later millisecond than the clip's last step.
    void jump(KMovieClip& clip, int frame) {
        runtime.advance(60);
        clip.gotoAndStop(frame);
    }
};

TEST_F(FrameSoundTest, anEntryPlaysAtItsVolumeTimesTheClipsScaleWithItsGroupAndRange) {
    KmcBuilder b("snd");
    b.sound("tone", pf::test::SoundBytes::wav(2000)).sound("skipped", pf::test::SoundBytes::wav(300));
    b.symbol("root").frames(2).frameTime(100).layer({KmcBuilder::key("img_a").span(1)})
        .sound(0, "tone", pf::Value::object({{"v", 0.5}, {"type", 2}, {"tg", "voice"}, {"st", 200}, {"et", 900},
                                              {"eOut", 100}}))
        .sound(0, "skipped", pf::Value::object({{"p", true}}))
        .sound(1, "missing");
    const pf::Value lib = load(b);
    KMovieClip::Options options;
    options.initObj = pf::Value::object({{"volumeScale", 0.4}});
    auto clip = KMovieClip::create(lib, "root", 1, options);

    ASSERT_EQ(PlaySound::PlayingV.size(), 1u);  // the entry with p is not played
    auto r = recordOf(lib, "tone");
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->volume, 0.2);
    EXPECT_DOUBLE_EQ(r->sc->volume(), 0.2);
    EXPECT_EQ(r->type, 2);
    EXPECT_EQ(r->group, PlaySound::Group("voice"));
    EXPECT_DOUBLE_EQ(r->startTime, 200);
    EXPECT_NEAR(r->sc->position(), 200, 1);
    EXPECT_DOUBLE_EQ(r->endTime, 900);
    EXPECT_DOUBLE_EQ(r->_eOut, 800);
    EXPECT_EQ(clip->frameSoundChannel(), r->sc);

    // A sound the library lacks plays nothing and keeps the frame going.
    jump(*clip, 1);
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_EQ(PlaySound::PlayingV.size(), 1u);
}

TEST_F(FrameSoundTest, aSoundOfAnotherLibraryPlaysOnlyWhileThatLibraryIsLoaded) {
    KmcBuilder other("bank");
    other.sound("boom", pf::test::SoundBytes::wav(500));
    other.write(dir / "app" / "res");
    KmcBuilder b("user");
    b.symbol("root").frames(2).layer({KmcBuilder::key("img_a").span(1)})
        .sound(0, "boom", pf::Value::object({{"fileName", "bank"}}))
        .sound(1, "boom", pf::Value::object({{"fileName", "bank"}}));
    const pf::Value lib = load(b);

    auto clip = KMovieClip::create(lib);
    EXPECT_TRUE(PlaySound::PlayingV.empty());  // "bank" is not loaded yet
    EXPECT_FALSE(clip->frameSoundChannel());

    auto got = addRecorded("bank");
    assets().loadStart();
    ASSERT_TRUE(stepUntil([&] { return !got->empty(); }));
    PlaySound::stopAll();  // the load decodes (plays and stops) its sounds
    jump(*clip, 1);
    ASSERT_EQ(PlaySound::PlayingV.size(), 1u);
    EXPECT_EQ(PlaySound::PlayingV[0]->s,
              PlaySound::getSoundByByteArray(assets().getLibObj("bank").get("sObj").get("boom").asByteArray()));
}

TEST_F(FrameSoundTest, theClipsSwitchMutesItsFrameSoundsAndStopsTheLastOne) {
    KmcBuilder b("snd");
    b.sound("a", pf::test::SoundBytes::wav(3000)).sound("b", pf::test::SoundBytes::wav(3000));
    b.symbol("root").frames(3).frameTime(100).layer({KmcBuilder::key("img_a").span(2)})
        .sound(0, "a").sound(1, "b").sound(2, "a");
    const pf::Value lib = load(b);
    auto clip = KMovieClip::create(lib);
    PlaySound::Channel first = clip->frameSoundChannel();
    ASSERT_TRUE(first);
    jump(*clip, 1);
    PlaySound::Channel last = clip->frameSoundChannel();
    ASSERT_TRUE(last && last != first);
    ASSERT_EQ(PlaySound::PlayingV.size(), 2u);

    clip->isPlaySound(false);
    EXPECT_FALSE(last->isPlaying());  // the last one stops and leaves the mixer
    EXPECT_TRUE(first->isPlaying());  // earlier ones play out
    EXPECT_FALSE(clip->frameSoundChannel());
    EXPECT_EQ(PlaySound::PlayingV.size(), 1u);
    clipFrame(3);
    jump(*clip, 2);
    jump(*clip, 0);
    EXPECT_EQ(PlaySound::PlayingV.size(), 1u);  // muted frames start nothing

    clip->isPlaySound(true);
    clipFrame(3);
    jump(*clip, 1);
    EXPECT_EQ(PlaySound::PlayingV.size(), 2u);
    EXPECT_TRUE(clip->frameSoundChannel()->isPlaying());
}

TEST_F(FrameSoundTest, aOneFrameChildRepeatsItsFrameWorkButPlaysItsSoundOnce) {
    KmcBuilder b("snd");
    b.sound("hum", pf::test::SoundBytes::wav(5000));
    b.symbol("child").frames(1).frameTime(100).layer({KmcBuilder::key("img_a")}).sound(0, "hum");
    b.symbol("root").frames(8).frameTime(100).layer({KmcBuilder::key("child").span(7)});
    const pf::Value lib = load(b);
    auto clip = KMovieClip::create(lib);
    auto* child = dynamic_cast<KMovieClip*>(clip->getChildAt(0).get());
    ASSERT_TRUE(child);
    int enterFrames = 0;
    child->addEventListener(KMovieClip::EVENT_ENTER_FRAME, [&](pf::gpu::Event&) { ++enterFrames; });
    clip->play();
    // The child composes its frame at its making and once more at its
    // parent's next frame; after that it only loops.
    clipFrame(9);
    const std::size_t plays = PlaySound::PlayingV.size();
    const int entered = enterFrames;
    EXPECT_GE(plays, 1u);
    for (int i = 0; i < 12; ++i) clipFrame();  // steps 100 ms apart, past the repeat window
    EXPECT_GE(clip->currentFrame(), 5);
    EXPECT_GE(enterFrames, entered + 3);
    EXPECT_EQ(PlaySound::PlayingV.size(), plays);
    EXPECT_EQ(PlaySound::PlayingV.back()->sc, child->frameSoundChannel());
}

}  // namespace
