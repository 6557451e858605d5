#pragma once
// AnimateController: the player bar over a lesson animation, on the classic
// display list in device pixels. It drives the movie: play, pause, the seek
// bar with the elapsed and total time, the back button (leaves for the
// course map without reporting the step) and the skip button (ends the
// movie as if it had played to its end). The bar fades out after a second
// of playing and comes back on any touch; the back and skip buttons stand
// beside it on the stage and never fade. The end of the movie is reported
// once, through the end function.
//
// The time text counts the stage's frames (Config::playSpeedTrue a second),
// so it reads the time the movie really plays.
#include <memory>
#include <string>

#include "core/tools/IDestroyable.h"
#include "platform/classic/Sprite.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/EventDispatcher.h"

namespace pf::classic {
class MovieClip;
class Stage;
class TextField;
}  // namespace pf::classic
class BTN_Original;
class MainManagerOne;
class MyMouseEvent;

class AnimateController : public pf::classic::Sprite, public IDestroyable {
public:
    enum HideState { Shown = 0, Fading = 1, Hidden = 2 };
    static constexpr double kHideSeconds = 1;
    static constexpr double kFadeSeconds = 0.5;
    static constexpr double kButtonMargin = 13;

    // `stage` is the classic container the bar and the buttons stand on; the
    // controller listens to every press and move of its stage.
    static std::shared_ptr<AnimateController> create(const std::shared_ptr<pf::classic::DisplayObjectContainer>& stage,
                                                     const std::shared_ptr<pf::classic::Sprite>& bar,
                                                     const std::shared_ptr<pf::classic::MovieClip>& mc,
                                                     pf::Fn funEnd);
    AnimateController() = default;
    ~AnimateController() override;

    // "M:SS" for a number of frames at the stage's rate.
    static std::string timeText(int frames);

    void clickPlay();
    void clickStop();
    // The back button's action.
    void clickEnd();
    // The skip button's action: the end of the movie.
    void clickRe();
    // Destroys the back and skip buttons and hides the bar for good; the end
    // is still detected and reported.
    void onHide();
    void destroyF() override;

    bool isPlaying = true;
    int isHide = Shown;
    int countFrame = 0;
    std::string totalTime;

    bool hiddenForGood() const { return hidden_; }
    pf::classic::TextField* timeField() const { return tx_; }
    const std::shared_ptr<pf::classic::MovieClip>& progressClip() const { return mcProgress_; }
    const std::shared_ptr<BTN_Original>& backButton() const { return BtnEnd_; }
    const std::shared_ptr<BTN_Original>& skipButton() const { return BtnReplay_; }
    const std::shared_ptr<BTN_Original>& playButton() const { return BtnPlay_; }
    const std::shared_ptr<BTN_Original>& pauseButton() const { return BtnStop_; }
    const std::shared_ptr<pf::classic::Sprite>& bar() const { return sprBack_; }

    std::string_view className() const override { return "AnimateController"; }

private:
    void construct(const std::shared_ptr<pf::classic::DisplayObjectContainer>& stage);
    std::shared_ptr<BTN_Original> stageButton(const std::shared_ptr<pf::classic::DisplayObjectContainer>& stage,
                                              std::string_view symbol, void (AnimateController::*action)());
    std::shared_ptr<BTN_Original> barButton(const char* name, void (AnimateController::*action)());
    void enterF();
    void showPer(double f);
    void onShowBtn();
    void onDownAny();
    void onDownProgress();
    void onMoveProgress(const pf::Value& record);
    void onClickProgress(const pf::Value& event);
    // Seeks to the pointer at stage x `gx`, y `gy`; true when in state 0.
    bool seekTo(double gx, double gy, bool show);
    void releaseSeek();
    void overF();
    std::weak_ptr<AnimateController> weakSelf() {
        return std::static_pointer_cast<AnimateController>(sharedFromThis());
    }

    std::shared_ptr<pf::classic::MovieClip> MC;
    pf::Fn FunEnd;
    std::shared_ptr<pf::classic::Sprite> sprBack_;
    pf::classic::TextField* tx_ = nullptr;
    std::shared_ptr<pf::classic::MovieClip> mcProgress_;
    double wProgress_ = 1;
    std::shared_ptr<BTN_Original> BtnPlay_, BtnStop_, BtnEnd_, BtnReplay_;
    std::shared_ptr<MyMouseEvent> mme_;
    std::unique_ptr<MainManagerOne> mmo_;
    pf::Fn enter_;
    std::weak_ptr<pf::classic::Stage> stage_;
    pf::gpu::EventListenerId downId_{}, moveId_{};
    double pointerX_ = 0, pointerY_ = 0;
    bool ended_ = false;
    bool hidden_ = false;
    bool destroyed_ = false;
};
