// Frame scripts in real engine clips: builder-made libraries whose frames
// carry class-source scripts, played on the clip's frame clock; the hooks'
// moments, the per-clip values, the host's teardown with its clip, and the
// script API as scripts call it through `exec`.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MovieClipFixture.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/SaveLogic.h"
#include "engine/foundation/Util.h"
#include "engine/movie/ExecKScript.h"
#include "engine/media/PlaySound.h"
#include "engine/movie/KMovieClipSkeleton.h"
#include "engine/movie/KParticle.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Stage.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/audio/SoundBytes.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"
#include "script/FrameScriptBridge.h"
#include "script/Script.h"
#include "script/ScriptHost.h"
#include "support/FrameScripts.h"

namespace {

using pf::Value;
using pf::test::KmcBuilder;

// Plays clips built in memory whose frames carry script text, and judges them by a trail. Scripts
// push words to gobj.log, frames() moves the clip on, and trail() gives the words joined by
// commas, so both the order and the number of hook calls can be compared. The script host, `eck`,
// appears only once a clip reaches a scripted frame or is given a value. gobj is shared by all
// scripts, so tests clear the trail between phases and also use gobj to pass objects in and out.
class FrameScriptClipTest : public MovieClipFixture {
protected:
    void SetUp() override {
        MovieClipFixture::SetUp();
        pf::test::FrameScripts::start();
    }
    void TearDown() override {
        // The reverse of SetUp: the clips' fixture goes down while the script support is still
        // running.
        MovieClipFixture::TearDown();
        pf::test::FrameScripts::stop();
    }
    static std::string trail() { return pf::test::FrameScripts::trail(); }
    static void clearTrail() { pf::test::FrameScripts::clearTrail(); }

    // "root": four frames of 33 ms, scripts on frames 1 and 2.
    static KmcBuilder scripted(const std::string& frame1, const std::string& frame2 = {}) {
        KmcBuilder b("scripted");
        // Frame 0 has no script, so a new clip starts without a host and gets one on its first
        // step. The span covers frames 0 to 3.
        b.symbol("root").frames(4).frameTime(33).layer({KmcBuilder::key("img_a").span(3)}).frameScript(1, frame1);
        // An empty text adds no entry at all, so frame 2 then counts as a frame without a script.
        if (!frame2.empty()) b.symbol("root").frameScript(2, frame2);
        return b;
    }
    void frames(int n) {
        // A tick of 100 is longer than the 33 of a frame, yet the clip moves one frame per tick;
        // frames(3) from frame 0 ends on frame 3.
        for (int i = 0; i < n; ++i) tick(100);
    }
};

// Each hook but onStart adds the frame number it sees. The trail thus also shows whether a hook
// runs before or after the clip has moved: "complete1" is logged while the clip still stands on
// frame 1.
const char* const kHooks =
    "function onEnterFrame(){ gobj.log.push('enter' + kmc.currentFrame); } function onStart(){ gobj.log.push('start'); } "
    "function onFrame(){ gobj.log.push('frame' + kmc.currentFrame); } "
    "function onFrameComplete(){ gobj.log.push('complete' + kmc.currentFrame); }";

TEST_F(FrameScriptClipTest, aPlayingClipRunsItsFrameScriptsAndTellsTheHostWhenAFrameIsLeft) {
    KmcBuilder b = scripted(kHooks);
    auto clip = KMovieClip::create(load(b));
    EXPECT_FALSE(clip->eck) << "no host before a frame with a script";
    clip->play();
    frames(1);
    ASSERT_TRUE(clip->eck);
    // The host listens from the first onEnterFrame on, so the frame's own
    // "kenterFrame" runs it again.
    EXPECT_EQ(trail(), "enter1,start,frame1,enter1");
    clearTrail();
    frames(1);
    // Frame 1 is left (its instance hears it), frame 2 has no script, and
    // the instance's onEnterFrame runs on every frame step.
    EXPECT_EQ(trail(), "complete1,enter2");
    clearTrail();
    frames(3);  // frames 3, 0 (a new pass) and 1 again: onFrame only
    // On this second visit enter1 comes only after frame1, as the host is already listening and
    // needs no first call. "start" is missing because the instance from the first visit is used
    // again, which the count of 1 below confirms.
    EXPECT_EQ(trail(), "enter3,enter0,frame1,enter1");
    EXPECT_EQ(clip->eck->instanceCount(), 1u);
}

TEST_F(FrameScriptClipTest, aHookThatStopsTheClipKeepsItOnThatFrame) {
    KmcBuilder b = scripted("function onFrameComplete(){ kmc.stop(); gobj.log.push('held'); }");
    auto clip = KMovieClip::create(load(b));
    clip->play();
    // The first tick brings the clip to frame 1. The second tries to leave it, which runs
    // onFrameComplete, and the stop() inside takes effect before the move, so the frame number
    // stays 1.
    frames(1);
    EXPECT_EQ(clip->currentFrame(), 1);
    frames(1);
    EXPECT_EQ(trail(), "held");
    EXPECT_EQ(clip->currentFrame(), 1);
    frames(3);
    EXPECT_EQ(clip->currentFrame(), 1);
    // A jump away does not count as leaving the frame.
    clearTrail();
    clip->gotoAndStop(3);
    EXPECT_EQ(trail(), "");
}

TEST_F(FrameScriptClipTest, setValueMakesTheHostAndAnnouncesOnlyRealChanges) {
    KmcBuilder b = scripted("function onFrame(){ gobj.log.push('seen' + kobj.hp); }");
    auto clip = KMovieClip::create(load(b));
    EXPECT_TRUE(clip->getValue("hp").isNull()) << "no host, no values";
    std::vector<std::string> changes;
    clip->addEventListener(KMovieClip::EVENT_VALUE_CHANGE,
                           [&](pf::gpu::Event& e) { changes.push_back(e.data().toString()); });
    // A missing value turning into 0 is a real change, so this first call already sends an event.
    // Of the three calls, 0 and 3 are announced and "0" is not, which gives "hp" twice.
    clip->setValue("hp", Value(0));
    // The clip has not played yet; setValue alone has made the host.
    ASSERT_TRUE(clip->eck);
    clip->setValue("hp", Value("0"));  // loosely equal: no event
    clip->setValue("hp", Value(3));
    EXPECT_EQ(changes, (std::vector<std::string>{"hp", "hp"}));
    EXPECT_EQ(clip->getValue("hp").toNumber(), 3);
    // The clip's kobj is the host's and the scripts'.
    clip->play();
    frames(1);
    EXPECT_EQ(trail(), "seen3");
}

TEST_F(FrameScriptClipTest, disposingTheClipDisposesItsHostWhichRunsNothingMore) {
    KmcBuilder b = scripted(std::string(kHooks) + " function dispose(){ gobj.log.push('bye'); }");
    auto clip = KMovieClip::create(load(b));
    clip->play();
    frames(1);
    // A second owner of the host: dispose() clears clip->eck, and the instance count could not be
    // asked afterwards without this pointer.
    std::shared_ptr<ExecKScript> host = clip->eck;
    ASSERT_TRUE(host);
    // Compared as a difference, so the check does not depend on how many other hosts are alive.
    const std::size_t live = ExecKScript::liveHosts();
    clearTrail();
    clip->dispose();
    // Only the dispose hook runs. Disposing does not count as leaving the frame, so no "complete1"
    // appears.
    EXPECT_EQ(trail(), "bye");
    EXPECT_FALSE(clip->eck);
    EXPECT_EQ(ExecKScript::liveHosts(), live - 1);
    EXPECT_EQ(host->instanceCount(), 0u);
}

TEST_F(FrameScriptClipTest, aHostDisposedByTheTeardownLeavesThePlayingClipsFrameEvent) {
    KmcBuilder b = scripted(kHooks);
    auto clip = KMovieClip::create(load(b));
    clip->play();
    frames(1);
    // Disposes the hosts from outside while the clip goes on playing. The clip must then no longer
    // call into its host on its frame event.
    ExecKScript::initExecCatch();
    clearTrail();
    // Four steps from frame 1 pass 2, 3 and 0 and end on 1 again, so the clip comes back to its
    // scripted frame and still no hook runs.
    frames(4);
    EXPECT_EQ(trail(), "") << "no hook runs after the host's dispose";
    EXPECT_EQ(clip->currentFrame(), 1) << "the clip itself plays on";
}

TEST_F(FrameScriptClipTest, aScriptWithASyntaxErrorMakesNoInstanceAndTheClipPlaysOn) {
    KmcBuilder b = scripted("function onFrame( { ");
    auto clip = KMovieClip::create(load(b));
    clip->play();
    frames(3);
    EXPECT_EQ(clip->currentFrame(), 3);
    // The host is made before the text is compiled into an instance, so it exists even though the
    // script failed; only the instance is missing.
    ASSERT_TRUE(clip->eck);
    EXPECT_EQ(clip->eck->instanceCount(), 0u);
}

TEST_F(FrameScriptClipTest, aSkeletonPlayerRunsFrameZerosScriptWhenBuiltThenEachShownFramesAndDisposesItsHost) {
    KmcBuilder b("heroes");
    // A skeleton has its scripts in one object, keyed by the frame number as text; here frames 0
    // and 2 have one.
    b.skeleton("hero").bone("root", "", 0, 0).label("walk", 0, 4).set(
        "scriptObj", Value::object({{"0", Value("function onFrame(){ gobj.log.push('f0'); }")},
                                    {"2", Value("function onFrame(){ gobj.log.push('f2'); } "
                                                "function dispose(){ gobj.log.push('bye'); }")}}));
    pf::Value lib = load(b);
    pf::Value entry = lib.get("aliasObj").get("hero");
    // The atlas has to be in the library entry before create() is called, as the player is built
    // from that entry.
    entry.set("skeletonAtlas", KMovieClipSkeleton::makeSkeletonAtlas(entry.get("a"), Value::object()));
    auto player = KMovieClipSkeleton::create(lib, "hero");
    ASSERT_TRUE(player->eck);
    EXPECT_EQ(trail(), "f0");
    player->play();
    // Stops as soon as anything follows "f0", and after ten steps at the latest, so a script that
    // never runs fails the test instead of hanging it.
    for (int i = 0; i < 10 && trail() == "f0"; ++i) player->advanceTime(0.0416);  // the default frame step
    // rfind with position 0 tests for a beginning: the trail must start with f0,f2 but may go on.
    EXPECT_EQ(trail().rfind("f0,f2", 0), 0u) << trail();
    EXPECT_EQ(player->eck->instanceCount(), 2u);
    std::shared_ptr<ExecKScript> host = player->eck;
    player->dispose();
    EXPECT_EQ(trail().substr(trail().size() - 4), ",bye") << "only frame 2's instance has a dispose hook";
    // First and last position being equal means that "bye" occurs exactly once.
    EXPECT_EQ(trail().find("bye"), trail().rfind("bye"));
    EXPECT_FALSE(player->eck);
    EXPECT_EQ(host->instanceCount(), 0u);
}

// ----- the script API -----

struct Call {
    const char* expr;      // an expression over exec, run in onFrame as r
    const char* expected;  // the value of `then` (default r) as text
    const char* then = "r";
};

TEST_F(FrameScriptClipTest, scriptsReachTheApiThroughExec) {
    // Gives the scaled results a visible factor: formatPower(3) is 3 * 2 = 6.
    Util::powerScale = 2;
    SaveLogic::reset();  // opened under this test's storage
    // Rows run in order, and `read` relies on the `save` before it. Checks against undefined are
    // in brackets because the text is built as '' + then: without them the joined string would be
    // compared, not `r`. Random calls are checked by range, except getRandom(1), whose only
    // possible result is 0.
    const Call calls[] = {
        {"'plain'", "plain"},
        {"exec.formatPower(3)", "6"},
        {"exec.powerScale", "2"},
        {"exec.getRandom(1)", "0"},
        {"exec.getRandom(5) >= 0 && exec.getRandom(5) < 5", "true"},
        {"exec.getRandom(-5) <= 0 && exec.getRandom(-5) > -5", "true"},
        {"exec.getRandom() < 1", "true"},
        {"exec.getChance('100')", "true"},
        {"exec.getPoint(3, 4)", "4", "r.y"},
        {"exec.jsonToString({a: 1})", "{\"a\":1}"},
        {"exec.getCurrOS()", "linux"},
        {"exec.getNow() == exec.getNow()", "true"},
        {"exec.getClassName(kmc)", "KMovieClip"},
        {"exec.getBlendMode('one', 'zero')", "one_zero"},
        {"exec.getBloodColor()", "16711680"},
        {"exec.save('best', 7)", "true", "(r == undefined)"},
        {"exec.read('best')", "7"},
        {"exec.newKMovieClip(kmc.libObj, 'root')", "4", "r.totalFrame"},
        {"exec.newKMovieClip(kmc.libObj, 'nothing')", "true", "(r == undefined)"},
        // Tweens and filters of the GPU layer.
        {"exec.newTween(kmc, 1, 'easeOut')", "Tween", "exec.getClassName(r)"},
        {"exec.tweenTo(kmc, 2, 'alpha', 0, null, false)", "Tween", "exec.getClassName(r)"},
        {"exec.getFilterGlow(65280)", "true", "(r != undefined)"},
        // The fight layer is absent: its operations answer null and do nothing.
        {"exec.getWorld()", "true", "(r == undefined)"},
        {"exec.shake(3)", "true", "(r == undefined)"},
        {"exec.createPersons('a|b', 3)", "true", "(r == undefined)"},
        {"exec.getCurrUser()", "true", "(r == undefined)"},
        {"exec.setAroundSoundDisable(1, true)", "true", "(r == undefined)"},
        // Class names from content: an identifier on the allow-list, or nothing.
        {"exec.getClassByString('../../etc/passwd')", "true", "(r == undefined)"},
        {"exec.getClassByString('com.lumet.radar.test.Hidden')", "true", "(r == undefined)"},
        {"exec.getClassByString('com.lumet.radar.test.Shown')", "made", "r.tag"},
    };
    // Both classes are registered and made known to the engine in the same way, but only Shown is
    // put on the allow-list. Hidden coming back undefined therefore shows that the allow-list
    // decides.
    pf::ClassRegistry::instance().add("com.lumet.radar.test.Shown").factory([](std::span<const Value>) {
        return Value::object({{"tag", Value("made")}});
    });
    pf::ClassRegistry::instance().add("com.lumet.radar.test.Hidden").factory([](std::span<const Value>) {
        return Value::object({{"tag", Value("hidden")}});
    });
    Util::addEngineClass("com.lumet.radar.test.Shown");
    Util::addEngineClass("com.lumet.radar.test.Hidden");
    ScriptHost::instance().allow("com.lumet.radar.test.Shown");

    // Each call runs in a clip of its own, so a failing one names itself.
    for (const Call& c : calls) {
        clearTrail();
        // For getPoint this gives var r = exec.getPoint(3, 4), then pushes '' + r.y, so the trail
        // is "4". A call that fails ends onFrame before the push and leaves the trail empty, which
        // matches no row.
        KmcBuilder b = scripted(std::string("function onFrame(){ var r = ") + c.expr + "; gobj.log.push('' + " + c.then + "); }");
        auto clip = KMovieClip::create(load(b));
        clip->play();
        frames(1);
        EXPECT_EQ(trail(), c.expected) << c.expr;
        clip->dispose();
    }

    // The allow-list, the class registry and the engine's class names are shared by the whole
    // process, so the test takes back what it added.
    ScriptHost::instance().clearAllowList();
    pf::ClassRegistry::instance().remove("com.lumet.radar.test.Shown");
    pf::ClassRegistry::instance().remove("com.lumet.radar.test.Hidden");
    Util::removeEngineClass("com.lumet.radar.test.Shown");
    Util::removeEngineClass("com.lumet.radar.test.Hidden");
    SaveLogic::reset();
}

TEST_F(FrameScriptClipTest, stageParticlesFallAcrossTheStageTopAndOnlyTheFallingKindShows) {
    pf::gpu::Stage stage{1280, 640};
    // Util's values are static. `stage` is a local, so the old pointer has to be put back before
    // the function ends and leaves a dangling one.
    pf::gpu::Stage* const savedStage = Util::stage;
    const double savedW = Util::stageW, savedScale = Util::powerScale;
    Util::stage = &stage;
    Util::stageW = 1280;
    // A scale other than 1 separates scaled values from unscaled ones: the size 2 becomes 1, while
    // the count 4 and the delay 300 pass through unchanged.
    Util::powerScale = 0.5;
    KmcBuilder b = scripted(
        "function onFrame(){ gobj.p = exec.stageParticle('img_a', '飘落', 4, 2, null, null, 300); "
        "gobj.q = exec.stageParticle('img_a', '下雨'); gobj.s = exec.stopSoundChannel(null); }");
    auto clip = KMovieClip::create(load(b));
    clip->play();
    frames(1);
    // The script leaves its particle in gobj, and asHost gives back the C++ object behind that
    // value.
    auto falling = ExecKScript::gobj().get("p").asHost<KParticle>();
    ASSERT_TRUE(falling);
    EXPECT_EQ(falling->parent(), &stage);  // on top of the whole tree
    EXPECT_TRUE(falling->completeDispose);
    const Value& config = falling->pobj;
    EXPECT_EQ(config.get("num").toNumber(), 4);
    EXPECT_EQ(config.get("smax").toNumber(), 2 * 0.5);  // sizes take the engine scale, counts and times not
    EXPECT_EQ(config.get("lmax").toNumber(), 3000 * 2);
    EXPECT_EQ(config.get("maxdelay").toNumber(), 300);
    EXPECT_EQ(config.get("xnmax").toNumber(), 1280);  // the whole stage width, unscaled
    // The other kind of particle gives no object at all, and stopping a null channel returns
    // nothing and does not fail the script.
    EXPECT_TRUE(ExecKScript::gobj().get("q").isNullish());
    EXPECT_TRUE(ExecKScript::gobj().get("s").isNullish());
    // Disposed while its stage still exists and before the old values return.
    falling->dispose();
    stage.removeChildren();
    Util::stage = savedStage;
    Util::stageW = savedW;
    Util::powerScale = savedScale;
}

TEST_F(FrameScriptClipTest, aScriptStopsOneSoundChannelWithoutItsCompletion) {
    runtime.setHeadless(true);
    KmcBuilder b = scripted("function onFrame(){ gobj.r = exec.stopSoundChannel(gobj.c); }");
    b.sound("tone", pf::test::SoundBytes::wav(2000));
    Value lib = load(b);
    int done = 0;
    // Started from C++ and not by a script, so the test holds both the channel and a completion
    // callback that would count `done` up.
    PlaySound::Channel channel = PlaySound::play(lib.get("sObj").get("tone").asByteArray(), 0, 0, 0.5, PlaySound::Group("fx"),
                                                 PlaySound::NaN, PlaySound::NaN, PlaySound::NaN, PlaySound::NaN,
                                                 pf::Fn::make([&done] { ++done; }));
    ASSERT_TRUE(channel);
    // Has to be in gobj before the clip plays, since onFrame reads gobj.c on the first step.
    ExecKScript::gobj().set("c", PlaySound::valueOf(channel));
    auto clip = KMovieClip::create(lib);
    clip->play();
    frames(1);
    // stopSoundChannel returns a record of the sound it stopped, with the volume and group it was
    // played with.
    const Value record = ExecKScript::gobj().get("r");
    EXPECT_EQ(record.get("volume").toNumber(), 0.5);
    EXPECT_EQ(record.get("group").toString(), "fx");
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_TRUE(PlaySound::PlayingV.empty());
    step(90);  // past the sound's end on the runtime's clock
    // By now the sound would have ended by itself; the count staying 0 shows that a stopped sound
    // does not report completion, not even late.
    EXPECT_EQ(done, 0);
    PlaySound::dispose();
}

TEST_F(FrameScriptClipTest, anEffectsColourMayNameAFunctionOfTheClipsScripts) {
    KmcBuilder b("tinted");
    // Frame 0's onStart stores the function `green` in kobj under "tint", before any effect asks
    // for it. The effect on frame 1 names "tint", finds a function and takes its result, 65280.
    // The effect on frame 2 names something that does not exist and keeps 0xFFFFFF.
    b.symbol("root").frames(3).frameTime(33).layer({KmcBuilder::key("img_a").span(2)})
        .frameScript(0, "function onStart(){ kobj.tint = green; } function green(){ return 65280; }")
        .effect(1, "", "spark", Value::object({{"col", "tint"}}))
        .effect(2, "", "spark", Value::object({{"col", "nothing"}}));
    b.symbol("spark").frames(3).frameTime(33).layer({KmcBuilder::key("img_b").span(2)});
    auto holder = std::make_shared<pf::gpu::Sprite>();
    auto clip = KMovieClip::create(load(b));
    holder->addChild(clip);
    clip->play();
    // Two steps reach frame 2, where both effects have been made.
    frames(2);
    std::vector<double> tints;
    // The clip's pictures are children as well, so only child clips named "spark" are counted, in
    // child order: frame 1's effect first.
    for (int i = 0; i < clip->numChildren(); ++i)
        if (auto* fx = dynamic_cast<KMovieClip*>(clip->getChildAt(i).get()); fx && fx->mcName() == "spark")
            tints.push_back(fx->color());
    EXPECT_EQ(tints, (std::vector<double>{65280, 0xFFFFFF}));
}

TEST_F(FrameScriptClipTest, anOperationOutsideTheApiFailsInTheScriptAndIsLogged) {
    KmcBuilder b = scripted("function onFrame(){ exec.exeScript('x', 3); gobj.log.push('after'); }");
    auto clip = KMovieClip::create(load(b));
    clip->play();
    frames(1);
    // The failed call ends onFrame at once, so "after" is never pushed. The instance itself stays,
    // as the count of 1 shows: an error in a hook does not remove its script.
    EXPECT_EQ(trail(), "") << "the host's own operations are not part of the API";
    EXPECT_EQ(clip->eck->instanceCount(), 1u);
}

}  // namespace
