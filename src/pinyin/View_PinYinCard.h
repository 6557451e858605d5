#pragma once
// View_PinYinCard: the 29 pinyin letters as cards in a scrolling list of the
// bundle "SWF_PinYinCard". A tap on a card stops the screen's sound and plays
// the letter's sound "PYCARD_" + two-digit number + letter; the letter
// sounds load in the background after the screen is up, so a tap before its
// sound arrived plays nothing. The tabs "btn_单韵母" and "btn_声母" jump to
// card 1 and card 6 (ü) and light up (their child fps1 shown, fps0 hidden)
// by the part of the list in view; "btn_exit" goes back to the pinyin course
// map. It keeps nothing in storage.
#include <memory>
#include <string>
#include <vector>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

class MyMouseEventGpu;
class MySlideMC;
class MySoundManagerOne;
class MySourceManagerOne;
class MyViewAllCompsController;

namespace pf {
class ModuleClasses;
}

class View_PinYinCard : public pf::gpu::Sprite, public IDestroyable {
public:
    static constexpr const char* kBundle = "SWF_PinYinCard";
    static constexpr int kLetters = 29;
    // The list's layer y at or above which the finals tab is current.
    static constexpr double kFinalsTop = -240;

    struct Letter {
        std::string character;  // as the picture names spell it ("v" for ü)
        std::string sound;
    };
    // The letter of number 1 to 29.
    static const Letter& letter(int number);

    static std::shared_ptr<View_PinYinCard> create();
    ~View_PinYinCard() override;

    // Registers the screen under its screen name.
    static void registerClass(pf::ModuleClasses& module);

    void clickUIF(const std::string& name);
    void oneClick(int number);
    void destroyF() override;
    std::string_view className() const override { return "View_PinYinCard"; }

    bool ready() const { return ready_; }
    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprView() const { return sprView_; }
    std::shared_ptr<MySlideMC> list() const;
    // The card of number 1 to 29, or null.
    std::shared_ptr<pf::gpu::DisplayObjectContainer> card(int number) const;

private:
    View_PinYinCard() = default;
    std::shared_ptr<View_PinYinCard> self();
    void initF();
    void initOne(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& one, int number);
    void onListMove();
    void showFPS(const std::string& button, int k);

    std::vector<std::shared_ptr<pf::gpu::DisplayObjectContainer>> Arr_one;  // by number, nothing at 0
    std::vector<std::shared_ptr<MyMouseEventGpu>> Arr_MME;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprView_;
    std::shared_ptr<MyViewAllCompsController> ac_;
    std::shared_ptr<MySourceManagerOne> mso_;
    std::unique_ptr<MySoundManagerOne> sm_;
    bool ready_ = false;
    bool destroyed_ = false;
};

// Registers the sound-card screen ("View_PinYinCard"); the main module's entry calls it.
void registerPinYinCardClasses(pf::ModuleClasses& module);
