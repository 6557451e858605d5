// KWorld's touch routing: displays registered to take touches (tip icons,
// sprites that talk when touched) are asked before the player's controls.
#include <algorithm>
#include <cmath>

#include "engine/foundation/Util.h"
#include "engine/media/KHitCheck.h"
#include "engine/movie/KMovieClip.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Members.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Touch.h"
#include "platform/gpu/Tween.h"
#include "platform/gpu/TouchEvent.h"

namespace {

using pf::Value;

// The stage box a game sprite stands in: its idle size around its feet.
bool inStandingBox(const KGameSprite& gs, const pf::gpu::Point& gp) {
    const pf::gpu::DisplayObject* parent = gs.parent();
    if (!parent) return false;
    // A mirrored sprite has a negative scaleX; abs keeps its width positive.
    const double w = std::abs(gs.waitWidth * gs.scaleX());
    const double h = gs.waitHeight * gs.scaleY();
    if (std::isnan(w) || std::isnan(h)) return false;
    // Half the width is cut to a whole number: 75 gives 37.
    const double left = gs.x() - static_cast<double>(pf::toInt32(w) >> 1);
    // The box follows a jump: a jumpY of -40 raises it by 40.
    const double top = gs.y() - h + gs.jumpY();
    const pf::gpu::Point a = parent->localToGlobal({left, top});
    const pf::gpu::Point b = parent->localToGlobal({left + w, top + h});
    // Min and max are taken because a mirrored parent may swap the corners.
    return gp.x >= std::min(a.x, b.x) && gp.x <= std::max(a.x, b.x) && gp.y >= std::min(a.y, b.y) &&
           gp.y <= std::max(a.y, b.y);
}

}  // namespace

// The entry refers to the display weakly and is dropped when the display leaves the stage. A null
// argas becomes an empty list, so the callback gets the display alone.
void KWorld::addTouchDisplay(const std::shared_ptr<pf::gpu::DisplayObject>& d, const Value& retFun,
                             const Value& argas) {
    if (!d) return;
    TouchEntry entry{d, retFun, argas.isNullish() ? Value::array() : argas, Value::null(), false, {}};
    pf::gpu::DisplayObject* raw = d.get();
    // The listener captures the scene as a raw pointer, so clearTouchDisplays has to take it off
    // before the scene goes.
    entry.leaveId = d->addEventListener(pf::gpu::Event::kRemovedFromStage,
                                        [this, raw](pf::gpu::Event&) { removeTouchDisplay(raw); });
    touchDisplays_.push_back(std::move(entry));
}

// No stage listener is set here: the entry stays through a removal from the stage until it is
// removed by call or the registry is cleared. Meanwhile setTouchPoint skips a sprite without a
// parent.
void KWorld::addTouchGameSprite(const std::shared_ptr<KGameSprite>& gs, const Value& retFun, const Value& cs) {
    if (!gs) return;
    touchDisplays_.push_back(TouchEntry{gs, retFun, Value::null(), cs, true, {}});
}

// Removes only the newest entry of the display; older entries for the same display stay
// registered.
void KWorld::removeTouchDisplay(const pf::gpu::DisplayObject* d) {
    if (!d) return;
    for (auto it = touchDisplays_.rbegin(); it != touchDisplays_.rend(); ++it) {
        auto shown = it->d.lock();
        if (shown.get() != d) continue;
        // A default leaveId marks an entry that never had a listener.
        if (it->leaveId != pf::gpu::EventListenerId{}) shown->removeEventListener(pf::gpu::Event::kRemovedFromStage, it->leaveId);
        // Turns the reverse iterator into the forward one for the same element, which erase needs.
        touchDisplays_.erase(std::next(it).base());
        return;
    }
}

Value KWorld::getTouchDisplay(const pf::gpu::DisplayObject* d) const {
    for (auto it = touchDisplays_.rbegin(); it != touchDisplays_.rend(); ++it)
        if (d && it->d.lock().get() == d)
            return Value::object({{"d", pf::hostOrNull(it->d.lock())}, {"retFun", it->retFun}, {"argas", it->argas},
                                  {"cs", it->cs}});
    return Value::null();
}

namespace {

// One call of an entry's callback: (d, copies of the arguments...) or (d, cs).
Value callEntry(const std::shared_ptr<pf::gpu::DisplayObject>& d, const Value& retFun, const Value& argas,
                const Value& cs, bool takesCs) {
    // Without a function the answer is false, so a game sprite's entry lets the point through.
    if (!retFun.isFunction()) return Value(false);
    std::vector<Value> args{pf::hostOrNull(d)};
    if (takesCs) {
        args.push_back(cs);
    } else if (auto list = Util::clone(argas).asArray()) {
        // The arguments come from a clone, so a callback cannot alter the registered ones.
        for (const Value& a : list->items()) args.push_back(a);
    }
    return retFun.call(args);
}

}  // namespace

// Runs the newest entry's callback without any hit test. The result tells only that an entry was
// found, whatever the callback returns or throws.
bool KWorld::touchDisplayFun(const pf::gpu::DisplayObject* d) {
    for (auto it = touchDisplays_.rbegin(); it != touchDisplays_.rend(); ++it) {
        auto shown = it->d.lock();
        if (!d || shown.get() != d) continue;
        // Copied because the callback may remove its own entry and invalidate the iterator.
        const TouchEntry entry = *it;
        try {
            callEntry(shown, entry.retFun, entry.argas, entry.cs, entry.takesCs);
        } catch (...) {
        }
        return true;
    }
    return false;
}

// Offers a point first to the registered displays, then to the touch areas, and returns true once
// one of them has taken it. p is in mosterSp's space and gp on the stage; checkType 1 skips the
// displays.
bool KWorld::setTouchPoint(pf::gpu::Point p, std::optional<pf::gpu::Point> gp, int checkType, bool isTouch) {
    if (!gp) gp = mosterSp ? mosterSp->localToGlobal(p) : p;
    if (checkType != 1) {
        // A callback may change the registry: walk a copy, newest first.
        const std::vector<TouchEntry> entries = touchDisplays_;
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            auto d = it->d.lock();
            if (!d || !d->parent()) continue;
            // What the display is decides its rule, not the call that
            // registered it: a game sprite handed on through
            // addTouchDisplay (a shapeshift) is still hit in its standing
            // box and may pass the point on.
            if (auto* gs = dynamic_cast<KGameSprite*>(d.get())) {
                if (!inStandingBox(*gs, *gp)) continue;
                try {
                    // Only a true answer takes the point; false or an exception passes it to older
                    // entries.
                    if (callEntry(d, it->retFun, it->argas, it->cs, it->takesCs).toBoolean()) return true;
                } catch (...) {
                }
                continue;
            }
            // Other displays react to real touches only, and a hit uses up the touch even if the
            // callback throws.
            if (!isTouch || !KHitCheck::checkHitDisplay(d.get(), gp->x, gp->y)) continue;
            try {
                callEntry(d, it->retFun, it->argas, it->cs, false);
            } catch (...) {
            }
            return true;
        }
    }
    // isTouchIn blocks the areas for touches only, isTouchEventIn for key-like calls as well.
    if (isTouch && !isTouchIn) return false;
    if (!isTouchEventIn) return false;
    // Touch areas where the main sprite stands, newest first.
    auto counts = [](const TouchArea& a) {
        const Value area = a.o.get("o");
        // Only an explicit boolean false in enabled switches an area off; a missing value counts
        // as on.
        return !(area.get("enabled").isBoolean() && !area.get("enabled").toBoolean()) &&
               !a.o.get("disable").toBoolean() && a.tobj.get("isIn").toBoolean();
    };
    // An EVENT_IN listener may change touchAreas_, so a copy is walked; nearest below also points
    // into it.
    const std::vector<TouchArea> areas = touchAreas_;
    if (isTouch) {
        for (auto it = areas.rbegin(); it != areas.rend(); ++it) {
            if (!counts(*it)) continue;
            auto ico = it->o.get("o").get("ico").asHost<pf::gpu::DisplayObject>();
            if (!ico) {
                // An area without an icon accepts a touch anywhere on the screen.
                dispatchEventWith(EVENT_IN, false, Value(it->name));
                return true;
            }
            // An icon that cannot be measured (out of the display tree)
            // is not touched.
            const pf::gpu::DisplayObject* parent = ico->parent();
            if (!parent || !ico->stage()) continue;
            const pf::gpu::Point a = parent->localToGlobal({ico->x(), 0});
            const pf::gpu::Point b = parent->localToGlobal({ico->x() + ico->width(), 0});
            if (gp->x < std::min(a.x, b.x) || gp->x > std::max(a.x, b.x)) continue;
            // A touch level with the icon's width but missing the icon ends the search; one beside
            // that width goes on to the next area.
            if (!KHitCheck::checkHitDisplay(ico.get(), gp->x, gp->y)) return false;
            dispatchEventWith(EVENT_IN, false, Value(it->name));
            return true;
        }
        return false;
    }
    const TouchArea* nearest = nullptr;
    double best = INFINITY;
    for (auto it = areas.rbegin(); it != areas.rend(); ++it) {
        if (!counts(*it)) continue;
        // Distance from p.x to the area's middle, without its fraction: x 100 and w 61 give 130,
        // so p.x 127.5 is 2 away. On a tie the newer area stays.
        const double d = std::trunc(std::abs(it->x + (pf::toInt32(it->w) >> 1) - p.x));
        if (std::isnan(d) || !(d < best)) continue;
        best = d;
        nearest = &*it;
    }
    if (!nearest) return false;
    dispatchEventWith(EVENT_IN, false, Value(nearest->name));
    return true;
}

// ----- icon and portal areas -----

namespace {

// Fades d to alpha over 1 s on the animation clock, replacing the fade
// stored in the area's touch state.
void fadeIcon(const Value& tobj, const std::shared_ptr<pf::gpu::DisplayObject>& d, double alpha) {
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (auto running = tobj.get("t").asHost<pf::gpu::Tween>()) {
        if (clock) clock->remove(running.get());
        tobj.set("t", Value::null());
    }
    // A null display only stops the running fade and leaves the alpha as it is.
    if (!d) return;
    auto tween = std::make_shared<pf::gpu::Tween>(d, 1.0);
    tween->animate("alpha", alpha);
    tobj.set("t", Value(tween));
    if (clock) clock->add(tween);
    else d->setAlpha(alpha);
}

}  // namespace

// Acts on the change between outside and inside, kept as isIn in the area's tobj. The same tobj
// goes into touchAreas_, so setTouchPoint sees the current state without the list being updated.
void KWorld::checkIco(const Value& o2, double x) {
    const Value area = o2.get("o");
    if (!area.isObject()) return;
    Value tobj = area.get("tobj");
    if (!tobj.isObject()) {
        tobj = Value::object({{"isIn", false}});
        area.set("tobj", tobj);
    }
    const std::string id = area.get("id").isNullish() ? std::string() : area.get("id").toString();
    auto ico = area.get("ico").asHost<pf::gpu::DisplayObject>();
    const double ox = o2.get("x").toNumber(), ow = o2.get("w").toNumber();
    // Both borders count as outside.
    if (ox < x && x < o2.get("x2").toNumber()) {
        if (tobj.get("isIn").toBoolean()) {
            // Keeps the icon centred while x stays inside: ox 300, ow 200 and an icon 50 wide give
            // 375.
            if (ico) ico->setX(ox + (pf::toInt32(ow) >> 1) - (pf::toInt32(ico->width()) >> 1));
            return;
        }
        tobj.set("isIn", true);
        if (id.find("ico") != std::string::npos) {
            if (!ico) {
                // A clip already in the scene under this name is used before a new one is made.
                auto* found = dynamic_cast<KMovieClip*>(Util::findDisplayByName(this, id));
                if (found) {
                    ico = found->sharedFromThis();
                    ico->setAlpha(0);
                } else {
                    KMovieClipOptions options;
                    auto made = KMovieClip::create(libObj, id, 1, options);
                    made->setName(id);
                    made->setAlpha(0);
                    made->play();
                    made->setX(ox + (pf::toInt32(ow) >> 1) - (pf::toInt32(made->width()) >> 1));
                    // The icon's bottom edge lies at half the area's height.
                    made->setY(o2.get("y").toNumber() + (o2.get("h").toInt32() >> 1) - made->height());
                    ico = made;
                }
                // Storing the icon makes later entries reuse it and keeps the area from being
                // listed again.
                area.set("ico", Value(std::static_pointer_cast<pf::Host>(ico)));
                touchAreas_.push_back({tobj, id, o2, ico->x(), ico->width()});
            }
            fadeIcon(tobj, ico, 1);
            if (!ico->parent())
                if (auto top = getTopSp()) top->addChild(ico);
        } else if (std::none_of(touchAreas_.begin(), touchAreas_.end(), [&](const auto& a) { return a.name == id; })) {
            // Areas without an icon are listed once per name; coming back only sets isIn again.
            touchAreas_.push_back({tobj, id, o2, ox, ow});
        }
        return;
    }
    if (!tobj.get("isIn").toBoolean()) return;
    // The area stays listed, but setTouchPoint passes over it while isIn is false.
    tobj.set("isIn", false);
    fadeIcon(tobj, ico, 0);
}

void KWorld::clearTouchAreas() {
    // Fades are stopped first, since the tweens run on the shared animation clock and would go on
    // after the list is cleared.
    for (const auto& a : touchAreas_) fadeIcon(a.tobj, nullptr, 0);
    touchAreas_.clear();
}

Value KWorld::touchAreas() const {
    Value out = Value::array();
    // The list is new, but each o is the area's own object.
    for (const auto& a : touchAreas_)
        out.asArray()->push(Value::object({{"name", Value(a.name)}, {"o", a.o}, {"x", a.x}, {"w", a.w}}));
    return out;
}

bool KWorld::touchHandle(const pf::gpu::TouchEvent& e) {
    if (!checkTouch) return false;
    std::shared_ptr<pf::gpu::Touch> touch;
    // Only the first touch that has just begun is handled; moves, releases and further fingers are
    // ignored.
    for (const auto& t : e.touches())
        if (t->phase() == pf::gpu::TouchPhase::Began) {
            touch = t;
            break;
        }
    if (!touch) return false;
    const pf::gpu::Point gp{touch->globalX(), touch->globalY()};
    const pf::gpu::Point p = mosterSp ? mosterSp->globalToLocal(gp) : gp;
    return setTouchPoint(p, gp, 0, true);
}

void KWorld::clearTouchDisplays() {
    // Listeners come off before the entries go, because the entries hold the ids needed to remove
    // them.
    for (auto& entry : touchDisplays_)
        if (auto d = entry.d.lock(); d && entry.leaveId != pf::gpu::EventListenerId{})
            d->removeEventListener(pf::gpu::Event::kRemovedFromStage, entry.leaveId);
    touchDisplays_.clear();
}

void KWorld::removeTouchGameSprite(const KGameSprite* gs) { removeTouchDisplay(gs); }
