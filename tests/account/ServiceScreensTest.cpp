// The agreement screen and the customer-service screen by recorded touch
// scripts: the product's agreement pages open in the browser, the hidden
// answers stay hidden and the exit runs the opener's back; the service
// screen shows the player's id and the filing number, and on iOS its
// parental gate opens only for the shown character and leads home when left.
// The screens are reached by the names the main module registers.
#include <gtest/gtest.h>

#include "AccountFixture.h"
#include "account/AccountSettings.h"
#include "hall/HallSettings.h"
#include "account/View_Licence.h"
#include "account/View_customer.h"
#include "account/View_messageSend.h"
#include "account/View_HeadSelect.h"
#include "core/Config.h"
#include "core/MySceneManager.h"
#include "core/tools/Tool_ObjUtils.h"
#include "hall/HallScreens.h"
#include "hall/View_Map.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Fn.h"
#include "ui/MyTextInput.h"
#include "ui/MyViewAllCompsController.h"

namespace {

// "spr_隐私协议": "btn_隐私" at (360, 380), "btn_协议" at (680, 380), 240 × 64; "btn_exit" at (40, 30).
const char* kPages = "# both pages\n0 press 480 412\n1 release 480 412\n5 press 800 412\n6 release 800 412\n";
const char* kExit = "0 press 130 62\n1 release 130 62\n";
// The gate: "btn_确定" at (400, 400), "btn_exit" at (700, 400), 180 × 64.
const char* kGateOk = "0 press 490 432\n1 release 490 432\n";
const char* kGateLeave = "0 press 790 432\n1 release 790 432\n";

template <class T>
std::shared_ptr<T> sceneAs() {
    return std::dynamic_pointer_cast<T>(MySceneManager::Scene().asHost());
}

}  // namespace

class ServiceScreensTest : public AccountFixture {
protected:
    void SetUp() override {
        AccountFixture::SetUp();
        HallScreens::home = [this] {
            ++homes;
            auto marker = std::make_shared<pf::gpu::Sprite>();
            marker->setName("home");
            return pf::Value(std::static_pointer_cast<pf::Host>(marker));
        };
    }
    template <class T>
    std::shared_ptr<T> openScene(const pf::Value& scene) {
        MySceneManager::setScene(scene);
        auto screen = sceneAs<T>();
        EXPECT_TRUE(screen);
        EXPECT_TRUE(stepUntil([&] { return screen && screen->ready(); }, 120));
        step(2);
        return screen;
    }
    int homes = 0;
};

TEST_F(ServiceScreensTest, theAgreementOpensTheProductsPagesAndReturnsThroughTheBack) {
    struct Case {
        const char* product;
        const char* folder;
    };
    for (const Case c : {Case{"Ziver拼音", "vtne"}, Case{"Ziver算术", "vtko"}, Case{"", "hwra"}}) {
        Config::NameProgram = c.product;
        opened.clear();
        int backs = 0;
        auto screen = openScene<View_Licence>(
            HallScreens::licence(pf::Value(pf::Fn::make([&backs] { ++backs; }))));
        ASSERT_TRUE(screen);
        EXPECT_FALSE(screen->sprView->getChildByName("btn_同意")->visible());
        EXPECT_FALSE(screen->sprView->getChildByName("btn_不同意")->visible());
        play(kPages, {}, 2);
        ASSERT_EQ(opened.size(), 2u) << c.product;
        EXPECT_EQ(opened[0], std::string(AccountSettings::kDefaultAgreementHost) + "/ziver/agreement/" + c.folder +
                                 "/privacy.html");
        EXPECT_EQ(opened[1], std::string(AccountSettings::kDefaultAgreementHost) + "/ziver/agreement/" + c.folder +
                                 "/use.html");
        play(kExit, {}, 2);
        EXPECT_EQ(backs, 1);
    }
    // Reached by name without a back function (the home screen's way): back is a new home screen.
    const pf::ClassRecord* record = pf::ClassRegistry::instance().find("View_Licence");
    ASSERT_TRUE(record);
    openScene<View_Licence>(record->construct({}));
    play(kExit, {}, 2);
    EXPECT_EQ(homes, 1);
}

TEST_F(ServiceScreensTest, theServiceScreenShowsTheIdAndFilingNumberWithoutAGateOffIos) {
    login();
    Config::MainDevice = "AND";
    HallSettings::filingNumber = "京ICP备00000000号";
    auto screen = openScene<View_customer>(HallScreens::customer());
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->gate);
    EXPECT_EQ(screen->ac->getText("tx_ID"), "ID:4321");
    EXPECT_EQ(screen->ac->getText("tx_备案号"), "备案号：京ICP备00000000号");
    EXPECT_FALSE(screen->sprBack->getChildByName("btn_留言")->visible());
    play(kExit, {}, 5);
    EXPECT_TRUE(stepUntil([] { return sceneAs<View_Map>() != nullptr; }, 120))
        << "the pinyin product's first screen is the pinyin course map";
    EXPECT_EQ(View_Map::subject(), "拼音");
}

TEST_F(ServiceScreensTest, onIosTheGateOpensOnlyForTheShownCharacterOnEveryOpening) {
    login();
    Config::MainDevice = "IOS";
    Config::NameProgram = "";
    auto screen = openScene<View_customer>(HallScreens::customer());
    ASSERT_TRUE(screen && screen->gate);
    EXPECT_TRUE(screen->busy);
    const std::string need = screen->gate->needChar;
    const auto& allowed = AccountSettings::gateCharacters();
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), need), allowed.end());
    EXPECT_EQ(screen->gate->ac->getText("tx_need"), need);

    play(kExit, {}, 5);
    EXPECT_EQ(sceneAs<View_customer>(), screen) << "the screen's exit is dead under the gate";
    input("txi_文字")->setText(pf::Value(need == "甲" ? "乙" : "甲"));
    play(kGateOk, {}, 5);
    EXPECT_TRUE(screen->gate) << "a wrong character changes nothing";
    input("txi_文字")->setText(pf::Value(need));
    play(kGateOk, {}, 5);
    EXPECT_FALSE(screen->gate);
    EXPECT_TRUE(screen->haveCheckIOS);
    EXPECT_FALSE(screen->busy);
    play(kExit, {}, 5);
    EXPECT_EQ(homes, 1) << "another product's first screen is the home screen";

    // A new screen gates again; leaving the gate goes home even in the pinyin product.
    Config::NameProgram = "Ziver拼音";
    auto again = openScene<View_customer>(HallScreens::customer());
    ASSERT_TRUE(again && again->gate);
    play(kGateLeave, {}, 5);
    EXPECT_EQ(homes, 2);
    EXPECT_FALSE(sceneAs<View_Map>());
}

TEST_F(ServiceScreensTest, everyScreenIsMadeByItsName) {
    for (const char* name : {"View_Licence", "View_customer", "View_messageSend", "View_HeadSelect"}) {
        const pf::ClassRecord* record = pf::ClassRegistry::instance().find(name);
        ASSERT_TRUE(record && record->constructible()) << name;
        const pf::Value made = record->construct({});
        ASSERT_TRUE(made.asHost()) << name;
        EXPECT_EQ(made.asHost()->className(), name);
        Tool_ObjUtils::destroyF_One(made);
    }
    EXPECT_TRUE(HallScreens::bindPhone);
    EXPECT_TRUE(HallScreens::licence);
    EXPECT_TRUE(HallScreens::customer);
}
