// The GPU-layer button.
#include "ui/BTN_Gpu.h"

#include <algorithm>
#include <cmath>

#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "bundle/tools/Tool_Textfield.h"
#include "core/Config.h"
#include "core/tools/Tool_Function.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/TextField.h"
#include "ui/BTN_Virtual.h"
#include "ui/MyMouseEventGpu.h"

namespace {

// Puts a button sprite in the place of a display object and turns its pointer tracker's down, up
// and click events into stored callbacks. create makes the shared button, then wrap swaps it in
// and measures the hit area; initTouch stores the callbacks and makes the tracker on first use.
// Pause and visibility are tested at each event, so changing them needs no new handlers. Teardown
// runs once through destroyF, called directly or by the listener for leaving the stage.
std::string classLinkOf(const pf::gpu::DisplayObject& object) {
    if (auto* sprite = dynamic_cast<const SwfSprite*>(&object)) return sprite->classLink;
    if (auto* image = dynamic_cast<const SwfImage*>(&object)) return image->classLink;
    return {};
}

// Returns 0 for a missing, negative or non-finite entry, so callers can read 0 as "keep the
// default": a "w" of -5 leaves the width as it was.
double positive(const pf::Value& info, std::string_view key) {
    if (!info.isObject() || !info.has(key)) return 0;
    const double v = info[key].toNumber();
    return std::isfinite(v) && v > 0 ? v : 0;
}

}  // namespace

BTN_Gpu::BTN_Gpu() {
    removedListener_ = addEventListener(pf::gpu::Event::kRemovedFromStage, [this](pf::gpu::Event&) {
        // The local reference holds the button until destroyF returns, since leaving the parent
        // may have dropped the last other one.
        if (!autoClear_) return;
        auto keep = sharedFromThis();
        destroyF();
    });
}

BTN_Gpu::~BTN_Gpu() = default;

std::shared_ptr<BTN_Gpu> BTN_Gpu::create(const std::shared_ptr<pf::gpu::DisplayObject>& object) {
    // wrap calls sharedFromThis, which needs an owning shared_ptr, so wrapping can't move into the
    // constructor.
    auto button = std::make_shared<BTN_Gpu>();
    if (object) button->wrap(object);
    if (Config::MainDevice == "WIN") button->set鼠标手势(true);
    return button;
}

void BTN_Gpu::wrap(const std::shared_ptr<pf::gpu::DisplayObject>& object) {
    Tool_Function::onTouchable(pf::Value(object));
    MC = object;
    if (auto* clip = dynamic_cast<SwfMovieClip*>(object.get())) clip->stop(false);
    auto self = std::static_pointer_cast<BTN_Gpu>(sharedFromThis());
    if (auto* parentClip = dynamic_cast<SwfMovieClip*>(object->parent())) {
        // The button goes into the object's own slot, so that a clip holding
        // several objects of one link keeps each of them (and each button).
        auto entry = parentClip->_displayObjects.find(classLinkOf(*object));
        // The empty check guards the fallback below, which overwrites the first slot when the
        // object itself isn't in the list.
        if (entry != parentClip->_displayObjects.end() && !entry->second.empty()) {
            auto& slots = entry->second;
            auto own = std::find(slots.begin(), slots.end(), object);
            *(own != slots.end() ? own : slots.begin()) = self;
        }
    }
    if (object->parent()) Tool_SpriteUtils::onAddchild_ChangeParent(self, object);
    else addChild(object);
    // Must follow the reparenting: the area is measured in the space of the object's parent, which
    // is now the button, and checkIn passes button-relative points.
    BtnVir = BTN_Virtual::fromObject(object);
}

void BTN_Gpu::initTouch(const pf::Value& onDown, const pf::Value& onUp, const pf::Value& onClick,
                        const pf::Value& value) {
    callbacks_.set(onDown, onUp, onClick, value);
    auto self = sharedFromThis();
    Tool_Function::onTouchable(pf::Value(self));
    // A second call only replaces the callbacks. The existing handlers look them up through a
    // member pointer when an event arrives, so they pick up the new ones.
    if (mme) return;
    mme = MyMouseEventGpu::create(self);
    // The button owns the tracker and the tracker holds these handlers; a strong reference here
    // would form a cycle that keeps both alive.
    std::weak_ptr<BTN_Gpu> weak = std::static_pointer_cast<BTN_Gpu>(self);
    auto handler = [weak](pf::Value ButtonCallbacks::*slot) {
        return pf::Value(pf::Fn::make([weak, slot](const pf::Value&) {
            if (auto b = weak.lock(); b && b->callable()) b->callbacks_.run(b->callbacks_.*slot);
        }));
    };
    mme->addDownHandler(handler(&ButtonCallbacks::onDown));
    mme->addUpHandler(handler(&ButtonCallbacks::onUp));
    mme->addClickHandler(handler(&ButtonCallbacks::onClick));
    mme->stop冒泡 = true;
}

void BTN_Gpu::setFrame(unsigned n) {
    if (n == frame_) return;
    // Recorded even when the clip lacks the frame. On a two-frame clip setFrame(4) leaves the
    // picture alone, yet frame() returns 4 and a repeated setFrame(4) returns early.
    frame_ = n;
    auto* clip = dynamic_cast<SwfMovieClip*>(MC.get());
    if (clip && n >= 1 && static_cast<unsigned>(clip->totalFrames()) >= n)
        clip->gotoAndStop(pf::Value(static_cast<int>(n) - 1), false);
}

// Unpausing goes to FrameNor whatever was shown before, so an owner that had set FrameSelect must
// set it again.
void BTN_Gpu::setPause(bool on) {
    pause_ = on;
    setFrame(on ? FramePause : FrameNor);
}

bool BTN_Gpu::checkIn(int x, int y) const {
    if (pause_ || !visible() || !BtnVir) return false;
    // The area is in the button's own space, hence the subtraction: with the button at x 100, a
    // point at x 130 is tested as 30.
    return BtnVir->checkIn(static_cast<int>(std::trunc(x - this->x())), static_cast<int>(std::trunc(y - this->y())));
}

// Only the first call builds the label and reads info; later calls change the text alone.
void BTN_Gpu::setText(const std::string& text, const pf::Value& info) {
    if (label_) {
        label_->setText(text);
        return;
    }
    double w = kLabelDefaultW, h = kLabelDefaultH, x = 0, y = 0;
    if (MC) {
        const double mw = MC->width(), mh = MC->height();
        // A 120 by 40 object gives a 110 by 36 label at (5, 2), which centres it.
        w = std::trunc(mw - kLabelInsetW);
        h = std::trunc(mh - kLabelInsetH);
        x = std::trunc((mw - w) / 2);
        y = std::trunc((mh - h) / 2);
    }
    if (double v = positive(info, "w")) w = v;
    if (double v = positive(info, "h")) h = v;
    const double size = positive(info, "size") ? positive(info, "size") : kLabelFontSize;
    const auto colour = static_cast<std::uint32_t>(positive(info, "color"));
    label_ = Tool_Textfield::newTextfield(w, h, text, nullptr, size, colour);
    if (!label_) return;
    label_->setX(x);
    label_->setY(y);
    addChild(label_);
    // A button made without an object has no area yet, so the label supplies it, measured after
    // addChild to be in the button's space.
    if (!BtnVir) BtnVir = BTN_Virtual::fromObject(label_);
}

void BTN_Gpu::setNoAutoClear() {
    autoClear_ = false;
    removeEventListener(pf::gpu::Event::kRemovedFromStage, removedListener_);
}

// Has no effect before initTouch, which creates the tracker with stopping switched on.
void BTN_Gpu::setEventStop(bool stop) {
    if (mme) mme->setValue("停止冒泡", pf::Value(stop));
}

void BTN_Gpu::removeTouch() {
    callbacks_.clear();
    if (mme) {
        // Moving the pointer out empties mme before the tracker is destroyed, so a nested call
        // finds nothing left to do, and initTouch can later make a new tracker.
        auto tracker = std::move(mme);
        tracker->destroyF();
    }
}

void BTN_Gpu::destroyF() {
    if (destroyed_) return;
    destroyed_ = true;
    auto keep = sharedFromThis();
    // The listener goes first because removeFromParent below would otherwise set it off.
    setNoAutoClear();
    removeTouch();
    if (MC) {
        auto object = std::move(MC);
        // An object that has since been moved to another parent is disposed directly, as it is no
        // longer this button's child.
        if (object->parent() == this) removeChild(object.get(), true);
        else object->dispose();
    }
    if (label_) {
        auto field = std::move(label_);
        removeChild(field.get(), true);
    }
    // This also destroys an area handed in through change按钮区域, so one area shouldn't be shared
    // between buttons.
    if (BtnVir) BtnVir->destroyF();
    removeFromParent(true);
}

// ----- by name -----

bool BTN_Gpu::hasProperty(std::string_view name) const {
    // Keep these names in step with getProperty below.
    for (std::string_view n : {"MC", "BtnVir", "mme", "pause", "can鼠标滑过", "FrameNor", "FrameDown", "FrameSelect",
                               "FramePause"})
        if (name == n) return true;
    return pf::gpu::Sprite::hasProperty(name);
}

pf::Value BTN_Gpu::getProperty(std::string_view name) const {
    if (name == "MC") return MC ? pf::Value(MC) : pf::Value::null();
    if (name == "BtnVir") return BtnVir ? pf::Value(BtnVir) : pf::Value::null();
    if (name == "mme") return mme ? pf::Value(mme) : pf::Value::null();
    if (name == "pause") return pf::Value(pause_);
    if (name == "can鼠标滑过") return pf::Value(can鼠标滑过);
    if (name == "FrameNor") return pf::Value(FrameNor);
    if (name == "FrameDown") return pf::Value(FrameDown);
    if (name == "FrameSelect") return pf::Value(FrameSelect);
    if (name == "FramePause") return pf::Value(FramePause);
    return pf::gpu::Sprite::getProperty(name);
}

bool BTN_Gpu::setProperty(std::string_view name, const pf::Value& value) {
    // Goes through setPause so that the frame changes along with the flag.
    if (name == "pause") setPause(value.toBoolean());
    else if (name == "can鼠标滑过") can鼠标滑过 = value.toBoolean();
    else return pf::gpu::Sprite::setProperty(name, value);
    return true;
}

pf::Value BTN_Gpu::callMethod(std::string_view name, std::span<const pf::Value> args) {
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value::null(); };
    // An explicit undefined becomes null, the value that means "call back without an argument".
    if (name == "initTouch") initTouch(arg(0), arg(1), arg(2), arg(3).isUndefined() ? pf::Value::null() : arg(3));
    else if (name == "setFrame") setFrame(arg(0).toUint32());
    else if (name == "checkIn") return pf::Value(checkIn(arg(0).toInt32(), arg(1).toInt32()));
    else if (name == "setText") setText(arg(0).toString(), arg(1));
    else if (name == "set鼠标手势") set鼠标手势(arg(0).toBoolean());
    else if (name == "setNoAutoClear") setNoAutoClear();
    else if (name == "change按钮区域") change按钮区域(arg(0).asHost<BTN_Virtual>());
    else if (name == "setEventStop") setEventStop(args.empty() || arg(0).toBoolean());
    else if (name == "removeTouch") removeTouch();
    else if (name == "destroyF") destroyF();
    else if (name == "getValue") return getValue(arg(0).toString());
    else return pf::gpu::Sprite::callMethod(name, args);
    return pf::Value();
}
