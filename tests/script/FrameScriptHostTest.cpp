// The engine's frame-script host running class-source frame scripts: hook
// order, one compile per text, one instance per frame, kobj and gobj, the
// attack walk, value changes and the host's teardown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CoreHooks.h"
#include "engine/foundation/Util.h"
#include "engine/movie/ExecKScript.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Sprite.h"
#include "support/FrameScripts.h"

namespace {

using pf::Value;

// A clip stand-in: a sprite that sends "kenterFrame", a kobj field and a current frame.
struct TestClip {
    std::shared_ptr<pf::gpu::Sprite> sprite = std::make_shared<pf::gpu::Sprite>();
    Value kobj = Value::null();
    int frame = 0;
    ExecKScript::Clip clip() {
        ExecKScript::Clip c;
        c.events = sprite;
        c.self = Value(std::static_pointer_cast<pf::Host>(sprite));
        c.kobj = [this] { return kobj; };
        c.setKobj = [this](const Value& v) { kobj = v; };
        c.currFrame = [this] { return frame; };
        return c;
    }
    void enterFrame() { sprite->dispatchEventWith("kenterFrame"); }
};

class FrameScriptHostTest : public ::testing::Test {
protected:
    // Scripts write their trail into the global variables.
    void SetUp() override { pf::test::FrameScripts::start(); }
    void TearDown() override {
        pf::test::FrameScripts::stop();
        Util::pluginObj() = Value::object();
    }
    static std::string trail() { return pf::test::FrameScripts::trail(); }
    static void clearTrail() { pf::test::FrameScripts::clearTrail(); }
};

const char* const kHooks =
    "function onEnterFrame(){ gobj.log.push('enter' + kobj.tag); } function onStart(){ gobj.log.push('start'); } "
    "function onFrame(){ gobj.log.push('frame'); } function onFrameComplete(){ gobj.log.push('complete'); }";

TEST_F(FrameScriptHostTest, hooksRunInTheirOrderAndEnterFrameRunsOnEveryStep) {
    TestClip clip;
    auto host = ExecKScript::create(clip.clip());
    ASSERT_TRUE(clip.kobj.isObject()) << "the host gives the clip its kobj";
    EXPECT_EQ(host->kobj().identity(), clip.kobj.identity());
    clip.kobj.set("tag", Value("A"));
    host->exeScript(kHooks, 0);
    EXPECT_EQ(trail(), "enterA,start,frame");
    clearTrail();
    host->exeScript(kHooks, 0);
    EXPECT_EQ(trail(), "frame") << "the second run of a frame runs onFrame only";
    clearTrail();
    clip.frame = 5;
    clip.enterFrame();
    clip.enterFrame();
    host->frameComplete(0);
    host->frameComplete(5);
    EXPECT_EQ(trail(), "enterA,enterA,complete") << "onEnterFrame also while other frames show";
    EXPECT_TRUE(host->getCurrKScript().isNull()) << "frame 5 has no script";
    clip.frame = 0;
    EXPECT_FALSE(host->getCurrKScript().isNull());
}

TEST_F(FrameScriptHostTest, oneCompilePerTextButOneInstanceAndKobjPerClipAndFrame) {
    const std::string text = "var n = 0; function onFrame(){ n++; kobj.n = n; }";
    TestClip a, b;
    auto hostA = ExecKScript::create(a.clip());
    auto hostB = ExecKScript::create(b.clip());
    hostA->exeScript(text, 0);
    hostA->exeScript(text, 0);
    hostA->exeScript(text, 3);  // the same text on another frame: another instance
    hostB->exeScript(text, 0);
    EXPECT_EQ(hostA->instanceCount(), 2u);
    EXPECT_EQ(a.kobj.get("n").toNumber(), 1) << "frame 3's own instance counted last";
    EXPECT_EQ(b.kobj.get("n").toNumber(), 1);
    EXPECT_EQ(parser::Script::frameClasses.size(), 1u);
    EXPECT_EQ(ExecKScript::liveHosts(), 2u);

    // A text that does not compile makes no instance, every time; the clip plays on.
    hostA->exeScript("function onFrame( { }", 7);
    hostA->exeScript("function onFrame( { }", 7);
    EXPECT_EQ(hostA->instanceCount(), 2u);
}

TEST_F(FrameScriptHostTest, attacksReachEveryInstanceAndGlobalsFollowTheirReplacement) {
    TestClip clip;
    auto host = ExecKScript::create(clip.clip());
    EXPECT_FALSE(host->onUnderAttack(Value(), Value(), Value(), Value()));
    host->exeScript("function onUnderAttack(s, a, u, e){ gobj.log.push('first ' + a); return true; }", 0);
    host->exeScript("function onUnderAttack(s, a, u, e){ gobj.log.push('second ' + a); return false; }", 1);
    EXPECT_TRUE(host->onUnderAttack(Value(), Value("hit"), Value(), Value()));
    EXPECT_EQ(trail(), "second hit,first hit") << "newest first, all of them";

    // Instances keep the global object they were made with.
    const Value before = ExecKScript::gobj();
    ExecKScript::setGobj(Value::null());
    EXPECT_NE(ExecKScript::gobj().identity(), before.identity());
    ExecKScript::gobj().set("log", Value::array());
    host->exeScript("function onFrame(){ gobj.log.push('new'); }", 2);
    EXPECT_EQ(trail(), "new");
    EXPECT_EQ(before.get("log").asArray()->length(), 2u);

    // Value changes: loose equality sends nothing.
    std::vector<std::string> changed;
    ExecKScript::addValueChange(pf::Fn::make([&](const std::string& key) { changed.push_back(key); }));
    ExecKScript::setValue("hp", Value(0));
    ExecKScript::setValue("hp", Value("0"));
    ExecKScript::setValue("hp", Value(3));
    EXPECT_EQ(changed, (std::vector<std::string>{"hp", "hp"}));
}

TEST_F(FrameScriptHostTest, disposeCallsTheDisposeHooksAndLeavesTheLiveList) {
    TestClip clip;
    auto host = ExecKScript::create(clip.clip());
    host->exeScript("function dispose(){ gobj.log.push('bye'); }", 0);
    host->exeScript("function onFrame(){ }", 1);
    ExecKScript::initExecCatch();
    EXPECT_EQ(trail(), "bye");
    EXPECT_EQ(ExecKScript::liveHosts(), 0u);
    // Without the language nothing runs.
    FrameScriptBridge::uninstall();
    TestClip other;
    auto lone = ExecKScript::create(other.clip());
    lone->exeScript("function onFrame(){ gobj.log.push('x'); }", 0);
    EXPECT_EQ(lone->instanceCount(), 0u);
}

}  // namespace
