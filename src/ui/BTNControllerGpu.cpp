// The GPU-layer button group.
#include "ui/BTNControllerGpu.h"

#include <cmath>

#include "bundle/swf/SwfMovieClip.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "ui/BTN_Gpu.h"
#include "ui/MyMouseEventGpu.h"

namespace {

// An item's own frame setter: a button's, or a function the item offers
// under "setFrame".
pf::Value frameSetterOf(const std::shared_ptr<pf::gpu::DisplayObject>& item) {
    // Buttons are tested first, so their typed setter is preferred to a "setFrame" property. The
    // function holds the button weakly, since scripts can obtain it through `Arr_Fun` and it must
    // not prolong the button's life.
    if (auto button = std::dynamic_pointer_cast<BTN_Gpu>(item)) {
        std::weak_ptr<BTN_Gpu> weak = button;
        return pf::Value(pf::Fn::make([weak](const pf::Value& frame) {
            if (auto b = weak.lock()) b->setFrame(frame.toUint32());
        }));
    }
    if (item->hasProperty("setFrame")) {
        // The function is read once, when the controller is made; replacing the item's property
        // later has no effect here.
        pf::Value f = item->getProperty("setFrame");
        if (f.isFunction()) return f;
    }
    return pf::Value::null();
}

}  // namespace

BTNControllerGpu::Items BTNControllerGpu::itemsOf(const pf::Value& list) {
    Items items;
    if (auto arr = list.asArray())
        for (std::size_t i = 0; i < arr->length(); ++i) items.push_back(arr->get(i).asHost<pf::gpu::DisplayObject>());
    return items;
}

// Fills three parallel lists, `Arr_tar`, `Arr_Fun` and `Arr_rec`, with one entry per item even for
// null ones, so a single index is valid in all of them. Then it connects the tracker's press,
// release, click and slide reports to the private handlers.
std::shared_ptr<BTNControllerGpu> BTNControllerGpu::create(
    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& layer, const Items& items, const pf::Value& fClick,
    const pf::Value& fDown, const pf::Value& fUp, const pf::Value& fNone) {
    std::shared_ptr<BTNControllerGpu> self(new BTNControllerGpu());
    self->layer_ = layer;
    self->funClick_ = fClick;
    self->funDown_ = fDown;
    self->funUp_ = fUp;
    self->funClickNone_ = fNone;
    for (const auto& item : items) {
        self->Arr_tar.push_back(item);
        self->Arr_Fun.push_back(item ? frameSetterOf(item) : pf::Value::null());
        // The clip goes to its first frame before its bounds are taken, so the stored hit area is
        // that of the normal look.
        if (auto* clip = dynamic_cast<SwfMovieClip*>(item.get())) clip->gotoAndStop(pf::Value(0));
        self->Arr_rec.push_back(item ? item->getBounds(item.get()) : pf::gpu::Rectangle{});
    }
    // Without a layer there is no tracker and no gesture arrives, but the lists are filled and
    // `checkGlobalMouseIn` still answers.
    if (!layer) return self;
    self->mme_ = MyMouseEventGpu::create(layer);
    std::weak_ptr<BTNControllerGpu> weak = self;
    // Wraps a member function as a script function. The weak pointer avoids a cycle, since the
    // controller owns the tracker that holds these functions.
    auto handler = [weak](void (BTNControllerGpu::*on)()) {
        return pf::Value(pf::Fn::make([weak, on](const pf::Value&) {
            if (auto s = weak.lock()) ((*s).*on)();
        }));
    };
    self->mme_->addDownHandler(handler(&BTNControllerGpu::onPress));
    self->mme_->addUpHandler(handler(&BTNControllerGpu::onRelease));
    self->mme_->addClickHandler(handler(&BTNControllerGpu::onClick));
    self->mme_->addSlideHandler(pf::Value(pf::Fn::make([weak](const pf::Value& record) {
        if (auto s = weak.lock()) s->onDrag(record);
    })));
    return self;
}

BTNControllerGpu::~BTNControllerGpu() {
    // `destroyF` cannot run here because it calls `shared_from_this`, so only the tracker is shut
    // down; the layer is not destroyed even with `autoClear` set.
    if (mme_) mme_->destroyF();
}

bool BTNControllerGpu::has(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < Arr_tar.size() && Arr_tar[static_cast<std::size_t>(index)];
}

int BTNControllerGpu::checkGlobalMouseIn(double x, double y) const {
    for (std::size_t i = 0; i < Arr_tar.size(); ++i) {
        const auto& item = Arr_tar[i];
        if (!item || !item->visible()) continue;
        // The point is brought into the item's own space, where its rectangle was measured, so
        // moving or scaling the item needs no new bounds. With x 0 and width 100, local 0 and 100
        // miss while 0.5 and 99.5 hit. The first match in list order wins.
        const pf::gpu::Point p = item->globalToLocal({x, y});
        const pf::gpu::Rectangle& r = Arr_rec[i];
        if (p.x > r.x && p.x < r.x + r.width && p.y > r.y && p.y < r.y + r.height) return static_cast<int>(i);
    }
    return -1;
}

bool BTNControllerGpu::run(const pf::Value& f, int index) {
    if (destroyed_) return false;
    if (f.isNullish()) return true;
    // Keeps the object alive so that `destroyed_` can still be read after the callback. A null
    // callback counts as success, so callers go on with their own state changes; on false they
    // must return without touching any more state.
    auto keep = shared_from_this();
    Tool_Function::onRunFunction(f, pf::Value(index));
    return !destroyed_;
}

void BTNControllerGpu::changeFrame(int index, unsigned frame) {
    // An index of -1 fails `has`, so callers may pass `now` without checking it.
    if (!autoChangeFrame || destroyed_ || !has(index)) return;
    const auto i = static_cast<std::size_t>(index);
    if (auto* clip = dynamic_cast<SwfMovieClip*>(Arr_tar[i].get())) {
        // Frames here count from 1 but clips count from 0: pressed, 2, becomes clip frame 1. A
        // clip with a single frame has no frame 1 and falls back to 0. The setters in `Arr_Fun`
        // get the number unconverted.
        const int f = static_cast<int>(frame) - 1;
        clip->gotoAndStop(pf::Value(f < clip->totalFrames() ? f : 0));
    } else if (!Arr_Fun[i].isNullish()) {
        Tool_Function::onRunFunction(Arr_Fun[i], pf::Value(frame));
    }
}

// ----- the tracker's reports -----

void BTNControllerGpu::onPress() {
    if (pause_ || !mme_) return;
    mme_->stop冒泡 = false;
    // A press that arrives while another is active is ignored, so it cannot replace the item being
    // held.
    if (down_ > 0) return;
    now = checkGlobalMouseIn(mme_->worldXY.x, mme_->worldXY.y);
    awaitingClick_ = false;
    if (now >= 0) {
        down_ = 1;
        startX_ = static_cast<int>(std::trunc(mme_->worldXY.x));
        startY_ = static_cast<int>(std::trunc(mme_->worldXY.y));
        changeFrame(now, kFramePressed);
        if (!funDown_.isNullish()) {
            if (!run(funDown_, now)) return;
            // Set only after a press callback has run, and for any non-null mode, since the text
            // itself is not compared. `mme_` is tested again because the callback has just run.
            if (冒泡方式 && mme_) mme_->stop冒泡 = true;
        }
    } else if (needSlide && needSlideAndSelect) {
        // A press on empty space still becomes active, so that a drag can enter an item later. The
        // press callback gets -1 to tell it from an item.
        down_ = 1;
        run(funDown_, -1);
    }
}

void BTNControllerGpu::onDrag(const pf::Value& record) {
    if (!mme_ || !record.isObject()) return;
    if (record["类型"].toString() != "移动") {
        // The end of the gesture, which follows the release and its click:
        // it leaves the stop flag as they set it (a tap on nothing keeps its
        // touch), and a release that brought no click ended a drag.
        if (pause_) return;
        // Still true only when the release had no click after it. The item then returns to its
        // normal frame here, as `onClick` did not do it.
        if (awaitingClick_) {
            awaitingClick_ = false;
            changeFrame(now, kFrameNormal);
            now = -1;
        }
        return;
    }
    mme_->stop冒泡 = false;
    if (pause_ || down_ == 0) return;
    const pf::gpu::Point at = mme_->worldXY;
    if (!needSlide) {
        const double dx = std::trunc(at.x) - startX_, dy = std::trunc(at.y) - startY_;
        // The distance is cut to a whole number and must exceed the limit. With the limit at 2, a
        // move of (2, 2) is 2.83, cut to 2, and keeps the press; (3, 0) cancels it. Cancelling
        // runs no release callback, and with `down_` at 0 the later release runs none either.
        if (static_cast<int>(std::trunc(std::sqrt(dx * dx + dy * dy))) > Min滑动距离) {
            changeFrame(now, kFrameNormal);
            now = -1;
            down_ = 0;
            return;
        }
    }
    const int j = checkGlobalMouseIn(at.x, at.y);
    if (j >= 0 && j != now) {
        // Sliding without selecting ends the press as soon as another item is reached: the old
        // item is released and the new one is not pressed.
        if (!needSlideAndSelect) {
            if (now >= 0) {
                if (!run(funUp_, now)) return;
                changeFrame(now, kFrameNormal);
            }
            now = -1;
            down_ = 0;
            return;
        }
        // The old item is released before the new one is pressed, so callbacks arrive in pairs.
        // `old` is -1 when the pointer comes from empty space; the release callback then receives
        // -1 and the frame change is skipped.
        const int old = now;
        if (!run(funUp_, old)) return;
        changeFrame(old, kFrameNormal);
        down_ = 1;
        changeFrame(j, kFramePressed);
        now = j;
        run(funDown_, j);
    } else if (j < 0 && now >= 0) {
        if (!run(funUp_, now)) return;
        changeFrame(now, kFrameNormal);
        now = -1;
        // The press goes from 1 to 2 and stays active with no item, so sliding onto an item can
        // select it and bring the state back to 1.
        ++down_;
    }
}

void BTNControllerGpu::onRelease() {
    if (pause_) return;
    awaitingClick_ = true;
    if (down_ == 0) return;
    down_ = 0;
    // `now` is kept after the release because the click that may follow needs it to know which
    // item was tapped.
    if (now >= 0) run(funUp_, now);
}

void BTNControllerGpu::onClick() {
    if (!mme_) return;
    mme_->stop冒泡 = false;
    awaitingClick_ = false;
    if (pause_) return;
    if (now >= 0 && !funClick_.isNullish()) {
        const int i = now;
        // The frame is reset before the callback, which may destroy the controller and leave no
        // later chance to do it.
        changeFrame(i, kFrameNormal);
        if (!run(funClick_, i)) return;
        now = -1;
        return;
    }
    // Without a click callback a tapped item would stay pressed.
    if (now >= 0) {
        changeFrame(now, kFrameNormal);
        now = -1;
    }
    if (!funClickNone_.isNullish()) {
        // A tap on nothing is stopped only when a callback handles it; otherwise the flag stays
        // cleared from above.
        mme_->stop冒泡 = true;
        auto keep = shared_from_this();
        Tool_Function::onRunFunction(funClickNone_);
    }
}

// ----- owner's operations -----

void BTNControllerGpu::pauseF(bool paused) {
    pause_ = paused;
    // Only a press in state 1 is cancelled. Its item returns to the normal frame without a release
    // callback, and clearing `now` keeps a later click from reporting it.
    if (down_ != 1) return;
    changeFrame(now, kFrameNormal);
    now = -1;
    down_ = 0;
}

void BTNControllerGpu::removeIndex(int n) {
    if (n < 0 || static_cast<std::size_t>(n) >= Arr_tar.size()) return;
    // All three lists lose the same entry to stay aligned. Later items move down: after removing 1
    // from three items, the former item 2 reports 1. The removed object itself stays on the layer.
    Arr_tar.erase(Arr_tar.begin() + n);
    Arr_Fun.erase(Arr_Fun.begin() + n);
    Arr_rec.erase(Arr_rec.begin() + n);
}

void BTNControllerGpu::setVisible(bool visible) {
    // Hides or shows the items, not the layer. Hidden items also stop being hit, because
    // `checkGlobalMouseIn` skips them.
    for (const auto& item : Arr_tar)
        if (item) item->setVisible(visible);
}

void BTNControllerGpu::destroyF() {
    if (destroyed_) return;
    // Set first, so `run` and `changeFrame` do nothing from here on and a nested call returns. The
    // layer and the tracker are moved out before being destroyed, so code called back meanwhile
    // finds null members, which the handlers check for.
    destroyed_ = true;
    auto keep = shared_from_this();
    if (layer_) {
        auto layer = std::move(layer_);
        if (autoClear) Tool_ObjUtils::destroyF_One(pf::Value(std::static_pointer_cast<pf::Host>(layer)));
    }
    if (mme_) {
        auto tracker = std::move(mme_);
        tracker->destroyF();
    }
    for (pf::Value* f : {&funClick_, &funDown_, &funUp_, &funClickNone_}) {
        Tool_ObjUtils::destroyF_One(*f);
        *f = pf::Value::null();
    }
    Arr_tar.clear();
    Arr_Fun.clear();
    Arr_rec.clear();
    now = -1;
    down_ = 0;
}

// ----- by name -----

bool BTNControllerGpu::hasProperty(std::string_view name) const {
    // Not the same set as in `setProperty`: the two lists and the two mode constants can only be
    // read, while "visible" can only be written.
    for (std::string_view n : {"now", "冒泡方式", "Min滑动距离", "needSlide", "needSlideAndSelect", "autoClear",
                               "autoChangeFrame", "Arr_tar", "Arr_Fun", "冒泡_禁止", "冒泡_触发禁止"})
        if (name == n) return true;
    return false;
}

pf::Value BTNControllerGpu::getProperty(std::string_view name) const {
    if (name == "now") return pf::Value(now);
    if (name == "冒泡方式") return 冒泡方式 ? pf::Value(*冒泡方式) : pf::Value::null();
    if (name == "Min滑动距离") return pf::Value(Min滑动距离);
    if (name == "needSlide") return pf::Value(needSlide);
    if (name == "needSlideAndSelect") return pf::Value(needSlideAndSelect);
    if (name == "autoClear") return pf::Value(autoClear);
    if (name == "autoChangeFrame") return pf::Value(autoChangeFrame);
    if (name == "冒泡_禁止") return pf::Value(std::string(冒泡_禁止));
    if (name == "冒泡_触发禁止") return pf::Value(std::string(冒泡_触发禁止));
    if (name == "Arr_tar") {
        // A new array is built on each read, so adding or removing entries in it does not change
        // the controller.
        pf::Value list = pf::Value::array();
        for (const auto& item : Arr_tar) list.asArray()->push(item ? pf::Value(item) : pf::Value::null());
        return list;
    }
    if (name == "Arr_Fun") {
        pf::Value list = pf::Value::array();
        for (const auto& f : Arr_Fun) list.asArray()->push(f);
        return list;
    }
    return pf::Value();
}

bool BTNControllerGpu::setProperty(std::string_view name, const pf::Value& value) {
    // A null `冒泡方式` clears the mode; other values are stored as text without being checked against
    // the two constants.
    if (name == "now") now = value.toInt32();
    else if (name == "冒泡方式")
        冒泡方式 = value.isNullish() ? std::nullopt : std::optional<std::string>(value.toString());
    else if (name == "Min滑动距离") Min滑动距离 = value.toInt32();
    else if (name == "needSlide") needSlide = value.toBoolean();
    else if (name == "needSlideAndSelect") needSlideAndSelect = value.toBoolean();
    else if (name == "autoClear") autoClear = value.toBoolean();
    else if (name == "autoChangeFrame") autoChangeFrame = value.toBoolean();
    else if (name == "visible") setVisible(value.toBoolean());
    else return false;
    return true;
}

pf::Value BTNControllerGpu::callMethod(std::string_view name, std::span<const pf::Value> args) {
    // Arguments the caller left out are read as null. "setValue" ignores whether the name was
    // known, so a wrong name passes silently.
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value::null(); };
    if (name == "checkGlobalMouseIn") return pf::Value(checkGlobalMouseIn(arg(0).toNumber(), arg(1).toNumber()));
    if (name == "pauseF") pauseF(arg(0).toBoolean());
    else if (name == "removeIndex") removeIndex(arg(0).toInt32());
    else if (name == "setValue") setValue(arg(0).toString(), arg(1));
    else if (name == "getValue") return getValue(arg(0).toString());
    else if (name == "destroyF") destroyF();
    else return pf::Host::callMethod(name, args);
    return pf::Value();
}
