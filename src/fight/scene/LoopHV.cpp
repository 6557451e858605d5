// LoopHV: two leapfrogging copies of a display.
#include "fight/scene/LoopHV.h"

#include <exception>

#include "engine/movie/KMovieClip.h"
#include "engine/movie/LayerElements.h"
#include "fight/scene/KWorldBackground.h"
#include "fight/sprite/CheckFloorY.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Juggler.h"

// Replaces a display by two copies that move together and take turns jumping to the other's far
// end. build hides the source and puts the copies in a container at its place, start joins the
// animation clock, and advanceTime moves copies and binds, then calls replace for a copy that
// jumped. replace brings the binds along, tells the listeners and drops sprites that stood on the
// jumped copy. build can stop early and leave d1 and d2 empty, so the methods that use them test
// for that. Scripts reach the same methods through the members table.
std::shared_ptr<LoopHV> LoopHV::create(const std::shared_ptr<pf::gpu::DisplayObject>& d, bool isLoopH) {
    auto self = std::make_shared<LoopHV>();
    try {
        if (d) self->build(d, isLoopH);
    } catch (const std::exception&) {
        // An incomplete loop does what its copies allow.
    }
    return self;
}

LoopHV::~LoopHV() = default;

namespace {

// Makes a new clip from the same library and symbol. Position and other display state are not
// carried over, so callers place the copy themselves.
std::shared_ptr<pf::gpu::DisplayObject> clipCopy(const KMovieClip& mc) {
    auto copy = KMovieClip::create(mc.libObj(), mc.mcName());
    if (copy->isMovie()) copy->play();
    return copy;
}

}  // namespace

void LoopHV::build(const std::shared_ptr<pf::gpu::DisplayObject>& d, bool isLoopH) {
    source_ = d;
    isLoopH_ = isLoopH;
    pf::gpu::DisplayObjectContainer* parent = d->parent();
    if (!parent) return;
    dc = std::make_shared<pf::gpu::Sprite>();
    dc->setX(d->x());
    dc->setY(d->y());
    // Inserted at the source's own index, so the copies keep its depth among the siblings. The
    // source stays in the parent, hidden.
    parent->addChildAt(dc, parent->getChildIndex(d.get()));
    // Held weakly, so the listener on the source does not keep the loop alive. When the source
    // leaves the stage, the loop leaves the clock.
    std::weak_ptr<LoopHV> weak = std::static_pointer_cast<LoopHV>(shared_from_this());
    d->addEventListener(pf::gpu::Event::kRemovedFromStage, [weak](pf::gpu::Event&) {
        if (auto self = weak.lock()) self->dispose();
    });

    if (auto* picture = dynamic_cast<LargeImage*>(d.get())) {
        const std::string name = picture->displayLibName().value_or("");
        d1 = std::make_shared<LargeImage>(picture->libObj(), name);
        d2 = std::make_shared<LargeImage>(picture->libObj(), name);
        d->setVisible(false);
    } else if (auto* image = dynamic_cast<pf::gpu::Image*>(d.get())) {
        d1 = std::make_shared<pf::gpu::Image>(image->texture());
        d2 = std::make_shared<pf::gpu::Image>(image->texture());
        d->setVisible(false);
    } else if (auto* mc = dynamic_cast<KMovieClip*>(d.get())) {
        d1 = clipCopy(*mc);
        d2 = clipCopy(*mc);
        mc->allVisible(false);
        mc->stop();
        // Finds the nearest background layer, starting with the clip itself. Only clips search for
        // it, so loops of pictures have no layer to update on a tick.
        for (pf::gpu::DisplayObject* up = d.get(); up; up = up->parent()) {
            if (auto* layer = dynamic_cast<KWorldBackground*>(up)) {
                layer_ = std::static_pointer_cast<KWorldBackground>(layer->sharedFromThis());
                break;
            }
        }
    } else {
        return;
    }
    dc->addChild(d1);
    dc->addChild(d2);
    // A clip's copies carry its areas (those of nested clips too), filed by
    // the layer like the layer's own.
    if (dynamic_cast<KMovieClip*>(d.get())) {
        auto layer = layer_.lock();
        for (auto [copy, list] : {std::pair{d1, &areas1_}, std::pair{d2, &areas2_}}) {
            *list = std::static_pointer_cast<KMovieClip>(copy)->getCurrArea(true);
            if (layer && list->isArray()) layer->areaHandle(pf::Value(std::static_pointer_cast<pf::Host>(copy)), *list);
        }
    }
    // Copy 2 starts to the right, or above when vertical. A width of 800 puts it at x 795, a
    // height of 600 at y -595.
    if (isLoopH_) d2->setX(d2->width() - kOverlap);
    else d2->setY(-d2->height() + kOverlap);
}

// On a running loop this changes only the speed; the onClock_ test prevents a second registration.
// Without a clock the speed is kept, and a later call can still register.
void LoopHV::start(double speed) {
    speed_ = speed;
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (onClock_ || !clock) return;
    auto self = std::dynamic_pointer_cast<pf::gpu::Animatable>(shared_from_this());
    onClock_ = self && clock->add(self) != 0;
}

void LoopHV::stop() {
    if (!onClock_) return;
    onClock_ = false;
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(this);
}

void LoopHV::advanceTime(double) {
    if (!d1 || !d2) return;
    auto move = [this](pf::gpu::DisplayObject& d) { setAlong(d, along(d) + speed_); };
    move(*d1);
    move(*d2);
    // Binds take the same step as the copies and so keep their distance without being measured
    // again.
    for (Bind& b : binds_) {
        if (b.d1) move(*b.d1);
        if (b.d2) move(*b.d2);
    }
    // Measured after the move and used by the four tests below. These run in order, so a later
    // test sees the position an earlier jump has set.
    const double w1 = extent(*d1), w2 = extent(*d2);
    // Forward jump: the copy goes in front of the other by its own width less the overlap. With
    // width 800 and speed 3, copy 1 reaches 801 while copy 2 is at 6, and lands at 6 - 800 + 5 =
    // -789.
    if (along(*d1) > w1) {
        setAlong(*d1, along(*d2) - w1 + kOverlap);
        replace(1);
    }
    if (along(*d2) > w2) {
        setAlong(*d2, along(*d1) - w2 + kOverlap);
        replace(2);
    }
    // Backward jump, for negative speeds: the copy goes behind the other, so the other's width
    // counts. With width 800, copy 1 at 6 sends copy 2 to 6 + 800 - 5 = 801 units along.
    if (along(*d2) < -w2) {
        setAlong(*d2, along(*d1) + w1 - kOverlap);
        replace(2);
    }
    if (along(*d1) < -w1) {
        setAlong(*d1, along(*d2) + w2 - kOverlap);
        replace(1);
    }
    if (auto layer = layer_.lock()) layer->updateX();
}

// Runs after copy n has its new position, because the binds are placed from it. Only the
// coordinate along the loop's axis is written; the other one stays as addBind set it.
void LoopHV::replace(int n) {
    pf::gpu::DisplayObject& copy = n == 1 ? *d1 : *d2;
    for (auto it = binds_.rbegin(); it != binds_.rend(); ++it) {
        const auto& bound = n == 1 ? it->d1 : it->d2;
        if (!bound) continue;
        const double offset = isLoopH_ ? it->px : it->py;
        setAlong(*bound, along(copy) + offset);
    }
    const pf::Value arg(copy.sharedFromThis());
    // Iterates over a copy of the list, so a listener may add or remove listeners while it runs. A
    // standard exception from one does not keep the rest from being called.
    for (const pf::Fn& f : std::vector<pf::Fn>(resetListeners_)) {
        try {
            f.call(std::span<const pf::Value>(&arg, 1));
        } catch (const std::exception&) {
        }
    }
    // Sprites standing on the jumped copy's floors fall, that floor left out.
    if (const pf::Array* areas = (n == 1 ? areas1_ : areas2_).arrayPtr()) {
        for (const pf::Value& area : areas->items()) {
            const pf::Value record = area.get("setObj");
            const pf::Array* on = record.get("parr").arrayPtr();
            if (!on) continue;
            // Copied and walked from the end, so a rider that leaves the list during its fall
            // cannot upset the loop.
            const std::vector<pf::Value> riders = on->items();
            for (auto it = riders.rbegin(); it != riders.rend(); ++it) {
                auto s = it->asHost<KGameSprite>();
                if (s && s->stage() && s->cfy) s->cfy->fall(record);
            }
        }
    }
}

void LoopHV::addBind(const pf::Value& bo) {
    auto d = bo.asHost<pf::gpu::DisplayObject>();
    // Only displays can be repeated; an area record has no copy to move.
    if (!d || !d->parent() || !d1 || !d2) return;
    Bind b;
    b.srcD = d;
    // The offset is taken in global coordinates because the bound display may have another parent
    // than the copies. A display at 250 with copy 1 at 100 gives px 150.
    const pf::gpu::Point at = d->localToGlobal({0, 0});
    const pf::gpu::Point c1 = d1->localToGlobal({0, 0});
    const pf::gpu::Point c2 = d2->localToGlobal({0, 0});
    b.px = at.x - c1.x;
    b.py = at.y - c1.y;
    // Only clips get copies here. For other displays b.d1 and b.d2 stay empty, which is why the
    // code that walks the binds tests them.
    if (auto* mc = dynamic_cast<KMovieClip*>(d.get())) {
        pf::gpu::DisplayObjectContainer* box = d->parent();
        b.d1 = clipCopy(*mc);
        b.d1->setX(d->x());
        b.d1->setY(d->y());
        b.d2 = clipCopy(*mc);
        // The second copy stands as far from copy 2 as the source does from copy 1. With px 150
        // and copy 2 at 895 that is 1045 globally, converted to the box's own coordinates.
        const pf::gpu::Point second = box->globalToLocal({b.px + c2.x, b.py + c2.y});
        b.d2->setX(second.x);
        b.d2->setY(second.y);
        box->addChild(b.d1);
        box->addChild(b.d2);
        mc->stop();
    }
    d->setVisible(false);
    binds_.push_back(std::move(b));
}

pf::Value LoopHV::getBindArr(const pf::gpu::DisplayObject* d) const {
    if (!d || (d != d1.get() && d != d2.get())) return pf::Value::null();
    pf::Value out = pf::Value::array();
    for (auto it = binds_.rbegin(); it != binds_.rend(); ++it) {
        const auto& copy = d == d1.get() ? it->d1 : it->d2;
        if (copy) out.asArray()->push(pf::Value(copy));
    }
    // An empty result is also given as null, so a caller has one case to test for no binds.
    return out.length() == 0 ? pf::Value::null() : out;
}

void LoopHV::setBindVisible(bool b, const pf::gpu::DisplayObject* d) {
    if (!d || (d != d1.get() && d != d2.get())) return;
    for (const Bind& bind : binds_) {
        const auto& copy = d == d1.get() ? bind.d1 : bind.d2;
        if (copy) copy->setVisible(b);
    }
}

void LoopHV::addResetDisplayListener(const pf::Fn& fun) {
    // A function already listed is not added again, so it runs once per jump.
    for (const pf::Fn& f : resetListeners_)
        if (f == fun) return;
    resetListeners_.push_back(fun);
}

void LoopHV::removeResetDisplayListener(const pf::Fn& fun) {
    std::erase_if(resetListeners_, [&](const pf::Fn& f) { return f == fun; });
}

const pf::Members<LoopHV>& LoopHV::members() {
    auto disp = [](const std::shared_ptr<pf::gpu::DisplayObject>& d) { return d ? pf::Value(d) : pf::Value::null(); };
    // Built once, on the first call, and shared by all loops. The helper turns a missing copy into
    // a script null.
    static const auto table =
        pf::Members<LoopHV>()
            .field("d1", [disp](const LoopHV& l) { return disp(l.d1); })
            .field("d2", [disp](const LoopHV& l) { return disp(l.d2); })
            .field("dc", [](const LoopHV& l) { return l.dc ? pf::Value(l.dc) : pf::Value::null(); })
            .method("start",
                    [](LoopHV& l, const pf::Args& a) {
                        l.start(a.num(0, 3));
                        return pf::Value::null();
                    })
            .method("stop",
                    [](LoopHV& l, const pf::Args&) {
                        l.stop();
                        return pf::Value::null();
                    })
            .method("dispose",
                    [](LoopHV& l, const pf::Args&) {
                        l.dispose();
                        return pf::Value::null();
                    })
            .method("addBind",
                    [](LoopHV& l, const pf::Args& a) {
                        l.addBind(a.at(0));
                        return pf::Value::null();
                    })
            .method("getBindArr",
                    [](LoopHV& l, const pf::Args& a) {
                        auto d = a.at(0).asHost<pf::gpu::DisplayObject>();
                        return l.getBindArr(d.get());
                    })
            .method("setBindVisible",
                    [](LoopHV& l, const pf::Args& a) {
                        // The display is the second argument, after the flag. One that is neither
                        // copy changes nothing.
                        auto d = a.at(1).asHost<pf::gpu::DisplayObject>();
                        l.setBindVisible(a.boolean(0), d.get());
                        return pf::Value::null();
                    })
            .method("addResetDisplayListener",
                    [](LoopHV& l, const pf::Args& a) {
                        if (a.at(0).isFunction()) l.addResetDisplayListener(*a.at(0).asFunction());
                        return pf::Value::null();
                    })
            .method("removeResetDisplayListener", [](LoopHV& l, const pf::Args& a) {
                if (a.at(0).isFunction()) l.removeResetDisplayListener(*a.at(0).asFunction());
                return pf::Value::null();
            });
    return table;
}

PF_MEMBERS_HOST(LoopHV, pf::Host)
