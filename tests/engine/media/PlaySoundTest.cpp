// The engine's sound mixer: the repeat rule, the play types, end points,
// fades and glides along the channel's own position, group scales and the
// "bg" factor, the sound switch, pause and resume, and stopping.
#include <gtest/gtest.h>

#include <cmath>

#include "MixerFixture.h"

namespace {

// Stands for an argument left out. The numbers after the group name are start, end, fade-in and
// fade-out in milliseconds, so a bare 300 in the last place is a fade-out. NaN never equals
// itself, so tests must ask std::isnan.
constexpr double NaN = PlaySound::NaN;

using PlaySoundTest = MixerFixture;

// The decoded sound is kept by ByteArray object, not by content: two arrays with equal bytes give
// two sounds, and disposeSound makes the same array decode afresh.
TEST_F(PlaySoundTest, soundsAreDecodedOncePerBytes) {
    auto b = bytes(200);
    auto first = PlaySound::getSoundByByteArray(b);
    ASSERT_TRUE(first);
    EXPECT_EQ(PlaySound::getSoundByByteArray(b), first);
    EXPECT_NE(PlaySound::getSoundByByteArray(bytes(200)), first);  // same content, other bytes
    PlaySound::disposeSound(b);
    EXPECT_NE(PlaySound::getSoundByByteArray(b), first);
    EXPECT_FALSE(PlaySound::play(nullptr));
    EXPECT_FALSE(PlaySound::playSound(nullptr));
    // Three bytes cannot be a sound. The failed decode has to come back as an empty channel, the
    // same answer as for null.
    auto junk = std::make_shared<pf::ByteArray>(std::vector<std::uint8_t>{1, 2, 3});
    EXPECT_FALSE(PlaySound::play(junk));
}

// Tries both sides of the limit: a repeat after 49 ms is folded into the running channel, one
// after 50 ms opens its own.
TEST_F(PlaySoundTest, repeatWithinFiftyMillisecondsGetsThePlayingChannel) {
    auto b = bytes(300);
    int first = 0, second = 0;
    auto a = PlaySound::play(b, 0, 0, 1, std::nullopt, NaN, NaN, NaN, NaN, counter(first));
    runtime.advance(49);
    // Everything the repeat asks for is dropped along with it: the end point 100, the fade-in of
    // 50 and its completion function. A fade-in taken over would show as a volume below 1.
    auto again = PlaySound::play(b, 0, 0, 1, std::nullopt, NaN, 100, 50, NaN, counter(second));
    EXPECT_EQ(again, a);
    EXPECT_EQ(PlaySound::PlayingV.size(), 1u);
    EXPECT_TRUE(std::isnan(PlaySound::PlayingV[0]->endTime));  // the repeat's end point is dropped
    EXPECT_EQ(a->volume(), 1);
    // 12 frames are 400 ms, so the 300 ms sound has ended and completed, and the next play cannot
    // meet it as a repeat.
    frame(12);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);

    auto later = PlaySound::play(b);
    runtime.advance(50);
    EXPECT_NE(PlaySound::play(b), later);
}

TEST_F(PlaySoundTest, typeOneKeepsOneChannelPerSound) {
    auto s = sound(500);
    auto a = PlaySound::playSound(s, 1);
    ASSERT_TRUE(a);
    // 100 ms take the next call out of the 50 ms repeat rule, so getting the same channel back is
    // the work of type 1 alone.
    frame(3);
    EXPECT_EQ(PlaySound::playSound(s, 1), a);
    EXPECT_EQ(PlaySound::PlayingV.size(), 1u);
    auto zero = PlaySound::playSound(s, 0);
    EXPECT_NE(zero, a);
    EXPECT_EQ(PlaySound::playSound(s, 1), zero);  // the newest channel, marked type 1
    EXPECT_EQ(PlaySound::PlayingV.back()->type, 1);
}

// A type 3 sound fades out the one its group was playing over 1000 ms when no time is given, and
// the faded sound still completes.
TEST_F(PlaySoundTest, typeThreeCrossFadesTheGroup) {
    auto x = sound(3000), y = sound(3000);
    int xDone = 0;
    auto cx = PlaySound::playSound(x, 3, 0, 1, "bg", NaN, NaN, NaN, NaN, counter(xDone));
    frame(3);
    // The fade is measured from the channel's position at the moment of replacement, not from
    // zero. After 500 ms of travel the volume is 1 - 500 / 1000 = 0.5.
    const double from = cx->position();
    auto cy = PlaySound::playSound(y, 3, 0, 0.8, "bg");
    ASSERT_TRUE(cy);
    EXPECT_NE(cy, cx);
    EXPECT_EQ(cy->volume(), 0.8);  // the new sound starts at once
    frame(15);
    ASSERT_TRUE(listed(cx));
    EXPECT_NEAR(cx->volume(), 1 - (cx->position() - from) / 1000, 1e-9);
    EXPECT_EQ(PlaySound::PlayingV.front()->type, 0);  // out of the repetition
    // 15 + 16 frames make 1033 ms, just past the 1000 ms fade. The record goes then, although the
    // sound itself has nearly two seconds left.
    frame(16);
    EXPECT_FALSE(listed(cx));
    EXPECT_FALSE(cx->isPlaying());
    EXPECT_EQ(xDone, 1);
    EXPECT_TRUE(listed(cy));
}

TEST_F(PlaySoundTest, typeThreeWithTheSoundPlayingGlidesItsVolume) {
    auto s = sound(3000);
    auto c = PlaySound::playSound(s, 3, 0, 1, "music");
    frame(3);
    const double from = c->position();
    // The same sound in the same group is not started again. The fade-in argument, 500, becomes
    // the length of a glide from the present volume 1 to 0.5; after 200 ms that gives 1 - 0.5 x
    // 200 / 500 = 0.8.
    EXPECT_EQ(PlaySound::playSound(s, 3, 0, 0.5, "music", NaN, NaN, 500), c);
    EXPECT_EQ(PlaySound::PlayingV.size(), 1u);
    frame(6);
    EXPECT_NEAR(c->volume(), 1 - 0.5 * (c->position() - from) / 500, 1e-9);
    frame(10);
    EXPECT_DOUBLE_EQ(c->volume(), 0.5);
    EXPECT_EQ(PlaySound::PlayingV[0]->volume, 0.5);
}

TEST_F(PlaySoundTest, bgMusicRepeatsFromItsStartTimeInTheSameChannel) {
    auto s = sound(1000);
    int done = 0;
    auto c = PlaySound::playSound(s, 3, 0, 1, "bg", 200, 600, NaN, NaN, counter(done));
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->position(), 200, 1e-9);
    frame(13);  // past 400 ms of playing
    // Going back to the start time is no completion. The function runs once, when stopSound really
    // ends the music.
    EXPECT_EQ(done, 0);
    ASSERT_EQ(PlaySound::PlayingV.size(), 1u);
    EXPECT_EQ(PlaySound::PlayingV[0]->sc, c);
    EXPECT_TRUE(c->isPlaying());
    EXPECT_LT(c->position(), 300);  // again from 200
    EXPECT_GE(c->position(), 200);
    PlaySound::stopSound(s);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(PlaySound::PlayingV.empty());
}

// Pan and stereo gains are set on the handle the caller holds, so they have to be carried over
// whenever the sound behind it starts again.
TEST_F(PlaySoundTest, theChannelsPanAndStereoGainsStayThroughRepeatsAndPauses) {
    auto s = sound(300);
    auto c = PlaySound::playSound(s, 3, 0, 1, "bg");
    ASSERT_TRUE(c);
    const pf::audio::StereoMix right{0.2, 0.8, 0.2, 0.8};
    c->setPan(0.5);
    c->setMix(right);
    frame(12);  // past the end: the music starts again in the same handle
    ASSERT_EQ(PlaySound::PlayingV.size(), 1u);
    EXPECT_EQ(PlaySound::PlayingV[0]->sc, c);
    EXPECT_LT(c->position(), 150);
    EXPECT_DOUBLE_EQ(c->pan(), 0.5);
    EXPECT_EQ(c->mix(), right);
    PlaySound::pauseAll();
    PlaySound::startAll();
    EXPECT_TRUE(c->isPlaying());
    EXPECT_DOUBLE_EQ(c->pan(), 0.5);
    EXPECT_EQ(c->mix(), right);
}

// Type 4 stops the whole group at once and without completion. It comes 10 ms after the same sound
// began, yet the repeat rule must not hand back the channel that has just been stopped.
TEST_F(PlaySoundTest, typeFourReplacesHardAndAQuickRepeatStillSounds) {
    auto s = sound(1000), other = sound(1000);
    int done = 0;
    auto a = PlaySound::playSound(s, 0, 0, 1, "voice", NaN, NaN, NaN, NaN, counter(done));
    auto b = PlaySound::playSound(other, 0, 0, 1, "voice", NaN, NaN, NaN, NaN, counter(done));
    runtime.advance(10);
    auto c = PlaySound::playSound(s, 4, 0, 1, "voice");
    ASSERT_TRUE(c);
    EXPECT_NE(c, a);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying());
    EXPECT_TRUE(c->isPlaying());
    ASSERT_EQ(PlaySound::PlayingV.size(), 1u);
    EXPECT_EQ(PlaySound::PlayingV[0]->sc, c);
    // 40 frames are 1333 ms, longer than either replaced sound, so a completion left pending would
    // have shown up by now.
    frame(40);
    EXPECT_EQ(done, 0);
}

TEST_F(PlaySoundTest, endPointStopsAtTheFirstTickAtOrAfterIt) {
    auto s = sound(2000);
    int done = 0;
    auto c = PlaySound::playSound(s, 0, 0, 1, std::nullopt, NaN, 300, NaN, NaN, counter(done));
    EXPECT_TRUE(PlaySound::isTimerRunning());
    frame(9);  // 300 ms
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(c->isPlaying());
    // The end point is looked at only on ticks, so the channel may run past it, but by less than
    // one frame.
    EXPECT_GE(c->position(), 300);
    EXPECT_LT(c->position(), 300 + pf::Runtime::kFrameIntervalMs);
    frame();
    EXPECT_FALSE(PlaySound::isTimerRunning());  // no record needs the tick
}

// Without an end point the fade is counted back from the sound's length: 600 - 300 = 300 is where
// it begins, and at 400 ms the volume is 1 - 100 / 300, about 0.67.
TEST_F(PlaySoundTest, fadeOutWithoutEndPointEndsAtTheSoundsLength) {
    auto s = sound(600);
    auto c = PlaySound::playSound(s, 0, 0, 1, std::nullopt, NaN, NaN, NaN, 300);
    EXPECT_EQ(PlaySound::PlayingV[0]->_eOut, 300);
    frame(12);  // 400 ms
    EXPECT_NEAR(c->volume(), 1 - (c->position() - 300) / 300, 1e-9);
    // A fade-out of 5000 ms does not fit into a 600 ms sound, so it is dropped, not shortened.
    auto longFade = PlaySound::playSound(sound(600), 0, 0, 1, std::nullopt, NaN, NaN, NaN, 5000);
    EXPECT_EQ(PlaySound::PlayingV.back()->_eOut, 0);
    frame(10);
    EXPECT_FALSE(listed(c));
}

// The fade-in counts from the start time: after 200 ms the position is 300 and the volume 0.8 x
// (300 - 100) / 400 = 0.4. Once it is over, nothing needs the tick and the timer stops.
TEST_F(PlaySoundTest, fadeInRisesAlongThePositionAndEndsAtFullVolume) {
    auto s = sound(2000);
    auto c = PlaySound::playSound(s, 0, 0, 0.8, std::nullopt, 100, NaN, 400);
    EXPECT_EQ(c->volume(), 0);
    frame(6);
    EXPECT_NEAR(c->volume(), 0.8 * (c->position() - 100) / 400, 1e-9);
    frame(10);
    EXPECT_DOUBLE_EQ(c->volume(), 0.8);
    frame();
    EXPECT_FALSE(PlaySound::isTimerRunning());

    // Starting past the end of its fade-in, a channel plays at its volume.
    auto late = PlaySound::playSound(sound(2000), 0, 900, 0.7, std::nullopt, 100, NaN, 400);
    // The fade-in would run from 100 to 500 and the channel starts at 900, so the full volume must
    // be there before the first tick.
    EXPECT_DOUBLE_EQ(late->volume(), 0.7);
    frame(3);
    EXPECT_DOUBLE_EQ(late->volume(), 0.7);
}

TEST_F(PlaySoundTest, glideOfNoLengthReachesItsTargetAtTheFirstTick) {
    auto s = sound(2000);
    auto c = PlaySound::playSound(s, 0, 0, 1);
    PlaySound::pauseGroup("none");  // a group without records changes nothing
    c->pause();                     // the position stands still
    // With the position standing still and a length of 0, travel over length would be 0 / 0. The
    // glide must land on 0.3 and leave no NaN in cv.
    PlaySound::soundModify(c, 0.3, 0);
    frame();
    EXPECT_DOUBLE_EQ(c->volume(), 0.3);
    EXPECT_FALSE(PlaySound::PlayingV[0]->hasVolumeGlide);
    EXPECT_FALSE(std::isnan(PlaySound::PlayingV[0]->cv));
}

// Type 2 follows its group's scale, type 0 does not. For "bg" the group scale is multiplied by the
// factor: 0.5 x 0.5 = 0.25, which brings 0.8 down to 0.2.
TEST_F(PlaySoundTest, groupScalesAndTheBgFactor) {
    auto s0 = sound(5000), s2 = sound(5000);
    auto keeps = PlaySound::playSound(s0, 0, 0, 0.8, "bg");
    auto follows = PlaySound::playSound(s2, 2, 0, 0.8, "bg");
    PlaySound::bgSoundScale(0.5);
    frame();
    EXPECT_DOUBLE_EQ(follows->volume(), 0.4);
    PlaySound::modifyVolumeScaleByGroup("bg", 0.5, 0);
    EXPECT_EQ(PlaySound::groupScale("bg"), 0.25);
    frame();
    EXPECT_DOUBLE_EQ(follows->volume(), 0.2);
    EXPECT_DOUBLE_EQ(keeps->volume(), 0.8);  // type 0 keeps its volume
    // A later channel of the group starts at the scaled volume.
    auto fresh = PlaySound::playSound(sound(5000), 2, 0, 1, "bg");
    // No frame has run since the start, so the scale is applied when the channel opens and not by
    // the first tick.
    EXPECT_DOUBLE_EQ(fresh->volume(), 0.25);
    // A glide over time runs along the position.
    PlaySound::modifyVolumeScaleByGroup("bg", 1, 1000);
    frame(15);
    EXPECT_GT(follows->volume(), 0.2);
    EXPECT_LT(follows->volume(), 0.5);
    // 35 frames in all, 1167 ms, carry the glide past its 1000 ms.
    frame(20);
    EXPECT_DOUBLE_EQ(follows->volume(), 0.4);  // 0.8 x 1 x the factor 0.5
}

TEST_F(PlaySoundTest, soundSwitchSilencesAndFlushRestores) {
    Util::isPlaySound(false);
    auto s = sound(3000);
    auto c = PlaySound::playSound(s, 0, 0, 0.6, std::nullopt, NaN, NaN, 300);
    frame(5);
    EXPECT_EQ(c->volume(), 0);
    // The record's cv keeps the volume the fade has reached, apart from the silent channel. This
    // is what lets the sound come back at the right level without waiting for a tick.
    const double cv = PlaySound::PlayingV[0]->cv;
    EXPECT_GT(cv, 0);  // the fade goes on unheard
    Util::isPlaySound(true);  // the setter flushes every channel
    EXPECT_DOUBLE_EQ(c->volume(), cv);
}

TEST_F(PlaySoundTest, resumedChannelsStayTheOwnersAndKeepTheirLoops) {
    auto s = sound(300);
    int done = 0;
    auto looped = PlaySound::playSound(s, 0, 0, 1, std::nullopt, NaN, NaN, NaN, NaN, counter(done), {}, 2);
    auto grouped = PlaySound::playSound(sound(3000), 0, 0, 1, "fx");
    frame(3);
    // The order matters: "fx" is already paused when everything is paused, and startAll must not
    // undo a pause it does not own. Only startGroup lifts it.
    PlaySound::pauseGroup("fx");
    PlaySound::pauseAll();
    const double at = looped->position();
    // 30 frames are a full second, more than the 800 ms the looped channel still has to play, so a
    // pause that leaked would end in a completion.
    frame(30);
    EXPECT_EQ(looped->position(), at);  // paused channels hold their position
    EXPECT_EQ(done, 0);
    PlaySound::startAll();
    EXPECT_TRUE(grouped->isPaused());  // paused by its group, it stays so
    frame(3);
    EXPECT_GT(looped->position(), at);
    // Three passes of 300 ms in all, 200 of them played: it completes once,
    // after the loops.
    frame(19);
    // 25 frames played make 833 of the 900 ms; the two that follow reach 900.
    EXPECT_EQ(done, 0);
    frame(2);
    EXPECT_EQ(done, 1);
    frame(10);
    EXPECT_EQ(done, 1);
    // The group's channel is still controlled by its first handle.
    PlaySound::startGroup("fx");
    EXPECT_FALSE(grouped->isPaused());
    EXPECT_TRUE(PlaySound::stopSoundChannel(grouped));
    EXPECT_FALSE(grouped->isPlaying());
}

// A time of 0 still goes through the tick, so the completion functions run in the next frame. Type
// makes no difference, and other groups are left alone.
TEST_F(PlaySoundTest, outGroupOfNoTimeStopsAtTheNextTickWithCompletion) {
    int done = 0;
    auto a = PlaySound::playSound(sound(3000), 0, 0, 1, "fx", NaN, NaN, NaN, NaN, counter(done));
    auto b = PlaySound::playSound(sound(3000), 2, 0, 1, "fx", NaN, NaN, NaN, NaN, counter(done));
    auto c = PlaySound::playSound(sound(3000), 0, 0, 1, "other");
    frame(2);
    PlaySound::outGroup("fx", 0);
    frame();
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying());
    EXPECT_TRUE(listed(c));
}

TEST_F(PlaySoundTest, cancelOutKeepsTheChannelWhereTheFadeLeftIt) {
    auto c = PlaySound::playSound(sound(3000), 2, 0, 1, "fx");
    frame(2);
    PlaySound::soundOut(c, 1000);
    frame(10);
    // After 333 of 1000 ms the volume is about two thirds. Cancelling freezes it there; it does
    // not climb back to 1.
    PlaySound::cancelOut(c);
    const double v = c->volume();
    EXPECT_LT(v, 1);
    // 1333 ms would outlast what was left of the fade, so a channel still listed proves that the
    // stop was cancelled too.
    frame(40);
    EXPECT_TRUE(listed(c));
    EXPECT_EQ(c->volume(), v);
    EXPECT_EQ(PlaySound::PlayingV[0]->type, 0);
}

TEST_F(PlaySoundTest, stoppingChannelsSoundsAndEverything) {
    EXPECT_EQ(PlaySound::stopSound(sound(100)), 0);
    EXPECT_EQ(PlaySound::stop(bytes(100)), 0);
    // Played on the sound directly, this channel has no record in the mixer. It is stopped all the
    // same, but the empty result says there was no record to give back.
    auto stray = KSoundChannel::wrap(sound(1000)->play());
    EXPECT_FALSE(PlaySound::stopSoundChannel(stray));
    EXPECT_FALSE(stray->isPlaying());

    auto b = bytes(3000);
    int done = 0;
    auto older = PlaySound::play(b, 0, 0, 1, std::nullopt, NaN, NaN, NaN, NaN, counter(done));
    frame(3);
    auto newer = PlaySound::play(b, 0, 0, 1, std::nullopt, NaN, NaN, NaN, NaN, counter(done));
    frame(3);
    // Stopping one channel hands back its record and does not run the completion function;
    // stopping by bytes does run it. Hence done is 0 here and 1 after the next stop.
    auto record = PlaySound::stopSoundChannel(newer);
    ASSERT_TRUE(record);
    EXPECT_EQ(done, 0);
    EXPECT_NEAR(PlaySound::stop(b), 200, 1e-6);  // the oldest's position
    EXPECT_EQ(done, 1);

    int never = 0;
    // The end point at 200 ms is still pending when stopAll comes. Its completion must be dropped
    // with the record, even 40 frames later.
    PlaySound::playSound(sound(1000), 0, 0, 1, std::nullopt, NaN, 200, NaN, NaN, counter(never));
    PlaySound::stopAll();
    EXPECT_TRUE(PlaySound::PlayingV.empty());
    EXPECT_FALSE(PlaySound::isTimerRunning());
    frame(40);
    EXPECT_EQ(never, 0);
}

TEST_F(PlaySoundTest, completionFunctionsGetTheirArguments) {
    std::vector<int> got;
    auto fin = pf::Fn::make([&got](int a, int b) { got = {a, b}; });
    PlaySound::playSound(sound(200), 0, 0, 1, std::nullopt, NaN, NaN, NaN, NaN, fin, {pf::Value(3), pf::Value(4)});
    frame(8);
    EXPECT_EQ(got, (std::vector<int>{3, 4}));
}

// init stops the voice at once but leaves the "bg" music to the tick, so one is checked before the
// frame and the other after it.
TEST_F(PlaySoundTest, initKeepsBgMusicAndResetsTheFactor) {
    PlaySound::registerSound("hit", "hit1", "fight", 0.5);
    ASSERT_TRUE(PlaySound::aliasSoundObj);
    EXPECT_EQ(PlaySound::aliasSoundObj->at("hit").volume, 0.5);
    int bgDone = 0;
    auto music = PlaySound::playSound(sound(5000), 3, 0, 1, "bg", NaN, NaN, NaN, NaN, counter(bgDone));
    auto voice = PlaySound::playSound(sound(5000), 0, 0, 1, "voice");
    PlaySound::bgSoundScale(0.4);
    PlaySound::init();
    EXPECT_FALSE(PlaySound::aliasSoundObj);
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_EQ(PlaySound::_bgSoundScale, 1);
    EXPECT_EQ(PlaySound::groupScale("bg"), 1);
    frame();
    EXPECT_FALSE(music->isPlaying());  // a lowered music goes at the next tick
    EXPECT_EQ(bgDone, 1);
}

}  // namespace

namespace {

// The mixer plugged into the engine's play-by-name: a library's sound bytes
// decode once, aliases give their volume, and the channel comes back as one
// value per channel.
class EngineMixerTest : public MixerFixture {
protected:
    void SetUp() override {
        MixerFixture::SetUp();
        PlaySound::install();
        pf::test::KmcBuilder b = library("snd");
        b.sound("tone", pf::test::SoundBytes::wav(400));
        b.write(dir / "app" / "res");
        auto got = addRecorded("snd");
        assets().loadStart();
        // A library that does not load fails here, and gtest then skips the test body but still
        // runs TearDown.
        ASSERT_TRUE(stepUntil([&] { return !got->empty(); }));
    }
    void TearDown() override {
        // Closing the sound cache also stops the channels playing from it, so it comes first,
        // while the mixer is still plugged in and has its records.
        Util::disposeAllSoundCatch();
        Util::soundMixer = {};
        MixerFixture::TearDown();
    }
};

TEST_F(EngineMixerTest, playByNameGoesThroughTheMixer) {
    PlaySound::registerSound("beep", "tone", "snd", 0.5);
    SoundPlay request;
    request.volume = 0.8;
    pf::Value value = Util::playSound("beep", pf::Value::null(), request);
    PlaySound::Channel channel = PlaySound::channelOf(value);
    ASSERT_TRUE(channel);
    // The alias volume and the requested one multiply: 0.5 x 0.8 = 0.4.
    EXPECT_DOUBLE_EQ(channel->volume(), 0.4);
    EXPECT_TRUE(PlaySound::valueOf(channel) == value);
    EXPECT_EQ(PlaySound::PlayingV.size(), 1u);
    // The alias and the real name lead to one decoded sound, so playing "beep" does not decode
    // "tone" a second time.
    EXPECT_EQ(PlaySound::soundOf(Util::getSound("tone", pf::Value("snd"))), PlaySound::PlayingV[0]->s);
    EXPECT_TRUE(PlaySound::stopSoundChannel(channel));
    EXPECT_FALSE(PlaySound::channelOf(pf::Value("channel")));
}

TEST_F(EngineMixerTest, aSoundFileOfTheSoundFolderPlaysDecodedOnceUntilItsCacheIsClosed) {
    // The bytes are WAV under an .mp3 name: decoding goes by the content, not by the extension.
    writeStorage("res/sound/ding.mp3", pf::test::SoundBytes::wav(2000));
    PlaySound::Channel first = PlaySound::channelOf(Util::playSoundFromName("ding"));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isPlaying());
    // 60 ms step over the 50 ms repeat rule; otherwise the second play would return the first
    // channel.
    runtime.advance(60);
    PlaySound::Channel second = PlaySound::channelOf(Util::playSoundFromName("ding.mp3"));
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->sound(), first->sound());  // decoded once for the path
    EXPECT_TRUE(Util::playSoundFromName("nothing").isNull());
    Util::disposeAllSoundCatch();
    EXPECT_FALSE(first->isPlaying());
    EXPECT_FALSE(second->isPlaying());
    EXPECT_TRUE(PlaySound::PlayingV.empty());
}

}  // namespace
