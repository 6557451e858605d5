// KGameSprite: what the sprite itself does when it is hit or about to be
// hit, below the persons' own hit resolution: the hit state with its random
// evade, the knock move and red flash of a scripted hit, the under-attack
// event with its listeners and the fixed damage of simple attackers, the
// pull towards a projectile's owner, the defence test and the label at the
// top of a jump.
#include <cmath>
#include <exception>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/BoxRecords.h"
#include "fight/sprite/KGameSprite.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Tween.h"

using namespace fight_detail;

namespace {

// The centre of the box a pull uses on the shown frame, in the parent layer:
// the first action box of the frame, or its only area.
std::optional<pf::gpu::Point> pullPoint(KGameSprite& s, pf::Value* box) {
    const pf::Value areas = s.currFrameObj().get("area");
    pf::Array* a = areas.arrayPtr();
    // Without areas or without a parent there is no layer to express a point in, so the caller
    // gets no point.
    if (!a || a->length() == 0 || !s.parent()) return std::nullopt;
    pf::Value found = pf::Value::null();
    for (const pf::Value& o : a->items())
        if (o.get("areaType").toInt32() == 4) {
            found = o;
            break;
        }
    // A single area serves whatever its type; several areas without one of type 4 give no point.
    if (found.isNull() && a->length() == 1) found = a->items()[0];
    if (!found.isObject()) return std::nullopt;
    if (box) *box = found;
    // The shift halves in whole numbers: x 10 and w 25 give 10 + 12 = 22.
    const double cx = found.get("x").toNumber() + (found.get("w").toInt32() >> 1);
    const double cy = found.get("y").toNumber() + (found.get("h").toInt32() >> 1);
    // The matrix up to the parent includes the sprite's scale and mirroring, so points of two
    // sprites in the same layer can be compared.
    return s.getTransformationMatrix(s.parent()).transformPoint(cx, cy);
}

}  // namespace

// False just clears the state. True first ends what the sprite was doing and then gives it a
// chance to evade; when that succeeds the state stays false, so setting true does not guarantee
// that it reads true afterwards.
void KGameSprite::isUnderAttack(bool v) {
    if (!v) {
        pkm = pf::Value::null();
        hitStop = false;
        isUnderAttack_ = false;
        return;
    }
    // What the sprite was doing ends.
    actArr = pf::Value::null();
    finAct();
    isBinded = false;
    cancelPastFun();
    ghostStop();
    if (!noAutoCameraP) {
        cameraPX = 0;
        cameraPY = 0;
    }
    if (bufferTimeScale_ != 1) bufferTimeScale_ = 1;
    hitGSArr = pf::Value::null();
    clearAttackHitNum();
    clearBufferAction();
    delaySo = pf::Value::null();

    const pf::Value property = mcObj().get("property");
    // The clip must carry an evade chance and at least one of the three evade labels; any of the
    // states tested here rules it out.
    const bool canEvade = property.has("evade") && !isDie && !isXuanyuning && !isNoEvade && !p_kgs.lock() &&
                          !isCurrLabel(*this, "弹刀");
    const bool dodge = getIsExistLabel("闪避"), back = getIsExistLabel("后跳"), blink = getIsExistLabel("瞬移结束");
    if (canEvade && (dodge || back || blink)) {
        const double now = engineNow();
        // At most one roll in 100 ms: hits that arrive close together do not each give a new
        // chance. The time is stamped before the roll, so a failed roll counts as well. NaN means
        // there was no roll yet.
        if (std::isnan(parentCheckJumpBackCD_) || now - parentCheckJumpBackCD_ >= 100) {
            parentCheckJumpBackCD_ = now;
            const double cd = readNum(property.get("evadeCD"), 0);
            // The cooldown runs from evadeTime_, which timeoutEvadeFin sets when a dodge or leap
            // ends: with evadeCD 2000 and an end at 10000, the next evade is possible from 12000.
            const bool ready = std::isnan(evadeTime_) || now - evadeTime_ >= cd;
            if (ready && Util::randomProbability(static_cast<int>(readNum(property.get("evade"), 0)))) {
                if (dodge || back) {
                    onHitHostTime = NaN;
                    _isHoleMovie = false;
                    unBind();
                    evadeFlash();
                    f_label(std::nullopt);
                    if (dodge) gotoAndPlayLabel("闪避");
                    else if (getIsExistLabel("跳") && jumpY_ != 0) gotoAndPlayLabel("跳");
                    else gotoAndPlayLabel("后跳");
                    // Backed against the camera's edge, a person leaps to the other line.
                    if (!dodge && !disposing_)
                        if (KWorld* w = world()) {
                            // The distance to the camera edge at the sprite's back, which is the
                            // left edge when it faces right. At scale 1 a sprite facing right, 300
                            // from the left edge, is under the limit of 500 and changes line.
                            const double behind = gameDirection() == 1 ? x() - w->getCameraLeft() : w->getCameraRight() - x();
                            const double ps = std::isnan(Util::powerScale) ? 1 : Util::powerScale;
                            if (behind < static_cast<int>(500 * ps)) frameJumpLine();
                        }
                    // Changing the label or the line can end the sprite; no flags, listener or
                    // timer may be left on it then.
                    if (disposing_) return;
                    // From here on the evade state stays in force until timeoutEvadeFin takes it
                    // back.
                    isNoUnderAttack = true;
                    hitStop = false;
                    isCheckBorder = false;
                    ghostStart();
                    // Ends at the next label change (but "跳") and at the latest 3 s later.
                    if (evadeListening_) removeEventListener(EVENT_GOTOANDPLAYLABEL, evadeListener_);
                    evadeListening_ = true;
                    // Added after the evade's own label has been started, so that this label
                    // change does not end the evade at once.
                    evadeListener_ = addEventListener(EVENT_GOTOANDPLAYLABEL, [this](pf::gpu::Event& e) {
                        if (disposing_) return;
                        if (e.data().isString() && e.data().toString() == "跳") return;
                        timeoutEvadeFin();
                    });
                    later(evadeTimer_, 3000, [this] { timeoutEvadeFin(); });
                } else {
                    // The blink has no closing step here, so its cooldown starts right away.
                    evadeTime_ = now;
                    magicMove();
                }
                pkm = pf::Value::null();
                isUnderAttack_ = false;
                return;
            }
        }
    }
    isUnderAttack_ = true;
}

// Reached from the label listener or from the timer, whichever comes first. It cancels both, so
// one evade is closed once.
void KGameSprite::timeoutEvadeFin() {
    if (KSetTimeout* t = KSetTimeout::instance(); t && evadeTimer_ != 0) t->clearTimeout(evadeTimer_);
    evadeTimer_ = 0;
    isNoUnderAttack = false;
    isCheckBorder = true;
    // Counting from the end of the evade means its own length does not use up the cooldown.
    evadeTime_ = engineNow();
    if (evadeListening_) removeEventListener(EVENT_GOTOANDPLAYLABEL, evadeListener_);
    evadeListening_ = false;
    ghostStop();
    play();
    // An evade that ends in the air has to go back to falling. That step may dispose the sprite,
    // so it is tested again before follow().
    if (isFly() && !disposing_) {
        checkFallAction(true);
        if (!disposing_) follow();
    }
}

void KGameSprite::evadeFlash() {
    pf::gpu::DisplayObjectContainer* layer = parent();
    const pf::Value lib = KAssetManager::getInstance().getLibObj("effect.kmc");
    if (!layer || !lib.get("mcObjs").has("顶招")) return;
    auto clip = KMovieClip::create(lib, "顶招");
    if (!clip) return;
    clip->setX(x());
    // Half the height above the feet, jump included: a height of 181 lifts the clip by 90. It is
    // added to the layer and not to the sprite, so it stays on the spot while the sprite moves
    // away.
    clip->setY(y_ + jumpY_ - (static_cast<int>(height()) >> 1));
    clip->completeDispose = true;
    layer->addChild(clip);
    clip->play();
}

void KGameSprite::underAttack(const pf::Value& hitObj, const pf::Value&, KGameSprite* gs) {
    const pf::Value o = hitObj.get("o");
    const pf::Value onHit = hitObj.get("onHit");
    if (o.isObject() && onHit.isObject() && (onHit.has("hox") || onHit.has("hoy"))) {
        // The knock values for this scale are derived once and kept on the record.
        const std::string key = "o_" + pf::numberToString(scale());
        pf::Value knock = onHit.get(std::string_view(key));
        if (!knock.isObject()) {
            knock = pf::Value::object({{"hox", readNum(onHit.get("hox"), 0)}, {"hoy", readNum(onHit.get("hoy"), 0)}});
            onHit.set(std::string_view(key), knock);
        }
        // The fall label defaults to "空中". f_label is cleared when this hit brings none, so that
        // of an earlier hit does not linger.
        d_label = onHit.has("d_label") ? onHit.get("d_label").toString() : std::string("空中");
        f_label(onHit.has("f_label") ? std::optional<std::string>(onHit.get("f_label").toString()) : std::nullopt);
        if (kml) {
            KWorld* w = world();
            // The sign depends on both sides: an attacker facing 1 and a sprite facing -1 turn hox
            // 10 into -10, while two facing the same way keep 10. Without an attacker its factor
            // is 1.
            kml->setMovie(knock.get("hox").toNumber() * (gs ? gs->gameDirection() : 1) * gameDirection(),
                          knock.get("hoy").toNumber(), w ? w->gravity : NaN, w ? w->force : NaN);
        }
    }
    // Type 2 leaves out the red flash alone; the knock above has already been applied.
    if (readNum(onHit.get("type"), 0) == 2) return;
    hitTint_ = 0xFF0000;
    color(0xFF0000);
    // A later hit does not push the return back: each flash ends 300 ms after it began.
    later(tintTimer_, 300,
          [this] {
              // White is the neutral tint, so the texture shows its own colours again.
              hitTint_ = 0xFFFFFF;
              color(0xFFFFFF);
          },
          false);
}

// Adding the same function twice keeps one entry, which is why the removal below can stop at its
// first match.
void KGameSprite::addUnderAttackListener(const pf::Fn& f) {
    for (const pf::Fn& g : underAttackCatch_)
        if (g == f) return;
    underAttackCatch_.push_back(f);
}

void KGameSprite::removeUnderAttackListener(const pf::Fn& f) {
    for (auto it = underAttackCatch_.begin(); it != underAttackCatch_.end(); ++it)
        if (*it == f) {
            underAttackCatch_.erase(it);
            return;
        }
}

void KGameSprite::underAttackHandle(const pf::Value& data) {
    // An afterimage for each hit received (uata).
    if (ghostPerHit_ && ghostObj.get("uata").toBoolean()) ghostOnce();
    auto gs = data.get("gs").asHost<KGameSprite>();
    if (gs && !std::isnan(gs->minHitNum)) {
        // With minHitNum 10, maxHitNum 20 and a random value of 0.55 the damage is 10 + floor(5.5)
        // = 15. Without a maximum it is exactly the minimum, and a NaN minimum means this attacker
        // deals no fixed damage here.
        double num = gs->minHitNum;
        if (!std::isnan(gs->maxHitNum)) num += std::floor((gs->maxHitNum - gs->minHitNum) * Util::getRandom());
        modifyHP(-num);
        if (isShowUnderAttackHitNum) addHitNum(gs.get(), data);
    }
    // The copy lets a listener add or remove listeners while the loop runs; such changes take
    // effect from the next hit. The last one added is called first.
    const std::vector<pf::Fn> listeners = underAttackCatch_;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        // An exception from one listener is logged and the others still get the event.
        try {
            const pf::Value args[] = {data};
            it->call(args);
        } catch (const std::exception& e) {
            Log::debug(std::string("underAttackListener:") + e.what());
        }
    }
}

// Called on the one who pulls; `target` is pulled. Nothing happens unless the target has the label
// "被吸中" and the owner's label contains "吸".
void KGameSprite::hitGotoAndPlayLabel(KGameSprite* target, const std::string& label) {
    if (!target || !target->getIsExistLabel("被吸中") || label.find("吸") == std::string::npos) return;
    target->_isHoleMovie = false;
    // The target changes label before its box is read, because pullPoint uses the frame shown at
    // that moment. The same holds for the owner below.
    target->gotoAndPlayLabel("被吸中");
    std::optional<pf::gpu::Point> offset;
    // The way from the box centre to the sprite's own position. Adding it to the goal brings the
    // box there, not the feet: with x 200 and a centre at 210 it is -10, so a goal of 300 puts the
    // sprite at 290.
    if (auto from = pullPoint(*target, nullptr))
        offset = pf::gpu::Point{target->x() - from->x, target->floorY() - from->y};
    // Its own motion would go on moving the target against the pull.
    if (target->kml) target->kml->stop();
    _isHoleMovie = false;
    gotoAndPlayLabel(label);
    pf::Value box = pf::Value::null();
    auto to = pullPoint(*this, &box);
    if (!to && !offset) return;
    // Without a box on the owner's frame the point found on the target's is used.
    pf::gpu::Point dest = to ? *to : pf::gpu::Point{target->x() - offset->x, target->floorY() - offset->y};
    // When the owner has no box, the goal was the target's own box centre, and adding the offset
    // gives back its present position, so it stays in place.
    if (offset) dest = pf::gpu::Point{dest.x + offset->x, dest.y + offset->y};
    pf::gpu::DisplayObjectContainer* layer = parent();
    if (layer && target->parent() == layer) {
        const int mine = layer->getChildIndex(this), theirs = layer->getChildIndex(target);
        // A box marked "后" puts the owner behind the target, any other in front. A higher child
        // index is drawn later, so the two swap when their order is the wrong way round.
        const bool behindFront = box.isObject() && box.get("oi").isString() && box.get("oi").toString() == "后";
        if ((behindFront && theirs < mine) || (!behindFront && theirs > mine)) layer->swapChildren(this, target);
    }
    // Half a second, easing in: x and the height together, the x update
    // (boxes, camera, passes) on every step; a pull still running gives way.
    target->stopPull();
    // Both ends are held weakly, since either sprite may be gone before the half second is over.
    std::weak_ptr<pf::gpu::DisplayObject> weakOwner = sharedFromThis(), weakTarget = target->sharedFromThis();
    auto finish = [weakOwner, weakTarget, label] {
        auto t = std::static_pointer_cast<KGameSprite>(weakTarget.lock());
        if (t && !t->isDisposing()) {
            t->pullT_.reset();
            if (t->getIsExistLabel("被吸中结束")) {
                // The height reached by the pull is put back after the label change.
                const double keep = t->jumpY();
                t->gotoAndPlayLabel("被吸中结束");
                if (!t->isDisposing()) t->jumpY(keep);
            }
        }
        auto o = std::static_pointer_cast<KGameSprite>(weakOwner.lock());
        if (o && !o->isDisposing()) o->gotoAndPlayLabel(label + "结束");
    };
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (!clock) {
        // Without a clock the target is moved in one step and the end labels follow at once.
        target->moveToX(dest.x);
        target->jumpY(dest.y - target->floorY());
        finish();
        return;
    }
    auto tween = std::make_shared<pf::gpu::Tween>(std::static_pointer_cast<pf::Host>(target->sharedFromThis()), 0.5,
                                                  "easeIn");
    tween->animate("x", dest.x);
    // The height is relative to the target's floor line, which the pull leaves alone: a goal at
    // 250 over a line at 300 gives -50.
    tween->animate("jumpY", dest.y - target->floorY());
    tween->setOnUpdate([weakTarget] {
        auto t = std::static_pointer_cast<KGameSprite>(weakTarget.lock());
        if (t && !t->isDisposing()) t->updateMoveX();
    });
    tween->setOnComplete(finish);
    // Kept on the target so that stopPull can end it when a new pull begins.
    target->pullT_ = tween;
    clock->add(tween);
}

// A tween taken off the clock does not complete, so a pull broken off here plays neither of its
// end labels.
void KGameSprite::stopPull() {
    if (!pullT_) return;
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(pullT_.get());
    pullT_.reset();
}

// The guard holds when its level is above the breaking level: 2 against 1 holds, 2 against 2 is
// broken, and a negative guard level is no guard at all.
bool KGameSprite::checkIsFangyu(const pf::Value& h_o, const pf::Value& u_o) const {
    int brk = getOILevel("破防", h_o);
    // "破防弹刀" is consulted when the hit has no "破防" level and checkOI does not find that entry
    // either.
    if (brk < 0 && !checkOI("破防", h_o)) brk = getOILevel("破防弹刀", h_o);
    const int def = getOILevel("防御", u_o);
    return def >= 0 && def > brk;
}

// Uses the record of the label now playing; a label without an fi_label, or with a null one,
// simply plays on.
void KGameSprite::onFall() {
    auto cur = getCurrLabel();
    if (!cur) return;
    const pf::Value o = getLabelObj(*cur);
    if (!o.isObject() || !o.has("fi_label") || o.get("fi_label").isNullish()) return;
    _isHoleMovie = false;
    gotoAndPlayLabel(o.get("fi_label").toString());
}
