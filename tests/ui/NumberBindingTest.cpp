// Digit-image numbers bound from a screen's child names and class links by
// the sprite helpers, through the factories the UI layer installs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfSprite.h"
#include "bundle/tools/SpriteControlHooks.h"
#include "bundle/tools/Tool_ImgUtils.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Texture.h"
#include "platform/dyn/ClassRegistry.h"
#include "ui/ImageNum.h"
#include "ui/UiClasses.h"

namespace {

// The tests pass a screen of placeholders to the sprite helpers and cast what comes back to
// ImageNum, because the font, bundle, colour and alignment under test are read from that type.
class NumberBindingTest : public UiFixture {
protected:
    // A screen whose children are placeholder images named and linked so.
    std::shared_ptr<SwfSprite> screen(const std::vector<std::pair<std::string, std::string>>& nameAndLink) {
        auto spr = std::make_shared<SwfSprite>();
        for (const auto& [name, link] : nameAndLink) {
            auto image = std::make_shared<SwfImage>(std::shared_ptr<pf::gpu::Texture>(pf::gpu::Texture::fromColor(4, 4)));
            // The name and the class link are the two strings that the helpers take a number's
            // settings from; the picture itself plays no part in the checks.
            image->setName(name);
            image->classLink = link;
            spr->addChild(image);
        }
        return spr;
    }
};

TEST_F(NumberBindingTest, namesAndClassLinksGiveKeyFontBundleColourAndAlignment) {
    struct Expect {
        const char* key;
        const char* font;
        const char* bundle;
        int colour;
        const char* align;
    };
    // In the first row all that follows _swf_ is the bundle, underscores included, and the key is
    // cut back to num_a. The second and third rows carry the bundle in the link, with no
    // underscore after swf. Row num_e has a colour and an alignment in both strings and the name
    // wins: ff0000 over 00ff00, 中 over 右. Row num_f takes font X from its name over F from its
    // link, and its colour may carry a 0x prefix.
    auto spr = screen({
        {"num_a_swf_SWF_Game_Main", "img_数字A"},
        {"num_b", "img_B_swfSWF_Hall"},
        {"num_c", "img_C_swfCourse"},
        {"num_d", "img_D"},
        {"num_e_颜色ff0000_对齐中", "img_E_颜色00ff00_对齐右"},
        {"num_f_字体X_颜色0x0000ff", "img_F"},
        {"tx_title", "img_T"},
    });
    // Row num_d names neither bundle, colour nor alignment, so it shows the defaults: SWF_Default,
    // -1 for no colour, and 左.
    const Expect expected[] = {
        {"num_a", "数字A", "SWF_Game_Main", -1, "左"},
        {"num_b", "B", "SWF_Hall", -1, "左"},
        {"num_c", "C", "Course", -1, "左"},
        {"num_d", "D", "SWF_Default", -1, "左"},
        {"num_e", "E", "SWF_Default", 0xFF0000, "中"},
        {"num_f", "X", "SWF_Default", 0x0000FF, "左"},
    };
    // Seven children give six numbers, because tx_title lacks the num_ prefix.
    const auto numbers = Tool_SpriteUtils::onGetAll_ImageNum(spr);
    ASSERT_EQ(numbers.size(), std::size(expected));
    for (const Expect& e : expected) {
        // This check stops the test before at() could throw on a missing key.
        ASSERT_EQ(numbers.count(e.key), 1u) << e.key;
        auto n = std::dynamic_pointer_cast<ImageNum>(numbers.at(e.key));
        ASSERT_TRUE(n) << e.key;
        EXPECT_EQ(n->FrontName, e.font) << e.key;
        EXPECT_EQ(n->SwfName, e.bundle) << e.key;
        EXPECT_EQ(n->colour(), e.colour) << e.key;
        EXPECT_EQ(n->alignment(), e.align) << e.key;
        EXPECT_EQ(n->parent(), spr.get()) << e.key << " stands where its placeholder stood";
    }
    // Six placeholders were swapped one for one, so the count of children is unchanged.
    EXPECT_EQ(spr->numChildren(), 7);
    EXPECT_NE(spr->getChildByName("tx_title"), nullptr);

    // The arguments stand until a name part overrides them.
    auto again = screen({{"num_g", "img_G"}, {"num_h_字体Y_swf_Other", "img_H"}});
    // An argument beats the class link, so num_g gets Z and not G. A name part beats the argument,
    // so num_h gets Y and Other.
    const auto given = Tool_SpriteUtils::onGetAll_ImageNum(again, std::string("Z"), std::string("SWF_Given"));
    EXPECT_EQ(std::dynamic_pointer_cast<ImageNum>(given.at("num_g"))->FrontName, "Z");
    EXPECT_EQ(std::dynamic_pointer_cast<ImageNum>(given.at("num_g"))->SwfName, "SWF_Given");
    EXPECT_EQ(std::dynamic_pointer_cast<ImageNum>(given.at("num_h"))->FrontName, "Y");
    EXPECT_EQ(std::dynamic_pointer_cast<ImageNum>(given.at("num_h"))->SwfName, "Other");
}

TEST_F(NumberBindingTest, aMissingChildOrFactoryGivesNull) {
    auto spr = screen({{"num_a", "img_A"}, {"box", "spr_box"}});
    EXPECT_EQ(Tool_SpriteUtils::onGetImageNum(std::nullopt, spr, "num_missing"), nullptr);
    EXPECT_EQ(Tool_ImgUtils::_生成ImageNum("A", spr, "num_missing"), nullptr);
    // A child asked for by name needs no num_ prefix: box becomes a number with the font and
    // bundle given here.
    auto made = std::dynamic_pointer_cast<ImageNum>(Tool_ImgUtils::_生成ImageNum("P", spr, "box", std::string("S")));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->FrontName, "P");
    EXPECT_EQ(made->SwfName, "S");
    EXPECT_EQ(spr->getChildByName("box"), nullptr) << "the image placeholder gave up its place";
    EXPECT_EQ(Tool_SpriteUtils::onGetAll_ImageNum(nullptr).size(), 0u);

    // The child num_a is still on the screen at this point, so the null results below come from
    // the cleared factories and not from a failed lookup.
    SpriteControlHooks::clear();
    EXPECT_EQ(Tool_SpriteUtils::onGetImageNum(std::nullopt, spr, "num_a"), nullptr);
    EXPECT_EQ(Tool_SpriteUtils::getBtn(spr, "num_a"), nullptr);
}

TEST_F(NumberBindingTest, controlsAreReachedByName) {
    pf::ModuleClasses module("ui-test");
    registerUiClasses(module);
    const pf::ClassRecord* numbers = pf::ClassRegistry::instance().find("com.MyClass.MyView.ImageNum");
    ASSERT_NE(numbers, nullptr);
    // Writing the static through the class record changes the C++ variable itself, as the next
    // check reads it directly.
    ASSERT_TRUE(numbers->setStatic("SWFDefault", pf::Value("SWF_Other")));
    EXPECT_EQ(ImageNum::SWFDefault, "SWF_Other");
    const pf::Value args[] = {pf::Value("A"), pf::Value("SWF_Num")};
    auto made = numbers->construct(args).asHost<ImageNum>();
    ASSERT_TRUE(made);
    const pf::Value show[] = {pf::Value(42)};
    made->callMethod("showF", show);
    EXPECT_EQ(made->getProperty("NowStr").toString(), "42");
    // This class is found under its short name, the ones below under their full package path.
    const pf::ClassRecord* buttons = pf::ClassRegistry::instance().find("BTN_Gpu");
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->getStatic("FrameSelect").toInt32(), 3);
    for (const char* name : {"MyMouseEventGpu", "BTN_Virtual", "MyMouseEvent", "BTN_Original"})
        EXPECT_NE(pf::ClassRegistry::instance().find(std::string("com.MyClass.MyView.") + name), nullptr) << name;
}

}  // namespace
