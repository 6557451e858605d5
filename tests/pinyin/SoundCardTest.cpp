// The sound cards on the real headless GPU layer with the content pack's
// bundle "SWF_PinYinCard" and its spoken letter sounds: a tap on a card plays
// its "PYCARD_" sound on the dummy driver (cutting off the one before), the
// tabs jump in the list and light up by the part in view, a drag plays
// nothing, and the exit goes back to the pinyin course map.
#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "bundle/layers/LayerGpuManager.h"
#include "hall/View_Map.h"
#include "pinyin/View_PinYinCard.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Stage.h"
#include "ui/MySlideMC.h"
#include "ui/MyViewAllCompsController.h"

class SoundCardTest : public ScreenFixture {
protected:
    std::shared_ptr<View_PinYinCard> openCards() {
        auto cards = open(View_PinYinCard::create());
        return cards;
    }
    void waitForSounds() {
        ASSERT_TRUE(stepUntil([] { return known("PYCARD_29w"); }, 600)) << "the letter sounds load in the background";
    }
    void tapCard(View_PinYinCard& cards, int n) {
        auto* stage = LayerGpuManager::instance->LayerView->stage();
        const auto b = cards.card(n)->getBounds(stage);
        ASSERT_GT(b.y + b.height / 2, 120) << "card " << n << " in view";
        tap(b.x + b.width / 2, b.y + b.height / 2);
    }
    // Whether the tab shows its current look (fps1 shown, fps0 hidden).
    bool current(View_PinYinCard& cards, const std::string& tab) {
        auto button = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(cards.sprView()->getChildByName(tab));
        std::shared_ptr<pf::gpu::DisplayObject> on, off;
        std::function<void(pf::gpu::DisplayObjectContainer&)> find = [&](pf::gpu::DisplayObjectContainer& c) {
            for (const auto& child : c.children()) {
                if (child->name() == "fps1") on = child;
                if (child->name() == "fps0") off = child;
                if (auto* inner = dynamic_cast<pf::gpu::DisplayObjectContainer*>(child.get())) find(*inner);
            }
        };
        find(*button);
        EXPECT_TRUE(on && off) << tab;
        return on && off && on->visible() && !off->visible();
    }
    void dragList(double y0, double y1) {
        touch(pf::gpu::TouchPhase::Began, 640, y0);
        for (int i = 1; i <= 8; ++i) touch(pf::gpu::TouchPhase::Moved, 640, y0 + (y1 - y0) * i / 8);
        touch(pf::gpu::TouchPhase::Ended, 640, y1);
        step(60);
    }
};

TEST_F(SoundCardTest, theLetterTableNamesEverySoundByNumberAndLetter) {
    const std::pair<int, const char*> cases[] = {
        {1, "PYCARD_01a"}, {6, "PYCARD_06v"}, {7, "PYCARD_07b"}, {22, "PYCARD_22zh"}, {29, "PYCARD_29w"}};
    for (const auto& [n, sound] : cases) EXPECT_EQ(View_PinYinCard::letter(n).sound, sound);
    EXPECT_EQ(View_PinYinCard::letter(24).character, "ch");
    const pf::ClassRecord* record = pf::ClassRegistry::instance().find("View_PinYinCard");
    ASSERT_TRUE(record && record->constructible()) << "registered under its screen name";
}

TEST_F(SoundCardTest, aTapOnACardPlaysItsLetterAndCutsOffTheOneBefore) {
    auto cards = openCards();
    ASSERT_TRUE(cards->ready());
    for (int n = 1; n <= View_PinYinCard::kLetters; ++n) {
        auto card = cards->card(n);
        ASSERT_TRUE(card) << n;
        auto letter = card->getChildByName("char");
        ASSERT_TRUE(letter) << "the letter picture in the placeholder's place";
        EXPECT_FALSE(card->getChildByName("lock")->visible());
    }
    if (!known("PYCARD_01a")) {
        tapCard(*cards, 1);
        EXPECT_FALSE(playing("PYCARD_01a")) << "not loaded yet: nothing plays, nothing breaks";
    }
    waitForSounds();
    tapCard(*cards, 1);
    EXPECT_TRUE(playing("PYCARD_01a"));
    tapCard(*cards, 3);
    EXPECT_TRUE(playing("PYCARD_03e"));
    EXPECT_FALSE(playing("PYCARD_01a")) << "the second tap stops the first";
}

TEST_F(SoundCardTest, theTabsJumpInTheListAndLightUpByThePartInView) {
    auto cards = openCards();
    waitForSounds();
    auto list = cards->list();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Layer->y(), 0);

    // The initials tab: card 6 (ü), not card 7, stands at the top, the row
    // of the finals above it scrolled away, and the tab tapped is lit.
    tapNamed(*cards->sprView(), "btn_声母");
    step(5);
    EXPECT_EQ(list->Layer->y(), -cards->card(6)->y() + MySlideMC::kSlideToInset) << "card 6 (ü), not card 7";
    EXPECT_GT(cards->card(6)->y(), cards->card(5)->y()) << "ü starts the row below the other finals";
    EXPECT_EQ(cards->card(7)->y(), cards->card(6)->y()) << "and the initials follow it in its row";
    EXPECT_LT(list->Layer->y(), View_PinYinCard::kFinalsTop);
    EXPECT_TRUE(current(*cards, "btn_声母"));
    EXPECT_FALSE(current(*cards, "btn_单韵母"));

    tapNamed(*cards->sprView(), "btn_单韵母");
    step(5);
    EXPECT_EQ(list->Layer->y(), 0) << "card 1 at the top";
    EXPECT_TRUE(current(*cards, "btn_单韵母"));
    EXPECT_FALSE(current(*cards, "btn_声母"));

    silence();
    dragList(560, 160);
    EXPECT_LT(list->Layer->y(), View_PinYinCard::kFinalsTop);
    EXPECT_TRUE(current(*cards, "btn_声母"));
    EXPECT_FALSE(current(*cards, "btn_单韵母"));
    for (int n = 1; n <= View_PinYinCard::kLetters; ++n)
        EXPECT_FALSE(playing(View_PinYinCard::letter(n).sound)) << "a drag plays no card";
}

TEST_F(SoundCardTest, theExitGoesBackToThePinyinMapAndTheLetterPlaysOn) {
    auto cards = openCards();
    waitForSounds();
    tapCard(*cards, 2);
    ASSERT_TRUE(playing("PYCARD_02o"));
    tapNamed(*cards->sprView(), "btn_exit");
    cards->destroyF();
    EXPECT_TRUE(playing("PYCARD_02o")) << "leaving does not stop the letter";
    ASSERT_TRUE(stepUntil([&] { return scene<View_Map>() != nullptr; }, 90));
    EXPECT_EQ(View_Map::subject(), "拼音");
}

