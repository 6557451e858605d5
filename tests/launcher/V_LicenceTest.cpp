// The agreement screen on a headless stage: its pages, the refusal steps,
// the Enter key and the link pages.
#include <gtest/gtest.h>

#include <string>

#include "LauncherFixture.h"
#include "launcher/V_Licence.h"

namespace pf::test {
namespace {

class V_LicenceTest : public LauncherFixture {
protected:
    void SetUp() override {
        licence = V_Licence::create(Value::object({{"url1", "https://h/p.html"}, {"url2", "https://h/u.html"}}),
                                    [this](const std::string& answer) { answers += answer; }, "https://main",
                                    runtime);
        stage->addChild(licence);
    }
    void click(const std::shared_ptr<classic::Sprite>& button) {
        const double x = button->x() + V_Licence::kButtonWidth / 2;
        const double y = button->y() + V_Licence::kButtonHeight / 2;
        stage->injectMouseDown(x, y);
        stage->injectMouseUp(x, y);
    }

    std::shared_ptr<V_Licence> licence;
    std::string answers;
};

TEST_F(V_LicenceTest, refusingOnceAsksAgainAndEnterRestoresTheNoticeButNotTheStep) {
    EXPECT_EQ(licence->title()->text(), "权限声明");
    EXPECT_NE(licence->message()->text().find("《隐私权限》和《用户信息》"), std::string::npos);
    click(licence->otherButton());
    EXPECT_EQ(licence->step, 2);
    EXPECT_EQ(licence->title()->text(), "确认提示");
    EXPECT_FALSE(runtime.exitRequested());

    stage->injectKeyDown(13);
    EXPECT_EQ(licence->title()->text(), "权限声明");
    EXPECT_EQ(licence->step, 2);
    click(licence->otherButton());
    EXPECT_TRUE(runtime.exitRequested()) << "the notice's refusal exits once asked again";
    EXPECT_EQ(answers, "");
}

TEST_F(V_LicenceTest, acceptingOnEitherPageAnswersOk) {
    click(licence->acceptButton());
    EXPECT_EQ(answers, "ok");
    click(licence->otherButton());
    click(licence->acceptButton());
    EXPECT_EQ(answers, "okok");
    EXPECT_EQ(licence->parent(), stage.get()) << "the screen never removes itself";
}

TEST_F(V_LicenceTest, aLinkOpensItsPageWithTheDataOverTheNoticeAndBackClosesItOnce) {
    licence->openLink("1");
    EXPECT_EQ(licence->openedPage(), "https://h/p.html?{\"airweb\":true}");
    ASSERT_TRUE(licence->titleBar());
    EXPECT_EQ(licence->titleBar()->parent(), stage.get());
    licence->openLink("other");
    EXPECT_EQ(licence->openedPage(), "https://h/u.html?{\"airweb\":true}");
    licence->closePage();
    licence->closePage();
    EXPECT_FALSE(licence->titleBar());
    EXPECT_EQ(licence->title()->text(), "权限声明");
    EXPECT_EQ(licence->step, 1);
}

}  // namespace
}  // namespace pf::test
