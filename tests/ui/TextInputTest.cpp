// Typed-text inputs over their placeholders and the text binding of a
// sprite, on the real headless GPU layer with the desktop's SDL field: real
// SDL text events (a composed CJK word among them) reach a digits-only and a
// free input within their limits, the field follows its placeholder, hides
// with its ancestors and under the overlays, and labels and inputs are found
// by name.
#include <SDL2/SDL.h>

#include <cstring>

#include "UiFixture.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/TextField.h"
#include "platform/media/SdlTextInputField.h"
#include "ui/LoadingSmall.h"
#include "ui/MyTextInput.h"
#include "ui/MyViewTXController.h"

namespace {

using pf::Value;

class TextInputTest : public UiFixture {
protected:
    void TearDown() override {
        LoadingSmall::removeF();
        MyTextInput::DestroyALL();
        UiFixture::TearDown();
    }

    // A sprite on the view layer with text-field children.
    std::shared_ptr<pf::gpu::Sprite> panel(std::initializer_list<std::tuple<std::string, double, double, double, double>> fields,
                                           double x = 0, double y = 0) {
        auto s = std::make_shared<pf::gpu::Sprite>();
        for (const auto& [name, fx, fy, w, h] : fields) {
            pf::gpu::TextFormat format;
            format.color = 0x000000;
            format.size = 20;
            auto field = std::make_shared<pf::gpu::TextField>(w, h, "hint of " + name, format);
            field->setName(name);
            field->setX(fx);
            field->setY(fy);
            s->addChild(field);
        }
        s->setX(x);
        s->setY(y);
        view().addChild(s);
        return s;
    }
    static pf::media::SdlTextInputField& sdl(MyTextInput& input) {
        return dynamic_cast<pf::media::SdlTextInputField&>(*input.ST);
    }
    void push(SDL_Event e) {
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        step();
    }
    void type(const std::string& text, Uint32 kind = SDL_TEXTINPUT) {
        SDL_Event e{};
        e.type = kind;
        std::strncpy(kind == SDL_TEXTINPUT ? e.text.text : e.edit.text, text.c_str(), 31);
        push(e);
    }
    void enter() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_RETURN;
        push(e);
    }
};

TEST_F(TextInputTest, factorySizesTheInputFromItsPlaceholderAndReadsNameParts) {
    struct Case {
        double requested;
        double fontSize;
    };
    for (const Case c : {Case{0, 55}, Case{30, 30}, Case{80, 55}}) {
        auto s = panel({{"txi_nick_颜色FF0000_密码", 100, 40, 300, 60}});
        auto input = MyTextInput::getNewOne(s, "txi_nick_颜色FF0000_密码", c.requested);
        ASSERT_TRUE(input);
        EXPECT_EQ(input->W, 300);
        EXPECT_EQ(input->H, 60);
        EXPECT_EQ(input->ST->fontSize(), c.fontSize) << c.requested;
        EXPECT_EQ(input->Name, "txi_nick");
        EXPECT_EQ(input->placeholderColor(), 0xFF0000);
        input->setText(Value("ab"));
        EXPECT_TRUE(input->ST->displayAsPassword());
        EXPECT_EQ(input->ST->viewPort(), (pf::media::TextInputViewPort{100, 40, 301, 61}));
        input->destroyF();
        s->removeFromParent();
    }
}

TEST_F(TextInputTest, derivedPlaceholderColourStaysWithinEachChannel) {
    struct Case {
        std::uint32_t text;
        std::uint32_t placeholder;
    };
    for (const Case c : {Case{0xFFFFFF, 0xB2B2B2}, Case{0x000000, 0x333333}, Case{0x0000FF, 0x3333FF},
                         Case{0xFFFF00, 0xB2B200}, Case{0x00FFFF, 0x33FFFF}})
        EXPECT_EQ(MyTextInput::derivedPlaceholderColor(c.text), c.placeholder) << std::hex << c.text;
}

TEST_F(TextInputTest, fieldFollowsItsPlaceholderAndHidesWithItsAncestors) {
    auto s = panel({{"txi_name", 10, 20, 200, 40}}, 100, 100);
    MyViewTXController mt(s);
    auto input = mt.getInput("txi_name");
    ASSERT_TRUE(input);
    step();
    EXPECT_EQ(input->ST->viewPort().x, 110);
    EXPECT_EQ(input->ST->viewPort().y, 120);
    EXPECT_TRUE(sdl(*input).isShowing());

    s->setX(300);
    step();
    EXPECT_EQ(input->ST->viewPort().x, 310);

    s->setVisible(false);
    step();
    EXPECT_FALSE(sdl(*input).isShowing());
    s->setVisible(true);
    step();
    EXPECT_TRUE(sdl(*input).isShowing());

    // Off the GPU layer's tree it hides too.
    s->removeFromParent();
    step();
    EXPECT_FALSE(sdl(*input).isShowing());
    mt.destroyF();
}

TEST_F(TextInputTest, overlaysHideInputsAndHidesNest) {
    auto s = panel({{"txi_a", 0, 0, 200, 40}});
    MyViewTXController mt(s);
    auto input = mt.getInput("txi_a");
    step();
    ASSERT_TRUE(input->ST->visible());

    MyTextInput::onHideF(false);  // a show without a hide changes nothing
    MyTextInput::onHideF(true);
    MyTextInput::onHideF(true);
    MyTextInput::onHideF(false);
    step();
    EXPECT_FALSE(input->ST->visible());
    MyTextInput::onHideF(false);
    step();
    EXPECT_TRUE(input->ST->visible());

    // The busy indicator counts as an overlay even when it has nothing to show.
    LoadingSmall::showF(Value("请稍候"));
    step();
    EXPECT_FALSE(input->ST->visible());
    LoadingSmall::removeF(1);
    step();
    EXPECT_TRUE(input->ST->visible());

    // One controller moves the counter by one at the most.
    mt.onHideInput(true);
    mt.onHideInput(true);
    mt.onHideInput(false);
    step();
    EXPECT_TRUE(input->ST->visible());
    mt.destroyF();
}

TEST_F(TextInputTest, sdlTextEventsReachDigitsOnlyAndFreeInputsWithTheirLimits) {
    auto s = panel({{"txi_phone", 0, 0, 400, 50}, {"txi_nick", 0, 100, 400, 50}});
    MyViewTXController mt(s);
    auto phone = mt.getInput("txi_phone");
    auto nick = mt.getInput("txi_nick");
    ASSERT_TRUE(phone && nick);
    phone->setValue("仅数字");
    phone->setValue("最大长度", Value(11));
    nick->setValue("最大长度", Value::object({{"长度", Value(5)}, {"中文", Value(true)}}));
    std::vector<std::string> edits;
    auto listener = Value(pf::Fn::make([&](const Value& name, const Value& text) {
        edits.push_back(name.toString() + "=" + text.toString());
    }));
    mt.addChangeEventListener("txi_phone", listener);
    mt.addChangeEventListener("txi_phone", listener);
    mt.addChangeEventListener("txi_nick", listener);
    step();
    EXPECT_EQ(mt.getText("txi_phone"), std::optional<std::string>(""));  // its hint does not count
    EXPECT_EQ(phone->ST->text(), "");  // shown only after the first edit

    phone->setFocus();
    type("138abc0013800001234");
    EXPECT_EQ(phone->ST->text(), "13800138000");
    enter();
    EXPECT_FALSE(phone->ST->hasFocus());

    nick->setFocus();
    type("ab");
    type("ni", SDL_TEXTEDITING);
    type("你好", SDL_TEXTEDITING);
    EXPECT_EQ(sdl(*nick).shownText(), "ab你好");
    EXPECT_EQ(nick->ST->text(), "ab");
    type("你好世界");
    EXPECT_EQ(nick->ST->text(), "ab你好世界");
    enter();
    // Latin letters weigh one, Chinese characters two: the cut stops once
    // the weight has reached five.
    EXPECT_EQ(mt.getText("txi_nick"), std::optional<std::string>("ab你好"));

    // Left empty, the input shows its hint again and reads "".
    phone->setFocus();
    phone->ST->setText("");
    enter();
    EXPECT_EQ(phone->ST->text(), "hint of txi_phone");
    EXPECT_EQ(edits, (std::vector<std::string>{"txi_phone=13800138000", "txi_nick=ab你好", "txi_phone="}));
    mt.destroyF();
}

TEST_F(TextInputTest, bindingFindsLabelsAndInputsByName) {
    auto s = panel({{"tx_name", 0, 0, 100, 30}, {"txi_pwd_密码", 0, 50, 100, 30}});
    auto age = std::make_shared<pf::gpu::Sprite>();
    age->setName("tx_age");
    s->addChild(age);
    MyViewTXController mt(s);
    ASSERT_TRUE(mt.getTextField("tx_name"));
    EXPECT_TRUE(mt.getTextField("tx_name")->autoScale());
    EXPECT_FALSE(mt.getTextField("tx_age"));
    ASSERT_TRUE(mt.getInput("txi_pwd"));
    EXPECT_EQ(s->getChildByName("_txi_pwd_密码")->visible(), false);

    EXPECT_EQ(mt.getText("tx_na"), std::optional<std::string>("hint of tx_name"));
    mt.setText("tx_na", Value("x"));
    EXPECT_EQ(mt.getText("tx_name"), std::optional<std::string>("hint of tx_name"));
    mt.setText("tx_", Value("all"));
    EXPECT_EQ(mt.getText("tx_name"), std::optional<std::string>("all"));

    // A second binding of the same sprite makes no second input.
    MyViewTXController again(s);
    EXPECT_TRUE(again.Dic_TXI.empty());

    mt.onStopInput(true);
    EXPECT_FALSE(mt.getInput("txi_pwd")->ST->editable());
    step();
    EXPECT_TRUE(mt.getInput("txi_pwd")->ST->visible());
    mt.destroyF();
    EXPECT_EQ(mt.getText("tx_name"), std::nullopt);
}

}  // namespace
