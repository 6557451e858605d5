// WinkMoveLogic: the blink move.
#include "fight/sprite/WinkMoveLogic.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/gpu/ColorMatrixFilter.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Matrix.h"
#include "platform/gpu/RenderTexture.h"
#include "platform/gpu/Tween.h"

namespace {

// The sprite's place and alpha as the arrival tween moves them: the x goes
// through the sprite's own x setter (borders, floor check, camera).
class BlinkTarget : public pf::Host {
public:
    // Runs a blink: the sprite vanishes, travels hidden to another x and line while afterimages of
    // it fade towards the same place, and gets control back on arrival. Control goes from start,
    // through an optional opening animation, to vanish, which takes the snapshot and builds the
    // tweens. The travel tween ends in arrive, the longest fade in cleanUp. arrived_ links them:
    // while it is false the blink still holds the sprite's pause, attack and border settings, and
    // cleanUp must give them back.
    explicit BlinkTarget(std::weak_ptr<KGameSprite> kg) : kg_(std::move(kg)) {
        if (auto s = kg_.lock()) {
            x_ = s->x();
            alpha_ = s->alpha();
        }
    }
    std::string_view className() const override { return "BlinkTarget"; }
    bool hasProperty(std::string_view n) const override { return n == "x" || n == "alpha"; }
    // Answers from the stored values, not the sprite, so limits applied by the sprite's x setter
    // do not feed back into the tween.
    pf::Value getProperty(std::string_view n) const override { return pf::Value(n == "x" ? x_ : alpha_); }
    bool setProperty(std::string_view n, const pf::Value& v) override {
        auto s = kg_.lock();
        // A write for a sprite that is gone or going is dropped but still reported as handled.
        if (!s || s->isDisposing()) return true;
        if (n == "x") {
            x_ = v.toNumber();
            s->setX(x_);
        } else {
            alpha_ = v.toNumber();
            s->setAlpha(alpha_);
        }
        return true;
    }

private:
    std::weak_ptr<KGameSprite> kg_;
    double x_ = 0, alpha_ = 0;
};

constexpr double kDelay = 0.3;
constexpr double kSnapshotScale = 0.5;

// An unset (NaN) power scale counts as 1, so that the reach in vanish stays a number.
double ps() { return std::isnan(Util::powerScale) ? 1 : Util::powerScale; }

}  // namespace

std::optional<WinkMoveLogic::Snapshot> WinkMoveLogic::snapshot(KGameSprite& kg) {
    const pf::gpu::Rectangle b = kg.getBounds(&kg);
    // Empty bounds cannot make a texture, so there is no snapshot.
    if (!(b.width > 0 && b.height > 0)) return std::nullopt;
    const double s = kSnapshotScale;
    auto t = std::make_shared<pf::gpu::RenderTexture>(std::ceil(b.width * s), std::ceil(b.height * s));
    if (!t->isValid()) return std::nullopt;
    pf::gpu::Matrix m;
    // Moves the top left of the bounds to the origin before scaling: with b.x -50 and scale 0.5,
    // -50 lands on 0. Scaling first would leave the offset at full size.
    m.translate(-b.x, -b.y);
    m.scale(s, s);
    const double alpha = kg.alpha();
    // Drawn at full alpha whatever the sprite's own is, which is put back before the result is
    // tested, so a failed draw restores it too.
    kg.setAlpha(1);
    const bool drawn = t->draw(kg, m);
    kg.setAlpha(alpha);
    if (!drawn) {
        t->dispose();
        return std::nullopt;
    }
    return Snapshot{t, b.x, b.y, s};
}

WinkMoveLogic::WinkMoveLogic(const std::shared_ptr<KGameSprite>& kg) : kg_(kg) {}

WinkMoveLogic::~WinkMoveLogic() {
    // Off the clock, the tweens stop moving a sprite that outlives this object.
    for (auto& t : tv_)
        if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(t.get());
}

void WinkMoveLogic::start(double toX, int line, pf::Fn finRet) {
    auto kg = kg_.lock();
    if (!kg || kg->isDie || kg->isDisposing()) return;
    // A running blink is ended first, so its tweens and images go and an unarrived sprite gets its
    // settings back before new ones are saved.
    if (isStarting_) cleanUp();
    stopListening();
    toX_ = toX;
    line_ = line;
    finRet_ = std::move(finRet);
    if (!kg->isUnderAttack() && kg->getIsExistLabel("瞬移开始")) {
        kg->_isHoleMovie = false;
        kg->gotoAndPlayLabel("瞬移开始");
        // The vanishing waits for the next label start or the end of a pass.
        std::weak_ptr<WinkMoveLogic> self = weak_from_this();
        auto go = [self](pf::gpu::Event&) {
            if (auto me = self.lock()) me->vanish();
        };
        // Added after the jump to the start label, so events sent during that jump do not reach
        // it. Whichever event comes first calls vanish, which removes both listeners.
        labelId_ = kg->addEventListener(KMovieClip::EVENT_GOTOANDPLAYLABEL, go);
        completeId_ = kg->addEventListener(KMovieClip::EVENT_FRAME_COMPLETE, go);
        return;
    }
    vanish();
}

void WinkMoveLogic::stopListening() {
    auto kg = kg_.lock();
    if (!kg) return;
    // A default id means nothing is registered. The ids are reset below, so repeated calls do no
    // harm.
    if (labelId_ != pf::gpu::EventListenerId{}) kg->removeEventListener(KMovieClip::EVENT_GOTOANDPLAYLABEL, labelId_);
    if (completeId_ != pf::gpu::EventListenerId{}) kg->removeEventListener(KMovieClip::EVENT_FRAME_COMPLETE, completeId_);
    if (endLabelId_ != pf::gpu::EventListenerId{}) kg->removeEventListener(KMovieClip::EVENT_GOTOANDPLAYLABEL, endLabelId_);
    labelId_ = completeId_ = endLabelId_ = {};
}

void WinkMoveLogic::vanish() {
    stopListening();
    auto kg = kg_.lock();
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (!kg || kg->isDisposing() || !clock) return;
    // Taken before the sprite is hidden or paused, so a failure returns with those settings
    // untouched.
    std::optional<Snapshot> snap = snapshot(*kg);
    if (!snap) return;
    texture_ = snap->t;
    isStarting_ = true;
    // Saved only when no earlier blink still holds the sprite; otherwise the blink's own values
    // would be taken for the sprite's.
    if (arrived_) {
        wasPaused_ = kg->isPause();
        wasNoUnderAttack_ = kg->isNoUnderAttack;
        wasCheckBorder_ = kg->isCheckBorder;
    }
    arrived_ = false;
    kg->pause(true);
    kg->isNoUnderAttack = true;
    kg->setAlpha(0);
    kg->isCheckBorder = false;
    if (!cf_) {
        cf_ = std::make_shared<pf::gpu::ColorMatrixFilter>();
        cf_->adjustBrightness(1);
    }
    KWorld* world = kg->world();
    const double p = ps();
    // NaN asks for a random place between the borders, half a width in from each: borders 0 and
    // 1000, halfX 50 and a draw of 0.25 give 275. A missing border is replaced by the sprite's x.
    if (std::isnan(toX_)) {
        const double half = std::isnan(kg->halfX) ? 0 : kg->halfX;
        const double left = world && !std::isnan(world->leftBorder) ? world->leftBorder : kg->x();
        const double right = world && !std::isnan(world->rightBorder) ? world->rightBorder : kg->x();
        toX_ = left + half + (right - left - 2 * half) * Util::getRandom();
        const double reach = 2000 * p;
        // At power scale 1, a sprite at 500 with a target of 3500 goes to 2500.
        if (std::fabs(toX_ - kg->x()) > reach) toX_ = kg->x() + (toX_ > kg->x() ? reach : -reach);
    }
    // The sprite's own way there.
    std::weak_ptr<WinkMoveLogic> self = weak_from_this();
    // Made after the alpha was set to 0, which BlinkTarget reads as its start, so the sprite fades
    // in. With the delay it arrives after 1.3 s.
    auto move = std::make_shared<pf::gpu::Tween>(std::make_shared<BlinkTarget>(kg), 1.0, "easeOut");
    move->setDelay(kDelay);
    move->animate("x", toX_);
    move->animate("alpha", 1);
    std::weak_ptr<KGameSprite> weakKg = kg;
    move->setOnUpdate([weakKg] {
        auto s = weakKg.lock();
        if (s && s->isCameraFollow)
            if (KWorld* w = s->world()) w->flushCamera();
    });
    move->setOnComplete([self] {
        if (auto me = self.lock()) me->arrive();
    });
    tv_.push_back(move);
    // The afterimages where the sprite stood.
    pf::gpu::DisplayObjectContainer* parent = kg->parent();
    const double s = snap->s;
    for (int i = 0; i < kImages; ++i) {
        auto img = std::make_shared<pf::gpu::Image>(texture_);
        // The pivot in snapshot pixels: pivot 0 with snap x -50 at 0.5 gives 25. Dividing the
        // scale by s below brings the half-size picture back to full size.
        img->setPivotX((kg->pivotX() - snap->x) * s);
        img->setPivotY((kg->pivotY() - snap->y) * s);
        img->setScaleX(kg->scaleX() / s);
        img->setScaleY(kg->scaleY() / s);
        img->setX(kg->x());
        img->setY(kg->superY());
        img->setTouchable(false);
        img->setFilter(cf_);
        if (parent) parent->addChild(img);
        imgCatch_.push_back(img);
    }
    // The line it comes out on.
    const int newLine = line_ == -1 ? (Util::getRandom() < 0.5 ? 2 : 1) : line_;
    // The images took the old line's y above; toY, read after the change, is the new line's.
    kg->line(newLine);
    const double toY = kg->superY();
    double time = 1.0;
    // From the last image added to the first, the fades take 1.0 s, 1.05 s and so on up to 1.5 s.
    // The first image's fade is the longest, so cleanUp hangs on it.
    for (auto it = imgCatch_.rbegin(); it != imgCatch_.rend(); ++it, time += 0.05) {
        auto fade = std::make_shared<pf::gpu::Tween>(*it, std::min(time, 1.5), "easeOut");
        fade->setDelay(kDelay);
        fade->fadeTo(0);
        fade->moveTo(toX_, toY);
        if (std::next(it) == imgCatch_.rend())
            fade->setOnComplete([self] {
                if (auto me = self.lock()) me->cleanUp();
            });
        tv_.push_back(fade);
    }
    clock->add(move);
    // Starts at 1 because tv_[0] is the travel tween added just above, which needs tv_ to be empty
    // when vanish begins.
    for (std::size_t i = 1; i < tv_.size(); ++i) clock->add(tv_[i]);
}

void WinkMoveLogic::arrive() {
    auto kg = kg_.lock();
    if (!kg || kg->isDisposing()) return;
    // From here cleanUp leaves pause, attack and border settings alone, so it cannot undo those
    // set below.
    arrived_ = true;
    kg->isNoUnderAttack = false;
    kg->pause(false);
    kg->isCheckBorder = true;
    KWorld* world = kg->world();
    double g = kg->kml ? kg->kml->gravity : 0;
    // Gravity that is NaN or 0 is replaced by the world's, so the move started below can bring the
    // sprite down.
    if (std::isnan(g) || g == 0) g = world ? world->gravity : 0;
    const double force = world ? world->force : 0;
    if (kg->getIsExistLabel("瞬移结束")) {
        kg->jumpY(0);
        kg->_isHoleMovie = false;
        kg->gotoAndPlayLabel("瞬移结束");
        if (kg->kml) kg->kml->setMovie(0, 0, g, force);
        std::weak_ptr<WinkMoveLogic> self = weak_from_this();
        // Added after the jump to the end label, so finRet waits for the next label start.
        endLabelId_ = kg->addEventListener(KMovieClip::EVENT_GOTOANDPLAYLABEL, [self](pf::gpu::Event&) {
            if (auto me = self.lock()) {
                me->stopListening();
                me->callFinRet();
            }
        });
        return;
    }
    // Without an end animation the vertical speed is kept and the horizontal one dropped.
    if (kg->kml) kg->kml->setMovie(0, kg->kml->yp, g, force);
    callFinRet();
}

void WinkMoveLogic::callFinRet() {
    // Taken out before the call, so it runs once, and a callback that calls start again can store
    // a new finRet_ safely from being cleared here.
    pf::Fn f = std::move(finRet_);
    finRet_ = {};
    if (!f) return;
    try {
        f();
    } catch (const std::exception& e) {
        Log::debug(std::string("magicMove finRet:") + e.what());
    }
}

void WinkMoveLogic::cleanUp() {
    // The tweens leave the clock before the images and texture they work on are disposed.
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock())
        for (auto& t : tv_) clock->remove(t.get());
    tv_.clear();
    for (auto& img : imgCatch_) Util::disposeDisplay(img);
    imgCatch_.clear();
    if (cf_) cf_->dispose();
    cf_.reset();
    if (texture_) texture_->dispose();
    texture_.reset();
    auto kg = kg_.lock();
    if (kg && !kg->isDisposing()) {
        kg->setAlpha(1);
        if (!arrived_) {
            // The blink never arrives: the sprite gets back what it gave.
            kg->pause(wasPaused_);
            kg->isNoUnderAttack = wasNoUnderAttack_;
            kg->isCheckBorder = wasCheckBorder_;
        }
    }
    // Lets the next vanish save the sprite's settings afresh.
    arrived_ = true;
    isStarting_ = false;
}

void WinkMoveLogic::dispose() {
    stopListening();
    cleanUp();
    // Dropped without being called.
    finRet_ = {};
}
