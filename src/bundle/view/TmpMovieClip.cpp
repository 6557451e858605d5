// TmpMovieClip: the play-once holder of the GPU layer.
#include "bundle/view/TmpMovieClip.h"

#include "bundle/layers/LayerGpuManager.h"
#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "bundle/view/MyKMovieClip.h"
#include "core/MainManager.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/ScriptError.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/Touch.h"
#include "platform/gpu/TouchEvent.h"

namespace {
// A held clip usually ends the holder from inside its own completion call,
// and the clip still runs code after that call returns; so the last
// references to the held clips are dropped a frame later, not at once.
void releaseNextFrame(std::vector<std::shared_ptr<pf::gpu::DisplayObject>> held) {
    // With no main manager to defer to, the list is released when this call returns.
    if (held.empty() || !MainManager::_instence) return;
    // The list sits behind a shared pointer so that copies of the callable share it, and the
    // single clear() drops the last references.
    auto parked = std::make_shared<std::vector<std::shared_ptr<pf::gpu::DisplayObject>>>(std::move(held));
    // A delay of 0 would run at once.
    MainManager::_instence->add_delayFunction(pf::Value(pf::Fn::make([parked] { parked->clear(); })), 1);
}
}  // namespace

TmpMovieClip::TmpMovieClip() = default;

TmpMovieClip::~TmpMovieClip() {
    // The screen-tap listener sits on the stage and would outlive the holder. After destroyF the
    // target is already reset and this does nothing.
    if (auto target = stageTarget_.lock()) target->removeEventListener(pf::gpu::Event::kTouch, stageTouchId_);
}

// Wires the clip by its kind and the type word before adding it. A clip of an unknown kind is just
// shown, unless the type is "循环点击", which listens for a tap whatever the kind.
std::shared_ptr<TmpMovieClip> TmpMovieClip::create(const std::shared_ptr<pf::gpu::DisplayObject>& mc, pf::Fn f,
                                                   std::string type) {
    auto me = std::make_shared<TmpMovieClip>();
    me->Type = std::move(type);
    // The holder owns the clip and the clip owns this completion function, so a strong pointer
    // here would keep both alive for good.
    std::weak_ptr<TmpMovieClip> weak = me;
    const pf::Fn onEnd = pf::Fn::make([weak] {
        if (auto self = weak.lock()) self->onEnd();
    });
    if (mc) {
        auto* frames = dynamic_cast<SwfMovieClip*>(mc.get());
        auto* adapter = dynamic_cast<MyKMovieClip*>(mc.get());
        const bool still = !frames && !adapter && dynamic_cast<SwfSprite*>(mc.get());
        // No completion function is set for this type, so the clip cannot reach onEnd and the tap
        // alone ends the holder.
        if (me->Type == "循环点击") {
            if (frames) {
                frames->loop = true;
                frames->play();
            }
            me->listenTapOnAddedToStage();
        } else if (frames) {
            frames->loop = false;
            frames->completeFunction = onEnd;
            frames->play();
        } else if (adapter) {
            adapter->completeFunction = onEnd;
            adapter->play();
        } else if (still) {
            // Thrown before addMC, so the clip has not been moved into the holder when the caller
            // gets the error.
            if (me->Type != "点击") throw pf::ScriptError("TmpMovieClip参数错误");
            me->listenTapOnAddedToStage();
        }
    }
    // Must be set before the null-clip branch below: create(nullptr, f) under "nor" runs f and
    // destroys the holder inside this call, so the caller receives one whose End is already true.
    me->Fun = std::move(f);
    if (mc) me->addMC(mc);
    else me->onEnd();
    return me;
}

void TmpMovieClip::addMC(const std::shared_ptr<pf::gpu::DisplayObject>& mc) {
    if (!mc) return;
    Arr.push_back(mc);
    addChild(mc);
}

// Does nothing, not even the fit, unless the first held clip is a bundle frame clip.
void TmpMovieClip::onWindowFit(bool needclearBG, double type) {
    auto* frames = Arr.empty() ? nullptr : dynamic_cast<SwfMovieClip*>(Arr.front().get());
    if (!frames) return;
    if (needclearBG && frames->numChildren() > 0) {
        auto backdrop = frames->getChildAt(0);
        // Frames are searched by class link, which both classes carry separately, hence the two
        // casts.
        if (auto* bundled = dynamic_cast<SwfSprite*>(backdrop.get())) frames->removeChildFromAllFrame(bundled->classLink);
        else if (auto* image = dynamic_cast<SwfImage*>(backdrop.get())) frames->removeChildFromAllFrame(image->classLink);
        // Once moved, the backdrop is no longer destroyed along with the clip, so bimg keeps it
        // for destroyF.
        bimg = backdrop;
        addChildAt(backdrop, 0);
    }
    Tool_ViewFit::onWindowFitScreen(sharedFromThis(), type);
}

void TmpMovieClip::stopF() {
    for (const auto& mc : Arr) {
        if (auto* frames = dynamic_cast<SwfMovieClip*>(mc.get())) frames->stop();
        else if (auto* adapter = dynamic_cast<MyKMovieClip*>(mc.get())) adapter->stop();
    }
}

void TmpMovieClip::playF() {
    for (const auto& mc : Arr) {
        if (auto* frames = dynamic_cast<SwfMovieClip*>(mc.get())) frames->play();
        else if (auto* adapter = dynamic_cast<MyKMovieClip*>(mc.get())) adapter->play();
    }
}

// Stops the clip and branches on the type word. End stays false here: the waiting types still need
// a live holder, and destroyF sets the flag itself. The callback has to come before destroyF,
// which clears Fun.
void TmpMovieClip::onEnd() {
    if (End) return;
    stopF();
    if (Type == "nor") {
        runCallbackOnce();
        destroyF();
    } else if (Type == "手动") {
        runCallbackOnce();
    } else if (Type == "点击") {
        waitForTap();
    } else if (Type == "屏幕点击") {
        waitForTapOnStage();
    }
}

// Fun is emptied before the call, so a callback that re-enters onEnd or destroys the holder finds
// nothing left to run.
void TmpMovieClip::runCallbackOnce() {
    if (!Fun) return;
    pf::Fn call = std::move(Fun);
    Fun = pf::Fn();
    call();
}

// The holder is usually not on the stage yet when create returns, so the wait starts on arrival.
// Coming back to the stage later fires this again, and tapListening_ absorbs it.
void TmpMovieClip::listenTapOnAddedToStage() {
    std::weak_ptr<TmpMovieClip> weak = std::static_pointer_cast<TmpMovieClip>(sharedFromThis());
    addEventListener(pf::gpu::Event::kAddedToStage, [weak](pf::gpu::Event&) {
        if (auto self = weak.lock()) self->waitForTap();
    });
}

void TmpMovieClip::waitForTap() {
    if (tapListening_ || End) return;
    tapListening_ = true;
    // Bundle clips are made untouchable, so a tap on what the holder shows
    // would never reach it: the holder and everything in it take touches.
    Tool_Function::onTouchable(pf::Value(sharedFromThis()));
    std::weak_ptr<TmpMovieClip> weak = std::static_pointer_cast<TmpMovieClip>(sharedFromThis());
    // The holder owns this listener, hence the weak pointer. The locked `self` then keeps the
    // holder alive through the callback and destroyF.
    addEventListener(pf::gpu::Event::kTouch, [weak](pf::gpu::Event& e) {
        auto self = weak.lock();
        auto* touch = dynamic_cast<pf::gpu::TouchEvent*>(&e);
        if (!self || !touch || !touch->getTouch(self.get(), pf::gpu::TouchPhase::Ended)) return;
        self->runCallbackOnce();
        self->destroyF();
    });
}

// Prefers the layer manager's stage and falls back on the holder's own. With neither, no listener
// is added and the holder stays until someone destroys it.
void TmpMovieClip::waitForTapOnStage() {
    std::shared_ptr<pf::gpu::DisplayObject> target;
    if (LayerGpuManager::instance && LayerGpuManager::instance->stage())
        target = LayerGpuManager::instance->stage()->sharedFromThis();
    else if (stage())
        target = stage()->sharedFromThis();
    if (!target) return;
    std::weak_ptr<TmpMovieClip> weak = std::static_pointer_cast<TmpMovieClip>(sharedFromThis());
    stageTarget_ = target;
    auto* raw = target.get();
    // The raw pointer can be captured because the listener belongs to that same stage and runs
    // only while the stage dispatches.
    stageTouchId_ = target->addEventListener(pf::gpu::Event::kTouch, [weak, raw](pf::gpu::Event& e) {
        auto self = weak.lock();
        auto* touch = dynamic_cast<pf::gpu::TouchEvent*>(&e);
        if (!self || !touch || !touch->getTouch(raw, pf::gpu::TouchPhase::Ended)) return;
        // Taken off before the callback, so a touch dispatched from inside it cannot enter here
        // again.
        if (auto t = self->stageTarget_.lock()) t->removeEventListener(pf::gpu::Event::kTouch, self->stageTouchId_);
        self->stageTarget_.reset();
        self->runCallbackOnce();
        self->destroyF();
    });
}

void TmpMovieClip::addStageRemoveListener() {
    if (stageRemoveListening_) return;
    stageRemoveListening_ = true;
    std::weak_ptr<TmpMovieClip> weak = std::static_pointer_cast<TmpMovieClip>(sharedFromThis());
    addEventListener(pf::gpu::Event::kRemovedFromStage, [weak](pf::gpu::Event&) {
        if (auto self = weak.lock()) self->destroyF();
    });
}

// Ends the holder without calling back: Fun is dropped unrun. It needs a shared owner, because
// `keep` holds the object while removeFromParent may release the last other reference.
void TmpMovieClip::destroyF() {
    if (End) return;
    auto keep = sharedFromThis();
    Fun = pf::Fn();
    // Set before any teardown, so a nested destroyF returns at the top.
    End = true;
    if (bimg) {
        Tool_ObjUtils::destroyDisplayObj(pf::Value(bimg));
        bimg.reset();
    }
    if (auto t = stageTarget_.lock()) t->removeEventListener(pf::gpu::Event::kTouch, stageTouchId_);
    stageTarget_.reset();
    // Also drops the removed-from-stage listener, so removeFromParent below does not call back
    // into destroyF.
    removeEventListeners();
    // Moved out first, so that stopF or playF called during the teardown sees an empty list.
    auto held = std::move(Arr);
    Arr.clear();
    // The engine clips too: their own dispatch may be what ended us.
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> parked;
    for (const auto& mc : held) {
        if (auto* adapter = dynamic_cast<MyKMovieClip*>(mc.get())) {
            adapter->completeFunction = pf::Fn();
            // Taken before the adapter is destroyed, while kGameMc can still be read.
            if (adapter->kGameMc) parked.push_back(adapter->kGameMc->displayObject());
            adapter->destroyF();
        } else {
            if (auto* frames = dynamic_cast<SwfMovieClip*>(mc.get())) frames->completeFunction = pf::Fn();
            Tool_ObjUtils::destroyDisplayObj(pf::Value(mc));
        }
    }
    parked.insert(parked.end(), held.begin(), held.end());
    releaseNextFrame(std::move(parked));
    // Comes last, when the clips are already parked for the next frame.
    removeFromParent(true);
}
