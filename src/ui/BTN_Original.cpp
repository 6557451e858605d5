// The classic-list button.
#include "ui/BTN_Original.h"

#include <cmath>

#include "bundle/tools/Tool_SpriteOrg.h"
#include "platform/classic/MouseEvent.h"
#include "platform/classic/MovieClip.h"
#include "ui/BTN_Virtual.h"
#include "ui/MyMouseEvent.h"

// Wraps a classic display object in a button that changes frames on press and runs callbacks when
// a press ends over it. create calls wrap, which makes sure there is a timeline clip, takes its
// place and fixes the hit area; initTouch then connects the tracker to onPress and onEnd. Both
// handlers do nothing while the button is paused or invisible. destroyF is the single teardown
// path and runs once.
BTN_Original::BTN_Original() = default;

BTN_Original::~BTN_Original() = default;

std::shared_ptr<BTN_Original> BTN_Original::create(const std::shared_ptr<pf::classic::DisplayObject>& object) {
    auto button = std::make_shared<BTN_Original>();
    if (object) button->wrap(object);
    button->setMouseChildren(false);
    // nowFrame starts at 0, so this passes the same-frame check and really stops the clip on frame
    // 1.
    button->setFrame(FrameNor);
    return button;
}

void BTN_Original::wrap(const std::shared_ptr<pf::classic::DisplayObject>& object) {
    clip_ = std::dynamic_pointer_cast<pf::classic::MovieClip>(object);
    if (!clip_) {
        clip_ = std::make_shared<pf::classic::MovieClip>();
        // Two swaps happen for an object that isn't a clip: the new clip replaces the object here,
        // then the button replaces the clip below.
        if (object->parent()) Tool_SpriteOrg::on替换父类(clip_, object);
        else clip_->addChild(object);
    }
    auto self = std::static_pointer_cast<BTN_Original>(sharedFromThis());
    if (clip_->parent()) Tool_SpriteOrg::on替换父类(self, clip_);
    else addChild(clip_);
    // Taken after the swap so that parent() is the final one. The area is plain numbers in the
    // parent's space, so it stays behind if the button moves: x 50 and width 80 give 50 to 130 for
    // good.
    const pf::gpu::Rectangle b = getBounds(parent());
    // Converting NaN or infinity to int is undefined in C++, so such bounds become 0.
    auto cut = [](double v) { return std::isfinite(v) ? static_cast<int>(std::trunc(v)) : 0; };
    area_ = BTN_Virtual::rect(cut(b.x), cut(b.x + b.width), cut(b.y), cut(b.y + b.height));
}

void BTN_Original::initTouch(const pf::Value& onDown, const pf::Value& onUp, const pf::Value& onClick,
                             const pf::Value& value) {
    callbacks_.set(onDown, onUp, onClick, value);
    // Later calls replace the callbacks but keep the tracker and its handlers.
    if (mme_) return;
    auto self = std::static_pointer_cast<BTN_Original>(sharedFromThis());
    mme_ = MyMouseEvent::create(self);
    // Weak, because the button owns the tracker that holds the handlers.
    std::weak_ptr<BTN_Original> weak = self;
    mme_->setValue("down事件", pf::Value(pf::Fn::make([weak](const pf::Value&) {
                       if (auto b = weak.lock()) b->onPress();
                   })));
    mme_->setValue("move事件", pf::Value(pf::Fn::make([](const pf::Value&) {})));
    mme_->setValue("up事件", pf::Value(pf::Fn::make([weak](const pf::Value& e) {
                       if (auto b = weak.lock()) b->onEnd(e);
                   })));
}

void BTN_Original::onPress() {
    if (!callable()) return;
    // A one-frame clip is left out so that nowFrame stays at the frame really shown; onDown runs
    // either way.
    if (clip_ && clip_->totalFrames() > 1 && autoChangeDownFrame) setFrame(FrameDown);
    callbacks_.run(callbacks_.onDown);
}

void BTN_Original::onEnd(const pf::Value& event) {
    if (!callable()) return;
    // Done before the position checks, so a press that ends outside the button also restores frame
    // 1. A button paused during the press has already returned above and keeps its pause frame.
    if (autoChangeDownFrame) setFrame(FrameNor);
    auto e = event.asHost<pf::classic::MouseEvent>();
    if (!e) return;
    // checkIn wants the parent's space. Without a parent, the button's position is added to the
    // local point instead.
    const pf::gpu::Point p = parent() ? parent()->globalToLocal({e->stageX, e->stageY})
                                      : pf::gpu::Point{e->localX + x(), e->localY + y()};
    if (!checkIn(static_cast<int>(std::trunc(p.x)), static_cast<int>(std::trunc(p.y)))) return;
    // onUp may destroy the button, and callbacks_ is still read afterwards for onClick.
    auto keep = sharedFromThis();
    callbacks_.run(callbacks_.onUp);
    callbacks_.run(callbacks_.onClick);
}

void BTN_Original::setFrame(unsigned n) {
    if (n == nowFrame) return;
    nowFrame = n;
    // Frames count from 1 here, so n is passed on unchanged, while BTN_Gpu passes n - 1. A frame
    // the clip lacks is still recorded in nowFrame.
    if (clip_ && n >= 1 && static_cast<unsigned>(clip_->totalFrames()) >= n) clip_->gotoAndStop(static_cast<int>(n));
}

void BTN_Original::setPause(bool on) {
    pause_ = on;
    setFrame(on ? FramePause : FrameNor);
}

bool BTN_Original::checkIn(int x, int y) const {
    if (pause_ || !visible() || !area_) return false;
    // The point goes in as it is, because area_ is already in the parent's space.
    return area_->checkIn(x, y);
}

void BTN_Original::setAuto清理() {
    // A value-initialised id means that no listener is registered; this keeps repeated calls from
    // adding a second one, and destroyF relies on the same rule.
    if (removedListener_ != pf::gpu::EventListenerId{}) return;
    removedListener_ = addEventListener(pf::gpu::Event::kRemovedFromStage, [this](pf::gpu::Event&) {
        auto keep = sharedFromThis();
        destroyF();
    });
}

void BTN_Original::removeTouch() {
    callbacks_.clear();
    if (mme_) {
        // mme_ is emptied before the tracker is destroyed, so a nested call skips it.
        auto tracker = std::move(mme_);
        tracker->destroyF();
    }
}

void BTN_Original::destroyF() {
    if (destroyed_) return;
    destroyed_ = true;
    auto keep = sharedFromThis();
    // Taken off before the button leaves its parent below, which would otherwise trigger it.
    if (removedListener_ != pf::gpu::EventListenerId{})
        removeEventListener(pf::gpu::Event::kRemovedFromStage, removedListener_);
    removeTouch();
    if (clip_) {
        auto clip = std::move(clip_);
        if (auto* p = clip->parent()) p->removeChild(clip.get());
    }
    if (auto* p = parent()) p->removeChild(this);
}

// ----- by name -----

bool BTN_Original::hasProperty(std::string_view name) const {
    return name == "nowFrame" || name == "autoChangeDownFrame" || name == "pause" ||
           pf::classic::Sprite::hasProperty(name);
}

pf::Value BTN_Original::getProperty(std::string_view name) const {
    if (name == "nowFrame") return pf::Value(nowFrame);
    if (name == "autoChangeDownFrame") return pf::Value(autoChangeDownFrame);
    if (name == "pause") return pf::Value(pause_);
    return pf::classic::Sprite::getProperty(name);
}

bool BTN_Original::setProperty(std::string_view name, const pf::Value& value) {
    // nowFrame can be read by name but not set here; the name falls through to the base class.
    if (name == "autoChangeDownFrame") autoChangeDownFrame = value.toBoolean();
    else if (name == "pause") setPause(value.toBoolean());
    else return pf::classic::Sprite::setProperty(name, value);
    return true;
}

pf::Value BTN_Original::callMethod(std::string_view name, std::span<const pf::Value> args) {
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value::null(); };
    if (name == "initTouch") initTouch(arg(0), arg(1), arg(2), arg(3).isUndefined() ? pf::Value::null() : arg(3));
    else if (name == "setFrame") setFrame(arg(0).toUint32());
    else if (name == "checkIn") return pf::Value(checkIn(arg(0).toInt32(), arg(1).toInt32()));
    else if (name == "change按钮区域") change按钮区域(arg(0).asHost<BTN_Virtual>());
    else if (name == "setAuto清理") setAuto清理();
    else if (name == "removeTouch") removeTouch();
    else if (name == "destroyF") destroyF();
    else if (name == "getValue") return getValue(arg(0).toString());
    else return pf::classic::Sprite::callMethod(name, args);
    return pf::Value();
}
