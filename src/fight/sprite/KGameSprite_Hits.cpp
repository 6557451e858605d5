// KGameSprite: the hit pass (an attacker's boxes, whole body or moving point
// handed to the scene's hit check), the target's side of one test, the
// guard and reach tests, the attacker's confirmation and its follow-ups.
//
// The pass list (`passHItV_`) keeps one record per tested target from the
// first test of an action until the sprite idles ("待机"): the repeat rules
// of an attack (`onHit.hi`, `onHit.mhn`) read it. Cooldown stamps and hit
// points are this sprite's own, kept by record identity, so sprites of one
// symbol never share them.
#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/media/KHitCheck.h"
#include "fight/combat/GameHitCheck.h"
#include "fight/combat/HitEffectLogic.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/BoxRecords.h"
#include "fight/sprite/KGameSprite.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

using namespace fight_detail;

namespace {

// Point (x2 = y2 = 0) inside the box, edges included; a rectangle overlapping
// it, touching edges not counted.
bool touches(double x, double y, double x2, double y2, const AreaBox& b) {
    if (x2 == 0 && y2 == 0) return KHitCheck::checkHitPoint2(b.x, b.y, b.x2, b.y2, x, y);
    return KHitCheck::checkIsHit(x, y, x2, y2, b.x, b.y, b.x2, b.y2);
}
pf::gpu::Point hitPointFor(double x, double y, double x2, double y2, const AreaBox& b) {
    if (x2 == 0 && y2 == 0) return {x, y};
    return KHitCheck::crossPoint(x, y, x2, y2, b.x, b.y, b.x2, b.y2);
}

// A point record as newHitPoint makes it, held by `v` alone: {x, y} in that
// order, a plain object of no class and no shared data.
bool reusablePoint(const pf::Value& v) {
    const std::shared_ptr<pf::Object> o = v.asObject();
    // The copy above is the second holder.
    if (!o || o.use_count() != 2 || o->traits || o->isSharedData() || o->size() != 2) return false;
    const std::string& first = o->props().at(0).first;
    const std::string& second = o->props().at(1).first;
    return first.size() == 1 && first[0] == 'x' && second.size() == 1 && second[0] == 'y';
}

}  // namespace

void KGameSprite::cancelHitTimers() {
    KSetTimeout* t = KSetTimeout::instance();
    if (!t) return;
    for (double* id : {&execAreaTime_, &aldTime_, &onHitTimer_, &evadeTimer_, &tintTimer_, &hitCameraTimer_}) {
        if (*id != 0) t->clearTimeout(*id);
        *id = 0;
    }
}

void KGameSprite::later(double& slot, double ms, std::function<void()> f, bool replace) {
    KSetTimeout* t = KSetTimeout::instance();
    if (!t) return;
    if (replace && slot != 0) t->clearTimeout(slot);
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    double* at = &slot;
    slot = t->setTimeout(
        [weak, this, at, f = std::move(f)] {
            if (!weak.lock() || disposing_) return;
            *at = 0;
            f();
        },
        ms);
}

void KGameSprite::checkAld(int checkTime) {
    KSetTimeout* t = KSetTimeout::instance();
    if (u_area.isNullish() && checkPoint.isNullish() && hitObj_.isNullish()) {
        if (t && aldTime_ != 0) t->clearTimeout(aldTime_);
        aldTime_ = 0;
        return;
    }
    if (checkTime == 0) {
        const double wall = KMovieClip::nowMs();
        if (wall == parentCheckAldTime_) return;
        parentCheckAldTime_ = wall;
        if (t && aldTime_ != 0) t->clearTimeout(aldTime_);
        aldTime_ = 0;
        execAreas();
        return;
    }
    if (aldTime_ != 0 || !t) return;
    const double ts = realTimeScale() > 0 ? realTimeScale() : 1;
    later(aldTime_, checkTime / ts, [this] { checkAld(0); });
}

void KGameSprite::setHitObject(const pf::Value& o) {
    hitObj_ = o;
    execAreas();
}

void KGameSprite::stopHit() {
    hitObj_ = pf::Value::null();
    parentPoint_.reset();
}

void KGameSprite::execAreas(bool isForce) {
    if (movieOnly || disposing_) return;
    // A target's reaction may take this sprite out of the scene and drop
    // the last reference to it: it lives until its pass is over.
    const auto keep = sharedFromThis();
    ++passDepth_;
    runPass(isForce);
    if (--passDepth_ == 0 && framePending_ && !disposing_) {
        framePending_ = false;
        areaHandle(currFrameObj().get("area"));
    }
}

void KGameSprite::runPass(bool isForce) {
    KSetTimeout* t = KSetTimeout::instance();
    if (t && execAreaTime_ != 0) t->clearTimeout(execAreaTime_);
    execAreaTime_ = 0;
    const double wall = KMovieClip::nowMs();
    if (!isForce && !std::isnan(pExecAreaTime_) && wall - pExecAreaTime_ < checkAreaMinTime) return;
    // The held boxes as the pass began, in a vector kept from pass to pass
    // (a pass started inside this one makes its own).
    Lent<pf::Value> lentAttacks(passAttacks_);
    std::vector<pf::Value>& attacks = lentAttacks.v;
    if (pf::Array* a = u_area.arrayPtr()) attacks.assign(a->items().begin(), a->items().end());
    // Group defaults fill what a record lacks, once (the same for every
    // sprite of the symbol, so the shared record may keep them).
    pf::Value groups;
    for (const pf::Value& o : attacks) {
        const BoxDigest* d = digestOf(o);
        if (d ? !d->grouped || d->inGroup : !hasKey(o, "groupName") || flagOf(o, "isInGroup")) continue;
        if (groups.isUndefined()) groups = mcObj().get("groupArea");
        const pf::Value def = groups.get(std::string_view(o.get("groupName").toString()));
        if (pf::Object* d = def.objectPtr()) {
            std::vector<std::pair<std::string, pf::Value>> entries;
            for (const auto& entry : *d) entries.emplace_back(entry.first, entry.second);
            for (const auto& [key, value] : entries)
                if (!o.has(std::string_view(key))) o.set(std::string_view(key), value);
        }
        o.set("isInGroup", true);
    }
    if (!parent()) return;
    flushDebugArea();
    KWorld* w = world();
    GameHitCheck* hc = (isSetWorld_ && w) ? w->hitCheck.get() : nullptr;
    double hi = 0;
    bool landed = false;
    // The records of one check.
    Lent<HitRecord> lentRecords(passRecords_);
    std::vector<HitRecord>& recs = lentRecords.v;
    auto take = [&] {
        for (HitRecord& r : recs) {
            if (r.landed()) landed = true;
            if (auto kg = r.kgs.lock()) passHItV_.put(kg.get(), std::move(r));
        }
        recs.clear();
    };
    const double footY = y_ + jumpY_;
    if (hitObj_.isObject() && hc) {
        hi = readNum(hitObj_.get("onHit").get("hi"), 0);
        if (!parentPoint_) parentPoint_ = pf::gpu::Point{x() + 10 * direction(), footY};
        else parentPoint_->y = footY;
        pf::gpu::Point head{x(), footY - height()};
        const double d = head.x - parentPoint_->x;
        if (std::abs(d) < 10) head.x = parentPoint_->x + (d >= 0 ? 10 : -10);
        const pf::gpu::Point prev = *parentPoint_;
        hc->checkPoint(recs, head, prev.x, prev.y, hitObj_, this, &passHItV_, std::nullopt, frameTime(), hi, true);
        take();
        parentPoint_ = head;
    }
    const bool moving = checkPoint.isObject();
    if (moving && hc) {
        const pf::Value onHit = checkPoint.get("onHit");
        if (onHit.isObject()) hi = readNum(onHit.get("hi"), 0);
        const pf::gpu::Point cur{x(), footY};
        const pf::Value h_o = checkPoint;
        hc->checkPoint(recs, parentPoint_, cur.x, cur.y, h_o, this, &passHItV_, std::nullopt, frameTime(), hi, true);
        take();
        parentPoint_ = cur;
    }
    for (auto it = attacks.rbegin(); it != attacks.rend(); ++it) {
        try {
            const pf::Value& o = *it;
            const AttackOptions opt = attackOptionsOf(o);
            if (opt.typed) continue;
            const double type = numOf(opt.onHit, "type", 0);
            if (type == 2) continue;
            if (opt.past) {
                const std::size_t stuck = pastArr.length();
                if (stuck > 0 && (opt.nhc || type == 1)) continue;
            }
            if (hc) {
                hc->check(recs, o, this, &passHItV_, std::nullopt, frameTime(), &opt);
                take();
            }
        } catch (const std::exception&) {
            recs.clear();  // a failed check adds nothing
        }
        if (disposing_) return;
    }
    if (landed) {
        pExecAreaTime_ = wall;
        gainHitPower();
        if (moving) {
            // A moving point follows up at once.
            const pf::Value onHit = checkPoint.get("onHit");
            if (onHit.isObject()) {
                if (onHit.has("gotoLabel")) {
                    _isHoleMovie = false;
                    gotoAndPlayLabel(onHit.get("gotoLabel").toString());
                }
                if (disposing_) return;
                hitFollowMove(onHit);
                hitCameraZoom(onHit, 1000);
            }
            return;
        }
        spendAttackBoxes(false);
    }
    if (hi != 0) later(execAreaTime_, hi, [this] { execAreas(true); });
}

void KGameSprite::gainHitPower() {
    if (isCurrSkilling()) return;
    auto owner = prop_user.lock();
    KGameSprite* gainer = owner ? owner.get() : this;
    auto meter = gainer->pl.asHost();
    if (!meter || meter->getProperty("powerType").toInt32() != 1) return;
    const pf::Value args[] = {pf::Value(0.05)};
    meter->callMethod("modifyPower", args);
}

void KGameSprite::hitFollowMove(const pf::Value& onHit) {
    const double hmx = readNum(onHit.get("hmx"), 0), hmy = readNum(onHit.get("hmy"), 0);
    KWorld* w = world();
    if ((hmx == 0 && hmy == 0) || !kml || !w) return;
    // The source gravity and friction, not the scaled ones (a time scale
    // would apply twice).
    kml->setMovie(w->formatPower(hmx), w->formatPower(hmy), kml->srcGravity, kml->srcForce, 1, false);
}

void KGameSprite::hitCameraZoom(const pf::Value& onHit, double backMs) {
    if (!onHit.has("hit_c") || onHit.get("hit_c").isNullish()) return;
    KWorld* w = world();
    if (!w || w->isStoryCameraScale || !isMainFollow()) return;
    const double zoom = readNum(onHit.get("hit_c"), NaN);
    if (std::isnan(zoom)) return;
    w->cameraScale2(zoom, 0.08, 0.08);
    later(hitCameraTimer_, std::isnan(backMs) ? 1000 : backMs, [this] { cameraOut(); });
}

void KGameSprite::spendAttackBoxes(bool) {
    pf::Array* a = u_area.arrayPtr();
    if (!a) return;
    auto& items = a->items();
    for (std::size_t i = items.size(); i-- > 0;) {
        if (hasType(items[i])) continue;
        const pf::Value* held = field(items[i], "onHit");
        if (held && held->isObject()) {
            const pf::Value onHit = *held;
            if (isCheckHitCD(onHit)) continue;
            onHitObj = onHit;
            later(onHitTimer_, 10, [this] { delayOnHitCheck(); });
            const double ps = std::isnan(Util::powerScale) ? 1 : Util::powerScale;
            if (onHit.has("hit_cx")) cameraPX = readNum(onHit.get("hit_cx"), 0) * ps;
            if (onHit.has("hit_cy")) cameraPY = readNum(onHit.get("hit_cy"), 0) * ps;
            hitCameraZoom(onHit, readNum(onHit.get("h_c_b"), 1000));
        }
        // Attack boxes are no boxes to be hit on: the hit boxes stay.
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

const std::vector<AreaBox>& KGameSprite::hitBoxes(AreaBox* bounds) {
    // The exact scale, x and drawn y the boxes were last confirmed for
    // answer first: they are finer than the rebuild's key (whole x and y),
    // so a match means the kept boxes are the ones a rebuild would keep.
    const double exact[4] = {scaleX(), scaleY(), pf::gpu::DisplayObject::x(), superY()};
    if (hitBoxesVersion_ != areaVersion_ || !std::equal(exact, exact + 4, hitReachKey_)) {
        const double key[4] = {exact[0], exact[1], std::floor(exact[2]), std::floor(exact[3])};
        if (hitBoxesVersion_ != areaVersion_ || !std::equal(key, key + 4, hitBoxesKey_)) {
            hitBoxes_.clear();
            if (pf::Array* held = u_area.arrayPtr())
                for (const pf::Value& o : held->items()) {
                    if (!hasType(o) || areaTypeOf(o) == 4) continue;
                    if (const AreaBox* b = formatArea(o)) hitBoxes_.push_back(*b);
                }
            hitBounds_ = AreaBox{};
            for (std::size_t i = 0; i < hitBoxes_.size(); ++i) {
                const AreaBox& b = hitBoxes_[i];
                if (i == 0) {
                    hitBounds_ = b;
                    continue;
                }
                hitBounds_.x = std::min(hitBounds_.x, b.x);
                hitBounds_.y = std::min(hitBounds_.y, b.y);
                hitBounds_.x2 = std::max(hitBounds_.x2, b.x2);
                hitBounds_.y2 = std::max(hitBounds_.y2, b.y2);
            }
            // Without a parent nothing normalises; the next look tries again.
            hitBoxesVersion_ = parent() ? areaVersion_ : ~0u;
            std::copy(key, key + 4, hitBoxesKey_);
        }
        std::copy(exact, exact + 4, hitReachKey_);
    }
    if (bounds) *bounds = hitBounds_;
    return hitBoxes_;
}

bool KGameSprite::reachedBy(double x, double y, double x2, double y2) {
    if (hitBoxes().empty()) return false;
    const AreaBox& b = hitBounds_;
    return reachesBox(x, y, x2, y2, b.x, b.y, b.x2, b.y2);
}

pf::Value KGameSprite::checkHit(double x, double y, double x2, double y2, const pf::Value& h_o, KGameSprite* gs,
                                bool isPoint, int hitNum, bool, bool isNoHitCheck) {
    if (!u_area.isArray() || !gs) return pf::Value::null();
    const bool fromLeft = isPerson(*gs) ? !(gs->x() > this->x()) : gs->gameDirection() == 1;
    // Nearest the attacker first: from the left by ascending x, from the
    // right by descending x2.
    const std::vector<AreaBox>& held = hitBoxes();
    if (held.empty()) return pf::Value::null();
    // Several boxes are visited in a sorted list of the held ones (kept for
    // the next test; nothing runs while it is in use); the one that is hit
    // is copied before the hook runs (it may change the held boxes).
    std::vector<const AreaBox*>& boxes = hitBoxOrder_;
    boxes.clear();
    for (const AreaBox& b : held) boxes.push_back(&b);
    if (boxes.size() > 1) {
        if (fromLeft)
            std::stable_sort(boxes.begin(), boxes.end(), [](const AreaBox* a, const AreaBox* b) { return a->x < b->x; });
        else
            std::stable_sort(boxes.begin(), boxes.end(),
                             [](const AreaBox* a, const AreaBox* b) { return a->x2 > b->x2; });
    }
    for (const AreaBox* candidate : boxes) {
        if (!touches(x, y, x2, y2, *candidate)) continue;
        if (isDebugArea) {
            showDebugBox(x, y, x2, y2, 0xFF00CC, 0.2);
            for (const AreaBox* c : boxes) showDebugBox(c->x, c->y, c->x2, c->y2, 0x0000FF, 0.2);
        }
        AreaBox b = *candidate;
        const pf::gpu::Point at = hitPointFor(x, y, x2, y2, b);
        pf::Value p = newHitPoint(at.x, at.y);
        hitLogic(h_o, gs, p, b.o, isPoint, hitNum, isNoHitCheck);
        storeHitPoint(b.o, std::move(p));
        return std::move(b.o);
    }
    return pf::Value::null();
}

pf::Value KGameSprite::checkHitArea(double x, double y, double x2, double y2, const pf::Value& h_o, KGameSprite* gs) {
    pf::Array* held = u_area2.arrayPtr();
    if (!held) return pf::Value::null();
    const std::vector<pf::Value> records = held->items();
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const pf::Value& o = *it;
        if (hasType(o) || o.get("nhc").toBoolean() || o.get("nhac").toBoolean()) continue;
        if (readNum(o.get("onHit").get("type"), 0) == 2) continue;
        const AreaBox* b = formatArea(o);
        if (!b || !touches(x, y, x2, y2, *b)) continue;
        const pf::gpu::Point at = hitPointFor(x, y, x2, y2, *b);
        const pf::Value p = newHitPoint(at.x, at.y);
        storeHitPoint(o, p);
        guardEffect(gs, h_o, p);
        return o;
    }
    return pf::Value::null();
}

void KGameSprite::guardEffect(KGameSprite* gs, const pf::Value& h_o, const pf::Value& p) {
    if (!gs || disposing_) return;
    // Both sides shake; the clash's clip shines at the crossing point.
    auto clip = HitEffectLogic::create()->start(gs, h_o, this, pf::Value::null(), {}, pf::Value::null(), 2, 0, "防御", 8);
    pf::gpu::DisplayObjectContainer* layer = parent();
    if (!clip || !layer) return;
    if (auto blood = clip->getChildByName("血花")) blood->setVisible(false);
    clip->setBlendMode("add");
    clip->setX(p.get("x").toNumber());
    clip->setY(p.get("y").toNumber());
    layer->addChild(clip);
}

bool KGameSprite::checkHitOnly(double x, double y, double x2, double y2, const pf::Value&, KGameSprite*, double) {
    pf::Array* held = u_area.arrayPtr();
    if (!held) return false;
    const std::vector<pf::Value> records = held->items();
    for (const pf::Value& o : records) {
        if (!hasType(o)) continue;
        const AreaBox* b = formatArea(o);
        if (b && touches(x, y, x2, y2, *b)) return true;
    }
    return false;
}

bool KGameSprite::checkHitedObject(const pf::Value& o, const pf::Value& h_o, KGameSprite* gs, int) {
    if (!gs) return true;
    // A box without option text (parsed or not) holds neither key.
    if (holdsOptions(o) && (checkOI("格挡", o) || checkOI("防御", o))) {
        if (isCurrLabel(*gs, "格挡")) {
            checkPoint = pf::Value::null();
            if (checkOI("格挡击破", h_o)) return false;
        }
        if (name().find("道具") != std::string::npos) {
            const pf::Value p = gs->hitPointOf(o);
            if (p.isObject()) moveToX(p.get("x").toNumber());
            if (getIsExistLabel("弹飞")) {
                if (kml) kml->stop();
                checkPoint = pf::Value::null();
                if (!isCurrLabel(*this, "弹飞")) {
                    completeDispose = true;
                    Util::playSound("刀击中铁器" + std::to_string(1 + static_cast<int>(Util::getRandom() * 3)));
                    _isHoleMovie = false;
                    gotoAndPlayLabel("弹飞");
                }
                return false;
            }
        }
    }
    const pf::Value* held = field(h_o, "onHit");
    if (held && held->isObject()) {
        const pf::Value onHit = *held;
        auto owner = prop_user.lock();
        if (owner && !isUgoto_ && onHit.has("u_goto") && !isCurrLabel(*gs, "格挡")) {
            isUgoto_ = true;
            owner->_isHoleMovie = false;
            owner->pushHitGS(std::dynamic_pointer_cast<KGameSprite>(gs->sharedFromThis()));
            owner->gotoAndPlayLabel(onHit.get("u_goto").toString());
        }
        if (onHit.has("gotoLabel") && !onHit.get("gotoLabel").isNullish()) {
            const std::string label = onHit.get("gotoLabel").toString();
            _isHoleMovie = false;
            gotoAndPlayLabel(label);
            if (label == "断裂") {
                checkPoint = pf::Value::null();
                f_label(std::nullopt);
                return false;
            }
        }
    }
    return true;
}

void KGameSprite::pushHitGS(const std::shared_ptr<KGameSprite>& kg) {
    if (!kg) return;
    if (hitGSArr.isNull()) hitGSArr = pf::Value::array();
    pf::Array* a = hitGSArr.arrayPtr();
    if (!a) return;
    for (const pf::Value& v : a->items())
        if (v.asHost().get() == kg.get()) return;
    a->push(pf::Value(std::static_pointer_cast<pf::Host>(kg)));
}

bool KGameSprite::isCheckHitCD(const pf::Value& onHit) {
    if (!onHit.isObject() || !onHit.has("checkCD")) return false;
    const double cd = readNum(onHit.get("checkCD"), 0);
    const double now = engineNow();
    auto found = cdStamps_.find(onHit.identity());
    if (found != cdStamps_.end() && now - found->second < cd) return true;
    cdStamps_[onHit.identity()] = now;
    return false;
}

void KGameSprite::delayOnHitCheck() {
    if (onHitObj.isNullish() || !isPlay()) return;
    if (ai.get("aiType").isString() && ai.get("aiType").toString() == "逃跑") return;
    const pf::Value o = onHitObj;
    if (jumpY_ != 0 && o.has("dtl")) f_label(o.get("dtl").toString());
    if (o.has("gotoLabel") && !o.get("gotoLabel").isNullish()) {
        _isHoleMovie = false;
        gotoAndPlayLabel(o.get("gotoLabel").toString());
    }
    if (!disposing_) hitFollowMove(o);
    onHitObj = pf::Value::null();
}

pf::Value KGameSprite::hitPointOf(const pf::Value& record) const {
    auto found = hitPoints_.find(record.identity());
    return found == hitPoints_.end() ? pf::Value::null() : found->second;
}

pf::Value KGameSprite::newHitPoint(double x, double y) {
    pf::Value p = std::exchange(spareHitPoint_, pf::Value());
    if (pf::Object* o = p.objectPtr()) {
        // Held here alone, {x, y} in that order (reusablePoint).
        auto entry = o->props().begin();
        entry->second.setNumber(x);
        (++entry)->second.setNumber(y);
        return p;
    }
    return pf::Value::object({{"x", x}, {"y", y}});
}

void KGameSprite::storeHitPoint(const pf::Value& record, pf::Value p) {
    const void* id = record.identity();
    if (!id) return;
    auto [it, fresh] = hitPoints_.try_emplace(id);
    pf::Value old = std::exchange(it->second, std::move(p));
    if (!fresh && reusablePoint(old)) spareHitPoint_ = std::move(old);
}
