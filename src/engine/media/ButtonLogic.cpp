// Buttons, check boxes and radio groups made from movie children by name.
#include "engine/media/ButtonLogic.h"

#include "engine/movie/KMovieClip.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Touch.h"
#include "platform/gpu/TouchEvent.h"
#include "platform/gpu/Tween.h"

namespace {

using pf::gpu::DisplayObject;
using pf::gpu::DisplayObjectContainer;

bool nameHas(const DisplayObject& d, std::string_view text) { return d.name().find(text) != std::string::npos; }

std::shared_ptr<DisplayObject> childNamed(const DisplayObject* d, std::string_view name) {
    auto* container = dynamic_cast<const DisplayObjectContainer*>(d);
    return container ? container->getChildByName(name) : nullptr;
}

// Shows or hides every child but the hot area.
void showAllBut(DisplayObjectContainer& c, const DisplayObject* except, bool show, bool exceptShown) {
    for (int i = 0; i < c.numChildren(); ++i) {
        auto child = c.getChildAt(i);
        if (child->name() == ButtonLogic::kHotArea) continue;
        child->setVisible(child.get() == except ? exceptShown : show);
    }
}

}  // namespace

ButtonLogic::Handlers& ButtonLogic::handlersOf(const std::shared_ptr<DisplayObject>& d) {
    Handlers& h = handlers_[d.get()];
    if (h.display.lock() != d) h = Handlers{d, std::nullopt, std::nullopt, std::nullopt};
    return h;
}

void ButtonLogic::formatButtonLogic(const std::shared_ptr<DisplayObject>& d) {
    if (!d) return;
    std::weak_ptr<DisplayObject> weak = d;
    if (nameHas(*d, "_btnCB")) {
        auto* km = dynamic_cast<KMovieClip*>(d.get());
        if (!km) return;
        addHotArea(*km);
        Handlers& h = handlersOf(d);
        if (!h.checkBox) {
            h.checkBox = d->addEventListener(pf::gpu::Event::kTouch, [weak](pf::gpu::Event& e) {
                auto self = weak.lock();
                auto* te = dynamic_cast<pf::gpu::TouchEvent*>(&e);
                if (!self || !te || !te->getTouch(self.get(), pf::gpu::TouchPhase::Began)) return;
                auto* clip = static_cast<KMovieClip*>(self.get());
                const bool selected = !getIsSelect(clip);
                setSelect(*clip, selected);
                self->dispatchEventWith(selected ? EVENT_CHECK_BOX_SELECT : EVENT_CHECK_BOX_UNSELECT);
            });
        }
        setSelect(*km, false);
        return;
    }
    if (nameHas(*d, "_btnGroup")) {
        auto* group = dynamic_cast<DisplayObjectContainer*>(d.get());
        if (!group) return;
        bool first = true;
        for (int i = group->numChildren() - 1; i >= 0; --i) {
            auto child = group->getChildAt(i);
            auto* option = dynamic_cast<KMovieClip*>(child.get());
            if (!option || !option->getChildByName(kSelected)) continue;
            addHotArea(*option);
            Handlers& h = handlersOf(child);
            if (!h.option) {
                std::weak_ptr<DisplayObject> weakOption = child;
                h.option = child->addEventListener(pf::gpu::Event::kTouch, [weakOption](pf::gpu::Event& e) {
                    auto self = weakOption.lock();
                    auto* te = dynamic_cast<pf::gpu::TouchEvent*>(&e);
                    if (!self || !te || !te->getTouch(self.get(), pf::gpu::TouchPhase::Began)) return;
                    radioButtonSelect(static_cast<KMovieClip*>(self.get()));
                });
            }
            setSelect(*option, first);
            first = false;
        }
        return;
    }
    Handlers& h = handlersOf(d);
    if (!h.button) {
        h.button = d->addEventListener(pf::gpu::Event::kTouch, [weak](pf::gpu::Event& e) {
            if (auto self = weak.lock()) onButtonTouch(*self, e);
        });
    }
    if (auto pressed = childNamed(d.get(), kPressed)) pressed->setVisible(false);
    if (auto* km = dynamic_cast<KMovieClip*>(d.get())) addHotArea(*km);
}

void ButtonLogic::onButtonTouch(DisplayObject& d, pf::gpu::Event& e) {
    auto* te = dynamic_cast<pf::gpu::TouchEvent*>(&e);
    if (!te) return;
    if (te->getTouch(&d, pf::gpu::TouchPhase::Began)) {
        if (IS_BEGIN_STOP) e.stopImmediatePropagation();
        touchDown(&d);
        return;
    }
    auto ended = te->getTouch(&d, pf::gpu::TouchPhase::Ended);
    if (!ended) return;
    // The box of this button's own press, as it was then.
    const std::optional<KHitCheck::Box> box = pressBox(&d);
    touchEnd(&d);
    if (KHitCheck::checkHitDisplayObj(box, ended->globalX(), ended->globalY())) d.dispatchEventWith(EVENT_CLICK);
}

void ButtonLogic::removeButtonLogic(DisplayObject* d) {
    if (!d) return;
    auto it = handlers_.find(d);
    if (it == handlers_.end() || !it->second.button) return;
    d->removeEventListener(pf::gpu::Event::kTouch, *it->second.button);
    it->second.button.reset();
}

void ButtonLogic::addHotArea(KMovieClip& clip) {
    pf::Value areas = clip.getCurrArea();
    auto list = areas.asArray();
    if (!list) return;
    for (std::size_t i = list->length(); i-- > 0;) {
        pf::Value area = list->get(i);
        if (area["id"].toString() != kHotArea) continue;
        const double w = area["w"].toNumber(), h = area["h"].toNumber();
        // One rectangle per clip: a clip formatted again refreshes it.
        auto rect = std::dynamic_pointer_cast<pf::gpu::Quad>(clip.getChildByName(kHotArea));
        if (rect) {
            rect->readjustSize(w, h);
        } else {
            rect = std::make_shared<pf::gpu::Quad>(w, h, 0xFFFFFF);
            rect->setName(kHotArea);
        }
        rect->setX(area["x"].toNumber());
        rect->setY(area["y"].toNumber());
        rect->setAlpha(0);
        rect->setTouchable(true);
        clip.addChild(rect);  // topmost
        return;
    }
}

void ButtonLogic::tweenScale(DisplayObject& d, double sx, double sy, std::string_view transition) {
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (!clock) {
        d.setScaleX(sx);
        d.setScaleY(sy);
        return;
    }
    auto tween = std::make_shared<pf::gpu::Tween>(d.sharedFromThis(), kPressSeconds, transition);
    tween->animate("scaleX", sx);
    tween->animate("scaleY", sy);
    clock->add(tween);
}

void ButtonLogic::touchDown(DisplayObject* d) {
    if (!d) return;
    auto* container = dynamic_cast<DisplayObjectContainer*>(d);
    if (auto pressed = childNamed(d, kPressed)) showAllBut(*container, pressed.get(), false, true);
    Status& status = displayStatusCatch[d];
    status.box = KHitCheck::getDisplayAreaObject(d);
    if (nameHas(*d, "_弹动")) {
        auto it = srcScaleCatch.find(d);
        if (it == srcScaleCatch.end()) {
            Scale scale{d->scaleX(), d->scaleY(), {}};
            std::weak_ptr<DisplayObject> weak = d->sharedFromThis();
            scale.removedListener = d->addEventListener(pf::gpu::Event::kRemovedFromStage, [weak](pf::gpu::Event&) {
                auto self = weak.lock();
                if (!self) return;
                auto found = srcScaleCatch.find(self.get());
                if (found != srcScaleCatch.end()) {
                    self->setScaleX(found->second.x);
                    self->setScaleY(found->second.y);
                    self->removeEventListener(pf::gpu::Event::kRemovedFromStage, found->second.removedListener);
                    srcScaleCatch.erase(found);
                }
            });
            it = srcScaleCatch.emplace(d, scale).first;
        }
        tweenScale(*d, it->second.x * kPressScale, it->second.y * kPressScale, "easeOut");
    }
    status.down = true;
}

void ButtonLogic::touchEnd(DisplayObject* d) {
    if (!d) return;
    auto it = displayStatusCatch.find(d);
    if (it == displayStatusCatch.end() || !it->second.down) return;
    auto* container = dynamic_cast<DisplayObjectContainer*>(d);
    if (auto pressed = childNamed(d, kPressed)) showAllBut(*container, pressed.get(), true, false);
    if (nameHas(*d, "_弹动")) {
        auto scale = srcScaleCatch.find(d);
        const double sx = scale == srcScaleCatch.end() ? 1 : scale->second.x;
        const double sy = scale == srcScaleCatch.end() ? 1 : scale->second.y;
        tweenScale(*d, sx, sy, "easeOutBounce");
    }
    it->second.down = false;
    it->second.box.reset();
}

void ButtonLogic::init() {
    // The leaving-stage watches stay; they find nothing to restore.
    srcScaleCatch.clear();
    displayStatusCatch.clear();
}

std::optional<KHitCheck::Box> ButtonLogic::pressBox(const DisplayObject* d) {
    auto it = displayStatusCatch.find(d);
    if (it == displayStatusCatch.end() || !it->second.down) return std::nullopt;
    return it->second.box;
}

bool ButtonLogic::isDown(const DisplayObject* d) {
    auto it = displayStatusCatch.find(d);
    return it != displayStatusCatch.end() && it->second.down;
}

// ----- selection -----

void ButtonLogic::setSelect(KMovieClip& km, bool isSelect) {
    if (auto selected = km.getChildByName(kSelected)) selected->setVisible(isSelect);
    if (auto plain = km.getChildByName(kDefault)) plain->setVisible(!isSelect);
}

void ButtonLogic::checkBoxSelect(KMovieClip* km, bool isSelect) {
    if (km) setSelect(*km, isSelect);
}

bool ButtonLogic::getIsSelect(const KMovieClip* km) {
    if (!km) return false;
    auto selected = km->getChildByName(kSelected);
    return selected && selected->visible();
}

bool ButtonLogic::radioButtonSelect(KMovieClip* km) {
    if (!km || !km->parent() || !km->getChildByName(kSelected) || getIsSelect(km)) return false;
    DisplayObjectContainer* group = km->parent();
    std::shared_ptr<DisplayObject> keepGroup = group->sharedFromThis();
    bool met = false;
    for (int i = group->numChildren() - 1; i >= 0; --i) {
        if (i >= group->numChildren()) continue;  // a listener changed the group
        auto child = group->getChildAt(i);
        auto* option = dynamic_cast<KMovieClip*>(child.get());
        if (!option || !option->getChildByName(kSelected)) continue;
        const bool isKm = option == km;
        setSelect(*option, isKm);
        if (!isKm) continue;
        met = true;
        km->dispatchEventWith(EVENT_RADIO_BUTTON_SELECT);
        group->dispatchEventWith(EVENT_RADIO_BUTTON_SELECT, false, pf::Value(child));
    }
    return met;
}

bool ButtonLogic::radioButtonSelectByName(KMovieClip* km, const std::string& selectName) {
    if (!km) return false;
    auto* child = dynamic_cast<KMovieClip*>(km->getChildByName(selectName).get());
    return child ? radioButtonSelect(child) : false;
}

KMovieClip* ButtonLogic::getCurrSelect(DisplayObjectContainer* dc) {
    if (!dc) return nullptr;
    for (int i = dc->numChildren() - 1; i >= 0; --i) {
        auto* option = dynamic_cast<KMovieClip*>(dc->getChildAt(i).get());
        if (option && getIsSelect(option)) return option;
    }
    return nullptr;
}
