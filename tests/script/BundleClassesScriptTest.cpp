// Class-source scripts reach the bundle tool classes by their qualified names.
#include <gtest/gtest.h>

#include "bundle/BundleClasses.h"
#include "bundle/source/MySourceManager.h"
#include "bundle/source/MySourceManagerOne.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/TextField.h"
#include "script/Script.h"
#include "script/ScriptHost.h"
#include "source/SourceFixture.h"

namespace {

using parser::Script;

class BundleClassesScriptTest : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        Script::resetCaches();
        Script::init(pf::Value());
        ScriptHost::instance().setAllowList({"com.MyClass.*", "com.MyClass.Tools.*"});
    }
    void TearDown() override {
        ScriptHost::instance().clearAllowList();
        SourceFixture::TearDown();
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
    bool ready = false;
    const pf::Value done[] = {pf::Value(pf::Fn::make([&] { ready = true; }))};
    s->callMethod("load", done);
    EXPECT_EQ(MySourceManager::LoadWaite, 2);
    ASSERT_TRUE(stepUntil([&] { return ready; }));

    auto image = s->callMethod("image", {}).asHost<pf::gpu::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image, std::dynamic_pointer_cast<pf::gpu::Image>(sm().getImgFromSwf("Y", "img_a")));
    EXPECT_EQ(s->callMethod("words", {}).toString(), "words|words");
    auto field = s->callMethod("field", {}).asHost<pf::gpu::TextField>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "拼音");
    EXPECT_TRUE(s->callMethod("missing", {}).isNull());
}

TEST_F(BundleClassesScriptTest, theClassesLeaveWithTheirModule) {
    {
        pf::ModuleClasses other("bundle-classes-other");
        registerBundleClasses(other);
        for (const char* name : {"com.MyClass.MySourceManager", "com.MyClass.MySourceManagerOne",
                                 "com.MyClass.Tools.Tool_ImgUtils", "com.MyClass.Tools.Tool_ViewFit",
                                 "com.MyClass.Tools.Tool_Textfield", "com.MyClass.Tools.TmpTween"})
            EXPECT_NE(pf::ClassRegistry::instance().find(name), nullptr) << name;
        MySourceManagerOne::make()->destroyF();
        const pf::ClassRecord* group = pf::ClassRegistry::instance().find("com.MyClass.MySourceManagerOne");
        group->callStatic("onClearWaite", {});
        EXPECT_TRUE(MySourceManagerOne::waiteClear.empty());
    }
    EXPECT_EQ(pf::ClassRegistry::instance().find("com.MyClass.Tools.Tool_ViewFit"), nullptr);
}

}  // namespace
