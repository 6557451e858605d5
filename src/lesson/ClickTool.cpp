/*
 * Plays a shake as a chain of short tweens: shake records the start position and calls moveTo, and
 * the end callback of each sideways tween calls moveTo again until the moves are used up. oneArr
 * keeps the running records alive while the callbacks hold weak pointers, so a record dropped from
 * the list ends its chain. Hit testing is passed on to HallClick.
 */
#include "lesson/ClickTool.h"

#include "hall/HallClick.h"

#include <algorithm>
#include <cmath>

#include "bundle/tween/TmpTween.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/DisplayObject.h"
#include "platform/gpu/Tween.h"

std::shared_ptr<pf::gpu::DisplayObject> ClickTool::clickWho(double x, double y,
                                                            const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr,
                                                            bool needThought) {
    return HallClick::clickWho(x, y, spr, needThought);
}

ClickTool& ClickTool::ins() {
    static ClickTool tool;
    return tool;
}

bool ClickTool::isShaking(const pf::gpu::DisplayObject* tar) const {
    return std::any_of(oneArr.begin(), oneArr.end(),
                       [tar](const std::shared_ptr<ShakeOne>& one) { return one->tar.lock().get() == tar; });
}

// For a target already in the list this only raises needReSite, which moveTo acts on when the
// current tween ends; the new time, dis, stop and f are ignored.
void ClickTool::shake(const std::shared_ptr<pf::gpu::DisplayObject>& tar, double time, double dis, int stop,
                      const pf::Value& f) {
    if (!tar) return;
    for (const auto& one : oneArr) {
        if (one->tar.lock() == tar) {
            one->needReSite = true;
            return;
        }
    }
    auto one = std::make_shared<ShakeOne>();
    one->tar = tar;
    one->startx = std::trunc(tar->x());
    one->starty = std::trunc(tar->y());
    one->fend = f;
    one->time = time;
    one->dis = dis;
    one->stop = stop;
    oneArr.push_back(one);
    moveTo(one);
}

void ClickTool::drop(const std::shared_ptr<ShakeOne>& one) {
    oneArr.erase(std::remove(oneArr.begin(), oneArr.end(), one), oneArr.end());
}

// Callers pass a pointer of their own, not the element in oneArr, so `one` stays valid after drop
// erases its entry.
void ClickTool::moveTo(const std::shared_ptr<ShakeOne>& one) {
    auto tar = one->tar.lock();
    if (!tar) {
        drop(one);
        return;
    }
    std::weak_ptr<ShakeOne> weak = one;
    if (one->needReSite) {
        auto t = std::make_shared<pf::gpu::Tween>(tar, 0.01);
        t->moveTo(one->startx, one->starty);
        one->tween = TmpTween::create(t);
        drop(one);
        return;
    }
    if (one->count >= one->stop) {
        auto t = std::make_shared<pf::gpu::Tween>(tar, 0);
        t->moveTo(one->startx, one->starty);
        pf::Value fend = one->fend;
        one->tween = TmpTween::create(t);
        drop(one);
        Tool_Function::onRunFunction(fend);
        return;
    }
    // With startx 100, dis 80 and stop 4 the moves go to 180, 20, 180 and 20; the fifth call finds
    // count at 4 and returns to 100.
    double x = one->count % 2 == 0 ? one->startx + one->dis : one->startx - one->dis;
    ++one->count;
    auto t = std::make_shared<pf::gpu::Tween>(tar, one->time);
    t->moveTo(x, one->starty);
    one->tween = TmpTween::create(t, pf::Value(pf::Fn::make([this, weak] {
        if (auto o = weak.lock()) moveTo(o);
    })));
}
