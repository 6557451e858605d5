// Sounds and plain channels on the dummy driver: decoding, completion, loops,
// starting part-way in, pause, fades and the channel limit, all on the
// virtual clock.
#include <SDL_mixer.h>

#include <cmath>
#include <vector>

#include "AudioTestFixture.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/SoundChannel.h"

namespace pf::audio {
namespace {

using test::SoundBytes;

using SoundChannelTest = AudioTestFixture;

TEST_F(SoundChannelTest, headlessSoundPlaysOnTheDummyDriver) {
    auto device = AudioDevice::acquire(true);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->driver(), "dummy");
}

TEST_F(SoundChannelTest, wavAndMp3BytesDecodeToTheirLengths) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        double lengthMs;
        double tolerance;
    };
    // The tolerances differ by path: the WAV at the device rate must come out exact, while the
    // 22050 Hz one holds 5512 samples (249.98 ms) and has to be converted. Forty MP3 frames make
    // 1044.9 ms.
    const Case cases[] = {
        {"a 300 ms WAV at the device rate", SoundBytes::wav(300), 300.0, 0.0},
        {"a 250 ms WAV at 22050 Hz", SoundBytes::wav(250, 22050), 250.0, 1.0},
        {"40 MP3 frames", SoundBytes::silentMp3(40), SoundBytes::mp3LengthMs(40), 0.1},
    };
    for (const Case& c : cases) {
        std::string error;
        auto sound = Sound::decode(c.bytes, runtime, &error);
        ASSERT_TRUE(sound) << c.what << ": " << error;
        EXPECT_NEAR(sound->lengthMs(), c.lengthMs, c.tolerance) << c.what;
    }
}

TEST_F(SoundChannelTest, bytesThatAreNoSoundDoNotDecode) {
    const auto riff = SoundBytes::wav(100);
    // No bytes at all, bytes of no audio format, and a WAV cut after 20 bytes, which ends right
    // behind the size of the format chunk, before any of its fields. A failed decode has to return
    // null and also fill in the error text.
    const std::vector<std::vector<std::uint8_t>> cases = {
        {},
        std::vector<std::uint8_t>(2000, 0x37),
        std::vector<std::uint8_t>(riff.begin(), riff.begin() + 20),
    };
    for (const auto& bytes : cases) {
        std::string error;
        EXPECT_FALSE(Sound::decode(bytes, runtime, &error)) << bytes.size() << " bytes";
        EXPECT_FALSE(error.empty());
    }
}

// Time moves only through step(), in frames of 33.3 ms, so the ninth frame is the first to reach
// 300 ms. The listener notes the frame number and whether it ran inside a frame, which shows that
// completion comes from the frame loop and not from the mixer's own thread or timing.
TEST_F(SoundChannelTest, aPlaybackCompletesInTheFrameThatReachesItsLength) {
    auto sound = wav(300);
    auto channel = sound->play();
    ASSERT_TRUE(channel);
    std::uint64_t completedInFrame = 0;
    bool inPollPhase = false;
    channel->setOnComplete([&] {
        completedInFrame = runtime.frameCount();
        inPollPhase = runtime.inFrame();
    });

    runtime.step(8);  // 266.7 ms
    EXPECT_EQ(completedInFrame, 0u);
    EXPECT_TRUE(channel->isPlaying());
    EXPECT_NEAR(channel->position(), 8 * kFrameMs, 1e-6);
    runtime.step(1);  // 300 ms
    EXPECT_EQ(completedInFrame, 9u);
    EXPECT_TRUE(inPollPhase);
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_TRUE(channel->isCompleted());
    // A second completion would overwrite the recorded frame with a later number, so the unchanged
    // 9 proves there was none.
    runtime.step(30);
    EXPECT_EQ(completedInFrame, 9u) << "completion is told once";
}

// Loops count the extra passes, and a start position shortens every pass, not just the first: from
// 100 ms with one loop the time is 2 * (300 - 100) = 400 ms, which is frame 12.
TEST_F(SoundChannelTest, loopsAndStartPositionsSetWhenThePlaybackEnds) {
    struct Case {
        double startMs;
        int loops;
        std::uint64_t completionFrame;  // the first frame at or after the playing time
    };
    const Case cases[] = {
        {0, 0, 9},     // 300 ms
        {0, 2, 27},    // 900 ms
        {100, 0, 6},   // 200 ms
        {100, 1, 12},  // 400 ms
        {300, 0, 1},   // from the end: nothing to play
        {-50, 0, 9},   // before the start is the start
    };
    auto sound = wav(300);
    for (const Case& c : cases) {
        // The expected frames are absolute, so the frame count has to begin again at zero for each
        // case. The sound itself is decoded once and stays playable across the resets.
        runtime.reset(std::make_shared<VirtualClock>());
        runtime.setHeadless(true);
        auto channel = sound->play(c.startMs, c.loops);
        ASSERT_TRUE(channel);
        std::uint64_t completedInFrame = 0;
        channel->setOnComplete([&] { completedInFrame = runtime.frameCount(); });
        // Runs past the longest case, 27 frames, so that a late or repeated completion would show
        // in the recorded number.
        runtime.step(40);
        EXPECT_EQ(completedInFrame, c.completionFrame) << "start " << c.startMs << ", loops " << c.loops;
    }
}

// Each pass runs from 50 to 300 ms and then returns to 50, not to 0, which is why the expected
// position adds the start to the remainder of the 250 ms pass.
TEST_F(SoundChannelTest, aChannelLoopingWithoutEndNeverCompletesAndItsPositionWraps) {
    auto sound = wav(300);
    auto channel = sound->play(50, -1);
    ASSERT_TRUE(channel);
    bool completed = false;
    channel->setOnComplete([&] { completed = true; });
    runtime.step(30);  // 1000 ms played: four loops of 250 ms
    EXPECT_FALSE(completed);
    EXPECT_TRUE(channel->isPlaying());
    EXPECT_EQ(channel->loops(), -1);
    EXPECT_NEAR(channel->position(), 50 + std::fmod(1000.0, 250.0), 1e-6);
}

// The completion frame is 3 played + 30 paused + 6 played = 39: the frame count goes on during the
// pause while the position stays at 100 ms.
TEST_F(SoundChannelTest, pausedTimeDoesNotCount) {
    auto sound = wav(300);
    auto channel = sound->play();
    ASSERT_TRUE(channel);
    std::uint64_t completedInFrame = 0;
    channel->setOnComplete([&] { completedInFrame = runtime.frameCount(); });

    runtime.step(3);  // 100 ms played
    channel->pause();
    EXPECT_TRUE(channel->isPaused());
    // A paused channel still counts as playing, as it keeps its place on the device. SoundInstance
    // answers differently: it reports a paused sound as not playing.
    EXPECT_TRUE(channel->isPlaying());
    runtime.step(30);
    EXPECT_NEAR(channel->position(), 100.0, 1e-6);
    channel->resume();
    runtime.step(5);
    EXPECT_EQ(completedInFrame, 0u);
    runtime.step(1);  // 200 ms after resuming
    EXPECT_EQ(completedInFrame, 39u);
}

TEST_F(SoundChannelTest, stopEndsAPlaybackWithoutCompletionAndFreesItsDeviceChannel) {
    auto sound = wav(300);
    auto channel = sound->play();
    ASSERT_TRUE(channel);
    // With -1 the mixer counts its busy channels, so the numbers here hold only while nothing else
    // plays. After stop() the count must drop at once, without a frame in between.
    EXPECT_EQ(Mix_Playing(-1), 1);
    bool completed = false;
    channel->setOnComplete([&] { completed = true; });
    runtime.step(2);
    channel->stop();
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_EQ(Mix_Playing(-1), 0);
    runtime.step(30);
    EXPECT_FALSE(completed);
}

// Two fades run side by side over 300 ms. After 100 ms the first has gone from 1 to 2/3 and the
// second from 0.2 to 0.3, a third of the way to 0.5. The sound is 2000 ms long, so neither
// playback can end by itself during the test.
TEST_F(SoundChannelTest, aFadeMovesTheVolumeLinearlyOverPlayingTime) {
    auto sound = wav(2000);
    auto down = sound->play(0, 0, 1.0);
    auto half = sound->play(0, 0, 0.2);
    ASSERT_TRUE(down && half);
    bool downCompleted = false;
    down->setOnComplete([&] { downCompleted = true; });
    down->fadeTo(0.0, 300, true);
    half->fadeTo(0.5, 300);

    runtime.step(3);  // 100 ms of 300
    EXPECT_NEAR(down->volume(), 2.0 / 3.0, 1e-9);
    EXPECT_NEAR(half->volume(), 0.3, 1e-9);
    half->pause();
    runtime.step(6);  // 300 ms in all for `down`; `half` stands still while paused
    EXPECT_FALSE(down->isPlaying()) << "a fade told to stop stops when it gets there";
    EXPECT_FALSE(downCompleted);
    EXPECT_NEAR(half->volume(), 0.3, 1e-9);
    half->resume();
    // The 200 ms left of the fade take six frames. It must then land on the target itself, hence
    // the exact comparison, and the playback goes on because this fade was not told to stop.
    runtime.step(6);
    EXPECT_DOUBLE_EQ(half->volume(), 0.5);
    EXPECT_FALSE(half->isFading());
    EXPECT_TRUE(half->isPlaying());
}

TEST_F(SoundChannelTest, theDeviceVolumeIsTheVolumeTimesTheGain) {
    auto sound = wav(1000);
    auto channel = sound->play(0, 0, 0.5, 0.0, 0.5);
    ASSERT_TRUE(channel);
    int playing = -1;
    // Only one sound plays, so the one busy index is the device channel behind it; the
    // SoundChannel is not asked for it.
    for (int ch = 0; ch < AudioDevice::kMaxChannels; ++ch)
        if (Mix_Playing(ch)) playing = ch;
    ASSERT_GE(playing, 0);
    // Passing -1 as the volume reads the mixer's value without changing it.
    EXPECT_EQ(Mix_Volume(playing, -1), 32);  // 0.25 of 128
    // Volume is clamped to 1 before the gain is applied: 1.0 * 0.5 * 128 = 64.
    channel->setVolume(2.0);
    EXPECT_DOUBLE_EQ(channel->volume(), 1.0);
    EXPECT_EQ(Mix_Volume(playing, -1), 64);
    channel->setPan(-3.0);
    EXPECT_DOUBLE_EQ(channel->pan(), -1.0);
}

TEST(StereoMix, theFourGainsCarryEachSideToEachSpeaker) {
    struct Case {
        const char* what;
        StereoMix mix;
        std::vector<std::int16_t> out;  // of the frames (1000, -200) and (30000, 30000)
    };
    // The gains are ordered left to left, left to right, right to left, right to right. For "on
    // the right" the first frame gives 0.25 * 1000 + 0.25 * -200 = 200 and 0.75 * 1000 + 0.75 *
    // -200 = 600. In the second frame the right side sums to 45000 and must saturate at 32767
    // instead of wrapping to a negative sample.
    const Case cases[] = {
        {"straight", {}, {1000, -200, 30000, 30000}},
        {"sides swapped", {0, 1, 1, 0}, {-200, 1000, 30000, 30000}},
        // A source on the right: both sides near on the right, far on the left.
        {"on the right", {0.25, 0.75, 0.25, 0.75}, {200, 600, 15000, 32767}},
        {"silent left", {0, 0.5, 0, 0.5}, {0, 400, 0, 30000}},
    };
    for (const Case& c : cases) {
        // The mix is applied in place, so each case needs a fresh copy of the two frames.
        std::vector<std::int16_t> samples{1000, -200, 30000, 30000};
        applyStereoMix(samples, c.mix);
        EXPECT_EQ(samples, c.out) << c.what;
    }
}

TEST_F(SoundChannelTest, aChannelKeepsItsStereoGains) {
    auto sound = wav(1000);
    auto channel = sound->play();
    ASSERT_TRUE(channel);
    EXPECT_TRUE(channel->mix().isStraight());
    const StereoMix right{0.2, 0.8, 0.2, 0.8};
    channel->setMix(right);
    EXPECT_EQ(channel->mix(), right);
    channel->setMix({});  // back to straight: the device drops its mixing
    EXPECT_TRUE(channel->mix().isStraight());
    channel->stop();
    channel->setMix(right);  // kept, though nothing sounds any more
    EXPECT_EQ(channel->mix(), right);
}

TEST_F(SoundChannelTest, atMostThirtyTwoChannelsPlayAtOnce) {
    auto sound = wav(1000);
    std::vector<std::shared_ptr<SoundChannel>> channels;
    for (int i = 0; i < AudioDevice::kMaxChannels; ++i) {
        channels.push_back(sound->play());
        ASSERT_TRUE(channels.back()) << i;
    }
    // With the limit reached, play() returns null and does not cut off an older sound. Stopping
    // one frees its place immediately, with no frame stepped before the next play().
    EXPECT_FALSE(sound->play());
    channels.front()->stop();
    EXPECT_TRUE(sound->play());
}

TEST_F(SoundChannelTest, resettingTheRuntimeSilencesEveryChannelForGood) {
    auto sound = wav(300);
    auto channel = sound->play();
    ASSERT_TRUE(channel);
    bool completed = false;
    channel->setOnComplete([&] { completed = true; });
    // The test still holds the channel, so the reset has to end a playback that is referenced from
    // outside. The listener must stay silent in later frames as well, though the same runtime goes
    // on stepping.
    runtime.reset(std::make_shared<VirtualClock>());
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_EQ(Mix_Playing(-1), 0);
    runtime.step(30);
    EXPECT_FALSE(completed);
}

TEST_F(SoundChannelTest, anMp3PlaysToItsEnd) {
    std::string error;
    auto sound = Sound::decode(SoundBytes::silentMp3(40), runtime, &error);
    ASSERT_TRUE(sound) << error;
    auto channel = sound->play();
    ASSERT_TRUE(channel);
    std::uint64_t completedInFrame = 0;
    channel->setOnComplete([&] { completedInFrame = runtime.frameCount(); });
    // Frame 31 is at 1033.3 ms, short of the end; frame 32, at 1066.7 ms, is the first past it.
    runtime.step(40);
    EXPECT_EQ(completedInFrame, 32u);  // 1044.9 ms
}

}  // namespace
}  // namespace pf::audio
