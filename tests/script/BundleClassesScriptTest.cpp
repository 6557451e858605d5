// Class-source scripts reach the bundle tool classes by their qualified names.
#include <gtest/gtest.h>

#include "bundle/BundleClasses.h"
#include "bundle/source/MySourceManager.h"
#include "bundle/source/MySourceManagerOne.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Json.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/TextField.h"
#include "platform/gpu/TextureValue.h"
#include "platform/gpu/Tween.h"
#include "bundle/tools/Tool_Textfield.h"
#include "bundle/tween/TmpTween.h"
#include "bundle/view/MyMC.h"
#include "core/MyLoaderBitmap.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/gpu/AlphaThresholdStyle.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/Sprite.h"
#include "support/BundleBuilder.h"
#include "ui/MyTextfield.h"
#include "ui/TextWindowHooks.h"
#include "script/Script.h"
#include "script/ScriptHost.h"
#include "source/SourceFixture.h"

namespace {

using parser::Script;

// Each test registers the classes in a module, runs script code against them and compares what
// comes back with the C++ side. The fixture owns the module, so the registered names last until
// the test object is gone.
class BundleClassesScriptTest : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        // Several tests define a script class named S, so the caches are emptied first to keep an
        // earlier S from answering for the new one.
        Script::resetCaches();
        Script::init(pf::Value());
        // The list covers the package prefixes that the scripts below import from, gpu.* being
        // there for AlphaThresholdStyle.
        ScriptHost::instance().setAllowList({"com.MyClass.*", "com.MyClass.Tools.*", "gpu.*"});
    }
    void TearDown() override {
        ScriptHost::instance().clearAllowList();
        // Both hooks are static and outlive a test. The loading view hook set by a script holds a
        // function that refers to a local variable of its test, so it must not be called after
        // that test.
        MySourceManagerOne::Fun获得LoadView = nullptr;
        Tool_Textfield::FunNewMyTextfield = nullptr;
        SourceFixture::TearDown();
    }
    // A bundle "Z" with an image and a frame clip.
    void writeClipBundle() {
        // The clip mc_run has two frames with the same picture entry, and objCount asks for one
        // img_a to serve both.
        pf::test::BundleBuilder b("Z");
        b.picture("img_a", 8, 8, 0xFF00FF00).section("img", "img_a", pf::Json::parseOrNull("[0, 0]"));
        const std::string img =
            R"({"type": "img", "url": "img_a", "index": 0, "name": "", "x": 0, "y": 0, "sx": 1, "sy": 1, )"
            R"("skewx": 0, "skewy": 0, "alpha": 1})";
        b.sectionJson("mc", "mc_run",
                      R"({"frames": [[)" + img + "], [" + img + R"(]], "labels": [], "objCount": {"img_a": ["img", 1]}})");
        writeBundle(b, false, "assets/Z");
    }
    pf::ModuleClasses module{"bundle-classes-test"};
};

TEST_F(BundleClassesScriptTest, scriptsLoadThroughAGroupAndUseTheTools) {
    registerBundleClasses(module);
    writeBundle(false, "assets/Y", "Y");
    writeApp("assets/t.txt", "words");
    Script::LoadFromString(
        "import com.MyClass.MySourceManager;\n"
        "import com.MyClass.MySourceManagerOne;\n"
        "import com.MyClass.Tools.Tool_Textfield;\n"
        "import com.MyClass.Tools.Tool_ImgUtils;\n"
        "class S{ var g;\n"
        " function load(done){ MySourceManager.LoadWaite = 2; g = new MySourceManagerOne();"
        " g.addSource([[\"Y\",\"swf\"],[\"t\",\"txt\"]], done); }\n"
        " function image(){ var i = g.getImgFromSwf(\"Y\", \"img_a\"); return Tool_ImgUtils.cloneImage(i); }\n"
        " function words(){ var m = MySourceManager.getInstance(); return m.getTxt(\"t\") + \"|\" + g.getTXT(\"t\"); }\n"
        " function field(){ return Tool_Textfield.newTextfield(120, 40, \"拼音\", null, 20, 0xFF0000); }\n"
        " function missing(){ return MySourceManager.getSprFromSwf(\"Y\", \"none\"); }\n"
        "}");
    auto s = Script::New("S");
    // Loading ends in a later frame, so the script is handed this function as its callback and the
    // test steps frames until it has run. The functions that read the sources are called only
    // after that.
    bool ready = false;
    const pf::Value done[] = {pf::Value(pf::Fn::make([&] { ready = true; }))};
    s->callMethod("load", done);
    // The script assigned the static member by name, and the C++ variable itself must have
    // changed.
    EXPECT_EQ(MySourceManager::LoadWaite, 2);
    ASSERT_TRUE(stepUntil([&] { return ready; }));

    auto image = s->callMethod("image", {}).asHost<pf::gpu::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image, std::dynamic_pointer_cast<pf::gpu::Image>(sm().getImgFromSwf("Y", "img_a")));
    // The first half is read through the manager and the second through the group, so both ways
    // must reach the same loaded text.
    EXPECT_EQ(s->callMethod("words", {}).toString(), "words|words");
    auto field = s->callMethod("field", {}).asHost<pf::gpu::TextField>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "拼音");
    // A sprite that the bundle does not have reaches the script as null and not as an error.
    EXPECT_TRUE(s->callMethod("missing", {}).isNull());
}

TEST_F(BundleClassesScriptTest, texturesBundlesAndClipWrappersReachScriptsAsValues) {
    registerBundleClasses(module);
    writeClipBundle();
    writeApp("assets/pic_1.png", png(0xFF0000FF, 4));
    Script::LoadFromString(
        "import com.MyClass.MySourceManager;\n"
        "import com.MyClass.MySourceManagerOne;\n"
        "import com.MyClass.Tools.Tool_ImgUtils;\n"
        "class S{ var g;\n"
        " function load(done){ g = new MySourceManagerOne(); g.addSource([[\"Z\",\"swf\"],[\"pic_1\",\"png\"]], done); }\n"
        " function texture(){ var t = g.getTextureFromSWF(\"Z\", \"img_a\"); return Tool_ImgUtils.onNewImageFromTexture(t); }\n"
        " function picture(){ var t = MySourceManager.getTexture(\"pic_1\"); var v = g.getTextureVector(\"pic_\");"
        " var none = MySourceManager.getTextureVector(\"none\"); return t.width + \",\" + v.length + \",\" + none.length; }\n"
        " function bundle(){ var b = g.getSwf(\"Z\"); return b.SwfName + \",\" + b.hasImage(\"img_a\") + \",\""
        " + b.hasMovieClip(\"img_a\") + \",\" + (MySourceManager.getSwf(\"none\") == null); }\n"
        " function made(){ var b = g.getSwf(\"Z\"); return b.createMovieClip(\"mc_run\"); }\n"
        " function clip(){ return g.getMMC(\"Z\", \"mc_run\"); }\n"
        " function noClip(){ return g.getMMC(\"Z\", \"mc_none\"); }\n"
        " function nothing(){ return Tool_ImgUtils.onNewImageFromTexture(null); }\n"
        "}");
    // The script keeps its group in g, so all calls below have to go to this one object after its
    // load has finished.
    auto s = Script::New("S");
    bool ready = false;
    const pf::Value done[] = {pf::Value(pf::Fn::make([&] { ready = true; }))};
    s->callMethod("load", done);
    ASSERT_TRUE(stepUntil([&] { return ready; }));

    auto image = s->callMethod("texture", {}).asHost<pf::gpu::Image>();
    ASSERT_NE(image, nullptr);
    // Only the image is new; its texture must be the very object that the manager returns, not a
    // copy.
    EXPECT_EQ(image->texture(), sm().getTextureFromSWF("Z", "img_a"));
    // The picture is 4 wide, one texture name begins with pic_, and a prefix without a match gives
    // an empty list rather than null.
    EXPECT_EQ(s->callMethod("picture", {}).toString(), "4,1,0");
    // img_a is an image and not a clip, hence true and then false. The last true says that an
    // unknown bundle compares equal to null in the script.
    EXPECT_EQ(s->callMethod("bundle", {}).toString(), "Z,true,false,true");
    EXPECT_NE(s->callMethod("made", {}).asHost<pf::gpu::DisplayObject>(), nullptr);
    auto clip = s->callMethod("clip", {}).asHost<MyMC>();
    ASSERT_NE(clip, nullptr);
    // An unknown clip gives null instead of an empty wrapper, and making an image from a null
    // texture gives null too.
    EXPECT_TRUE(s->callMethod("noClip", {}).isNull());
    EXPECT_TRUE(s->callMethod("nothing", {}).isNull());
    clip->destroyF();
}

TEST_F(BundleClassesScriptTest, scriptsMakeTexturesTextFieldsAndStylesAndRunTheirTweens) {
    registerBundleClasses(module);
    Tool_ObjUtils::registerClass(module);
    TextWindowHooks::install();
    Script::LoadFromString(
        "import com.MyClass.Tools.Tool_ImgUtils;\n"
        "import com.MyClass.Tools.Tool_Textfield;\n"
        "import com.MyClass.Tools.Tool_ObjUtils;\n"
        "import com.MyClass.Tools.TmpTween;\n"
        "import gpu.AlphaThresholdStyle;\n"
        "class S{ var ended = 0;\n"
        " function texture(b){ var t = Tool_ImgUtils.getTextureFromBitmap(b); return t.width; }\n"
        " function field(){ return Tool_Textfield.newMyTextfield(120, 40, \"拼音\", null, 20, 0xFF0000, \"上\", \"左\"); }\n"
        " function style(tree){ Tool_ObjUtils.changeMeshStyle(tree, AlphaThresholdStyle); }\n"
        " function tween(t, f){ var w = new TmpTween(t, null, null); w.FunEnd = f;"
        " var a = w.isEnd; w.enterF(); return a + \",\" + w.isEnd + \",\" + (w.T == null); }\n"
        " function stopped(t, f){ var w = new TmpTween(t, null, null); w.FunEnd = f;"
        " w.destroyF(); w.enterF(); return w.isEnd + \",\" + (w.FunEnd == null); }\n"
        "}");
    auto s = Script::New("S");
    const pf::Value bitmap[] = {pf::Value(std::make_shared<MyLoaderBitmap>(std::make_shared<pf::gpu::BitmapData>(6, 3, 0xFF00FF00)))};
    // The bitmap is 6 by 3, so a result of 6 shows that the width was read and not the height.
    EXPECT_EQ(s->callMethod("texture", bitmap).toNumber(), 6);

    auto field = s->callMethod("field", {}).asHost<MyTextfield>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "拼音");
    // The script passes the alignments as the words 上 and 左, which must arrive in the format as
    // top and left.
    EXPECT_EQ(field->format().verticalAlign, "top");
    EXPECT_EQ(field->format().horizontalAlign, "left");
    field->destroyF();

    auto tree = std::make_shared<pf::gpu::Sprite>();
    auto a = std::make_shared<pf::gpu::Image>(pf::gpu::Texture::fromColor(4, 4));
    // Two meshes are needed here: with a single one, a style shared by the whole tree would go
    // unnoticed.
    auto b = std::make_shared<pf::gpu::Image>(pf::gpu::Texture::fromColor(4, 4));
    tree->addChild(a);
    tree->addChild(b);
    const pf::Value treeArg[] = {pf::Value(std::static_pointer_cast<pf::Host>(tree))};
    s->callMethod("style", treeArg);
    EXPECT_NE(std::dynamic_pointer_cast<pf::gpu::AlphaThresholdStyle>(a->style()), nullptr);
    EXPECT_NE(a->style(), b->style()) << "each mesh gets its own style";

    // One app frame of 1/30 s ends a tween of 1/30 s and calls the script's end.
    int ended = 0;
    const pf::Value onEnd(pf::Fn::make([&ended] { ++ended; }));
    auto target = std::make_shared<pf::gpu::Sprite>();
    auto t = std::make_shared<pf::gpu::Tween>(target, 1.0 / 30);
    t->animate("x", 10);
    const pf::Value tweenArgs[] = {pf::Value(std::static_pointer_cast<pf::Host>(t)), onEnd};
    // The three parts are isEnd before the frame, isEnd after it, and whether the wrapper has let
    // go of its tween once it ended.
    EXPECT_EQ(s->callMethod("tween", tweenArgs).toString(), "false,true,true");
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(target->x(), 10);
    // Destroyed, it ends without calling back.
    auto u = std::make_shared<pf::gpu::Tween>(target, 1.0);
    const pf::Value stoppedArgs[] = {pf::Value(std::static_pointer_cast<pf::Host>(u)), onEnd};
    // The script destroys the wrapper and then still runs a frame on it. It counts as ended and
    // has dropped its callback, so the counter below stays at 1 from the first tween.
    EXPECT_EQ(s->callMethod("stopped", stoppedArgs).toString(), "true,true");
    EXPECT_EQ(ended, 1);
}

TEST_F(BundleClassesScriptTest, theLoadingViewHookTheImplementationClassAndKeptPictures) {
    registerBundleClasses(module);
    writeBundle(false, "assets/Y", "Y");
    Script::LoadFromString(
        "import com.MyClass.MySourceManager;\n"
        "import com.MyClass.MySourceManager_App;\n"
        "import com.MyClass.MySourceManagerOne;\n"
        "class S{\n"
        " function hook(f){ MySourceManagerOne.Fun获得LoadView = f; }\n"
        " function load(list, extra){ var g = new MySourceManagerOne(); if (extra) { g.addSource(list, null, 3, true, \"x\", 7); }"
        " else { g.addSource(list, null, true); } }\n"
        " function impl(){ MySourceManager.destroyF(); MySourceManager.ClassManager = MySourceManager_App;"
        " var m = MySourceManager.getInstance(); return (MySourceManager.ClassManager != null) + \",\" + (m != null); }\n"
        " function kept(){ return MySourceManager.Dic_BD.B.width; }\n"
        "}");
    // The function hook() stores the callback in the static member of MySourceManagerOne, so it
    // has to be called before load(), which makes a new group on each call.
    auto s = Script::New("S");
    std::vector<std::string> seen;
    // Each call is noted as one string, with | between its arguments as JSON. This makes two
    // separate arguments look different from one array that holds them.
    const pf::Value hook[] = {pf::Value(pf::Fn::variadic([&seen](std::span<const pf::Value> args) {
        std::string call;
        for (const pf::Value& a : args) call += (call.empty() ? "" : "|") + pf::Json::stringify(a).value_or("?");
        seen.push_back(call);
        return pf::Value::null();
    }))};
    s->callMethod("hook", hook);
    const pf::Value plain[] = {pf::Json::parseOrNull(R"([["Y","swf"]])"), pf::Value(false)};
    s->callMethod("load", plain);
    const pf::Value extra[] = {pf::Json::parseOrNull(R"([["t","txt"]])"), pf::Value(true)};
    s->callMethod("load", extra);
    // The short call gives the hook two arguments, 1 and true. The call with further values gives
    // it a single array instead, which holds the 3, the "x" and the 7 but not the true.
    EXPECT_EQ(seen, (std::vector<std::string>{"1|true", R"([1,3,"x",7])"}));

    // impl() destroys the manager before it sets the class and asks for the instance, so the
    // instance has to be made anew after the assignment.
    EXPECT_EQ(s->callMethod("impl", {}).toString(), "true,true");
    ASSERT_NE(MySourceManager::instance, nullptr);
    // The picture is put in from C++ and read by the script as a member named B, so the key of the
    // dictionary serves as a property name; 5 is its width.
    MySourceManager::Dic_BD["B"] = std::make_shared<pf::gpu::BitmapData>(5, 2, 0xFF000000);
    EXPECT_EQ(s->callMethod("kept", {}).toNumber(), 5);
}

TEST_F(BundleClassesScriptTest, theClassesLeaveWithTheirModule) {
    {
        // The fixture's own module registers nothing in this test, so the names come from this one
        // alone. Its destructor at the closing brace takes them out again.
        pf::ModuleClasses other("bundle-classes-other");
        registerBundleClasses(other);
        for (const char* name : {"com.MyClass.MySourceManager", "com.MyClass.MySourceManagerOne",
                                 "com.MyClass.Tools.Tool_ImgUtils", "com.MyClass.Tools.Tool_ViewFit",
                                 "com.MyClass.Tools.Tool_Textfield", "com.MyClass.Tools.TmpTween"})
            EXPECT_NE(pf::ClassRegistry::instance().find(name), nullptr) << name;
        MySourceManagerOne::make()->destroyF();
        // The record belongs to the module above, so the pointer is used only inside this block.
        const pf::ClassRecord* group = pf::ClassRegistry::instance().find("com.MyClass.MySourceManagerOne");
        group->callStatic("onClearWaite", {});
        // The static call goes by name through the registry, and its effect is checked on the C++
        // list.
        EXPECT_TRUE(MySourceManagerOne::waiteClear.empty());
    }
    // The same name was found inside the block, so null here can only mean that it left with its
    // module.
    EXPECT_EQ(pf::ClassRegistry::instance().find("com.MyClass.Tools.Tool_ViewFit"), nullptr);
}

}  // namespace
