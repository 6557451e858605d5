// HitTextEffect2: pop-up displays over the fight scene.
#include "fight/effect/HitTextEffect2.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "platform/gpu/ColorMatrixFilter.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Tween.h"

namespace {

// The brightness a tween moves: every new value is a new white filter.
class Brightness : public pf::Host {
public:
    Brightness(std::weak_ptr<pf::gpu::DisplayObject> d, std::shared_ptr<double> value)
        : d_(std::move(d)), value_(std::move(value)) {}
    std::string_view className() const override { return "Brightness"; }
    bool hasProperty(std::string_view n) const override { return n == "b"; }
    // "b" is the sole property, so the name is not looked at.
    pf::Value getProperty(std::string_view) const override { return pf::Value(*value_); }
    bool setProperty(std::string_view, const pf::Value& v) override {
        *value_ = v.toNumber();
        // The value is kept even when the display is gone; the tween reads it back through
        // getProperty.
        if (auto d = d_.lock()) apply(*d, *value_);
        return true;
    }
    static void apply(pf::gpu::DisplayObject& d, double b) {
        auto f = std::make_shared<pf::gpu::ColorMatrixFilter>();
        f->adjustBrightness(b);
        // The replaced filter is disposed, including one the display brought along to show().
        if (auto old = d.filter()) old->dispose();
        d.setFilter(f);
    }

private:
    std::weak_ptr<pf::gpu::DisplayObject> d_;
    std::shared_ptr<double> value_;
};

double ps() { return std::isnan(Util::powerScale) ? 1 : Util::powerScale; }

}  // namespace

HitTextEffect2::HitTextEffect2(std::weak_ptr<pf::gpu::DisplayObjectContainer> root) : root_(std::move(root)) {
    setTouchable(false);
    // The registered callback holds a bare this, so both dispose and the destructor take it back.
    Util::addTurnStageDispose(this, [this] { dispose(); });
}

HitTextEffect2::~HitTextEffect2() { Util::removeTurnStageDispose(this); }

void HitTextEffect2::show(const std::shared_ptr<pf::gpu::DisplayObject>& d, int dir, int effectType) {
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    // Without a clock the display is refused untouched: not added, scaled or kept.
    if (!d || disposed_ || !clock) return;
    if (std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.d == d; })) return;
    addChild(d);
    d->setScaleX(0);
    d->setScaleY(0);
    entries_.push_back({d, dir, effectType, nullptr, nullptr, std::make_shared<double>(1)});
    // This reference holds only while entries_ does not change; it is last used when the tweens
    // are stored.
    Entry& e = entries_.back();
    Brightness::apply(*d, 1);
    const double rise = 150 * ps();
    auto grow = std::make_shared<pf::gpu::Tween>(d, 0.5, "easeOutBack");
    grow->animate("scaleX", 1);
    grow->animate("scaleY", 1);
    // The target is fixed here, so the caller must set y before show(). With powerScale 2, a
    // display at 500 rises to 200, and the drop brings it back to 500.
    grow->animate("y", d->y() - rise);
    // Brightness is not a property of the display, so this tween moves the host object, which
    // turns each value into a filter.
    auto bright = std::make_shared<pf::gpu::Tween>(std::make_shared<Brightness>(d, e.brightness), 0.5);
    bright->animate("b", 0.1);
    e.tween = grow;
    e.brightTween = bright;
    if (!parent())
        if (auto root = root_.lock()) root->addChild(sharedFromThis());
    // Weak, because this object owns the entry and the entry owns the tween; a strong pointer in
    // the tween's callback would close a cycle.
    std::weak_ptr<pf::gpu::DisplayObject> weakSelf = sharedFromThis();
    std::weak_ptr<pf::gpu::DisplayObject> weakD = d;
    grow->setOnComplete([weakSelf, weakD, rise] {
        auto self = std::static_pointer_cast<HitTextEffect2>(weakSelf.lock());
        auto d = weakD.lock();
        pf::gpu::Juggler* clock = KMovieClip::animationClock();
        if (!self || !d || self->disposed_ || !clock) return;
        auto it = std::find_if(self->entries_.begin(), self->entries_.end(), [&](const Entry& e) { return e.d == d; });
        // The display may have been finished before its rise ended; then no drop is started.
        if (it == self->entries_.end()) return;
        auto drop = std::make_shared<pf::gpu::Tween>(d, 0.5, "easeInBack");
        // The delay is the hold at the top.
        drop->setDelay(0.5);
        drop->animate("y", d->y() + rise);
        drop->animate("alpha", 0);
        drop->animate("scaleX", 0);
        drop->animate("scaleY", 0);
        drop->setOnComplete([weakSelf, weakD] {
            auto self = std::static_pointer_cast<HitTextEffect2>(weakSelf.lock());
            auto d = weakD.lock();
            if (self && d) self->finish(d.get());
        });
        // Replaces the finished rise, so finish() takes the tween now running off the clock.
        it->tween = drop;
        clock->add(drop);
    });
    clock->add(grow);
    clock->add(bright);
}

void HitTextEffect2::finish(pf::gpu::DisplayObject* d) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.d.get() == d; });
    if (it == entries_.end()) return;
    // Moved out before the erase: the entry may be the last owner of the display, and d is a bare
    // pointer to it. A nested finish() for the same display finds nothing and returns.
    Entry e = std::move(*it);
    entries_.erase(it);
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) {
        // Dispose can come in mid-flight, and a tween left on the clock would go on moving a
        // disposed display.
        if (e.tween) clock->remove(e.tween.get());
        if (e.brightTween) clock->remove(e.brightTween.get());
    }
    if (auto f = e.d->filter()) f->dispose();
    Util::disposeDisplay(e.d);
    if (entries_.empty()) removeFromParent();
}

void HitTextEffect2::dispose() {
    if (disposed_) return;
    // Set first, so show() adds nothing while the loop below empties entries_, one entry per
    // finish().
    disposed_ = true;
    Util::removeTurnStageDispose(this);
    while (!entries_.empty()) finish(entries_.back().d.get());
    removeFromParent();
    pf::gpu::Sprite::dispose();
}
