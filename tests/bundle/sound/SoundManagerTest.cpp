// The sound managers with real sound files in temporary roots, on SDL's dummy
// driver and the virtual clock: loading packaged and updated copies by full
// name, the loading queue, playback, fades, volumes and mute, and the sound
// groups of owners with the app's pause and resume.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bundle/sound/MySoundManager.h"
#include "bundle/sound/MySoundManagerOne.h"
#include "bundle/source/MySourceManager.h"
#include "bundle/source/MySourceManager_App.h"
#include "bundle/source/SourceUpdateStore.h"
#include "core/Config.h"
#include "core/CoreHooks.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundBytes.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/io/Files.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "support/TempDir.h"

namespace {

// The hot update's store as far as sounds ask it: versions by name.
class VersionTable : public SourceUpdateStore {
public:
    // Tests fill this directly through store. A name without an entry counts as version 0, which
    // the loader treats as not updated.
    std::map<std::string, double> versions;
    // Looks up with find rather than operator[], so that asking for a name does not insert it.
    double getVertion(const std::string& id) override {
        auto it = versions.find(id);
        return it == versions.end() ? 0 : it->second;
    }
    // Sounds ask the store for versions alone, so the other queries just answer that they have
    // nothing.
    std::shared_ptr<pf::gpu::BitmapData> getBitmapdata(const std::string&) override { return nullptr; }
    std::shared_ptr<pf::gpu::BitmapData> getSWF_BitmapData(const std::string&) override { return nullptr; }
    std::optional<std::vector<std::uint8_t>> getSWF_Bytes(const std::string&) override { return std::nullopt; }
    std::optional<std::string> getSWF_XML(const std::string&) override { return std::nullopt; }
    std::string getKMCPath(const std::string&) override { return {}; }
    std::optional<std::string> getDataSource(const std::string&) override { return std::nullopt; }
    void onClearAllVer() override { versions.clear(); }
};

// Gives each test its own folders, clock and log, and puts the process-wide singletons and static
// hooks back afterwards. The sound manager is not made here: instance() makes one at first use, so
// each test starts with a fresh one.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Config::restoreDefaults();
        CoreHooks::clearAll();
        // The hook captures this fixture, so it must not outlive it; TearDown drops it with
        // clearAll.
        CoreHooks::trace = [this](const std::string& line) { logLines.push_back(line); };
        runtime().reset(clock);
        runtime().setHeadless(true);
        // The roots belong to a singleton shared with other tests, so they are saved before the
        // next lines replace them.
        savedRoots = files().roots();
        std::filesystem::create_directories(tmp / "app");
        std::filesystem::create_directories(tmp / "storage");
        files().setRoots(pf::io::Roots(tmp / "app", tmp / "storage"));
        // With this flag on, the store's versions are consulted and an updated copy can win over
        // the packaged one. The first test turns it off midway, which is why TearDown sets it
        // again.
        MySourceManager::NEWManager = true;
        MySourceManager_App::updateStore = store;
    }

    void TearDown() override {
        // Some tests have already ended the manager through a hook, and instance() would then make
        // a new one just to destroy it, hence the check. The manager goes first, while the runtime
        // and the roots are still the test's own.
        if (MySoundManager::exists()) MySoundManager::instance().destroyF();
        MySourceManager_App::updateStore = nullptr;
        // installHooks fills these two static functions besides the CoreHooks ones, and clearAll
        // does not belong to this class, so they are emptied by hand.
        MySourceManager_App::addSound = nullptr;
        MySourceManager_App::removeSound = nullptr;
        MySourceManager::NEWManager = true;
        runtime().reset();
        files().setRoots(savedRoots);
        Config::restoreDefaults();
        CoreHooks::clearAll();
    }

    static pf::Runtime& runtime() { return pf::Runtime::instance(); }
    static pf::io::Files& files() { return pf::io::Files::instance(); }
    static MySoundManager& manager() { return MySoundManager::instance(); }

    // Writes WAV data whatever the path's extension says. The length doubles as a marker: giving
    // two copies of one name different lengths lets a test tell which of them was loaded.
    void writeWav(const std::string& path, int ms) {
        const auto bytes = pf::test::SoundBytes::wav(ms);
        tmp.write(path, std::string(bytes.begin(), bytes.end()));
    }

    // Builds one [name, folder] tuple as addSounds takes it. With a folder the sound's full name
    // becomes "folder/name"; null or an empty folder leaves the bare name.
    static pf::Value entry(std::string name, pf::Value folder = pf::Value::null()) {
        return pf::Value::array({pf::Value(std::move(name)), folder});
    }

    // Loads the list and waits for its callback.
    void load(pf::Value list) {
        // Loading finishes over frames, so the loop steps the runtime until the callback sets the
        // flag. The cap of 60 frames turns a load that never ends into a failure instead of a
        // hang.
        bool done = false;
        manager().addSounds(list, pf::Value(pf::Fn::make([&done] { done = true; })));
        for (int i = 0; i < 60 && !done; ++i) runtime().step();
        ASSERT_TRUE(done);
    }

    // Steps whole frames, one more than the truncated quotient, so at least ms passes when a step
    // is one interval. With an interval of 20 ms, 100 would give 5 + 1 = 6 frames, or 120 ms.
    // Tests must therefore leave room for a slight overshoot.
    void stepMs(double ms) {
        const int frames = static_cast<int>(ms / pf::Runtime::kFrameIntervalMs) + 1;
        for (int i = 0; i < frames; ++i) runtime().step();
    }

    // Returns -1 for a name the library has not registered, a value no real length can take, so
    // the case table below can hold both outcomes in one column.
    double lengthOf(std::string_view name) {
        auto sound = manager().library().instance(name);
        return sound ? sound->sound()->lengthMs() : -1;
    }

    // Matches a part of a line, so tests need not repeat the full log text.
    bool logged(std::string_view part) const {
        for (const auto& line : logLines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    pf::test::TempDir tmp;
    std::shared_ptr<VersionTable> store = std::make_shared<VersionTable>();
    std::shared_ptr<pf::VirtualClock> clock = std::make_shared<pf::VirtualClock>();
    std::vector<std::string> logLines;

private:
    // The roots found at SetUp, handed back in TearDown.
    pf::io::Roots savedRoots;
};

TEST_F(SoundManagerTest, soundsLoadUnderTheirFullNameFromTheUpdatedOrThePackagedCopy) {
    writeWav("app/Sound/click.mp3", 100);
    writeWav("app/Sound/music/bgm.mp3", 200);
    writeWav("app/Sound/fx/hit.mp3", 300);
    writeWav("app/Sound/new.mp3", 400);
    writeWav("storage/mp3/new.mp3", 900);  // updated copy, version 2
    writeWav("app/Sound/stale.mp3", 500);  // version 1, but its updated copy is lost
    writeWav("app/Sound/old.mp3", 600);
    writeWav("storage/mp3/old.mp3", 950);  // version 0: not an update
    tmp.write("app/Sound/bad.mp3", "not a sound at all");
    tmp.write("storage/secret.mp3", "kept out");
    // "old" is left out on purpose: getVertion then gives 0, and its storage copy must be ignored.
    store->versions = {{"new", 2}, {"stale", 1}, {"../secret", 1}};
    // The list mixes good entries with a null, a folder with and without its trailing slash, an
    // empty folder, broken and absent files, and names that climb out of the sound folder. None of
    // them may keep the callback from coming.
    auto list = pf::Value::array({entry("click"), entry("bgm", "music"), entry("hit", "fx/"), pf::Value::null(),
                                  entry("new", ""), entry("stale"), entry("old"), entry("bad"), entry("gone"),
                                  entry("../secret"), entry("x", "../../storage")});
    load(list);
    // The manager takes the entries out of the caller's own array, so a list cannot be reused
    // after loading.
    EXPECT_EQ(list.asArray()->length(), 0u);

    struct Case {
        const char* name;
        double lengthMs;  // -1: known but not registered
    } cases[] = {{"click", 100}, {"music/bgm", 200}, {"fx/hit", 300}, {"new", 900}, {"stale", 500},
                 {"old", 600},   {"bad", -1},        {"gone", -1},       {"../secret", -1}, {"../../storage/x", -1}};
    for (const auto& c : cases) {
        // The length shows the source: "new" gives 900 from storage, "stale" falls back to the
        // packaged 500, and "old" stays at 600 although storage holds one of 950. The tolerance of
        // 1 ms allows for rounding in the decoded length.
        EXPECT_NEAR(lengthOf(c.name), c.lengthMs, 1) << c.name;
        // Known means asked for, not playable: names that failed to load are known as well.
        EXPECT_TRUE(manager().isKnown(c.name)) << c.name;
    }
    EXPECT_TRUE(logged("加载mp3【bad】报错！"));
    EXPECT_EQ(manager().play("gone"), nullptr);
    EXPECT_TRUE(logged("无法播放gone"));

    // The older store is not kept: without the new one, packaged copies only.
    MySourceManager::NEWManager = false;
    writeWav("app/Sound/later.mp3", 100);
    writeWav("storage/mp3/later.mp3", 800);
    // Version 3 and a copy of 800 ms would win under the new manager; with the flag off the
    // packaged 100 ms must come back.
    store->versions["later"] = 3;
    load(pf::Value::array({entry("later")}));
    EXPECT_NEAR(lengthOf("later"), 100, 1);

    ASSERT_NE(manager().play("music/bgm"), nullptr);
    // Removal is tried on a sound that is playing, and must clear both the known name and the
    // playable instance.
    manager().removeSound("music/bgm");
    EXPECT_FALSE(manager().isKnown("music/bgm"));
    EXPECT_EQ(manager().play("music/bgm"), nullptr);
}

TEST_F(SoundManagerTest, listsLoadOneAfterAnotherAndKnownNamesPassAtOnce) {
    writeWav("app/Sound/a.mp3", 100);
    writeWav("app/Sound/b.mp3", 100);
    std::vector<std::string> order;
    // Makes a callback that appends its own label. The label is copied into the closure, because
    // it runs after note has returned.
    auto note = [&order](std::string what) { return pf::Value(pf::Fn::make([&order, what] { order.push_back(what); })); };

    // With nothing loading, an empty list calls back inside addSounds, before any frame.
    manager().addSounds(pf::Value::array(), note("empty"));
    EXPECT_EQ(order, std::vector<std::string>{"empty"});

    manager().addSounds(pf::Value::array({entry("a")}), note("first"));
    manager().addSounds(pf::Value::array({entry("b"), entry("a")}), note("second"));
    manager().addSounds(pf::Value::array(), note("third"));  // waits too
    // Still just "empty": the three lists above are queued, and no callback runs until frames
    // pass.
    EXPECT_EQ(order.size(), 1u);
    for (int i = 0; i < 10; ++i) runtime().step();
    EXPECT_EQ(order, (std::vector<std::string>{"empty", "first", "second", "third"}));
    EXPECT_FALSE(manager().isLoading());

    // Both names are known by now, so the callback runs within the call and the next line needs no
    // step.
    manager().addSounds(pf::Value::array({entry("a"), entry("b")}), note("again"));
    EXPECT_EQ(order.back(), "again");
}

TEST_F(SoundManagerTest, playStopsAndFadesByNameOnTheFrameClock) {
    writeWav("app/Sound/tone.mp3", 2000);
    load(pf::Value::array({entry("tone")}));

    // A loop count of -1 repeats without end. The instance belongs to the name, so this pointer
    // also shows the state of the later plays of "tone" in this test.
    auto sound = manager().play("tone", -1);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->loops(), -1);
    manager().stop("tone", 300);
    // About a third into the 300 ms fade the sound is quieter but still playing. The next 250 ms
    // bring the total to at least 350, past the end of the fade, where it must have stopped.
    stepMs(100);
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_LT(sound->volume(), 1.0);
    stepMs(250);
    EXPECT_FALSE(sound->isPlaying());

    manager().play("tone");
    manager().stop("tone");
    EXPECT_FALSE(sound->isPlaying());

    // A pause keeps the place, and resume goes on from it.
    manager().play("tone");
    stepMs(200);
    manager().pause("tone");
    const double at = sound->position();
    stepMs(500);
    EXPECT_TRUE(sound->isPaused());
    EXPECT_DOUBLE_EQ(sound->position(), at);
    manager().resume("tone");
    EXPECT_TRUE(sound->isPlaying());
    // No frame has passed since resume, so the position may equal the paused one; it must not fall
    // back to the start.
    EXPECT_GE(sound->position(), at);

    // A paused sound stops too.
    manager().pause("tone");
    manager().stop("tone");
    EXPECT_FALSE(sound->isPaused());
}

TEST_F(SoundManagerTest, volumesFollowTheMasterVolumeAndMuteComesBackToIt) {
    writeWav("app/Sound/tone.mp3", 1000);
    load(pf::Value::array({entry("tone")}));
    manager().setVol(0.5);
    // A volume of 0 means none was given, so the master's 0.5 applies. The 0.8 on the next line is
    // taken as it is, not scaled by the master.
    EXPECT_DOUBLE_EQ(manager().play("tone", 0, 0)->volume(), 0.5);
    EXPECT_DOUBLE_EQ(manager().play("tone", 0, 0.8)->volume(), 0.8);
    // Setting the volume of a named sound does scale: 0.6 × 0.5 = 0.3. The master itself stays at
    // 0.5, which the last line relies on.
    manager().setVol(0.6, pf::Value("tone"));
    EXPECT_DOUBLE_EQ(manager().library().instance("tone")->volume(), 0.3);

    manager().setMute(true);
    manager().setMute(true);  // a second mute must not forget the volume
    EXPECT_TRUE(manager().mute());
    EXPECT_DOUBLE_EQ(manager().library().masterVolume(), 0);
    manager().setMute(false);
    EXPECT_FALSE(manager().mute());
    EXPECT_DOUBLE_EQ(manager().library().masterVolume(), 0.5);
}

class SoundGroupTest : public SoundManagerTest {
protected:
    // The base set-up must come first, since it makes the roots that the files are written to and
    // loaded from. Music of 3000 ms outlasts the waits in these tests, while the 200 ms effect is
    // short enough to end within them.
    void SetUp() override {
        SoundManagerTest::SetUp();
        writeWav("app/Sound/bgA.mp3", 3000);
        writeWav("app/Sound/bgB.mp3", 3000);
        writeWav("app/Sound/song.mp3", 3000);
        writeWav("app/Sound/fx.mp3", 200);
        load(pf::Value::array({entry("bgA"), entry("bgB"), entry("song"), entry("fx")}));
    }
    std::shared_ptr<pf::audio::SoundInstance> sound(std::string_view name) {
        return manager().library().instance(name);
    }
};

TEST_F(SoundGroupTest, backgroundMusicLoopsAndRestartsAndStopAllFalseKeepsIt) {
    MySoundManagerOne group;
    group.playBackMusic("bgA");
    EXPECT_EQ(group.nowMic.toString(), "bgA");
    EXPECT_EQ(sound("bgA")->loops(), -1);
    stepMs(1000);
    group.playBackMusic("bgA");
    // After a second of playing, a position under 100 shows that asking for the same background
    // music starts it over rather than being ignored.
    EXPECT_LT(sound("bgA")->position(), 100);
    EXPECT_TRUE(sound("bgA")->isPlaying());

    group.playMusic("song");
    group.playMusic("song");  // already the group's
    EXPECT_EQ(group.Arr_Mic, (std::vector<std::string>{"bgA", "song"}));
    EXPECT_TRUE(group.playSound("fx"));
    // False spares the background music: "song" and "fx" stop and leave the group's lists, while
    // "bgA" plays on and stays in Arr_Mic.
    group.stopAll(false);
    EXPECT_TRUE(sound("bgA")->isPlaying());
    EXPECT_FALSE(sound("song")->isPlaying());
    EXPECT_FALSE(sound("fx")->isPlaying());
    EXPECT_EQ(group.Arr_Mic, std::vector<std::string>{"bgA"});
    EXPECT_TRUE(group.effects().empty());

    group.stopMusic("bgA", 200);
    // The group forgets its background music at once, though the sound itself still fades for 200
    // ms.
    EXPECT_TRUE(group.nowMic.isNull());
    stepMs(250);
    EXPECT_FALSE(sound("bgA")->isPlaying());
}

TEST_F(SoundGroupTest, effectsCallBackAtTheirEndOrAtOnceWhenTheyCannotPlay) {
    MySoundManagerOne group;
    int ended = 0;
    pf::Value onEnd(pf::Fn::make([&ended] { ++ended; }));
    // An empty name is no request at all, so the callback stays silent. A name that cannot be
    // played returns false too, but calls back at once, so that a caller waiting for the end is
    // not left hanging.
    EXPECT_FALSE(group.playSound("", -1, onEnd));
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(group.playSound("nothing", -1, onEnd));
    EXPECT_EQ(ended, 1);

    EXPECT_TRUE(group.playSound("fx", -1, onEnd));
    EXPECT_EQ(group.effects(), std::vector<std::string>{"fx"});
    // Halfway through the 200 ms effect the count must not have moved. The following 150 ms carry
    // it past its end, which calls back and takes it off the effects list.
    stepMs(100);
    EXPECT_EQ(ended, 1);
    stepMs(150);
    EXPECT_EQ(ended, 2);
    EXPECT_TRUE(group.effects().empty());
    EXPECT_TRUE(logged("收到音乐结束：fx"));

    // A stopped effect's callback does not fire when a later playback ends.
    EXPECT_TRUE(group.playSound("fx", -1, onEnd));
    group.stopMusic("fx");
    // Plays the same instance outside the group, so its end, within the 300 ms below, would reach
    // a callback left behind by stopMusic.
    manager().play("fx");
    stepMs(300);
    EXPECT_EQ(ended, 2);
}

TEST_F(SoundGroupTest, anOwnersReleaseStopsOnlyItsSounds) {
    auto a = std::make_unique<MySoundManagerOne>();
    MySoundManagerOne b;
    a->playBackMusic("bgA");
    a->playSound("fx");
    b.playBackMusic("bgB");
    // Dic_smo registers each living group under its id; destroyF takes the group out again.
    EXPECT_EQ(manager().Dic_smo.size(), 2u);
    a->destroyF();
    EXPECT_FALSE(sound("bgA")->isPlaying());
    EXPECT_FALSE(sound("fx")->isPlaying());
    EXPECT_TRUE(sound("bgB")->isPlaying());
    EXPECT_EQ(manager().Dic_smo.count(a->id()), 0u);
    // Runs the destructor on a group that was already destroyed by hand.
    a.reset();

    // Without autoClear only the background music stops.
    {
        // This group is released by leaving the scope, not by calling destroyF, so the checks
        // after the block test the destructor.
        MySoundManagerOne c;
        c.autoClear = false;
        c.playBackMusic("bgA");
        c.playMusic("song");
    }
    EXPECT_FALSE(sound("bgA")->isPlaying());
    EXPECT_TRUE(sound("song")->isPlaying());
    EXPECT_EQ(manager().Dic_smo.size(), 1u);
}

TEST_F(SoundGroupTest, groupsPauseAndResumeWithTheApp) {
    // SetUp cleared the hooks, so they must be installed before the test can call them.
    MySoundManager::installHooks();
    MySoundManagerOne group;
    group.playBackMusic("bgA");
    group.playSound("fx");
    manager().play("song");  // played outside any group
    stepMs(100);

    CoreHooks::pauseSounds();
    EXPECT_TRUE(sound("bgA")->isPaused());
    EXPECT_TRUE(sound("fx")->isPaused());
    EXPECT_TRUE(sound("song")->isPlaying());
    const double at = sound("fx")->position();
    // Five times the effect's length passes. Its position must not move, and the group must not
    // take the pause for an end and drop it.
    stepMs(1000);
    EXPECT_DOUBLE_EQ(sound("fx")->position(), at);
    EXPECT_EQ(group.effects(), std::vector<std::string>{"fx"});

    CoreHooks::resumeSounds();
    EXPECT_TRUE(sound("bgA")->isPlaying());
    EXPECT_TRUE(sound("fx")->isPlaying());
    // The effect had at least 100 of its 200 ms behind it when paused, so 200 more are enough to
    // finish it.
    stepMs(200);
    EXPECT_TRUE(group.effects().empty());

    // The group is a local and outlives the manager here, so both its destroyF and its destructor
    // run without one.
    CoreHooks::destroySoundManager();
    EXPECT_FALSE(MySoundManager::exists());
    group.destroyF();  // after the manager went: harmless
}

TEST_F(SoundManagerTest, resourceLoadersLoadAndReleaseSoundsThroughTheManager) {
    writeWav("app/Sound/voice/hello.mp3", 100);
    MySoundManager::installHooks();
    bool done = false;
    // Folder and name are passed apart, but the sound is registered as "voice/hello", the name
    // that playing and removing must use.
    MySourceManager_App::addSound("hello", "voice", "mp3", [&done] { done = true; });
    for (int i = 0; i < 10 && !done; ++i) runtime().step();
    ASSERT_TRUE(done);
    EXPECT_NE(manager().play("voice/hello"), nullptr);
    MySourceManager_App::removeSound("voice/hello");
    EXPECT_FALSE(manager().library().hasSound("voice/hello"));

    // Closing the GPU layer also ends the sound manager through an installed hook.
    CoreHooks::closeGpu();
    EXPECT_FALSE(MySoundManager::exists());
}

}  // namespace
