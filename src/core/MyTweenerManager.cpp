// The tween driver's two passes on the frame loop.
#include "core/MyTweenerManager.h"

#include <algorithm>

#include "core/FrameTween.h"
#include "core/MainManager.h"
#include "core/TemporaryTween.h"
#include "platform/dyn/Value.h"

// Steps two sets of tweens from two functions hung on the frame loop. newTween and addTmpTween
// fill the sets and add the matching pass; actionF and enterTmpF then run from the loop and work
// on copies, because a step may change the set it came from.
MyTweenerManager::MyTweenerManager(std::weak_ptr<MainManager> frameLoop) : MM(std::move(frameLoop)) {}

const pf::Fn& MyTweenerManager::actionPass() {
    if (!actionPass_) {
        std::weak_ptr<MyTweenerManager> self = weak_from_this();
        actionPass_ = pf::Fn::make([self] {
            if (auto driver = self.lock()) driver->actionF();
        });
    }
    return actionPass_;
}

const pf::Fn& MyTweenerManager::tmpPass() {
    if (!tmpPass_) {
        std::weak_ptr<MyTweenerManager> self = weak_from_this();
        tmpPass_ = pf::Fn::make([self] {
            if (auto driver = self.lock()) driver->enterTmpF();
        });
    }
    return tmpPass_;
}

void MyTweenerManager::newTween(const void* target, std::shared_ptr<FrameTween> tween) {
    if (!tween) {
        if (DIC_Tween.erase(target)) --countNum_;
        return;
    }
    DIC_Tween.set(target, std::move(tween));
    if (++countNum_ == 1)
        if (auto loop = frameLoop()) loop->addEnterFrameFun(actionPass());
}

void MyTweenerManager::actionF() {
    if (Pause) return;
    // A tween may stop itself or others while it moves; each is moved only
    // while it is still the stored tween of its target.
    std::vector<std::pair<const void*, std::shared_ptr<FrameTween>>> tweens(DIC_Tween.begin(), DIC_Tween.end());
    for (const auto& [target, tween] : tweens) {
        const auto* stored = DIC_Tween.find(target);
        if (stored && *stored == tween) tween->moveF();
    }
}

void MyTweenerManager::stopAll() {
    DIC_Tween.clear();
    countNum_ = 0;
    // Reads the field rather than actionPass(), which would create a function just to remove it.
    if (auto loop = frameLoop(); loop && actionPass_) loop->removeEnterFrameFun(actionPass_);
}

void MyTweenerManager::addTmpTween(std::shared_ptr<TemporaryTween> wrapper) {
    if (!wrapper) return;
    // An engaged list, even an empty one, means the pass has been added; enterTmpF disengages it
    // when the last wrapper has ended.
    if (!Arr_tmpTween) {
        Arr_tmpTween.emplace();
        if (auto loop = frameLoop()) loop->addEnterFrameFun(tmpPass());
    }
    if (std::find(Arr_tmpTween->begin(), Arr_tmpTween->end(), wrapper) == Arr_tmpTween->end())
        Arr_tmpTween->push_back(std::move(wrapper));
}

void MyTweenerManager::enterTmpF() {
    if (!Arr_tmpTween) {
        if (auto loop = frameLoop()) loop->removeEnterFrameFun(tmpPass());
        return;
    }
    const std::vector<std::shared_ptr<TemporaryTween>> wrappers = *Arr_tmpTween;
    // A wrapper ended by an earlier one in this pass is still stepped once, so enterF must bear a
    // call after the end.
    for (const auto& wrapper : wrappers) wrapper->enterF();
    if (!Arr_tmpTween) return;
    std::erase_if(*Arr_tmpTween, [](const std::shared_ptr<TemporaryTween>& w) { return w->isEnd(); });
    if (Arr_tmpTween->empty()) Arr_tmpTween.reset();
}
