// The completion watch: one call at the channel's completion or at its
// time-out of engine time, whichever comes first; none after it is stopped.
#include <gtest/gtest.h>

#include "MixerFixture.h"

namespace {

using SoundPlayCompleteCheckTest = MixerFixture;

TEST_F(SoundPlayCompleteCheckTest, playedOutChannelCallsOnceAndCancelsItsTimeOut) {
    int calls = 0;
    auto c = PlaySound::playSound(sound(200));
    SoundPlayCompleteCheck::check(c, counter(calls), 2000);
    EXPECT_EQ(KSetTimeout::getInstance().timeoutLen(), 1);
    // Eight frames of a thirtieth of a second are about 267 ms, past the sound's 200 ms but far
    // from the time-out of 2000, so this call comes from the completion.
    frame(8);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(KSetTimeout::getInstance().timeoutLen(), 0);
    // These 70 frames run for about 2333 ms, beyond the 2000 ms time-out, which would add a second
    // call had it stayed queued.
    frame(70);
    EXPECT_EQ(calls, 1);
}

TEST_F(SoundPlayCompleteCheckTest, stoppedChannelEndsByItsTimeOut) {
    int calls = 0;
    auto c = PlaySound::playSound(sound(5000));
    const double start = Util::timestamp();
    double at = 0;
    // No time-out is passed here, so the default applies: no call after 29 frames (967 ms), one by
    // frame 31 (1033 ms).
    SoundPlayCompleteCheck::check(c, pf::Fn::make([&] {
                                      ++calls;
                                      at = Util::timestamp() - start;
                                  }));
    PlaySound::stopSoundChannel(c);
    frame(29);
    EXPECT_EQ(calls, 0);
    frame(2);
    EXPECT_EQ(calls, 1);
    EXPECT_GE(at, 1000);
    EXPECT_FALSE(SoundPlayCompleteCheck::isWatching(c));
}

TEST_F(SoundPlayCompleteCheckTest, watchWithoutTimeOutEndsOnlyByCompletion) {
    int calls = 0;
    auto c = PlaySound::playSound(sound(5000));
    SoundPlayCompleteCheck::check(c, counter(calls), PlaySound::NaN);
    c->stop();
    // 100 frames are about 3333 ms, well past the default time-out, so passing NaN must have kept
    // one from being set.
    frame(100);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(SoundPlayCompleteCheck::isWatching(c));
    SoundPlayCompleteCheck::check(nullptr, counter(calls));  // nothing to watch
    EXPECT_EQ(calls, 0);
}

TEST_F(SoundPlayCompleteCheckTest, secondWatchReplacesTheFirstWithItsTimeOut) {
    int first = 0, second = 0;
    auto c = PlaySound::playSound(sound(5000));
    c->stop();
    SoundPlayCompleteCheck::check(c, counter(first), 500);
    frame(15);  // 500 ms
    SoundPlayCompleteCheck::check(c, counter(second), 1000);
    frame(15);  // past the first time-out: it no longer fires
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    // The second time-out counts from its own check: 500 + 1000 = 1500 ms, passed by these 16
    // frames at about 1533 ms.
    frame(16);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(SoundPlayCompleteCheckTest, removeAndDisposeEndWatchesWithoutCalling) {
    int shared = 0, own = 0;
    pf::Fn fin = counter(shared);
    auto a = PlaySound::playSound(sound(200));
    auto b = PlaySound::playSound(sound(200));
    auto c = PlaySound::playSound(sound(200));
    SoundPlayCompleteCheck::check(a, fin);
    SoundPlayCompleteCheck::check(b, fin);
    SoundPlayCompleteCheck::check(c, counter(own));
    // Removal goes by the function, so one call ends the watches of both a and b, which share fin,
    // while c with its own function stays watched.
    SoundPlayCompleteCheck::remove(fin);
    EXPECT_FALSE(SoundPlayCompleteCheck::isWatching(a));
    EXPECT_TRUE(SoundPlayCompleteCheck::isWatching(c));
    SoundPlayCompleteCheck::dispose();
    EXPECT_FALSE(SoundPlayCompleteCheck::hasTable());
    // 40 frames outlast both the 200 ms sounds and the default time-out.
    frame(40);
    EXPECT_EQ(shared, 0);
    EXPECT_EQ(own, 0);
    EXPECT_EQ(KSetTimeout::getInstance().timeoutLen(), 0);
    SoundPlayCompleteCheck::check(c, counter(own));
    EXPECT_TRUE(SoundPlayCompleteCheck::hasTable());
}

TEST_F(SoundPlayCompleteCheckTest, watchedFunctionErrorsAreSwallowed) {
    auto c = PlaySound::playSound(sound(200));
    SoundPlayCompleteCheck::check(c, pf::Fn::make([] { throw std::runtime_error("boom"); }));
    frame(8);
    // The watch is over although its function threw; an exception escaping from frame would fail
    // the test.
    EXPECT_FALSE(SoundPlayCompleteCheck::isWatching(c));
}

}  // namespace
