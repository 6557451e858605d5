// The agreement screen on a headless stage: its pages, the refusal steps,
// the Enter key and the link pages in the web view.
#include <gtest/gtest.h>

#include <string>

#include "LauncherFixture.h"
#include "launcher/V_Licence.h"
#include "platform/classic/TextEvent.h"
#include "platform/media/DesktopWebView.h"

namespace pf::test {
namespace {

// Puts the screen on the stage and works it with mouse and key events, reading back its texts, its
// step and the answers it gives. A click is aimed at the middle of a button, while a link is
// raised as an event on the message field, so no text position has to be known. The step counts
// refusals apart from the page being shown, and several checks depend on the two differing.
// Opening a link adds a web window and a title bar that have to leave together.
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

    // What the message field raises when one of its links is clicked.
    void clickLink(const char* event) {
        licence->message()->dispatchEvent(
            std::make_shared<classic::TextEvent>(std::string(classic::TextEvent::kLink), event));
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
    // Enter brings back the first page's text but leaves the step at 2, and it is the step that
    // decides what the next refusal does.
    EXPECT_EQ(licence->step, 2);
    click(licence->otherButton());
    EXPECT_TRUE(runtime.exitRequested()) << "the notice's refusal exits once asked again";
    EXPECT_EQ(answers, "");
}

// On both pages the message's last line stands clear of the buttons.
TEST_F(V_LicenceTest, theButtonsStandClearBelowTheMessage) {
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        const double textBottom = licence->message()->y() + licence->message()->height();
        for (const auto& button : {licence->acceptButton(), licence->otherButton()})
            EXPECT_GE(button->y(), textBottom + 8);
        // On the first round this click turns to the second page; on the last one nothing is
        // measured after it.
        click(licence->otherButton());
    }
}

TEST_F(V_LicenceTest, acceptingOnEitherPageAnswersOk) {
    click(licence->acceptButton());
    EXPECT_EQ(answers, "ok");
    click(licence->otherButton());
    click(licence->acceptButton());
    // The second "ok" comes from the confirmation page, so each acceptance answers once, whichever
    // page it is on.
    EXPECT_EQ(answers, "okok");
    EXPECT_EQ(licence->parent(), stage.get()) << "the screen never removes itself";
}

TEST_F(V_LicenceTest, aLinkOpensItsPageInTheWebViewOverTheNoticeAndBackClosesItOnce) {
    clickLink("1");
    auto window = licence->webPage();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->urlIndex, "https://h/p.html?{\"airweb\":true}");
    auto& view = dynamic_cast<media::DesktopWebView&>(*window->webAir);
    const auto port = view.viewPort();
    // The page leaves 25 at the left and 50 at the top, where the bar sits, and takes 1230 × 670
    // of the 1280 × 720 stage.
    EXPECT_EQ(port.x, 25);
    EXPECT_EQ(port.y, 50);
    EXPECT_EQ(port.width, 1280 - 50);
    EXPECT_EQ(port.height, 720 - 50);
    ASSERT_TRUE(licence->titleBar());
    EXPECT_EQ(licence->titleBar()->parent(), stage.get());
    EXPECT_EQ(window->uiTitle, licence->titleBar());
    runtime.step(3);
    EXPECT_TRUE(view.isVisible());

    // "< 返回" sits at the bar's top left.
    stage->injectMouseDown(10, 10);
    stage->injectMouseUp(10, 10);
    EXPECT_TRUE(window->isClosed());
    EXPECT_TRUE(view.isDisposed());
    EXPECT_FALSE(licence->titleBar());
    // Only the screen itself is left, so the bar has gone from the stage and not just from the
    // screen's field.
    EXPECT_EQ(stage->numChildren(), 1);
    // Closing with no page open must change neither the text nor the step.
    licence->closePage();
    EXPECT_EQ(licence->title()->text(), "权限声明");
    EXPECT_EQ(licence->step, 1);

    clickLink("2");
    EXPECT_EQ(licence->webPage()->urlIndex, "https://h/u.html?{\"airweb\":true}");
    // This time the page closes the window through its exit address, without the bar's button. The
    // screen may still hold the bar, as long as it is off the stage.
    dynamic_cast<media::DesktopWebView&>(*licence->webPage()->webAir).pageNavigates("http://exit/");
    EXPECT_FALSE(licence->titleBar() && licence->titleBar()->parent()) << "the window took its bar along";
}

}  // namespace
}  // namespace pf::test
