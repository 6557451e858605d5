// KGameSprite: height and landing, the floor line and falls, horizontal
// moves with the scene borders and the riders of the sprite's floor boxes,
// stop and play, and the root motion of frame tweens.
#include <cmath>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/CheckFloorY.h"
#include "fight/sprite/FireEffectLogic.h"
#include "fight/sprite/KGameSprite.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

using fight_detail::readNum;
using pf::Value;

namespace {

// A key that holds null counts as absent, while one that holds 0 or false counts as present.
bool present(const Value& o, std::string_view key) { return o.isObject() && o.has(key) && !o.get(key).isNullish(); }

bool startsWith(const std::optional<std::string>& s, std::string_view p) { return s && s->starts_with(p); }

}  // namespace

// ----- height -----

void KGameSprite::jumpY(double v) {
    // The drawn y is y_ + jumpY_, so a height in the air is negative: with y_ 500 and jumpY_ -120
    // the sprite is drawn at 380. Much of what runs below can dispose the sprite, hence the
    // repeated disposing_ tests.
    try {
        if (isBinding && !(isBindFly && bindType != 1)) return;
        if (v == 0 && kml && std::isnan(kml->floorNum)) return;
        // A positive v lies below the floor line. It becomes 0 on a floor, and also when the
        // sprite comes from on or above the line without a currFallAO: from -5, a v of 8 lands at
        // 0. Only a sprite with a currFallAO can cross the line.
        if (v > 0 && !currFloor.isNullish()) v = 0;
        if (v > 0 && jumpY_ <= 0 && currFallAO.isNullish()) v = 0;
        // Tested after the clamps, so a sprite already at 0 that is pushed down again does no work
        // and sends no events.
        if (std::isnan(v) || v == jumpY_) return;
        // Adds up the heights themselves, not the steps between them: -10 and then -20 give 30.
        // onTouchFloor reads the sum to tell a real landing from a small bump.
        parentAddJumpYNum = (std::isnan(parentAddJumpYNum) ? 0 : parentAddJumpYNum) + std::abs(v);
        const double old = jumpY_;
        clearAreaCache();
        jumpY_ = v;
        KGameMovieClip::setY(y_ + jumpY_);
        if (flySkillCheckArr.isArray()) checkShowSkillIco();
        updateMoveY();
        checkAld(static_cast<int>(checkHitPointTime));
        if (disposing_) return;
        KWorld* w = world();
        // Up is negative, so "greater than" means low enough: the effect starts once the sprite is
        // under the limit, and clearing the flag keeps it from starting again on the next move.
        if (checkFireEffect && fel && jumpY_ > (w ? w->MIN_JUMP_FIRE : -400 * Util::powerScale)) {
            checkFireEffect = false;
            fel->start();
        }
        checkMoveFloor();
// Sent only on leaving or reaching height 0: 0 to -5 and -5 to 0 send it, -5 to -9 does not.
if (old == 0 || jumpY_ == 0) dispatchEventWith(EVENT_SPRITE_FLY_MODIFY);
        moveNotify();
        if (disposing_) return;
        if (w && parent() && superY() - height() >= w->height()) {
            Log::debug("掉落下深渊，死亡:" + name(), Log::TIP);
            // Holds the sprite alive while listeners run, and is the data of the world's event.
            // dispose() comes last, so the listeners still get a sprite that has not been disposed
            // here.
            const std::shared_ptr<pf::gpu::DisplayObject> keep = sharedFromThis();
            dispatchEventWith(EVENT_FALL_DIE, false, currFallAO);
            dispatchEventWith(EVENT_DIE);
            try {
                w->dispatchEventWith("EVENT_DIE_PERSON", false, pf::hostOrNull(keep));
            } catch (const std::exception&) {
            }
            dispose();
            return;
        }
        // The flag keeps a height change made during a floor check from starting a second check
        // inside it.
        if (cfy && !cfy->ischeckFloorYing && isCheckFloorY) cfy->check();
    } catch (const std::exception& e) {
        Log::debug(std::string("jumpYErr:") + e.what(), Log::ERROR);
    }
}

// Three cases count as flying: a frame with a large vertical move while above the line, a
// follow-up label still waiting that is not the current one, even at height 0, and a height of at
// least minJumpY. With minJumpY 10, a jumpY_ of -6 is not flying and -10 is.
bool KGameSprite::isFly() const {
    const Value fmo = currFrameObj().get("fmo");
    if (fmo.isObject() && std::abs(readNum(fmo, "y", 0)) > minJumpY2 && jumpY_ < 0 && !isUnderAttack_) return true;
    const auto cur = getCurrLabel();
    const bool pending = f_label_ && !f_label_->empty() && !(cur && *cur == *f_label_);
    if (!pending && -jumpY_ < minJumpY) return false;
    return true;
}

void KGameSprite::onTouchFloor() {
    // Written as a negation so that a NaN sum counts as a real landing. A sum under the limit is
    // not reset and goes on growing toward the next touch.
    const bool real = !(parentAddJumpYNum < minJumpY2);
    if (real) parentAddJumpYNum = 0;
    // With "ttd" set, anything that is not a person ends its flight here: it plays its follow-up
    // label, or is disposed when it has none.
    if (!isPersonClass() && obj.get("op").get("ttd").toBoolean()) {
        if (!f_label_ || f_label_->empty()) {
            dispose();
            return;
        }
        _isHoleMovie = false;
        if (kml) kml->autoRotation = false;
        checkPoint = Value::null();
        gotoAndPlayLabel(*f_label_);
        return;
    }
    jumpY(0);
    if (disposing_) return;
    clearHitNum();
    aldObj = Value::null();
    // Keeps the distance from the floor's own x: a sprite at 130 on a floor at 100 stores 30.
    if (!currFloor.isNullish() && cfy) cfy->offsetX = x() - readNum(currFloor, "x", 0);
    try {
        dispatchEventWith(EVENT_TOUCH_FLOOR);
    } catch (const std::exception&) {
    }
    if (disposing_) return;
    // Must come before f_label_ is read below, so that a dead sprite lands in the death form of
    // its action when the clip has one.
    if (isDie && f_label_ && (*f_label_ == "击倒落地" || *f_label_ == "击飞落地")) {
        if (getIsExistLabel("击倒落地死亡")) f_label_ = "击倒落地死亡";
        else if (getIsExistLabel("击飞落地死亡")) f_label_ = "击飞落地死亡";
    }
    const Value record = getCurrLabelObj();
    // An action that does not loop moves on at the touch even when the landing was too small to be
    // real.
    const bool once = record.get("noLoop").toBoolean();
    const bool isItem = name().find("道具") != std::string::npos;
    if (!f_label_ || f_label_->empty()) {
        // A prop ends where it comes down, not where it is put on a line.
        if (isItem && real) {
            dispose();
            return;
        }
        if (real || once) checkHitFloorAction();
    } else if (real || once) {
        if (!std::isnan(touchFloorRotation)) {
            setRotation(touchFloorRotation);
            touchFloorRotation = NaN;
        }
        // A copy, because f_label_ is a member that the change of action can rewrite.
        const std::string follow = *f_label_;
        if (getIsExistLabel(follow)) {
            _isHoleMovie = false;
            if (kml) kml->autoRotation = false;
            if (isItem) checkPoint = Value::null();
            gotoAndPlayLabel(follow);
        } else {
            checkHitFloorAction();
        }
    }
    if (disposing_) return;
    if (cfy) cfy->check();
    if (flySkillCheckArr.isArray()) checkShowSkillIco();
}

// Returns true when the landing is taken care of, by actions already queued in actArr or by the
// landing action started here. A sprite that is hit, idle, running or walking keeps its action and
// gives false.
bool KGameSprite::checkHitFloorAction() {
    if (actArr.isArray() && actArr.asArray()->length() > 0) return true;
    if (isUnderAttack_) return false;
    const auto cur = getCurrLabel();
    if (cur && *cur == "待机") return false;
    if (cur && (*cur == "跑" || *cur == "走")) return false;
    if (!getIsExistLabel("跳落地")) return false;
    _isHoleMovie = false;
    gotoAndPlayLabel("跳落地");
    return true;
}

// ----- the floor line and falls -----

void KGameSprite::setFloorY(double v) {
    // Moves the line and keeps the height, so the picture shifts with it: y_ from 500 to 520 at
    // jumpY_ -100 moves the drawing from 400 to 420.
    if (v == y_) return;
    y_ = v;
    KGameMovieClip::setY(y_ + jumpY_);
    clearAreaCache();
    if (isSetWorld_ && !disposing_)
        if (KWorld* w = world()) w->flushDepth(50);
    // For this cn, a sprite that is hidden or off the stage does not stay in the air but lands at
    // once.
    if ((!visible() || !stage()) && jumpY_ != 0 && cn == "SCBP") {
        onTouchFloor();
        Log::debug("初始化状态，强制无法跳跃");
    }
}

void KGameSprite::checkFallAction(bool forceAction) {
    if (p_kgs.lock() || isPastMoveLabel || isDie) return;
    const double now = wallClock();
    // At most one pass in 100 ms. The time is stored before the tests below, so a pass that ends
    // early uses up its turn too.
    if (!std::isnan(lastFallCheck_) && now - lastFallCheck_ < 100) return;
    lastFallCheck_ = now;
    const auto cur = getCurrLabel();
    if (isUnderAttack_ || fightIniting || !cur || startsWith(cur, "飞")) return;
    const Value o = getLabelObj(*cur);
    // True when the action's record marks it neither as looping nor as not looping. Other actions
    // are left alone unless forceAction is set.
    const bool neither = o.isObject() && !present(o, "loop") && !o.get("noLoop").toBoolean();
    if (!neither && !forceAction) return;
    if (!getIsExistLabel("待机")) return;
    if (*cur == "跳下落" || *cur == "下落") return;
    if (getIsExistLabel("跳下落") || getIsExistLabel("下落")) {
        // A follow-up label that was set on purpose is saved here and put back with its flag after
        // the change of action. Without one, queued actions take precedence and no fall action
        // starts.
        std::optional<std::string> kept;
        if (isModifyF_label) kept = f_label_;
        else if (actArr.isArray() && actArr.asArray()->length() > 0) return;
        if (*cur != "待机")
            Log::debug("当前动作:" + *cur +
                           " 已经播放完毕，但是人物还在空中，动作既不是循环播放，也不是不循环播放动画，所以强制转换动画到默认下落动画",
                       Log::TIP);
        _isHoleMovie = false;
        gotoAndPlayLabel(getIsExistLabel("跳下落") ? "跳下落" : "下落");
        if (kept) {
            f_label(kept);
            isModifyF_label = true;
        }
        return;
    }
    Log::debug("在空中没有下落动作，强制转换成待机动作。", Log::ERROR);
    _isHoleMovie = false;
    gotoAndPlayLabel("待机");
}

void KGameSprite::fallFun(int defNum, bool isCheckProp, KGameSprite* kgs) {
    if (p_kgs.lock() || isPastMoveLabel || !kml) return;
    if (kgs) {
        const double old = y_;
        jumpY(old - kgs->floorY());
        setFloorY(kgs->floorY());
    } else {
        const auto cur = getCurrLabel();
        if (!cur || fightIniting) return;
        if (startsWith(cur, "飞") && !getLabelObj(*cur).get("noLoop").toBoolean()) return;
        if (isCheckProp && !isPersonClass()) return;
        if (hitStop) return;
    }
    // New motion is set only when yp is 0; otherwise the motion under way is kept and just played
    // on. A gravity of NaN or 0 is replaced by the world's.
    if (kml->yp == 0) {
        KWorld* w = world();
        const double g = nonZeroOr(kml->gravity, w ? w->gravity : 0);
        kml->setMovie(kml->xp, defNum * Util::powerScale, g, w ? w->force : NaN);
    }
    kml->play();
}

bool KGameSprite::inOwnFall(const std::string& label) const {
    // A projectile stops where its new action starts, a dead sprite falls
    // on by itself (its motion cannot be stopped in the air), and a flying
    // action hovers.
    if (!kml || !kml->isMoveing || jumpY_ >= 0 || !(kml->gravity > 0)) return false;
    if (isDie || prop_user.lock() || p_kgs.lock() || isPastMoveLabel) return false;
    return label.find("飞") == std::string::npos;
}

double KGameSprite::nonZeroOr(double v, double def) { return std::isnan(v) || v == 0 ? def : v; }

// ----- horizontal moves -----

void KGameSprite::moveToX(double moveX, double, KGameSprite*) {
    if (isNoMoveX || std::isnan(moveX)) return;
    const double ws = walkScale();
    // Scales the step, not the target: from 100 to 110 at scale 0.5 gives 105.
    if (!std::isnan(ws) && ws != 1) moveX = x() + (moveX - x()) * ws;
    if (!isSetWorld_ || !stage() || isStopMove) return;
    // A listener that returns true has taken over the move, so nothing more happens here. One that
    // throws is ignored and the move goes on.
    if (moveXListener.isFunction()) {
        try {
            const Value arg(moveX);
            if (moveXListener.call(std::span<const Value>(&arg, 1)).toBoolean()) return;
        } catch (const std::exception&) {
        }
    }
    KWorld* w = world();
    const double half = std::isnan(halfX) ? 0 : halfX;
    if (w && isCheckWorldBorder) {
        const double R = w->rightBorder, L = w->leftBorder;
        // The sprite's edge is held at the border, not its middle: with R 1000 and half 30, a move
        // to 990 ends at 970. Sprites for which checkIsInPass() holds may go through.
        if (!std::isnan(R) && moveX + half > R) {
            if (w->isCheckRightBorder && !checkIsInPass()) {
                moveX = R - half;
                dispatchEventWith(EVENT_BORDER_TOUCH);
            }
        } else if (!std::isnan(L) && moveX - half < L && w->isCheckLeftBorder && !checkIsInPass()) {
            moveX = L + half;
            dispatchEventWith(EVENT_BORDER_TOUCH);
        }
    } else if (w && prop_user.lock()) {
        // Applies only without the border check. With content 2000, stage 960 and width 50, the
        // sprite is disposed past 3060 or before -1060.
        const double sw = std::isnan(Util::stageW) ? 0 : Util::stageW;
        const double own = 2 * width();
        if (moveX > w->contentWidth() + sw + own || moveX < -own - sw) {
            Log::debug("出了屏幕销毁飞行道具");
            dispose();
            return;
        }
    }
    setX(moveX);
    if (disposing_) return;
    updateMoveX();
}

void KGameSprite::updateMoveX() {
    flushDebugArea();
    // The cached areas must go before the checks, which would otherwise work with the old
    // position.
    clearAreaCache();
    checkAld(static_cast<int>(checkHitPointTime));
    if (disposing_) return;
    checkMoveFloor();
}

void KGameSprite::updateMoveY() { afterMove(false); }

pf::Value KGameSprite::floorBoxes() {
    Value out = Value::array();
    pf::Array* boxes = floorArr.arrayPtr();
    if (!boxes) return out;
    for (const Value& box : boxes->items()) {
        const Value f = getFormatAreaObj(box);
        if (!f.isObject()) continue;
        const std::string id = box.get("id").toString();
        // The rider lists live in floorRiders_ under the box id, so they outlast the box records
        // handed out here.
        Value& riders = floorRiders_[id];
        if (!riders.isArray()) riders = Value::array();
        f.set("parr", riders);
        f.set("id", id);
        f.set("kg", pf::hostOrNull(sharedFromThis()));
        out.arrayPtr()->push(f);
    }
    return out;
}

void KGameSprite::currFallAll() {
    if (floorRiders_.empty()) return;
    const Value boxes = floorBoxes();
    for (const Value& box : boxes.arrayPtr()->items()) {
        const pf::Array* riders = box.get("parr").arrayPtr();
        if (!riders) continue;
        // Walks a copy, since a rider that falls can leave the list during the loop.
        const std::vector<Value> list = riders->items();
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            auto rider = it->asHost<KGameSprite>();
            if (rider && rider->stage() && rider->cfy && !rider->disposing_) rider->cfy->fall(box);
        }
    }
}

// Carries the riders along after this sprite has moved or turned: first x, then y, then the state
// they share with their floor.
void KGameSprite::checkMoveFloor(const pf::Value& updateFloor, bool isTurnDir) {
    if (floorRiders_.empty()) return;
    const Value boxes = floorBoxes();
    for (const Value& box : boxes.arrayPtr()->items()) {
        const pf::Array* riders = box.get("parr").arrayPtr();
        if (!riders || riders->length() == 0) continue;
        const std::vector<Value> list = riders->items();
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            auto rider = it->asHost<KGameSprite>();
            if (!rider || !rider->stage() || !rider->cfy) continue;
            rider->cfy->updateX(isTurnDir, box);
            if (rider->disposing_) continue;
            rider->cfy->updateY(box, readNum(box, "y", 0), rider->isFly());
            if (rider->disposing_) continue;
            rider->jScale(jScale());
            rider->isJumpLineing = isJumpLineing;
            rider->currType = currType;
            rider->isNoMoveX = isJumpLineing;
            if (updateFloor.isFunction()) {
                try {
                    const Value arg = pf::hostOrNull(rider);
                    updateFloor.call(std::span<const Value>(&arg, 1));
                } catch (const std::exception&) {
                }
            }
            // Riders can carry riders of their own, so the move is passed up the stack until a
            // sprite has none. updateFloor is not passed on and is called for direct riders only.
            rider->checkMoveFloor();
        }
    }
}

// ----- stop and play -----

void KGameSprite::stop(bool isStopChild) {
    try {
        KGameMovieClip::stop(isStopChild);
        // While isBindFly is set, the frames stop but the motion goes on.
        if (kml && !isBindFly) kml->stop();
    } catch (const std::exception&) {
    }
}

void KGameSprite::play() {
    if (isBinding || isPastMoveLabel) return;
    if (delayPlayHoldMove == 1) {
        delayPlayHoldMove = 0;
        _isHoleMovie = false;
    }
    KGameMovieClip::play();
    if (kml) kml->play();
    if (!onHitObj.isNullish()) delayOnHitCheck();
}

// ----- root motion of frame tweens -----

namespace {
// One counter for all sprites, so two tween records do not get the same id.
int nextTweenId = 0;
}

void KGameSprite::moveHandle(const pf::Value& data) {
    if (!isSetWorld_ || !data.isObject()) return;
    const int dir = gameDirection_ * (mcDir == 0 ? 1 : mcDir);
    double newX = NaN;
    // advanceTime has already made part of this frame's move, so only the rest is added: of an x
    // of 12 with 9 done, mx is 3. Without a matching tween the whole move is made at once.
    if (frameTween_.isObject() && present(data, "id") && frameTween_.get("id") == data.get("id")) {
        const double mx = readNum(frameTween_, "mx", 0), my = readNum(frameTween_, "my", 0);
        if (mx != 0) newX = x() + mx * dir;
        if (my != 0) jumpY(jumpY_ + my);
    } else {
        const Value dx = data.get("x"), dy = data.get("y");
        if (dx.isNumber()) newX = x() + dx.toNumber() * dir;
        if (dy.isNumber()) jumpY(jumpY_ + dy.toNumber());
    }
    frameTween_ = Value::null();
    if (disposing_) return;
    if (!std::isnan(newX)) moveToX(newX);
    if (disposing_) return;
    flushDebugArea();
    // With moveType 1 no tween is prepared, so the next frame's move is made in one step.
    if (readNum(data, "moveType", 0) == 1) return;
    // The tween toward the next frame.
    const int next = currentFrame() + 1;
    if (totalFrame() <= next) return;
    getFrameObject(next, [&](const Value& frame) {
        const Value fmo = frame.isObject() ? frame.get("fmo") : Value::null();
        if (!fmo.isObject()) return;
        const Value scaled = getScaleMo(frame);
        if (!scaled.isObject()) return;
        // Time and id are written once into the scaled record. The id is how the test above knows
        // the tween again when that frame's data arrives.
        if (!present(scaled, "time")) {
            scaled.set("time", frameTime() / 1000.0);
            scaled.set("id", nextTweenId++);
            scaled.set("frameID", next);
        }
        // The running tween uses up mx and my, so it works on a copy and leaves the scaled record
        // whole for the next pass.
        Value copy = Value::object();
        for (const auto& [k, v] : *scaled.asObject()) copy.set(std::string_view(k), v);
        copy.set("mx", readNum(scaled, "x", 0));
        copy.set("my", readNum(scaled, "y", 0));
        frameTween_ = copy;
    });
}

namespace {

// The share of a tween's whole move for this tick, never past what is left.
double takeShare(const Value& tween, std::string_view whole, std::string_view left, double share) {
    // For a whole of 10 and a share of 0.4 the steps are 4, 4 and 2, so the sum is exactly the
    // whole. Sizes are compared without sign, so moves to the left or up work the same way.
    const double rest = readNum(tween, left, 0);
    double step = readNum(tween, whole, 0) * share;
    if (std::abs(rest) < std::abs(step)) {
        step = rest;
        tween.set(left, 0.0);
    } else {
        tween.set(left, rest - step);
    }
    return step;
}

}  // namespace

void KGameSprite::advanceTime(double seconds) {
    try {
        const double rate = rTimeScale();
        if (frameTween_.isObject() && seconds != 0) {
            const double time = readNum(frameTween_, "time", 0);
            if (time > 0) {
                // The part of the tween that this tick covers: 0.016 s at rate 1 of a 0.04 s tween
                // is 0.4.
                const double share = seconds * rate / time;
                const int dir = gameDirection_ * (mcDir == 0 ? 1 : mcDir);
                // The share is used up even when moveToX holds the sprite back, so distance lost
                // at a border is not made up later.
                if (readNum(frameTween_, "mx", 0) != 0) moveToX(x() + takeShare(frameTween_, "x", "mx", share) * dir);
                if (!disposing_ && frameTween_.isObject() && readNum(frameTween_, "my", 0) != 0)
                    jumpY(jumpY_ + takeShare(frameTween_, "y", "my", share));
            }
        }
        if (disposing_) return;
        // The same sharing for a move of the floor line, which leaves the height alone.
        if (moveYObj.isObject() && readNum(moveYObj, "my", 0) != 0) {
            const double time = readNum(moveYObj, "time", 0);
            if (time > 0) setFloorY(y_ + takeShare(moveYObj, "y", "my", seconds * rate / time));
        }
    } catch (const std::exception& e) {
        // An error in the motion is only logged, so the frames below still advance.
        Log::debug(std::string("advanceTime:") + e.what());
    }
    if (disposing_) return;
    KGameMovieClip::advanceTime(seconds);
}

pf::Value KGameSprite::getCurrFrameMoveLen() {
    const Value frame = currFrameObj();
    const Value fmo = frame.isObject() ? frame.get("fmo") : Value::null();
    if (!fmo.isObject()) return Value::null();
    const Value cur = getScaleMo(frame);
    if (!cur.isObject()) return Value::null();
    // The sum is made once and kept on the scaled record; later calls return at this point.
    if (present(cur, "frameMoveLen")) return fmo;
    const int end = getCurrLabel() && endFrame() >= 0 ? endFrame() : totalFrame() - 1;
    double sum = 0, time = 0;
    const int from = currentFrame();
    for (int f = from; f < end; ++f) {
        getFrameObject(f, [&](const Value& fr) {
            if (!fr.isObject() || !fr.get("fmo").isObject()) return;
            const Value s = getScaleMo(fr);
            // Signed moves are added and the sign is dropped at the end, so 5 and then -2 give 3.
            sum += readNum(s, "x", 0);
            // Ends up as the time through the last frame whose moveType is not 1: from frame 3 to
            // such a frame 7 at 40 ms gives 0.2 s.
            if (readNum(s, "moveType", 0) != 1) time = frameTime() / 1000.0 * (f - from + 1);
        });
    }
    cur.set("frameMoveLen", std::abs(sum));
    fmo.set("frameTime", time);
    return fmo;
}
