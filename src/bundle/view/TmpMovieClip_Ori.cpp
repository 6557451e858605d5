// TmpMovieClip_Ori: the play-once holder of the classic display list.
#include "bundle/view/TmpMovieClip_Ori.h"

#include "core/Config.h"
#include "platform/classic/MouseEvent.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/Stage.h"

TmpMovieClip_Ori::TmpMovieClip_Ori() = default;

TmpMovieClip_Ori::~TmpMovieClip_Ori() {
    // Both registrations live on objects that can outlive the holder, so they are taken off even
    // when destroyF was not called.
    removeEnterFrame();
    if (auto target = clickTarget_.lock()) target->removeEventListener(pf::classic::MouseEvent::kClick, clickId_);
}

std::shared_ptr<TmpMovieClip_Ori> TmpMovieClip_Ori::create(const std::shared_ptr<pf::classic::MovieClip>& mc,
                                                           pf::Fn f, std::string type) {
    auto me = std::make_shared<TmpMovieClip_Ori>();
    me->Type = std::move(type);
    // Has to exist before addMC, which ignores clips while Arr is empty.
    me->Arr.emplace();
    std::weak_ptr<TmpMovieClip_Ori> weak = me;
    if (mc) {
        // Frame scripts are indexed from 0: this is the last frame.
        mc->addFrameScript(mc->totalFrames() - 1, pf::Fn::make([weak] {
            // The last frame can be shown again, for example after playF under "手动"; the End test
            // keeps the later passes from acting.
            if (auto self = weak.lock(); self && !self->End) {
                self->isOver = true;
                self->onEnd();
            }
        }));
    }
    // Without an app stage there is no per-frame check, and the frame script alone reports the
    // end.
    if (auto stage = Config::mStage) {
        me->stage_ = stage;
        me->enterId_ = stage->addEventListener(AppStage::Event::EnterFrame, [weak] {
            if (auto self = weak.lock()) self->onEnterFrame();
        });
        me->isEnter = true;
    }
    me->Fun = std::move(f);
    // With a null clip Arr stays empty, so the first app frame marks the holder as over without
    // onEnd, and Fun is not called.
    me->addMC(mc);
    return me;
}

void TmpMovieClip_Ori::addMC(const std::shared_ptr<pf::classic::MovieClip>& mc) {
    if (!mc || !Arr) return;
    Arr->push_back(mc);
    addChild(mc);
}

void TmpMovieClip_Ori::stopF() {
    if (!Arr) return;
    for (const auto& mc : *Arr) mc->stop();
}

void TmpMovieClip_Ori::playF() {
    if (!Arr) return;
    for (const auto& mc : *Arr) mc->play();
}

void TmpMovieClip_Ori::removeEnterFrame() {
    if (!isEnter) return;
    isEnter = false;
    // Uses the stage registered with, since Config::mStage may have been replaced meanwhile.
    if (auto stage = stage_.lock()) stage->removeEventListener(enterId_);
}

void TmpMovieClip_Ori::onEnterFrame() {
    if (isOver || !Arr) {
        removeEnterFrame();
        return;
    }
    if (Arr->empty() || !(*Arr)[0]) {
        removeEnterFrame();
        isOver = true;
        return;
    }
    const auto& first = (*Arr)[0];
    // Frames count from 1 here: the end is the last frame itself.
    if (first->currentFrame() >= first->totalFrames()) {
        removeEnterFrame();
        isOver = true;
        onEnd();
    }
}

// End is set first because destroyF reads it to decide whether the callback is due, and because
// the frame script and the frame check may both arrive here.
void TmpMovieClip_Ori::onEnd() {
    if (End) return;
    End = true;
    removeEnterFrame();
    if (!Arr) return;
    stopF();
    if (Type == "nor") {
        destroyF();
    } else if (Type == "点击") {
        waitForClick(std::static_pointer_cast<pf::classic::DisplayObject>(sharedFromThis()));
    } else if (Type == "屏幕点击") {
        if (auto* s = stage()) waitForClick(s->sharedFromThis());
    } else if (Type == "手动") {
        runCallbackOnce();
    }
}

// The click only destroys the holder; destroyF then runs the callback, as End is already true.
void TmpMovieClip_Ori::waitForClick(const std::shared_ptr<pf::classic::DisplayObject>& target) {
    if (!target) return;
    std::weak_ptr<TmpMovieClip_Ori> weak = std::static_pointer_cast<TmpMovieClip_Ori>(sharedFromThis());
    clickTarget_ = target;
    clickId_ = target->addEventListener(pf::classic::MouseEvent::kClick, [weak](pf::gpu::Event&) {
        if (auto self = weak.lock()) self->destroyF();
    });
}

void TmpMovieClip_Ori::runCallbackOnce() {
    // Emptied before the call, so a callback that destroys the holder cannot run it twice.
    if (!Fun) return;
    pf::Fn call = std::move(Fun);
    Fun = pf::Fn();
    call();
}

// Detaches everything first and calls back last, so the callback sees the holder already off the
// display list. Before the end End is false and Fun is dropped unrun. A second call finds the
// members empty.
void TmpMovieClip_Ori::destroyF() {
    // Removal from the parent may release the last outside reference, so this one keeps the object
    // alive to the end.
    auto keep = sharedFromThis();
    removeEnterFrame();
    if (auto target = clickTarget_.lock()) target->removeEventListener(pf::classic::MouseEvent::kClick, clickId_);
    clickTarget_.reset();
    if (auto* p = parent()) p->removeChild(this);
    if (Arr) {
        for (const auto& mc : *Arr)
            if (auto* p = mc->parent()) p->removeChild(mc.get());
        Arr.reset();
    }
    if (End) runCallbackOnce();
    Fun = pf::Fn();
}
