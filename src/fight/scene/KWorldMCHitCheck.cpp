// KWorldMCHitCheck: attacks hit the scene's hittable objects.
#include "fight/scene/KWorldMCHitCheck.h"

#include <cmath>

#include "engine/foundation/Log.h"
#include "engine/media/KHitCheck.h"
#include "engine/movie/ExecKScript.h"
#include "engine/movie/KMovieClip.h"
#include "fight/combat/HitEffectLogic.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"

namespace {
// Idle records are dropped after this long.
constexpr double kIdleMs = 20000;
constexpr double kDefaultInterval = 500;
constexpr int kDefaultHits = 4;
}  // namespace

// Looks for an earlier record of the same hit first, then tests the geometry, and only then notes
// the hit. A miss therefore neither restarts the waiting time nor uses up one of the allowed hits.
bool KWorldMCHitCheck::check(double x, double y, double x2, double y2, const pf::Value& h_o, KGameSprite* gs,
                             const pf::Value& ao, double hi) {
    if (!gs || !world_ || h_o.get("nhc").toBoolean()) return false;
    if (hi == 0 || std::isnan(hi)) hi = kDefaultInterval;
    const pf::Value onHit = h_o.get("onHit");
    const double limit = onHit.isObject() ? onHit.get("mhn").toNumber() : 0;
    const double now = KMovieClip::nowMs();
    Record* noted = nullptr;
    std::size_t notedAt = 0;
    // Walks from the back so that erasing entry i does not shift the entries still to be visited.
    // Stale records are dropped on the way.
    for (std::size_t i = records_.size(); i-- > 0;) {
        Record& r = records_[i];
        auto attacker = r.gs.lock();
        // All three must be the same objects, so another box of the same attacker has its own time
        // and count.
        if (attacker.get() == gs && r.ao.identity() == ao.identity() && r.h_o.identity() == h_o.identity()) {
            // With hi 500 and a hit at 1000, a check at 1300 is refused and one at 1500 passes. A
            // limit of 0 means no limit, and a record that has reached its limit goes on refusing
            // until it is dropped.
            if (now - r.hitTime < hi || (limit > 0 && r.hitNum >= limit)) return false;
            noted = &r;
            notedAt = i;
            continue;
        }
        if (now - r.hitTime > kIdleMs || !attacker || attacker->isDisposing() || !attacker->stage()) {
            records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(i));
            // Erasing a lower entry moves the noted record down one place, for instance from 5 to
            // 4, so its pointer has to be taken again.
            if (noted && notedAt > i) noted = &records_[--notedAt];
        }
    }
    const double ax = ao.get("x").toNumber(), ay = ao.get("y").toNumber();
    const double ax2 = ao.get("x2").toNumber(), ay2 = ao.get("y2").toNumber();
    const bool isPoint = x2 == 0 && y2 == 0;
    if (isPoint) {
        if (!KHitCheck::checkHitPoint(ax, ay, ao.get("w").toNumber(), ao.get("h").toNumber(), {x, y})) return false;
    } else if (!KHitCheck::checkIsHit(x, y, x2, y2, ax, ay, ax2, ay2)) {
        return false;
    }
    const pf::gpu::Point p = isPoint ? pf::gpu::Point{x, y} : KHitCheck::crossPoint(x, y, x2, y2, ax, ay, ax2, ay2);
    if (noted) {
        noted->hitTime = now;
        ++noted->hitNum;
    } else {
        // The record holds the attacker weakly, so it does not keep a removed sprite alive; the
        // loop above drops it once the pointer is dead.
        records_.push_back({std::static_pointer_cast<KGameSprite>(gs->sharedFromThis()), ao, h_o, now, 1});
    }
    const std::string effect = KGameSprite::checkOI("冲撞", h_o) ? "打击效果" : "刀打击效果";
    // An area record without a clip still counts as a hit and returns true, but has no effect,
    // event, script call or label change.
    if (!ao.get("km").isNullish()) {
        // The effect, the event and the script call each have their own guard, so a failure in one
        // is logged and the next still runs.
        try {
            const int num = onHit.isObject() && onHit.has("hsn") ? onHit.get("hsn").toInt32() : kDefaultHits;
            hitEffect(*gs, h_o, ao, p.x, p.y, effect, num);
        } catch (const std::exception& e) {
            Log::debug(std::string("worldHitEffectErr:") + e.what(), Log::ERROR);
        }
        try {
            gs->dispatchEventWith(KGameSprite::EVENT_ATTACK_WORLD, false,
                                  pf::Value::object({{"ho", h_o}, {"uo", ao}}));
        } catch (const std::exception& e) {
            Log::debug(std::string("worldHitEventErr:") + e.what(), Log::ERROR);
        }
        try {
            // Takes the clip named by the area itself, not the record's km; without one no script
            // is told.
            auto clip = ao.get("o").get("km").asHost<KMovieClip>();
            if (clip && clip->eck)
                if (auto script = clip->eck->getCurrKScript().asHost()) {
                    const pf::Value args[] = {h_o, ao, pf::Value(std::static_pointer_cast<pf::Host>(gs->sharedFromThis()))};
                    script->callMethod("onHit", args);
                }
        } catch (const std::exception& e) {
            Log::debug(std::string("worldHitScriptErr:") + e.what(), Log::ERROR);
        }
        if (onHit.isObject()) {
            const pf::Value label = onHit.get("gotoLabel");
            if (label.isString()) {
                const auto current = gs->getCurrLabel();
                // A label that is already playing is left to run on, so repeated hits do not
                // restart it.
                if (!current || *current != label.toString()) {
                    gs->_isHoleMovie = false;
                    gs->gotoAndPlayLabel(label.toString());
                }
            }
            if (onHit.get("hitTurnDirect").toBoolean() || h_o.get("hitTurnDirect").toBoolean()) gs->turnDirection();
        }
    }
    return true;
}

void KWorldMCHitCheck::hitEffect(KGameSprite& gs, const pf::Value& h_o, const pf::Value& ao, double x, double y,
                                 const std::string& mcName, int num) {
    auto movie = ao.get("km").asHost<KMovieClip>();
    if (!movie) return;
    const pf::Value point = pf::Value::object({{"x", x}, {"y", y}});
    auto clip = HitEffectLogic::create()->start(&gs, h_o, movie.get(), ao, {}, pf::Value::null(), num, 0, mcName, 0,
                                                20, point);
    // The point is used as a position in the attacker's parent, so an attacker without a parent
    // gets no placed clip.
    if (clip && gs.parent()) {
        clip->setX(x);
        clip->setY(y);
        gs.parent()->addChild(clip);
    }
}

void KWorldMCHitCheck::dispose() {
    records_.clear();
    // With world_ null, check refuses every later call.
    world_ = nullptr;
}
