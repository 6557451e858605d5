// Script components on display objects of a real headless GPU layer, driven
// by the real frame loop: hooks on init, every frame and presses, teardown
// by the destroy helper, and the rewriting of class-style text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "UiFixture.h"
#include "bundle/layers/LayerGpuManager.h"
#include "core/MainManager.h"
#include "core/tools/GpuDisplayHooks.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ScriptError.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"
#include "script/CorviScript_component.h"
#include "script/cscomp_mouse.h"
#include "platform/io/Files.h"
#include "platform/runtime/Runtime.h"

namespace {

// Runs script components against a real view layer: box() makes an owner that can be hit, attach()
// binds a script to it, and step() or tap() then drives the hooks. Results are read back from the
// script's variables, since the hooks do nothing but set them. The rewriting tests need none of
// this and call the static text functions directly. Class and mouse registries outlive a single
// component, which is why TearDown empties them.
class CorviScript_componentTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        startGpu();
    }
    // The static registries are emptied first, while the base fixture is still up, so no class or
    // mouse entry of one test reaches the next.
    void TearDown() override {
        cscomp_mouse::reset();
        CorviScript_component::DicClass().clear();
        UiFixture::TearDown();
    }
    // A 100 × 100 sprite at (x, y) on the view layer.
    std::shared_ptr<pf::gpu::Sprite> box(double x, double y) {
        auto sprite = std::make_shared<pf::gpu::Sprite>();
        // The quad gives the sprite its area: a press counts as inside only over these 100 × 100
        // pixels.
        sprite->addChild(std::make_shared<pf::gpu::Quad>(100, 100, 0xff0000));
        sprite->setX(x);
        sprite->setY(y);
        view().addChild(sprite);
        return sprite;
    }
    std::shared_ptr<CorviScript_component> attach(const std::shared_ptr<pf::gpu::Sprite>& owner, const std::string& script) {
        auto component = std::make_shared<CorviScript_component>();
        // init runs the script's onInit before it returns, so callers can read the variables set
        // there without stepping a frame.
        component->init(pf::Value(owner), pf::Value(script));
        return component;
    }
};

// The names are assigned without `var`, which makes them globals that getGlobalValue can read from
// outside. onInit sets the counters to zero, so a test counts from a known start; `lx` keeps the
// press position in the owner's own coordinates.
constexpr const char* kCounter =
    "function onInit(){ inits = 1; frames = 0; presses = 0; }\n"
    "function onEnterF(){ frames++; }\n"
    "function onMouseDownF(p){ presses++; lx = p.lp.x; }\n"
    "function destroyF(){ gone = 1; }";

TEST_F(CorviScript_componentTest, hooksRunOnInitEveryFrameAndOnPresses) {
    auto owner = box(200, 100);
    auto component = attach(owner, kCounter);
    // Plain function text: getValue reads the component's own fields.
    EXPECT_EQ(component->getGlobalValue("inits").toNumber(), 1);
    EXPECT_EQ(component->getValue("needEnter"), pf::Value(true));
    step(3);
    EXPECT_EQ(component->getGlobalValue("frames").toNumber(), 3);
    // The owner stands at (200, 100), so the press at (250, 130) is inside it and its local x is
    // 250 - 200 = 50.
    tap(250, 130);
    EXPECT_EQ(component->getGlobalValue("presses").toNumber(), 1);
    EXPECT_EQ(component->getGlobalValue("lx").toNumber(), 50);
    tap(50, 50);  // outside the owner
    EXPECT_EQ(component->getGlobalValue("presses").toNumber(), 1);
    // The component has entered itself in its owner's list, once; destroying the owner reaches it
    // without the test passing it along.
    auto list = GpuDisplayHooks::current()->scriptComponents(*owner).asArray();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->length(), 1u);
}

TEST_F(CorviScript_componentTest, destroyingTheOwnerRunsDestroyFOnceAndStopsTheHooks) {
    auto owner = box(0, 0);
    auto component = attach(owner, kCounter);
    step(2);
    // Taken only to show that a script exists before the teardown. The pointer must not be used
    // after destroyF_One, since the component then gives up its script.
    CorviScriptOne* script = component->cso();
    ASSERT_NE(script, nullptr);
    Tool_ObjUtils::destroyF_One(pf::Value(owner));
    EXPECT_TRUE(component->isDestroy());
    EXPECT_EQ(component->cso(), nullptr);
    // Frames go on after the teardown to show that the loop no longer reaches the component.
    step(3);
    // Torn down: no script, no slot, the owner forgotten.
    EXPECT_TRUE(component->owner().isNull());
    EXPECT_EQ(component->indexEnter, 0);
    CorviScript_component::onDestroyOne(*component);  // a second teardown does nothing
}

TEST_F(CorviScript_componentTest, aComponentWhoseOwnerIsDestroyedStopsRunning) {
    auto owner = box(0, 0);
    auto component = attach(owner, kCounter);
    step(1);
    EXPECT_EQ(component->getGlobalValue("frames").toNumber(), 1);
    // The display object is marked destroyed while its component list stays.
    GpuDisplayHooks::current()->setDestroyed(*owner, true);
    // Nobody calls the teardown here. The component has to notice the mark while frames run, and
    // then drops its script itself.
    step(2);
    EXPECT_TRUE(component->isDestroy());
    EXPECT_EQ(component->cso(), nullptr);
}

// Shows a suspended coroutine across frames. job() calls later(), which suspends the machine and
// arranges a delayed execute(6); that 6 becomes the result of the call, so `got` ends as 6 + 1 =
// 7. Until then `got` keeps the 0 from onInit.
TEST_F(CorviScript_componentTest, aHostCallAnsweredOnALaterFrameResumesTheCoroutine) {
    auto owner = box(0, 0);
    auto component = attach(owner, "function onInit(){ got = 0; }\ncoroutine job(){ got = later() + 1; }");
    // Both lambdas keep this reference, so the component must stay alive until the delayed answer
    // has run.
    VirtualMachine& vm = component->cso()->vm;
    vm.setGlobal("later", pf::Value(pf::Fn::variadic([&vm](std::span<const pf::Value>) {
        // The machine is suspended before the host function returns. The undefined returned below
        // is therefore not what the script sees; the value given to execute is.
        vm.suspend();
        // The answer comes two frames later, from the frame loop.
        MainManager::getInstence().add_delayFunction(
            pf::Value(pf::Fn::make([&vm] { vm.execute(pf::Value(6)); })), 2);
        return pf::Value::undefined();
    })));
    // runCoroutine returns true although the job is only suspended, not finished.
    EXPECT_TRUE(vm.runCoroutine("job"));
    EXPECT_EQ(component->getGlobalValue("got").toNumber(), 0);
    step(1);
    EXPECT_EQ(component->getGlobalValue("got").toNumber(), 0);
    step(3);
    EXPECT_EQ(component->getGlobalValue("got").toNumber(), 7);
}

TEST_F(CorviScript_componentTest, classTextBecomesMembersAndFunctions) {
    const std::string text =
        "class Counter {\n"
        "  public var n:int = 3;\n"
        "  private var label:String = \"has as alias\";\n"
        "  public function onInit():void { var k:int = n as int; seen = n; text = label; }\n"
        "  public function Counter() { }\n"
        "}";
    // The result maps each member name to a record: a variable has its initial value under
    // "value", a method is marked by its "type".
    pf::Value members = CorviScript_component::parseCode(text, false);
    ASSERT_TRUE(members.isObject());
    EXPECT_EQ(members.get("n").get("value").toNumber(), 3);
    EXPECT_EQ(members.get("onInit").get("type").toString(), "方法");
    auto owner = box(0, 0);
    auto component = attach(owner, text);
    // With class text getValue finds the script's variables, while for plain function text it
    // reads the component's own fields. `seen` is 3 only if the initial value of `n` was in place
    // before onInit ran.
    EXPECT_EQ(component->getValue("seen").toNumber(), 3);
    // The cast is removed as a word of the code only; the text keeps its "as".
    EXPECT_EQ(component->getValue("text").toString(), "has as alias");
    EXPECT_TRUE(component->haveScript);
}

TEST_F(CorviScript_componentTest, rewritingKeepsStringsCommentsAndLongerWords) {
    // Pairs of source and exact result, spaces included. Types and casts vanish, along with
    // brackets left needless by a cast. A `new` without arguments is replaced where it stands. One
    // with arguments inside a call, or an index that is more than a plain name, is moved into a
    // temporary variable just before its statement: a[b.c] becomes ____v0=b.c and a[____v0], while
    // a[i] stays as it is.
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"function f(a:int, b:String):void { return a; }", "function f(a, b){ return a; }"},
        {"function f() { var x:int = 1; }", "function f() { var x= 1; }"},
        {"function f() { var o = p as Sprite; }", "function f() { var o = p ; }"},
        {"function f() { g((p as Sprite)); }", "function f() { g(p ); }"},
        {"function f() { has = 1; was(alias, \"as is\"); }", "function f() { has = 1; was(alias, \"as is\"); }"},
        {"function f() { var s = \"new X()\"; // new Y()\n }", "function f() { var s = \"new X()\"; // new Y()\n }"},
        {"function f() { var a = new Point(); }", "function f() { var a = newClassByName(\"Point\"); }"},
        {"function f() { g(new Point(1, 2)); }",
         "function f() {var ____newv0=newClassByName(\"Point\",1, 2); g(____newv0); }"},
        {"function f() { x = a[b.c]; y = a[i]; }", "function f() {var ____v0=b.c; x = a[____v0]; y = a[i]; }"},
    };
    for (const Case& c : cases) EXPECT_EQ(CorviScript_component::rebuildFunctionStr(c.in), c.out) << c.in;
    // A closing bracket without its opener raises an error instead of giving half-rewritten text.
    EXPECT_THROW(CorviScript_component::rebuildFunctionStr("function f() { x = a]; }"), pf::ScriptError);
}

TEST_F(CorviScript_componentTest, classTextThatIsRefusedGivesNoMembers) {
    // An object literal is not accepted as an initial value; the whole class is then refused with
    // null, not just this member.
    EXPECT_TRUE(CorviScript_component::parseCode("class A { public var o:Object = {a: 1}; }", false).isNull());
    EXPECT_TRUE(logged("初始值[{a: 1}]无法解析！"));
    EXPECT_TRUE(CorviScript_component::parseCode("class A { function f(){ try{ } } }", false).isNull());
}

}  // namespace

namespace {

// Uses plain TEST, as rewriting is pure text work and needs no GPU layer. One text is long with
// 3000 separate indexes, the other deep with 5000 nested ones, so both length and nesting are put
// under load.
TEST(CorviScript_componentRewriteTest, manyStructuredIndexesAndDeepBracketsRewriteInOnePass) {
    std::string statements = "function f(){ ", nested = "function f(){ x = ";
    for (int i = 0; i < 3000; ++i) statements += "x = a[b.c]; ";
    statements += "}";
    for (int i = 0; i < 5000; ++i) nested += "a[";
    nested += "b.c";
    for (int i = 0; i < 5000; ++i) nested += "]";
    nested += "; }";
    std::string flat = CorviScript_component::rebuildFunctionStr(statements);
    // Numbers start at 0 and run on through the whole function, so 3000 indexes use ____v0 to
    // ____v2999 and the next name must not appear.
    EXPECT_NE(flat.find("var ____v2999=b.c; x = a[____v2999];"), std::string::npos);
    EXPECT_EQ(flat.find("____v3000"), std::string::npos);
    std::string deep = CorviScript_component::rebuildFunctionStr(nested);
    // The innermost index first, each outer one through the one inside it.
    EXPECT_NE(deep.find("{var ____v0=b.c;var ____v1=a[____v0];var ____v2=a[____v1];"), std::string::npos);
    // With 5000 brackets the innermost index b.c takes number 0 and the outermost takes 4999,
    // which is the only one left in the statement itself.
    EXPECT_NE(deep.find(";var ____v4999=a[____v4998]; x = a[____v4999]; }"), std::string::npos);
}

TEST_F(CorviScript_componentTest, scriptsLoadPicturesAndTextsUntilTheirComponentIsTornDown) {
    writeApp("pics/face.png", png(0xFF00FF00, 6));
    writeApp("texts/hello.txt", "你好");
    auto owner = box(0, 0);
    // `w` and `t` start with values no callback would give, so a later 6 or text proves that the
    // callback ran. The missing file also calls back, with null.
    auto component = attach(owner,
                            "function onInit(){ w = -1; t = \"\"; loadPic(\"pics/face.png\", function(b){ w = b.width; });"
                            " loadString(\"texts/hello.txt\", function(s){ t = s; });"
                            " loadString(\"texts/none.txt\", function(s){ gone = s == null; }); }");
    // File reads answer on the process runtime's poll; the picture decodes a
    // frame later.
    const auto answered = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 60 && !done(); ++i) {
            pf::Runtime::instance().runFrame();
            step();
        }
        return done();
    };
    ASSERT_TRUE(answered([&] { return component->getGlobalValue("gone").toBoolean(); }));
    ASSERT_TRUE(answered([&] { return component->getGlobalValue("w").toNumber() == 6; }));
    EXPECT_EQ(component->getGlobalValue("t").toString(), "你好");

    // Torn down before the answer: the callback is not run.
    int answers = 0;
    // Registered before attach, because onInit already runs inside it and the script must find
    // `answer` by name.
    CorviScript_component::registCustomClass("answer", pf::Value(pf::Fn::make([&answers] { ++answers; })));
    auto late = attach(box(0, 0), "function onInit(){ loadString(\"texts/hello.txt\", function(s){ answer(); }); }");
    ASSERT_NE(late->cso(), nullptr);
    Tool_ObjUtils::destroyF_One(late->owner());
    EXPECT_EQ(late->cso(), nullptr);
    // Waiting until no request is pending gives the zero below its meaning: the read has finished,
    // and is not merely still on its way.
    EXPECT_TRUE(answered([] { return pf::io::Files::instance().pendingRequests() == 0; }));
    step(2);
    EXPECT_EQ(answers, 0) << "the read was answered, to nobody";
    // The registered function refers to the local `answers`, and TearDown does not empty this
    // dictionary, so the entry is removed here.
    CorviScript_component::Dic_customClass().erase("answer");
}

}  // namespace
