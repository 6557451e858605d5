// The practice menu and the quiz on the real headless GPU layer with the
// content pack's bundle "SWF_practice": the menu opens the quiz of the chosen
// kind, range and count by its screen name; every kind's question is
// answered by tapping its digits on the keypad, each digit landing on its
// answer place, and a wrong answer is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "ScreenFixture.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "core/MySceneManager.h"
#include "hall/View_Map.h"
#include "lesson/ClickTool.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Stage.h"
#include "practice/CustomerGame_Answer.h"
#include "practice/View_Practice.h"
#include "ui/MyViewAllCompsController.h"

namespace {

using pf::Value;

}  // namespace

class PracticeScreensTest : public ScreenFixture {
protected:
    // The quiz comes back ready, with its first question shown, because open() steps frames until
    // ready() holds.
    std::shared_ptr<CustomerGame_Answer> openQuiz(const std::string& kind, int range, int count) {
        return open(CustomerGame_Answer::create(kind, range, count));
    }
    // The search starts at the keypad and not at the whole view, so an object of the same name
    // elsewhere in the quiz cannot take the tap. A failed ASSERT leaves only this helper; the
    // calling test goes on.
    void key(CustomerGame_Answer& quiz, const std::string& name) {
        auto pad = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(quiz.sprView()->getChildByName("Answer"));
        ASSERT_TRUE(pad);
        tapNamed(*pad, name);
    }
    void type(CustomerGame_Answer& quiz, const std::vector<int>& digits) {
        for (int d : digits) key(quiz, "btn_" + std::to_string(d));
    }
    // Runs the scene switch's fade until that screen is the scene.
    template <class Screen>
    std::shared_ptr<Screen> switched() {
        // The wait is limited to 90 frames. If the screen does not come, the result is null, so
        // callers assert it before they use it.
        EXPECT_TRUE(stepUntil([&] { return scene<Screen>() != nullptr; }, 90));
        return scene<Screen>();
    }
    // An absent text field reads as an empty string, so a comparison fails with a message and does
    // not throw.
    std::string tx(CustomerGame_Answer& quiz, const std::string& name) { return quiz.ac()->getText(name).value_or(""); }
    // An absent child and a hidden one both count as not visible.
    bool visibleIn(View_Practice& menu, const std::string& group, const std::string& name) {
        auto child = menu.panel(group)->getChildByName(name);
        return child && child->visible();
    }
};

TEST_F(PracticeScreensTest, everyKindTakesItsAnswerDigitByDigitOnItsPlaces) {
    for (const std::string& kind : PracticeQuestions::kinds()) {
        SCOPED_TRACE(kind);
        // 数物对应 and 分解组合 are offered in ranges 1 and 2 only, so they take their highest one.
        const int range = kind == "数物对应" || kind == "分解组合" ? 2 : 3;
        auto quiz = openQuiz(kind, range, 3);
        ASSERT_TRUE(quiz->ready());
        EXPECT_EQ(tx(*quiz, "tx_title"), kind);
        EXPECT_EQ(tx(*quiz, "tx_titleNum"), "1/3");
        // This is a copy, since the right Enter below replaces the question and its answer while
        // the checks still need the old digits.
        const auto first = quiz->ArrTrue();
        ASSERT_FALSE(first.empty());
        ASSERT_EQ(quiz->question()->answer, first);
        // Holding the old question sprite keeps it alive past the Enter, so that it can be shown
        // to have left its parent.
        auto title = quiz->sprTitle();
        type(*quiz, first);
        ASSERT_EQ(quiz->ArrNowAns(), first);
        ASSERT_EQ(quiz->ArrNowAnsImage().size(), first.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            // The places are named from Ans1 while the arrays count from 0, so digit i belongs to
            // Ans(i + 1).
            auto place = title->getChildByName("Ans" + std::to_string(i + 1));
            ASSERT_TRUE(place) << "place " << i + 1;
            EXPECT_TRUE(place->visible());
            EXPECT_EQ(quiz->ArrNowAnsImage()[i]->x(), place->x()) << "digit " << i + 1 << " lands on Ans" << i + 1;
            EXPECT_EQ(quiz->ArrNowAnsImage()[i]->y(), place->y());
        }
        // Sounds of earlier steps may still be playing; stopping them makes the next check speak
        // for this Enter alone.
        silence();
        key(*quiz, "btn_Enter");
        EXPECT_TRUE(playing("zhengque"));
        EXPECT_EQ(quiz->Step(), 2);
        EXPECT_EQ(tx(*quiz, "tx_titleNum"), "2/3");
        EXPECT_NE(quiz->sprTitle(), title) << "a new question sprite";
        EXPECT_FALSE(title->parent());
        EXPECT_TRUE(quiz->ArrNowAns().empty());

        // A wrong full answer: the last digit changed.
        auto wrong = quiz->ArrTrue();
        // The remainder keeps the changed digit on the keypad and always different from the right
        // one: 4 becomes 5, 9 becomes 0.
        wrong.back() = (wrong.back() + 1) % 10;
        type(*quiz, wrong);
        // The sound of the right answer may still run here and would break the check that zhengque
        // is not playing.
        silence();
        key(*quiz, "btn_Enter");
        EXPECT_TRUE(playing("cuowu"));
        EXPECT_FALSE(playing("zhengque"));
        EXPECT_EQ(quiz->Step(), 2);
        EXPECT_EQ(quiz->ArrNowAns(), wrong) << "the typed digits stay";
        key(*quiz, "btn_1");
        EXPECT_EQ(quiz->ArrNowAns().size(), wrong.size()) << "every place is filled: further digits are ignored";
        EXPECT_EQ(quiz->ArrNowAnsImage().size(), wrong.size());
        // The scene is emptied before the quiz is destroyed, so that neither the next kind nor
        // TearDown finds a destroyed quiz as the current scene.
        MySceneManager::setScene(Value::null());
        quiz->destroyF();
    }
}

TEST_F(PracticeScreensTest, enterWithTooFewDigitsRefusesAndClearEmptiesThePlaces) {
    auto quiz = openQuiz("凑十法", 1, 5);
    ASSERT_EQ(quiz->ArrTrue().size(), 6u);
    silence();
    key(*quiz, "btn_Enter");
    EXPECT_TRUE(playing("cuowu")) << "nothing typed";
    EXPECT_EQ(quiz->Step(), 1);
    // Both digits are right, so the refusal that follows can only come from the four places still
    // empty.
    type(*quiz, {quiz->ArrTrue()[0], quiz->ArrTrue()[1]});
    silence();
    key(*quiz, "btn_Enter");
    EXPECT_TRUE(playing("cuowu")) << "two of six";
    // Count is the number of the next place to fill: two digits typed give 3, and clearing gives 1
    // again.
    EXPECT_EQ(quiz->Count(), 3);
    // A copy of the list keeps the pictures alive after btn_Re empties the quiz's own list, so
    // their parents can still be checked.
    auto typed = quiz->ArrNowAnsImage();
    key(*quiz, "btn_Re");
    EXPECT_EQ(quiz->Count(), 1);
    EXPECT_TRUE(quiz->ArrNowAns().empty());
    for (const auto& p : typed) EXPECT_FALSE(p->parent()) << "the digit pictures are gone";
    // The whole answer is accepted after the clearing, which shows that no earlier digit was left
    // in the places.
    type(*quiz, quiz->ArrTrue());
    key(*quiz, "btn_Enter");
    EXPECT_EQ(quiz->Step(), 2);
}

// A wrong or unfinished answer is shown, not only heard: the question shakes
// sideways and comes back to its place, the typed digits with it.
TEST_F(PracticeScreensTest, aWrongAnswerShakesTheQuestionBackToItsPlace) {
    auto quiz = openQuiz("好朋友数", 1, 5);
    auto title = quiz->sprTitle();
    const double x0 = title->x();
    // The empty pass has to come first, because a refused digit stays in its place and the quiz
    // would no longer be empty.
    for (bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "a wrong digit" : "nothing typed");
        if (typed) type(*quiz, {(quiz->ArrTrue()[0] + 1) % 10});
        key(*quiz, "btn_Enter");
        EXPECT_TRUE(ClickTool::ins().isShaking(title.get()));
        double far = 0;
        ASSERT_TRUE(stepUntil([&] {
            // The greatest distance is gathered frame by frame, since the sprite ends where it
            // began and its last position would not show that it moved.
            far = std::max(far, std::abs(title->x() - x0));
            return !ClickTool::ins().isShaking(title.get());
        }, 60));
        step(2);
        EXPECT_GE(far, 30) << "the shake is plain to see";
        // The resting place is the whole part of the start: a sprite that began at 200.5 is
        // expected at 200.
        EXPECT_EQ(title->x(), std::trunc(x0)) << "back at its place";
        EXPECT_EQ(quiz->Step(), 1);
    }
    EXPECT_EQ(quiz->ArrNowAns().size(), 1u) << "the typed digit stays";
}

// A two-digit number reads as one number: the ink of its tens and units
// pictures stands about as far apart as in printed text.
TEST_F(PracticeScreensTest, theDigitsOfATwoDigitNumberStandCloseTogether) {
    auto quiz = openQuiz("分解组合", 2, 5);
    auto title = quiz->sprTitle();
    auto tar1 = title->getChildByName("tar1");
    ASSERT_TRUE(tar1);
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> digits;
    for (int i = 0; i < title->numChildren(); ++i) {
        auto child = title->getChildAt(i);
        // tar1 only marks the spot. The number's pictures are the other children on the same y and
        // within one picture width of its x.
        if (child != tar1 && child->y() == tar1->y() && std::abs(child->x() - tar1->x()) <= child->width())
            digits.push_back(child);
    }
    ASSERT_EQ(digits.size(), 2u) << "s from 11 to 19 at tar1";
    // The ink's left and right edge of a picture, in the question sprite.
    auto ink = [&](pf::gpu::DisplayObject& picture) {
        auto bitmap = Tool_SpriteUtils::onDrawToBitmapData(picture);
        // The limits start inside out, so the first ink pixel sets all four. Ink is a pixel whose
        // alpha, the top byte, is above 0x80, which drops faint edges. A picture without ink gets
        // a negative height and fails the check for more than 20 below.
        int left = bitmap->width(), right = -1, top = bitmap->height(), bottom = -1;
        for (int y = 0; y < bitmap->height(); ++y)
            for (int x = 0; x < bitmap->width(); ++x)
                if ((bitmap->getPixel32(x, y) >> 24) > 0x80) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        const double scale = picture.width() / bitmap->width();
        // The right edge is the far side of the last ink column, hence the + 1: ink in columns 3
        // to 7 reaches from 3 to 8 before scaling.
        return std::array<double, 3>{picture.x() + left * scale, picture.x() + (right + 1) * scale,
                                     (bottom - top + 1) * scale};
    };
    const auto tens = ink(*digits[0]), units = ink(*digits[1]);
    ASSERT_GT(tens[2], 20) << "the tens digit is drawn";
    // The first picture found is taken as the tens. If the units came first, the gap would be
    // negative and the next check would fail.
    const double gap = units[0] - tens[1];
    EXPECT_GT(gap, 0) << "the digits do not touch";
    // The limit grows with the digit: one 50 high allows a gap of up to 20.
    EXPECT_LE(gap, tens[2] * 0.4) << "a gap of " << gap << " beside a digit " << tens[2] << " high";
}

TEST_F(PracticeScreensTest, aTwoDigitAnswerIsTypedTensFirst) {
    auto quiz = openQuiz("进位加法", 1, 5);
    const auto& q = *quiz->question();
    ASSERT_EQ(q.answer.size(), 2u) << "a sum from 10 to 18";
    // With equal digits, as in 11, the reversed order typed below would be the right answer and
    // could not be refused.
    ASSERT_NE(q.answer[0], q.answer[1]);
    // The tens column is the first place: the places exchanged their names.
    auto tens = quiz->sprTitle()->getChildByName("Ans1");
    auto units = quiz->sprTitle()->getChildByName("Ans2");
    ASSERT_TRUE(tens && units);
    EXPECT_LT(tens->x(), units->x());
    type(*quiz, {q.answer[1], q.answer[0]});
    silence();
    key(*quiz, "btn_Enter");
    EXPECT_TRUE(playing("cuowu"));
    // Wrong digits stay and fill both places, so without clearing them the right ones would be
    // ignored.
    key(*quiz, "btn_Re");
    type(*quiz, q.answer);
    key(*quiz, "btn_Enter");
    EXPECT_EQ(quiz->Step(), 2);
}

TEST_F(PracticeScreensTest, theLastRightAnswerOpensThePopupAndFiveMoreStartAgainAtOne) {
    auto quiz = openQuiz("好朋友数", 1, 2);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(tx(*quiz, "tx_titleNum"), std::to_string(i) + "/2");
        type(*quiz, quiz->ArrTrue());
        key(*quiz, "btn_Enter");
    }
    ASSERT_TRUE(quiz->sprFrame()) << "no third question: the end popup";
    EXPECT_TRUE(quiz->sprFrame()->visible());
    // The step stays at the last question and does not run on to 3.
    EXPECT_EQ(quiz->Step(), 2);
    tapNamed(*quiz->sprFrame(), "btn_再来5题");
    EXPECT_FALSE(quiz->sprFrame()->visible());
    // The new round has five questions whatever the first count was, here 2.
    EXPECT_EQ(quiz->titleNum(), 5);
    EXPECT_EQ(tx(*quiz, "tx_titleNum"), "1/5");
    for (int i = 1; i <= 5; ++i) {
        type(*quiz, quiz->ArrTrue());
        key(*quiz, "btn_Enter");
    }
    EXPECT_TRUE(quiz->sprFrame()->visible()) << "after 5/5 the popup again";
    // The last child is drawn over its siblings. The index is checked after a second round,
    // because new question sprites have been added since the popup was first shown.
    auto& frameParent = *quiz->sprFrame()->parent();
    EXPECT_EQ(frameParent.getChildIndex(quiz->sprFrame().get()), frameParent.numChildren() - 1) << "on top";

    tapNamed(*quiz->sprFrame(), "btn_其他练习");
    auto menu = switched<View_Practice>();
    ASSERT_TRUE(menu) << "the practice menu, by its screen name";
    ASSERT_TRUE(stepUntil([&] { return menu->ready(); }));
    EXPECT_EQ(menu->showType(), "加减");
}

TEST_F(PracticeScreensTest, theMenuOpensTheQuizOfTheChosenKindRangeAndCount) {
    struct Case {
        const char* label;
        std::vector<std::string> taps;  // tab and panel buttons, in order
        const char* kind;
        int range;
        int count;
    };
    // Each tab keeps its own choice. In the fourth case range 3 is tapped on 加减, so 竖式 still has
    // range 1 and, after the trip to 加减 and back, its 退位减法. In the last case range 2 goes to 竖式,
    // and 加减 still holds range 3 when it is shown again.
    const Case cases[] = {
        {"at once", {}, "加法", 1, 5},
        {"ten questions of 减法 in range 4", {"btn_减法", "btn_range4", "btn_title10"}, "减法", 4, 10},
        {"巧算 has no range", {"btn_巧算", "btn_平十法", "btn_title20"}, "平十法", 1, 20},
        {"竖式 keeps its own choice", {"btn_range3", "btn_竖式", "btn_退位减法", "btn_加减", "btn_竖式"}, "退位减法", 1, 5},
        {"加减 keeps range 3 across tabs", {"btn_range3", "btn_竖式", "btn_range2", "btn_加减"}, "加法", 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto menu = open(View_Practice::create());
        ASSERT_TRUE(menu->ready());
        // The panels share button names such as btn_range3. tapNamed passes over hidden objects,
        // so the tap goes to the panel of the tab opened last.
        for (const std::string& name : c.taps) tapNamed(*menu->sprView(), name);
        tapNamed(*menu->sprView(), "btn_开始");
        auto quiz = switched<CustomerGame_Answer>();
        ASSERT_TRUE(quiz) << "the quiz, by its screen name";
        EXPECT_EQ(quiz->titleTypeName(), c.kind);
        EXPECT_EQ(quiz->titleRangeIndex(), c.range);
        EXPECT_EQ(quiz->titleNum(), c.count);
        // The scene is switched before the quiz has finished loading, so its texts are read only
        // once it is ready.
        ASSERT_TRUE(stepUntil([&] { return quiz->ready(); }));
        EXPECT_EQ(tx(*quiz, "tx_titleNum"), "1/" + std::to_string(c.count));
        MySceneManager::setScene(Value::null());
        quiz->destroyF();
    }
}

TEST_F(PracticeScreensTest, eachTabShowsItsPanelWithTheRangesItOffersAndTheMarkersOnTheChoice) {
    auto menu = open(View_Practice::create());
    // The four flags stand for btn_range1 to btn_range4 in the panel of that tab.
    const std::pair<const char*, std::vector<bool>> groups[] = {
        {"加减", {true, true, true, true}},
        {"数感", {true, true, false, false}},
        {"巧算", {false, false, false, false}},
        {"竖式", {true, true, true, true}},
    };
    for (const auto& [group, ranges] : groups) {
        SCOPED_TRACE(group);
        tapNamed(*menu->sprView(), "btn_" + std::string(group));
        EXPECT_EQ(menu->showType(), group);
        for (const char* other : View_Practice::kGroups) {
            EXPECT_EQ(menu->panel(other)->visible(), std::string(other) == group) << other;
            EXPECT_DOUBLE_EQ(menu->sprView()->getChildByName("btn_" + std::string(other))->scaleX(),
                             std::string(other) == group ? 1.15 : 1);
        }
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(visibleIn(*menu, group, "btn_range" + std::to_string(n)), ranges[n - 1]) << n;
        // 巧算 shows no range buttons, so the marker for the chosen range is hidden as well.
        EXPECT_EQ(visibleIn(*menu, group, "SelectRange"), std::string(group) != "巧算");
        auto p = menu->panel(group);
        const auto& s = menu->selection(group);
        EXPECT_EQ(s.SelectType, View_Practice::defaultKind(group));
        EXPECT_EQ(p->getChildByName("SelectType")->x(), p->getChildByName("btn_" + s.SelectType)->x());
        EXPECT_EQ(p->getChildByName("SelectNum")->x(), p->getChildByName("btn_title5")->x());
    }
    // The loop ended on 竖式, so its panel is the one shown and takes this tap; the checks below
    // depend on that order.
    tapNamed(*menu->sprView(), "btn_title10");
    auto p = menu->panel("竖式");
    EXPECT_EQ(menu->selection("竖式").SelectNum, "title10");
    EXPECT_EQ(p->getChildByName("SelectNum")->x(), p->getChildByName("btn_title10")->x());
    EXPECT_EQ(View_Practice::countOf("title10"), 10);
    EXPECT_EQ(View_Practice::countOf("title5"), 5);
    EXPECT_EQ(View_Practice::countOf("title20"), 20);

    tapNamed(*menu->sprView(), "btn_Close");
    EXPECT_TRUE(switched<View_Map>()) << "back to the arithmetic course map";
    EXPECT_EQ(View_Map::subject(), "数学");
}

TEST_F(PracticeScreensTest, theQuizsCloseButtonLeavesForANewMenu) {
    auto quiz = openQuiz("加法", 1, 5);
    tapNamed(*quiz->sprView(), "btn_Close");
    auto menu = switched<View_Practice>();
    ASSERT_TRUE(menu);
    // The selection is read after the new menu is ready.
    ASSERT_TRUE(stepUntil([&] { return menu->ready(); }));
    EXPECT_EQ(menu->selection("加减").SelectRange, "range1");
}
