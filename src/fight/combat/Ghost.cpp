// Ghost: one afterimage on the animation clock (see the header).
#include "fight/combat/Ghost.h"

#include <cmath>

#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/Transitions.h"

using fight_detail::readNum;

Ghost::Ghost(std::shared_ptr<pf::gpu::Texture> texture) : pf::gpu::Image(std::move(texture)) { setTouchable(false); }

Ghost::~Ghost() = default;

std::shared_ptr<Ghost> Ghost::create(std::shared_ptr<pf::gpu::Texture> texture,
                                     const std::shared_ptr<KGameSprite>& sprite, const pf::Value& options,
                                     bool ownsTexture) {
    // A null texture gives a null result, so callers must check it before they place or start the
    // image.
    if (!texture) return nullptr;
    auto g = std::make_shared<Ghost>(std::move(texture));
    g->sprite_ = sprite;
    // Anything but an object becomes null, and start then skips the option block: the afterimage
    // keeps kind 0, the plain fade with drift.
    g->options_ = options.isObject() ? options : pf::Value::null();
    g->ownsTexture_ = ownsTexture;
    return g;
}

void Ghost::start() {
    // Position, scale and alpha must be set before this call, because they are read here as the
    // base of the animation. A second call while running, or one after disposal, does nothing.
    if (running_ || isDisposed()) return;
    const pf::Value& o = options_;
    const double ps = std::isnan(Util::powerScale) ? 1 : Util::powerScale;
    if (o.isObject()) {
        if (o.get("defc").toBoolean()) alignPivot();
        // With cxpx 10, a powerScale of 2 and a negative x scale, the image moves 20 to the left;
        // cxpy is never mirrored.
        const double mirror = scaleX() < 0 ? -1 : 1;
        if (o.has("cxpx")) setX(x() + readNum(o, "cxpx", 0) * ps * mirror);
        if (o.has("cxpy")) setY(y() + readNum(o, "cxpy", 0) * ps);
        const std::string cxt = o.get("cxt").isString() ? o.get("cxt").toString() : std::string();
        kind_ = cxt == "ss" ? 1 : cxt == "ks" ? 2 : 0;
        exs_ = readNum(o, "exs", 1.5);
        duration_ = readNum(o, "cxtime", 0.5);
        easing_ = o.get("et").isString() ? o.get("et").toString() : (kind_ == 1 ? "easeIn" : "easeOut");
    }
    baseScaleX_ = scaleX();
    baseScaleY_ = scaleY();
    startAlpha_ = alpha();
    // The first look is set here, since the clock's first tick comes later and the image would
    // otherwise show at full alpha and final size until then.
    if (kind_ == 1) {
        setScaleX(baseScaleX_ * exs_);
        setScaleY(baseScaleY_ * exs_);
        setAlpha(0);
    }
    // Without a clock nothing would ever advance or remove the image, so it ends at once.
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (!clock) {
        finish();
        return;
    }
    running_ = true;
    clock->add(std::static_pointer_cast<Ghost>(sharedFromThis()));
}

void Ghost::advanceTime(double seconds) {
    if (!running_) return;
    if (kind_ == 0) {
        setAlpha(alpha() - 0.05);
        // The sprite is held weakly; once it is gone the image goes on fading where it stands.
        if (auto s = sprite_.lock(); s && !s->isDisposing()) {
            setX(x() + (s->x() - x()) * 0.02);
            setY(y() + (s->superY() - y()) * 0.02);
        }
        if (alpha() <= 0) finish();
        return;
    }
    elapsed_ += seconds;
    // A zero or negative duration gives t = 1, so the first tick shows the end state and finishes.
    const double t = duration_ > 0 ? std::min(1.0, elapsed_ / duration_) : 1;
    const pf::gpu::Transitions::Function* ease = pf::gpu::Transitions::get(easing_);
    const double k = ease ? (*ease)(t) : t;
    const double from = kind_ == 1 ? exs_ : 1, to = kind_ == 1 ? 1 : exs_;
    // With exs 1.5 and k 0.5 both kinds stand at 1.25 times the base size and half the starting
    // alpha.
    const double f = from + (to - from) * k;
    setScaleX(baseScaleX_ * f);
    setScaleY(baseScaleY_ * f);
    setAlpha(kind_ == 1 ? startAlpha_ * k : startAlpha_ * (1 - k));
    if (t >= 1) finish();
}

void Ghost::finish() {
    // The clock and the parent may hold the last references.
    auto keep = sharedFromThis();
    running_ = false;
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(this);
    removeFromParent();
    dispose();
}

void Ghost::dispose() {
    if (isDisposed()) return;
    // Disposed with its layer while it runs: it leaves the clock too.
    if (running_)
        if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(this);
    running_ = false;
    // The owned texture goes before the base class is disposed, while texture() can still be asked
    // for it.
    if (ownsTexture_ && texture()) texture()->dispose();
    pf::gpu::Image::dispose();
}
