// Named sounds: one instance per name, restarts, completion listeners, the
// master volume, and pausing, stopping and removing them all.
#include <SDL_mixer.h>

#include "AudioTestFixture.h"
#include "platform/audio/SoundLibrary.h"
#include "support/TempDir.h"

namespace pf::audio {
namespace {

using test::SoundBytes;

class SoundLibraryTest : public AudioTestFixture {
protected:
    // Adding the sounds also creates their instances, so tests can fetch one and attach listeners
    // before anything has played.
    void SetUp() override {
        library.addSound("click", wav(300));
        library.addSound("music", wav(1000));
    }

    // Built after the runtime in the base class and destroyed before it, so the runtime it is
    // given outlives it.
    SoundLibrary library{runtime};
};

TEST_F(SoundLibraryTest, aNamePlaysItsOneInstance) {
    EXPECT_TRUE(library.hasSound("click"));
    auto instance = library.play("click", 0.8);
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->name(), "click");
    EXPECT_EQ(library.instance("click"), instance);
    EXPECT_TRUE(instance->isPlaying());
    EXPECT_DOUBLE_EQ(instance->volume(), 0.8);

    // An unknown name yields null from both calls; it neither throws nor creates an instance.
    EXPECT_FALSE(library.play("nothing"));
    EXPECT_FALSE(library.instance("nothing"));
}

// The listener is added before the restart and has to survive it. The two playbacks share one
// instance, so the replaced one must end without telling its listeners; otherwise the count would
// reach 1 too early or end at 2.
TEST_F(SoundLibraryTest, playingANameThatPlaysRestartsItAndOnlyTheLastPlaybackCompletes) {
    auto instance = library.play("click");
    int completions = 0;
    instance->addCompleteListener([&](SoundInstance&) { ++completions; }, false);
    runtime.step(6);  // 200 ms in
    ASSERT_EQ(library.play("click"), instance);
    EXPECT_NEAR(instance->position(), 0.0, 1e-9);
    // Fourteen frames after the first play() but only eight, 266.7 ms, after the second.
    runtime.step(8);  // 466.7 ms: the first playback would have ended
    EXPECT_EQ(completions, 0);
    runtime.step(1);  // 300 ms after the restart
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(instance->isPlaying());
}

// Listeners run in the order they were added. By default one is dropped after its first call;
// passing false keeps it, so the second playback is heard by "every" alone.
TEST_F(SoundLibraryTest, completionListenersReceiveTheInstanceAndOnceListenersRunOnce) {
    std::vector<std::string> heard;
    auto instance = library.instance("click");
    instance->addCompleteListener([&](SoundInstance& i) { heard.push_back("once:" + i.name()); });
    instance->addCompleteListener([&](SoundInstance& i) { heard.push_back("every:" + i.name()); }, false);
    const auto removed = instance->addCompleteListener([&](SoundInstance&) { heard.push_back("removed"); }, false);
    EXPECT_TRUE(instance->removeCompleteListener(removed));

    library.play("click");
    runtime.step(9);
    library.play("click");
    runtime.step(9);
    EXPECT_EQ(heard, (std::vector<std::string>{"once:click", "every:click", "every:click"}));
}

// The first listener captures the id by reference, because the id is assigned only after that
// listener has been added. The removal happens while completion is being delivered, so the
// delivery must check that a listener is still registered before calling it.
TEST_F(SoundLibraryTest, aListenerRemovedByAnEarlierOneIsNotCalled) {
    auto instance = library.instance("click");
    bool secondRan = false;
    SoundListenerId second{};
    instance->addCompleteListener([&](SoundInstance& i) { i.removeCompleteListener(second); });
    second = instance->addCompleteListener([&](SoundInstance&) { secondRan = true; });
    library.play("click");
    runtime.step(9);
    EXPECT_FALSE(secondRan);
}

TEST_F(SoundLibraryTest, theMasterVolumeScalesTheDeviceButNotTheInstancesVolume) {
    library.setMasterVolume(0.5);
    auto instance = library.play("music", 0.5);
    ASSERT_TRUE(instance);
    int channel = -1;
    for (int ch = 0; ch < 32; ++ch)
        if (Mix_Playing(ch)) channel = ch;
    ASSERT_GE(channel, 0);
    // The volumes multiply: 0.5 * 0.5 * 128 = 32.
    EXPECT_EQ(Mix_Volume(channel, -1), 32);
    EXPECT_DOUBLE_EQ(instance->volume(), 0.5);

    // A new master volume reaches a sound that is already playing at once, with no frame stepped;
    // the instance's own 0.5 survives the zero, so full master gives 64.
    library.setMasterVolume(0.0);
    EXPECT_EQ(Mix_Volume(channel, -1), 0);
    library.setMasterVolume(1.0);
    EXPECT_EQ(Mix_Volume(channel, -1), 64);
}

// Both sounds have played 100 ms when paused. The 60 paused frames are 2 seconds, longer than
// either sound, so a pause that leaked time would complete both.
TEST_F(SoundLibraryTest, pauseAllHoldsEverySoundAndResumeAllLetsThemFinish) {
    auto click = library.play("click");
    auto music = library.play("music");
    int completions = 0;
    click->addCompleteListener([&](SoundInstance&) { ++completions; });
    music->addCompleteListener([&](SoundInstance&) { ++completions; });
    runtime.step(3);

    library.pauseAll();
    EXPECT_TRUE(click->isPaused() && music->isPaused());
    EXPECT_FALSE(click->isPlaying() || music->isPlaying());
    EXPECT_EQ(Mix_Paused(-1), 2);
    runtime.step(60);
    EXPECT_EQ(completions, 0);

    library.resumeAll();
    EXPECT_TRUE(click->isPlaying() && music->isPlaying());
    // The click needs 6 more frames and the music 27, so 26 frames finish only the click.
    runtime.step(26);  // the click had 200 ms left, the music 900 ms
    EXPECT_EQ(completions, 1);
    runtime.step(1);
    EXPECT_EQ(completions, 2);
}

TEST_F(SoundLibraryTest, stopAllAndRemovingSoundsEndThemWithoutCompletion) {
    int completions = 0;
    library.play("click")->addCompleteListener([&](SoundInstance&) { ++completions; });
    library.play("music")->addCompleteListener([&](SoundInstance&) { ++completions; });
    library.stopAll();
    EXPECT_EQ(Mix_Playing(-1), 0);

    // The listener from above has not run and is still attached, so a completion wrongly reported
    // by the removal would be counted. Removing a name stops its sound first.
    library.play("music");
    library.removeSound("music");
    EXPECT_FALSE(library.hasSound("music"));
    EXPECT_FALSE(library.play("music"));
    EXPECT_EQ(Mix_Playing(-1), 0);
    runtime.step(60);
    EXPECT_EQ(completions, 0);
}

TEST_F(SoundLibraryTest, aFadeToSilenceStopsTheSoundUnlessToldOtherwise) {
    auto music = library.play("music");
    int completions = 0;
    music->addCompleteListener([&](SoundInstance&) { ++completions; }, false);
    // Fading to silence stops the sound by default. The fade takes 9 frames of the 1000 ms sound,
    // so the stop is the fade's doing and not the sound's end.
    music->fade(0.0, 300);
    runtime.step(9);
    EXPECT_FALSE(music->isPlaying());

    // With false the sound keeps running at volume 0 and still holds its channel.
    library.play("music")->fade(0.0, 300, false);
    runtime.step(9);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_DOUBLE_EQ(music->volume(), 0.0);
    EXPECT_EQ(completions, 0);
}

TEST_F(SoundLibraryTest, aLoopingSoundPlaysUntilStopped) {
    auto music = library.playLoop("music");
    ASSERT_TRUE(music);
    EXPECT_EQ(music->loops(), -1);
    // Ten seconds, ten times the length of the sound.
    runtime.step(300);
    EXPECT_TRUE(music->isPlaying());
    music->stop();
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(SoundLibraryTest, soundsAreAddedFromBytesAndFiles) {
    test::TempDir temp;
    const auto wavBytes = SoundBytes::wav(200);
    // WAV bytes under an .mp3 name: the format has to be recognised from the content, not the
    // extension.
    temp.write("Sound/ding.mp3", std::string(wavBytes.begin(), wavBytes.end()));
    io::Files files(io::Roots(temp.path(), temp / "storage"), runtime);

    std::string error;
    EXPECT_TRUE(library.addSoundFile("ding", files, io::Root::Application, "Sound/ding.mp3", &error)) << error;
    EXPECT_TRUE(library.addSoundBytes("beep", SoundBytes::silentMp3(10), &error)) << error;
    // A missing file and undecodable bytes return false and leave the name unregistered, so
    // hasSound() is false for both.
    EXPECT_FALSE(library.addSoundFile("gone", files, io::Root::Application, "Sound/gone.mp3", &error));
    EXPECT_FALSE(library.addSoundBytes("noise", std::vector<std::uint8_t>(100, 1), &error));
    EXPECT_TRUE(library.hasSound("ding") && library.hasSound("beep"));
    EXPECT_FALSE(library.hasSound("gone") || library.hasSound("noise"));
    EXPECT_TRUE(library.play("ding"));
}

}  // namespace
}  // namespace pf::audio
