// Dust: ambient dust motes over a background area.
#include "fight/effect/Dust.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/TextureValue.h"

namespace {

// The engine's wall clock in ms.
double wallNow() { return Util::timestamp(); }


// The shared mote image, once the effect library is there.
std::shared_ptr<pf::gpu::Image> moteImage() {
    const pf::Value tv = Util::getTextureByName(KAssetManager::getInstance().getLibObj("effect"), "灰尘");
    auto t = TextureValue::of(tv);
    // Null until the library holds the texture; advanceTime asks again on each tick while it has
    // no image.
    return t ? std::make_shared<pf::gpu::Image>(t) : nullptr;
}

}  // namespace

Dust::Dust() {
    img_ = moteImage();
    // The stage size is copied here and check() compares with these copies; a size still NaN
    // counts as 0.
    stageW_ = std::isnan(Util::stageW) ? 0 : Util::stageW;
    stageH_ = std::isnan(Util::stageH) ? 0 : Util::stageH;
    setVisible(false);
    // Reaching the stage gets an emitter going: onStage joins the pool and makes the motes once
    // both sizes are above 0.
    addEventListener(pf::gpu::Event::kAddedToStage, [this](pf::gpu::Event&) { onStage(); });
}

Dust::~Dust() {
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock(); clock && onClock_) clock->remove(this);
}

std::size_t Dust::liveCount() {
    std::erase_if(pool_, [](const std::weak_ptr<Dust>& w) { return w.expired(); });
    return pool_.size();
}

void Dust::checkDust() {
    // Walks a copy, so a pool_ that changes during a check cannot invalidate the loop.
    const std::vector<std::weak_ptr<Dust>> all = pool_;
    for (const auto& w : all)
        if (auto d = w.lock()) d->check();
}

void Dust::joinPool() {
    if (pooled_) return;
    pooled_ = true;
    // The pool holds weak pointers and so keeps no emitter alive. sharedFromThis needs a shared
    // owner, which does not exist yet in the constructor.
    pool_.push_back(std::static_pointer_cast<Dust>(sharedFromThis()));
}

void Dust::setWidth(double v) {
    w_ = v;
    // Sizes may come before or after the stage. A resize after make() moves no mote at once; the
    // new size counts when a mote starts over and at the next check.
    if (stage()) onStage();
}

void Dust::setHeight(double v) {
    h_ = v;
    if (stage()) onStage();
}

void Dust::onStage() {
    if (disposed_ || !parent()) return;
    joinPool();
    // 5 × powerScale stage pixels in the parent's units.
    const double ps = std::isnan(Util::powerScale) ? 1 : Util::powerScale;
    const pf::gpu::Point o = parent()->localToGlobal({0, 0});
    // The x of the converted point is the length sought, as the parent's origin is 0 in its own
    // units. With powerScale 2 and a parent drawn at double size, 10 stage pixels give 5.
    maxWH_ = parent()->globalToLocal({o.x + 5 * ps, o.y}).x;
    if (!made_ && w_ > 0 && h_ > 0) make();
}

void Dust::make() {
    // Set before check(), which returns early while made_ is false.
    made_ = true;
    motes_.resize(kMotes);
    for (Mote& m : motes_) setUp(m);
    offScreen_ = true;
    check();
}

void Dust::setUp(Mote& m) {
    m.x = Util::getRandom() * w_;
    m.y = Util::getRandom() * h_;
    m.sx = Util::getRandom() * maxWH_;
    m.sy = Util::getRandom() * maxWH_;
    m.size = Util::getRandom() * maxWH_;
    // A mote with alpha 0.4 and loss 0.04 fades out in about 10 steps, roughly half a second at 50
    // ms a step.
    m.alpha = Util::getRandom() * 0.5;
    m.loss = Util::getRandom() * 0.05;
}

void Dust::check() {
    if (disposed_ || disabled_ || !stage() || !parent() || !made_) return;
    const pf::gpu::Point tl = parent()->localToGlobal({x(), y()});
    const pf::gpu::Point br = parent()->localToGlobal({x() + w_, y() + h_});
    // On a stage 1000 wide, an area starting at x 1000 still counts as on the screen and one
    // starting at 1001 does not.
    const bool out = br.x <= 0 || br.y <= 0 || tl.x > stageW_ || tl.y > stageH_;
    offScreen_ = out;
    run(!out);
}

void Dust::run(bool b) {
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    // Without a clock onClock_ stays as it was, so a later check tries again.
    if (b == onClock_ || !clock) return;
    onClock_ = b;
    setVisible(b);
    if (b) clock->add(std::static_pointer_cast<Dust>(sharedFromThis()));
    else clock->remove(this);
}

void Dust::disable(bool b) {
    disabled_ = b;
    // Enabling goes through check(), so an emitter whose area is off the screen stays stopped.
    // disabled_ has to be set first, as check() reads it.
    if (b) run(false);
    else check();
}

bool Dust::hasProperty(std::string_view name) const { return name == "disable" || KQuadBatch::hasProperty(name); }

pf::Value Dust::getProperty(std::string_view name) const {
    return name == "disable" ? pf::Value(disabled_) : KQuadBatch::getProperty(name);
}

bool Dust::setProperty(std::string_view name, const pf::Value& value) {
    if (name != "disable") return KQuadBatch::setProperty(name, value);
    disable(value.toBoolean());
    return true;
}

void Dust::advanceTime(double) {
    if (!img_ && !disposed_) img_ = moteImage();
    if (disposed_ || !stage() || !img_) return;
    const double now = wallNow();
    // Steps go by the wall clock, not by the time passed in, and a long pause is not caught up: it
    // gives one step. lastStep_ starts far in the past, so the first tick draws.
    if (now - lastStep_ < kStepMs) return;
    lastStep_ = now;
    // Cleared only when a step is due; between steps the last drawing stays up.
    reset();
    const double tw = img_->texture() ? img_->texture()->width() : 1;
    const double th = img_->texture() ? img_->texture()->height() : 1;
    for (auto it = motes_.rbegin(); it != motes_.rend(); ++it) {
        Mote& m = *it;
        m.x += m.sx;
        m.y += m.sy;
        m.alpha -= m.loss;
        if (m.alpha <= 0) setUp(m);
    }
    for (auto it = motes_.rbegin(); it != motes_.rend(); ++it) {
        pf::gpu::Matrix mx;
        // Scale before translate, so the position is not scaled: size 4 from a texture 16 wide
        // gives 0.25.
        mx.scale(tw > 0 ? it->size / tw : 0, th > 0 ? it->size / th : 0);
        mx.translate(it->x, it->y);
        addImage(*img_, it->alpha, mx);
    }
}

void Dust::dispose() {
    if (disposed_) return;
    disposed_ = true;
    removeFromParent();
    run(false);
    // run(false) does nothing when onClock_ is already false; this removal does not depend on that
    // flag.
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(this);
    onClock_ = false;
    if (img_) img_->dispose();
    img_.reset();
    const Dust* self = this;
    std::erase_if(pool_, [self](const std::weak_ptr<Dust>& w) {
        auto d = w.lock();
        return !d || d.get() == self;
    });
    KQuadBatch::dispose();
}
