// The lesson player's bar.
#include "lesson/AnimateController.h"

#include <algorithm>
#include <cmath>

#include "core/Config.h"
#include "core/MainManagerOne.h"
#include "core/MySceneManager.h"
#include "hall/LessonRoute.h"
#include "lesson/PlayerClips.h"
#include "platform/classic/MouseEvent.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/Stage.h"
#include "platform/classic/TextField.h"
#include "platform/dyn/Object.h"
#include "ui/BTN_Original.h"
#include "ui/MyMouseEvent.h"

namespace {

// The configured scale may be an array, whose first entry counts here, or a plain number; anything
// else gives 1.
double stageScaleNumber() {
    const pf::Value& s = Config::stageScale;
    if (s.isArray()) return s.get(pf::Value(0)).toNumber();
    return s.isNumber() ? s.toNumber() : 1.0;
}

}  // namespace

std::shared_ptr<AnimateController> AnimateController::create(
    const std::shared_ptr<pf::classic::DisplayObjectContainer>& stage, const std::shared_ptr<pf::classic::Sprite>& bar,
    const std::shared_ptr<pf::classic::MovieClip>& mc, pf::Fn funEnd) {
    auto con = std::make_shared<AnimateController>();
    con->sprBack_ = bar;
    con->MC = mc;
    con->FunEnd = std::move(funEnd);
    // construct reads the bar and MC and takes shared and weak pointers to this object, so it has
    // to run after the fields are set and after make_shared has returned.
    con->construct(stage);
    return con;
}

AnimateController::~AnimateController() = default;

// Turns a frame count into minutes and seconds, dropping part seconds. At 24 frames a second, 1800
// frames are 75 seconds, shown as "1:15". A negative count gives "0:00", and a configured speed of
// 0 is taken as 1 to avoid dividing by zero.
std::string AnimateController::timeText(int frames) {
    const int perSecond = std::max(1u, Config::playSpeedTrue);
    const int seconds = std::max(0, frames) / perSecond;
    const int minutes = seconds / 60;
    const int rest = seconds % 60;
    return std::to_string(minutes) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

// Sets up the bar, its seek gestures, the buttons, the frame callback and the stage listeners. A
// named child missing from the bar is tolerated: its pointer stays null and later uses test for
// that.
void AnimateController::construct(const std::shared_ptr<pf::classic::DisplayObjectContainer>& stage) {
    // The bar at the bottom centre, scaled by the visible width.
    const double barScale = Config::visibleSize().first / std::max(1u, Config::stageW);
    sprBack_->setScaleX(barScale);
    sprBack_->setScaleY(barScale);
    addChild(sprBack_);
    setX(Config::deviceWidth / 2.0);
    setY(Config::deviceHeight);
    if (stage) stage->addChild(sharedFromThis());

    tx_ = dynamic_cast<pf::classic::TextField*>(sprBack_->getChildByName("tx_time"));
    if (tx_) tx_->setText("");
    mcProgress_ = std::dynamic_pointer_cast<pf::classic::MovieClip>(
        sprBack_->getChildByName("_进度条") ? sprBack_->getChildByName("_进度条")->sharedFromThis() : nullptr);
    if (mcProgress_) {
        mcProgress_->stop();
        // The track length that seekTo divides by, taken from the clip's first child and kept at 1
        // or more so that the division is sound.
        if (mcProgress_->numChildren() > 0) wProgress_ = std::max(1.0, mcProgress_->getChildAt(0)->width());
        mme_ = MyMouseEvent::create(mcProgress_);
        std::weak_ptr<AnimateController> weak = weakSelf();
        // A seek runs through these handlers: the press pauses, slide records move the picture,
        // and the release or a plain click seeks once more and resumes. They hold weak pointers
        // because this object owns mme_.
        mme_->setValue("down事件", pf::Value(pf::Fn::make([weak] {
                           if (auto self = weak.lock()) self->onDownProgress();
                       })));
        mme_->setValue("滑动", pf::Value(pf::Fn::make([weak](const pf::Value& record) {
                           if (auto self = weak.lock()) self->onMoveProgress(record);
                       })));
        mme_->setValue("点击", pf::Value(pf::Fn::make([weak](const pf::Value& event) {
                           if (auto self = weak.lock()) self->onClickProgress(event);
                       })));
    }
    BtnPlay_ = barButton("btn_play", &AnimateController::clickPlay);
    BtnStop_ = barButton("btn_暂停", &AnimateController::clickStop);

    // The back and skip buttons stand on the stage itself.
    BtnEnd_ = stageButton(stage, PlayerClips::kBack, &AnimateController::clickEnd);
    BtnReplay_ = stageButton(stage, PlayerClips::kSkip, &AnimateController::clickRe);

    // Frames the bar stays fully visible before it starts to fade; enterF counts them down.
    countFrame = static_cast<int>(kHideSeconds * Config::playSpeedTrue);
    totalTime = timeText(MC ? MC->totalFrames() : 0);
    onShowBtn();

    mmo_ = std::make_unique<MainManagerOne>();
    std::weak_ptr<AnimateController> weak = weakSelf();
    enter_ = pf::Fn::make([weak] {
        if (auto self = weak.lock()) self->enterF();
    });
    mmo_->addEnterFrameFun(enter_);

    // The container passed in may be on a stage or be the stage itself. If neither holds, no
    // pointer listeners are added, and touches do not bring a faded bar back.
    if (pf::classic::Stage* s = stage ? (stage->stage() ? stage->stage() : dynamic_cast<pf::classic::Stage*>(stage.get()))
                                      : nullptr) {
        stage_ = std::static_pointer_cast<pf::classic::Stage>(s->sharedFromThis());
        // One handler serves presses and moves. It records the pointer position, which the end of
        // a drag relies on, and wakes a faded bar.
        auto any = [weak](pf::gpu::Event& e) {
            auto self = weak.lock();
            if (!self) return;
            if (auto* m = dynamic_cast<pf::classic::MouseEvent*>(&e)) {
                self->pointerX_ = m->stageX;
                self->pointerY_ = m->stageY;
            }
            self->onDownAny();
        };
        // The ids are kept because destroyF needs them to take the listeners off again.
        downId_ = s->addEventListener(pf::classic::MouseEvent::kMouseDown, any);
        moveId_ = s->addEventListener(pf::classic::MouseEvent::kMouseMove, any);
    }
}

// Wraps a child of the bar as a button that calls the given member function; null when the bar has
// no child of that name.
std::shared_ptr<BTN_Original> AnimateController::barButton(const char* name, void (AnimateController::*action)()) {
    pf::classic::DisplayObject* child = sprBack_->getChildByName(name);
    if (!child) return nullptr;
    auto btn = BTN_Original::create(child->sharedFromThis());
    std::weak_ptr<AnimateController> weak = weakSelf();
    btn->initTouch(pf::Value::null(), pf::Value::null(), pf::Value(pf::Fn::make([weak, action] {
                       if (auto self = weak.lock()) ((*self).*action)();
                   })));
    return btn;
}

std::shared_ptr<BTN_Original> AnimateController::stageButton(
    const std::shared_ptr<pf::classic::DisplayObjectContainer>& stage, std::string_view symbol,
    void (AnimateController::*action)()) {
    auto clip = PlayerClips::make(symbol);
    if (!clip || !stage) return nullptr;
    // Placed before it is wrapped: the button's hit area is the clip's bounds then.
    const double scale = stageScaleNumber();
    // Scaling comes before placing because the right-hand position subtracts the clip's scaled
    // width.
    clip->setScaleX(scale);
    clip->setScaleY(scale);
    clip->setY(kButtonMargin);
    // The back button goes to the left edge, any other symbol to the right edge.
    clip->setX(symbol == PlayerClips::kBack ? kButtonMargin : Config::deviceWidth - clip->width() - kButtonMargin);
    stage->addChild(clip);
    auto btn = BTN_Original::create(clip);
    std::weak_ptr<AnimateController> weak = weakSelf();
    btn->initTouch(pf::Value::null(), pf::Value::null(), pf::Value(pf::Fn::make([weak, action] {
                       if (auto self = weak.lock()) ((*self).*action)();
                   })));
    return btn;
}

// ----- per frame -----

void AnimateController::enterF() {
    // While paused nothing below runs, so the bar neither counts down nor fades until playback
    // resumes.
    if (!isPlaying || !MC || destroyed_) return;
    // Ending the lesson calls FunEnd, which may drop the last outside reference; this one keeps
    // the object alive until the method returns.
    auto keep = shared_from_this();
    const int total = std::max(1, MC->totalFrames());
    const double fraction = static_cast<double>(MC->currentFrame()) / total;
    // Drawn before the end check, so the bar shows the full length when the last frame is reached.
    showPer(fraction);
    if (fraction >= 1) {
        overF();
        return;
    }
    if (isHide == Shown) {
        // The test reads the old value: a count of 2 passes on 2 and 1 and switches to fading on
        // the third frame.
        if (countFrame-- <= 0) isHide = Fading;
    } else if (isHide == Fading) {
        if (sprBack_->alpha() <= 0) isHide = Hidden;
        else sprBack_->setAlpha(sprBack_->alpha() - 1.0 / (Config::playSpeedTrue * kFadeSeconds));
    }
}

void AnimateController::showPer(double f) {
    if (mcProgress_) {
        // Frames start at 1, so a small fraction that rounds down to 0 is lifted to the first
        // frame.
        const int frame = std::max(1, static_cast<int>(mcProgress_->totalFrames() * f));
        mcProgress_->gotoAndStop(frame);
    }
    if (tx_ && MC) tx_->setText(timeText(static_cast<int>(MC->totalFrames() * f)) + "/" + totalTime);
}

void AnimateController::onShowBtn() {
    if (BtnStop_) BtnStop_->setVisible(isPlaying);
    if (BtnPlay_) BtnPlay_->setVisible(!isPlaying);
}

// Brings a fading or hidden bar back at full opacity with a new countdown. A touch while the bar
// is fully shown does not extend the running countdown, and after onHide the bar stays away.
void AnimateController::onDownAny() {
    if (hidden_ || destroyed_) return;
    if (isHide != Fading && isHide != Hidden) return;
    isHide = Shown;
    sprBack_->setAlpha(1);
    countFrame = static_cast<int>(kHideSeconds * Config::playSpeedTrue);
}

// ----- play, pause, end -----

void AnimateController::clickPlay() {
    // Play and pause do nothing from the last frame but one onwards: with 100 frames, from frame
    // 99. releaseSeek uses the same limit to end the lesson instead of resuming.
    if (!MC || isPlaying || MC->currentFrame() >= MC->totalFrames() - 1) return;
    MC->play();
    isPlaying = true;
    onShowBtn();
}

void AnimateController::clickStop() {
    if (!MC || !isPlaying || MC->currentFrame() >= MC->totalFrames() - 1) return;
    MC->stop();
    isPlaying = false;
    onShowBtn();
}

// Reached by playing to the end, by skipping and by seeking to the end. Each time it stops MC and
// updates the buttons, but ended_ lets FunEnd run just once.
void AnimateController::overF() {
    isPlaying = false;
    if (MC) MC->stop();
    onShowBtn();
    if (ended_) return;
    // Set before the call, so that a callback leading back here cannot run FunEnd again.
    ended_ = true;
    if (FunEnd) FunEnd();
}

// Leaves for the map without calling FunEnd, unlike the skip button.
void AnimateController::clickEnd() {
    if (!MC) return;
    auto keep = shared_from_this();
    onHide();
    LessonRoute::backToMap(false);
}

// The skip button's action: it ends the lesson through overF and replays nothing.
void AnimateController::clickRe() {
    if (!MC) return;
    auto keep = shared_from_this();
    overF();
}

// The two stage buttons are not children of the bar, so hiding the bar would leave them on screen;
// they are destroyed separately.
void AnimateController::onHide() {
    hidden_ = true;
    if (BtnEnd_) BtnEnd_->destroyF();
    if (BtnReplay_) BtnReplay_->destroyF();
    BtnEnd_.reset();
    BtnReplay_.reset();
    setVisible(false);
}

// ----- seek bar -----

void AnimateController::onDownProgress() {
    auto keep = shared_from_this();
    clickStop();
}

void AnimateController::onMoveProgress(const pf::Value& record) {
    if (!mme_) return;
    auto keep = shared_from_this();
    // A record whose type is "滑动" marks the end of the drag; other types are moves under way. For
    // the end, the position last recorded from the stage is used instead of GlobalXY.
    const bool release = record.get("类型").toString() == "滑动";
    if (!release) {
        pointerX_ = mme_->GlobalXY.x;
        pointerY_ = mme_->GlobalXY.y;
    }
    // Playback is paused during a drag and enterF draws nothing then, so seekTo must update the
    // bar itself; after the release enterF takes over again.
    if (!seekTo(pointerX_, pointerY_, !release)) return;
    if (release) releaseSeek();
}

void AnimateController::onClickProgress(const pf::Value& event) {
    auto keep = shared_from_this();
    if (auto m = event.asHost<pf::classic::MouseEvent>()) {
        pointerX_ = m->stageX;
        pointerY_ = m->stageY;
    }
    if (seekTo(pointerX_, pointerY_, false)) releaseSeek();
}

// Works only while the bar is fully shown; otherwise it returns false and the callers do not
// resume or end playback.
bool AnimateController::seekTo(double gx, double gy, bool show) {
    if (isHide != Shown || !MC || !mcProgress_) return false;
    // Measured in the progress clip's own coordinates, so the bar's scaling drops out. On a track
    // 400 long, a pointer at 100 gives 0.25, which is frame 50 of 200; positions beyond either end
    // are clamped.
    const double local = mcProgress_->globalToLocal({gx, gy}).x;
    const double f = std::clamp(local / wProgress_, 0.0, 1.0);
    const int frame = std::max(1, static_cast<int>(MC->totalFrames() * f));
    MC->gotoAndStop(frame);
    if (show) showPer(f);
    return true;
}

// Resumes even if playback was already paused before the seek began.
void AnimateController::releaseSeek() {
    if (!MC) return;
    if (MC->currentFrame() >= MC->totalFrames() - 1) overF();
    else clickPlay();
}

// ----- teardown -----

void AnimateController::destroyF() {
    if (destroyed_) return;
    // Set first, so that a nested call returns at once and late frame or pointer callbacks do
    // nothing.
    destroyed_ = true;
    if (auto s = stage_.lock()) {
        s->removeEventListener(pf::classic::MouseEvent::kMouseDown, downId_);
        s->removeEventListener(pf::classic::MouseEvent::kMouseMove, moveId_);
    }
    stage_.reset();
    if (mmo_) mmo_->destroyF();
    mmo_.reset();
    if (mme_) mme_->destroyF();
    mme_.reset();
    if (BtnPlay_) BtnPlay_->destroyF();
    if (BtnStop_) BtnStop_->destroyF();
    if (BtnEnd_) BtnEnd_->destroyF();
    if (BtnReplay_) BtnReplay_->destroyF();
    BtnPlay_.reset();
    BtnStop_.reset();
    BtnEnd_.reset();
    BtnReplay_.reset();
    MC.reset();
    FunEnd = {};
    // Comes last because the parent may hold the last reference, after which no member may be
    // touched.
    if (parent()) parent()->removeChild(this);
}
