// Display objects made by class name, and placeholders replaced by objects
// of a loaded default bundle through the resource manager.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "../source/SourceFixture.h"
#include "bundle/swf/SwfImage.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Json.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"

namespace {

using pf::Value;

// Checks two static sprite helpers against a real class registry and a real loaded bundle. One
// helper builds a sprite from a full class name or a class value, the other swaps a view's
// placeholder child for a newly made bundle object. A request that cannot be met must end in a
// null result or an untouched view, not in an exception. Both tests depend on order: the program
// module is set before a name is looked up, and the bundle is written before it is loaded.
class SpriteMakingTest : public SourceFixture {};

TEST_F(SpriteMakingTest, spritesByClassComeOnlyFromFullNamesOfProgramClasses) {
    pf::ModuleClasses module("sprite-making-test");
    // The program module is set through a static call and so outlasts this test, which is why the
    // last line puts the core module back. The checks in between are EXPECTs, which carry on after
    // a failure, so that line is still reached.
    Tool_Function::setProgramModule(module.id());
    module.add("game.view.Panel").factory([](std::span<const Value>) {
        return Value(std::make_shared<pf::gpu::Sprite>());
    });
    module.add("game.view.Broken").factory([](std::span<const Value>) -> Value { throw std::runtime_error("boom"); });

    EXPECT_TRUE(Tool_SpriteUtils::getORISprite().isNull());
    const Value byName[] = {Value("game.view.Panel")};
    EXPECT_TRUE(Tool_SpriteUtils::getORISprite(byName).asHost<pf::gpu::Sprite>());
    const Value byClass[] = {Tool_Function::getDefinationByName(Value("game.view.Panel"))};
    EXPECT_TRUE(Tool_SpriteUtils::getORISprite(byClass).asHost<pf::gpu::Sprite>());
    // The bare "Panel" fails although game.view.Panel is registered: a name is not matched by its
    // last part.
    for (const Value& nothing : {Value("Panel"), Value("game.view.Missing"), Value(5)}) {
        const Value args[] = {nothing};
        EXPECT_TRUE(Tool_SpriteUtils::getORISprite(args).isNull()) << nothing.toString();
    }
    const Value broken[] = {Value("game.view.Broken")};
    EXPECT_TRUE(Tool_SpriteUtils::getORISprite(broken).isNull());
    EXPECT_TRUE(logged("生成ORISprite：game.view.Broken报错:boom"));
    Tool_Function::setProgramModule(pf::kCoreModule);
}

TEST_F(SpriteMakingTest, loneImagePlaceholderIsReplacedFromTheDefaultBundle) {
    writeBundle(false, "assets/B", "B");
    load(pf::Value::array({pf::Json::parseOrNull(R"(["B","swf"])")}));
    struct Case {
        const char* what;
        const char* link;
        bool second;  // a second child in the view
        bool withBundle;
        bool replaced;
    };
    const Case cases[] = {
        {"lone image", "img_a", false, true, true},
        {"transparent placeholder", "x透明", false, true, false},
        {"two children", "img_a", true, true, false},
        {"no bundle", "img_a", false, false, false},
    };
    for (const auto& c : cases) {
        auto view = std::make_shared<pf::gpu::Sprite>();
        auto slot = std::dynamic_pointer_cast<SwfImage>(sm().getObjFromSwf(Value("B"), Value("img_a")));
        ASSERT_TRUE(slot);
        // Every case starts from the same img_a object and only its link is overwritten, so the
        // transparent case differs from the first in nothing but that string.
        slot->classLink = c.link;
        slot->setName("slot");
        slot->setX(5);
        slot->setY(6);
        slot->setScaleX(2);
        slot->setScaleY(3);
        view->addChild(slot);
        if (c.second) view->addChild(std::make_shared<pf::gpu::Quad>(1, 1));
        // "absent" names no child of the view, so each case also checks that an entry without a
        // match is passed over.
        const Value dic = Value::object({{"slot", Value("img_a")}, {"absent", Value("img_a")}});
        Tool_SpriteUtils::onAutoReplaceChildFromDefaultSwf(view.get(), dic, c.withBundle ? Value("B") : Value::null());
        auto now = view->getChildAt(0);
        EXPECT_EQ(now != slot, c.replaced) << c.what;
        EXPECT_EQ(view->numChildren(), c.second ? 2 : 1) << c.what;
        if (!c.replaced) continue;
        EXPECT_EQ(slot->parent(), nullptr);
        EXPECT_EQ(now->name(), "slot");
        EXPECT_DOUBLE_EQ(now->x(), 5);
        EXPECT_DOUBLE_EQ(now->y(), 6);
        EXPECT_DOUBLE_EQ(now->scaleX(), 2);
        EXPECT_DOUBLE_EQ(now->scaleY(), 3);
    }
}

}  // namespace
