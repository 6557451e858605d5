// KMoster: keys and gotos, the big jump, splitting and copies, and the
// move filter that turns the frames' root motion into a walk to the goal.
#include "fight/person/KMoster.h"

#include <cmath>
#include <exception>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"

namespace {

using fight_detail::readNum;
using pf::Value;

constexpr const char* kIdle = "待机";
constexpr const char* kMove = "移动";
// Shared by clips that lack a separate idle or move label. It contains the text of kMove, so
// currentHas(kMove) is also true while such a clip idles; `mosterCurrLabel` tells the two apart.
constexpr const char* kIdleMove = "待机和移动";
constexpr const char* kBigJump = "大跳";
constexpr const char* kSplit = "分裂";
constexpr const char* kAttack = "攻击";

Value point(double x, double y) { return Value::object({{"x", x}, {"y", y}}); }

// A missing coordinate reads as NaN, which equals nothing, so an incomplete point never counts as
// the same, not even as itself.
bool samePoint(const Value& a, const Value& b) {
    return a.isObject() && b.isObject() && readNum(a, "x", NAN) == readNum(b, "x", NAN) &&
           readNum(a, "y", NAN) == readNum(b, "y", NAN);
}

}  // namespace

KMoster::KMoster(const Options& options) : KGameSprite(options) {}

KMoster::~KMoster() = default;

// The monster must be held by a shared_ptr before it is set up, and construct() must precede
// monsterConstruct(), which adds the listener that has to run after the base class's own.
std::shared_ptr<KMoster> KMoster::create(const Value& libObj, const std::string& mcName, double scale) {
    Options o;
    o.set_libScale = NaN;
    o.set_blendMode = true;
    o.srcLibObj = Value::null();
    o.isAutoSetFilters = false;
    o.parentKM = nullptr;
    o.isPlaySound = true;
    auto monster = std::make_shared<KMoster>(o);
    build(monster, resolveLibrary(libObj), mcName, scale, o);
    monster->construct();
    monster->monsterConstruct();
    return monster;
}

void KMoster::monsterConstruct() {
    // Both stop flags set means there is no goal: frameCompleteStep() reads them as arrived and
    // goes back to idle if no key is held.
    isStopMoveX_ = isStopMoveY_ = true;
    attackTime = nextAttackTime = 0;
    moveScale_ = 1;
    moveYObj = Value::null();
    // After the game sprite's own end-of-label handler.
    addEventListener(EVENT_FRAME_COMPLETE, [this](pf::gpu::Event&) {
        if (isDisposing()) return;
        // An error in the step is logged here and does not escape into the event dispatch.
        try {
            frameCompleteStep();
        } catch (const std::exception& e) {
            Log::debug(std::string("KMoster.frameComplete:") + e.what());
        }
    });
}

double KMoster::wallMs() const { return wallClock(); }

// Tests the label the clip really shows, by part of its text, unlike the asked label in
// `mosterCurrLabel`.
bool KMoster::currentHas(std::string_view part) const {
    const auto label = getCurrLabel();
    return label && label->find(part) != std::string::npos;
}

bool KMoster::hasFrameLabel(const std::string& label) const {
    const Value labels = mcObj().get("frameLabels");
    return labels.isObject() && labels.has(std::string_view(label));
}

// ----- set-up -----

void KMoster::init() {
    // Collects the hit areas of the labels into `areaV` and picks one as `areaObj` before the base
    // class initialises, then derives the shadow and jump distance from the width.
    areaV = Value::array();
    const Value labels = getLabels();
    if (auto all = labels.asObject()) {
        for (const auto& [name, record] : *all) {
            const Value area = record.isObject() ? record.get("areaObj") : Value::null();
            if (!area.isObject()) continue;
            areaV.asArray()->push(Value::object({{"name", Value(name)}, {"areaObj", area}}));
            // An area whose hit is of type 2 wins over the others.
            if (areaObj.isObject() && readNum(area.get("onHit"), "type", 0) != 2) continue;
            // The first area found is taken as a start, and each later one of type 2 replaces it,
            // so the last of type 2 stands. The offsets are folded in: x 10 with px 5 is stored as
            // 15.
            areaObj = Value::object({{"frameNum", area.get("frameNum")},
                                     {"x", readNum(area, "x", 0) + readNum(area, "px", 0)},
                                     {"y", readNum(area, "y", 0) + readNum(area, "py", 0)},
                                     {"w", readNum(area, "w", 0)},
                                     {"h", readNum(area, "h", 0)}});
        }
    }
    KGameSprite::init();
    if (!shadow.isObject()) shadow = Value::object();
    // Read after the base init. A width of 200 gives a shadow of 100 and lets a goto use the big
    // jump beyond 600.
    const double w = width();
    shadow.set("w", 0.5 * w);
    checkMaxDist_ = 3 * w;
}

void KMoster::dispose() {
    // The guard makes a second call harmless. World and timers are dealt with before the base
    // class tears the sprite down.
    if (isDisposing()) return;
    if (KWorld* w = world()) w->flushShadows(10);
    if (KSetTimeout* t = KSetTimeout::instance()) {
        // A record without an id has no timer left to clear: it either fired during a pause or
        // never got one.
        for (const Value* record : {&delayObj_, &delayObject})
            if (record->isObject() && record->has("id")) t->clearTimeout(record->get("id").toNumber());
    }
    delayObj_ = Value::null();
    delayObject = Value::null();
    delayGotoObj_ = Value::null();
    KGameSprite::dispose();
}

// ----- labels -----

void KMoster::dropGoal() {
    // Returns the monster to having no goal. The big jump's `targetMovePoint` and `isInitJump_`
    // are left alone on purpose: gotoPoint() sets them just before it plays the jump label, which
    // calls this.
    isStopMoveX_ = isStopMoveY_ = true;
    moveScale_ = 1;
    moveYObj = Value::null();
    gp_ = Value::null();
    isUserMove = false;
}

pf::Value KMoster::gotoAndPlayLabel(const std::string& label, std::optional<bool> isPlayToEnd, bool reverse) {
    // Stores the label as asked, before any swap, so it can say "待机" while the clip plays "待机和移动".
    mosterCurrLabel = label;
    if (label == kIdle && delayGotoObj_.isObject()) {
        // A goto that waited for the split, the jump or the knock runs now.
        if (kml) kml->stop();
        // The asked label is already idle and `kml` has been stopped, so that gotoPoint() does not
        // simply park the goto again. The goto takes the place of the idle label, which is not
        // played.
        const Value o = delayGotoObj_;
        gotoPoint(o.get("p"), o.get("isJump").toBoolean(), 0, o.get("isUserContrl").toBoolean());
        return Value::null();
    }
    // Any label but the move label gives up the goal. This is why gotoPoint() opens the stop flags
    // only after it has asked for its label.
    if (label != kMove) dropGoal();
    std::string shown = label;
    if ((label == kIdle || label == kMove) && !hasFrameLabel(label)) shown = kIdleMove;
    return KGameSprite::gotoAndPlayLabel(shown, isPlayToEnd, reverse);
}

// ----- moves -----

void KMoster::moveToX(double moveX, double time, KGameSprite* checkUser) {
    // The shadows are flushed after the base move, so they follow the new position. The disposal
    // test comes after it too, in case the move ended the monster.
    KGameSprite::moveToX(moveX, time, checkUser);
    if (KWorld* w = world(); w && !isDisposing()) w->flushShadows(10);
}

void KMoster::setFloorY(double v) {
    KGameSprite::setFloorY(v);
    if (KWorld* w = world(); w && !isDisposing()) w->flushShadows(10);
}

void KMoster::play() {
    KGameSprite::play();
    // A record without an id is one whose timer fired while the clip was paused, or that never had
    // a timer; it is run now. One with an id is still counting and is left to its timer.
    if (delayObj_.isObject() && !delayObj_.has("id")) runDelayGoto();
    if (delayObject.isObject() && !delayObject.has("id")) runDelayAttack();
}

// ----- keys -----

void KMoster::key_up(bool isKeyDown) {
    if (isKeyDown) keyY_ = -1;
    else if (keyY_ == -1) keyY_ = 0;
    keyGoto();
}

void KMoster::key_down(bool isKeyDown) {
    if (isKeyDown) keyY_ = 1;
    else if (keyY_ == 1) keyY_ = 0;
    keyGoto();
}

void KMoster::key_left(bool isKeyDown) {
    if (isKeyDown) {
        keyX_ = -1;
        // The monster turns at the press, even if its current label does not let it walk yet.
        if (gameDirection() != -1) turnDirection();
    } else if (keyX_ == -1) {
        keyX_ = 0;
    }
    keyGoto();
}

void KMoster::key_right(bool isKeyDown) {
    if (isKeyDown) {
        keyX_ = 1;
        if (gameDirection() != 1) turnDirection();
    } else if (keyX_ == 1) {
        keyX_ = 0;
    }
    keyGoto();
}

void KMoster::keyGoto() {
    // Only an idle monster starts walking at once. During another label the key is just
    // remembered, and frameCompleteStep() looks at it when the label ends.
    if (askedIs(kIdle)) gotoAndPlayLabel(kMove);
}

void KMoster::key_a(bool isKeyDown) {
    if (isKeyDown) {
        keyA_ = static_cast<int>(static_cast<long long>(wallMs()));
        // 0 stands for "not held", so a time that happens to convert to 0 is stored as 1. The time
        // goes through `long long` because converting a double beyond the range of int directly is
        // undefined.
        if (keyA_ == 0) keyA_ = 1;
        attackMoster();
    } else {
        keyA_ = 0;
    }
}

void KMoster::key_b(bool isKeyDown) {
    if (isKeyDown) {
        keyB_ = static_cast<int>(static_cast<long long>(wallMs()));
        if (keyB_ == 0) keyB_ = 1;
        // Splitting starts from idle only; pressed during another label, the key is recorded but
        // no split follows from it here.
        if (askedIs(kIdle)) gotoAndPlayLabel(kSplit);
    } else {
        keyB_ = 0;
    }
}

// ----- gotos -----

void KMoster::gotoPoint(const Value& p, bool isJump, double delay, bool isUserContrl) {
    // A goto passes three gates: a delay hands it to a timer, a running split, big jump or knock
    // parks it in `delayGotoObj_`, and a goal equal to the present one is ignored. Whatever gets
    // through becomes a big jump or a walk.
    if (!p.isObject() || isDisposing()) return;
    isUserMove = isUserContrl;
    if (isUserContrl) {
        // A user's order overrides the monster's own plans: the waiting attack and the way back
        // are dropped. The point is remembered, since attackMoster() later takes it as the place
        // to return to.
        delayAttackName.reset();
        delayObject = Value::null();
        backPoint = Value::null();
        isBacking = false;
        userToPoint = p;
    }
    if (delay != 0) {
        // The first delay decides the moment and the last call the place: a goto with 500 ms,
        // followed by another at 300 ms, runs at 500 ms towards the second point.
        if (delayObj_.isObject()) {
            // The pending timer goes on, towards the new point.
            delayObj_.set("p", p);
            delayObj_.set("isJump", isJump);
            delayObj_.set("isUserContrl", isUserContrl);
            return;
        }
        delayObj_ = Value::object({{"p", p}, {"isJump", isJump}, {"isUserContrl", isUserContrl}});
        if (KSetTimeout* t = KSetTimeout::instance()) {
            // The timer may outlive the monster. The weak pointer is tested before `this` is
            // touched, so the order within the condition matters.
            std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
            delayObj_.set("id", t->setTimeout(
                                    [weak, this] {
                                        if (weak.lock() && !isDisposing()) runDelayGoto();
                                    },
                                    delay));
        }
        return;
    }
    if (askedIs(kSplit) || askedIs(kBigJump) || (kml && kml->isMoveing)) {
        // One slot, so the latest goto wins. gotoAndPlayLabel() takes it up when idle is next
        // asked for.
        delayGotoObj_ = Value::object({{"p", p}, {"isJump", isJump}, {"isUserContrl", isUserContrl}});
        return;
    }
    delayGotoObj_ = Value::null();
    // The monster is already on its way there; going on would only restart the turn and label
    // work.
    if (samePoint(gp_, p)) return;
    // A missing coordinate means staying at the present one, so `gp_` always holds both.
    const double px = readNum(p, "x", x()), py = readNum(p, "y", floorY());
    gp_ = point(px, py);
    // A goal at the same x, straight up or down the lanes, makes the monster face left.
    if (px > x()) {
        if (gameDirection() != 1) turnDirection();
    } else if (gameDirection() != -1) {
        turnDirection();
    }
    if (isJump && Util::getDist(x(), floorY(), px, py) > checkMaxDist_ && getIsExistLabel(kBigJump) &&
        bigJumpMoves()) {
        // The goal moves from `gp_` to `targetMovePoint`, because the jump is not clamped step by
        // step like a walk: the first moveHandle() of the jump scales its frames to the distance.
        // `isInitJump_` marks that this is still to be done.
        targetMovePoint = gp_;
        isMovieTarget = true;
        isInitJump_ = true;
        isStopMoveX_ = isStopMoveY_ = true;
        gp_ = Value::null();
        isUserMove = false;
        gotoAndPlayLabel(kBigJump);
        return;
    }
    // A clip that already shows a move label, the shared one included, is not restarted. The flags
    // are opened afterwards; moveHandle() closes each axis again as it arrives.
    if (!currentHas(kMove)) gotoAndPlayLabel(kMove);
    isStopMoveX_ = isStopMoveY_ = false;
}

// A big jump whose frames move nothing sideways could never be scaled to
// reach the goal: the monster walks there instead.
bool KMoster::bigJumpMoves() const {
    const Value record = getLabelObject(kBigJump);
    if (!record.isObject()) return false;
    // Frames are counted from `begin` up to but not including `end`. The sum keeps its sign, so +5
    // and -5 cancel out and count as no movement.
    const int begin = static_cast<int>(readNum(record, "begin", 0));
    const int end = static_cast<int>(readNum(record, "end", totalFrame()));
    double sum = 0;
    for (int f = begin; f < end && f < totalFrame(); ++f)
        getFrameObject(f, [&](const Value& frame) {
            if (frame.isObject() && frame.get("fmo").isObject()) sum += readNum(frame.get("fmo"), "x", 0);
        });
    return std::isfinite(sum) && sum != 0;
}

void KMoster::runDelayGoto() {
    if (!delayObj_.isObject()) return;
    // The id goes before the pause test: its absence is what tells play() that the time is up and
    // the goto may run.
    if (delayObj_.has("id")) {
        if (KSetTimeout* t = KSetTimeout::instance()) t->clearTimeout(delayObj_.get("id").toNumber());
        delayObj_.remove(Value("id"));
    }
    // A paused clip keeps the goto for its next play.
    if (isPause()) return;
    // The record is emptied before the goto runs, so a delayed goto asked for from now on gets a
    // timer of its own.
    const Value o = delayObj_;
    delayObj_ = Value::null();
    gotoPoint(o.get("p"), o.get("isJump").toBoolean(), 0, o.get("isUserContrl").toBoolean());
}

// ----- attacks -----

void KMoster::attackMoster(const Value& km, double delayTime) {
    // A monster under a user's move order does not attack. Without a delay the call only stamps
    // `attackTime`; with one it waits in `delayObject` and comes back here through
    // runDelayAttack().
    if (isUserMove || isDisposing()) return;
    backPoint = userToPoint;
    if (delayTime == 0) {
        attackTime = wallMs();
        return;
    }
    // Unlike a delayed goto, a second delayed attack is ignored while one is pending, and the
    // first keeps its `km`.
    if (delayObject.isObject()) return;
    delayObject = Value::object({{"km", km}});
    if (KSetTimeout* t = KSetTimeout::instance()) {
        std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
        delayObject.set("id", t->setTimeout(
                                  [weak, this] {
                                      if (weak.lock() && !isDisposing()) runDelayAttack();
                                  },
                                  delayTime));
    }
}

void KMoster::runDelayAttack() {
    if (!delayObject.isObject()) return;
    // The same handover as in runDelayGoto(): the id is removed first, so that a paused clip can
    // run the attack at its next play().
    if (delayObject.has("id")) {
        if (KSetTimeout* t = KSetTimeout::instance()) t->clearTimeout(delayObject.get("id").toNumber());
        delayObject.remove(Value("id"));
    }
    if (isPause()) return;
    const Value o = delayObject;
    delayObject = Value::null();
    attackMoster(o.get("km"));
}

// ----- the move filter -----

void KMoster::moveHandle(const Value& data) {
    // Data that is not an object has nothing to filter and goes straight to the base class.
    if (!data.isObject()) {
        KGameSprite::moveHandle(data);
        return;
    }
    // A copy, so the clip's stored move stays as it is. The filtered move is
    // applied whole on its frame: a spread tween would carry the unfiltered
    // move past the goal.
    Value copy = Value::object();
    for (const auto& [k, v] : *data.asObject()) copy.set(std::string_view(k), v);
    copy.remove(Value("id"));
    copy.set("isCopy", true);
    copy.set("moveType", 1);

    // Runs once per jump, on its first move, when the frames' total length is available.
    if (askedIs(kBigJump) && isInitJump_ && targetMovePoint.isObject()) {
        isInitJump_ = false;
        const Value summary = getCurrFrameMoveLen();
        if (summary.isObject()) {
            const double len = readNum(getScaleMo(currFrameObj()), "frameMoveLen", 0);
            const double tx = readNum(targetMovePoint, "x", x()), ty = readNum(targetMovePoint, "y", floorY());
            targetXLen = std::abs(tx - x());
            targetYLen = ty - floorY();
            // Stretches the jump to land on the goal: 300 to go with frames that cover 200 gives a
            // scale of 1.5. With a length of 0 the scale stays at 1, which dropGoal() set, and a
            // division by zero is avoided.
            if (len > 0 && std::isfinite(len)) moveScale_ = targetXLen / len;
            moveYObj = Value::object(
                {{"my", targetYLen}, {"y", targetYLen}, {"time", readNum(summary, "frameTime", 0)}});
        }
        // Cleared even if no summary was found, so a later jump cannot aim at an old point.
        targetMovePoint = Value::null();
    }
    const double cx = readNum(copy, "x", 0) * moveScale_;
    copy.set("x", cx);
    if (copy.get("y").isNumber()) copy.set("y", copy.get("y").toNumber() * moveScale_);
    // Changing lanes goes at half the sideways pace: a frame move of 8 shifts the floor by 4.
    const double step = std::abs(cx) * 0.5;
    // `mcDir` mirrors the direction of the frames' own movement; 0 counts as not mirrored.
    const int dir = gameDirection() * (mcDir == 0 ? 1 : mcDir);

    if (gp_.isObject()) {
        const double gx = readNum(gp_, "x", x()), gy = readNum(gp_, "y", floorY());
        const double nextX = cx * dir + x();
        double ny = floorY() > gy ? floorY() - step : floorY() + step;
        // The lane is clamped so that it does not overshoot: from 100 towards 103 with a step of
        // 4, 104 is cut to 103 and the axis closes. A monster already on the lane gets there at
        // once, since its next step passes the goal.
        if ((floorY() > gy && ny <= gy) || (floorY() <= gy && ny >= gy)) {
            ny = gy;
            isStopMoveY_ = true;
        }
        if (ny != floorY()) setFloorY(ny);
        // The rest of the way is written back in the sign of the frame's move, so that the
        // mirroring still turns it the right way. Facing right at 100 with the goal at 105, a move
        // of 8 becomes 5, and a mirrored move of -8 becomes -5.
        const double sign = cx < 0 ? -1 : 1;
        if (gameDirection() == 1) {
            // Landing exactly on the goal does not close the axis yet; the next forward move would
            // pass it, is cut to 0 and closes it then.
            if (nextX > gx) {
                copy.set("x", (gx - x()) * sign);
                isStopMoveX_ = true;
            }
        } else if (nextX < gx) {
            copy.set("x", (x() - gx) * sign);
            isStopMoveX_ = true;
        }
    } else if (KWorld* w = world(); w && currentHas(kMove)) {
        // Without a goal the keys steer. The lane stays between the world's floor and its bottom
        // edge.
        if (keyY_ != 0) {
            double ny = floorY() + step * keyY_;
            ny = std::min(std::max(ny, w->floor()), w->floorBottom());
            if (ny != floorY()) setFloorY(ny);
        }
        // Without a left or right key the frames' sideways move is dropped. This allows pure lane
        // changes and keeps a clip that idles in the shared label from drifting.
        if (keyX_ == 0) copy.set("x", 0);
    }
    KGameSprite::moveHandle(copy);
}

// ----- end of a label -----

void KMoster::frameCompleteStep() {
    // A big jump that has made its scaled move counts as arrived when its label ends. One still
    // waiting for its first move does not.
    if (askedIs(kBigJump) && !isInitJump_) isStopMoveX_ = isStopMoveY_ = true;
    // Both axes must have arrived before the goal is dropped; if only one has, the walk goes on
    // for the other.
    if (isStopMoveX_ && isStopMoveY_) {
        gp_ = Value::null();
        isUserMove = false;
        moveScale_ = 1;
        moveYObj = Value::null();
    }
    const bool noKey = keyX_ == 0 && keyY_ == 0;
    const std::optional<std::string> landing = f_label();
    // While `kml` is moving the monster, the end of the landing label alone leads back to a label
    // of its own; until then the base handler decides what follows.
    if (kml && kml->isMoveing) {
        const auto current = getCurrLabel();
        if (landing && current && *current == *landing) {
            if (delayAttackName) {
                const std::string name = *delayAttackName;
                delayAttackName.reset();
                gotoAndPlayLabel(name);
            } else {
                gotoAndPlayLabel(kIdle);
            }
        } else {
            KGameSprite::frameComplete(Value::null());
        }
        return;
    }
    // The order sets the priority: a waiting attack, a held attack key, idling after arrival, then
    // the end of an attack or landing. If none applies, no new label is asked for.
    if (delayAttackName) {
        const std::string name = *delayAttackName;
        // Copied and cleared before the label is played, so the attack runs once.
        delayAttackName.reset();
        gotoAndPlayLabel(name);
    } else if (keyA_ != 0) {
        // A held key renews the attack request at the end of each label for which no delayed
        // attack waits.
        attackMoster();
    } else if (isStopMoveX_ && isStopMoveY_ && noKey) {
        gotoAndPlayLabel(kIdle);
    } else if (askedIs(kAttack) || (landing && mosterCurrLabel && *mosterCurrLabel == *landing)) {
        // With a direction key held, the monster goes straight on to moving without an idle label
        // in between.
        gotoAndPlayLabel(noKey ? kIdle : kMove);
    }
}

// ----- named children -----

std::shared_ptr<pf::gpu::DisplayObject> KMoster::mcNameHandle(const Value& data, bool isMosterSet) {
    // A child named "复制" is a marker in the animation and is replaced by a second monster of the
    // same symbol. Other children go to the base class, with "飞行道具" always handled as set by a
    // monster.
    auto d = data.asHost<pf::gpu::DisplayObject>();
    if (!d || isDisposing()) return nullptr;
    if (d->name() == "复制") {
        pf::gpu::DisplayObjectContainer* layer = parent();
        if (!layer) return nullptr;
        auto copy = create(libObj(), mcName());
        copy->gotoAndPlayLabel(kIdle);
        formatCopyPosition(*copy, *d);
        // Read once, so the copy gets the same floor both before and after it joins the world.
        const double floor = floorY();
        copy->setFloorY(floor);
        // The copy takes this monster's index and pushes it one place up, so it lies just below it
        // in the child order.
        layer->addChildAt(copy, layer->getChildIndex(this));
        if (KWorld* w = world()) {
            w->addMoster(copy, 1, false);
            // Where this monster stands, not on the line's own floor.
            copy->setFloorY(floor);
        }
        // Sent last, when the copy is placed and known to the world, so listeners can use it right
        // away.
        dispatchEventWith(EVENT_COPY, false, Value(std::static_pointer_cast<pf::Host>(
                                                 std::static_pointer_cast<KGameSprite>(copy))));
        return copy;
    }
    if (d->name() == "飞行道具") return KGameSprite::mcNameHandle(data, true);
    return KGameSprite::mcNameHandle(data, isMosterSet);
}

// ----- the script face -----

const pf::Members<KMoster>& KMoster::members() {
    using M = KMoster;
    // The table is static and outlives this call, so the handlers capture these two helpers by
    // value. The comma expressions run a method without a result and then return null to the
    // script.
    auto none = [] { return Value::null(); };
    auto label = [](const std::optional<std::string>& s) { return s ? Value(*s) : Value::null(); };
    static const auto table =
        pf::Members<M>()
            .field("areaV", [](const M& m) { return m.areaV; })
            .field("areaObj", [](const M& m) { return m.areaObj; }, [](M& m, const Value& v) { m.areaObj = v; })
            .field("mosterCurrLabel", [label](const M& m) { return label(m.mosterCurrLabel); })
            .field("attackTime", [](const M& m) { return Value(m.attackTime); },
                   [](M& m, const Value& v) { m.attackTime = v.toNumber(); })
            .field("nextAttackTime", [](const M& m) { return Value(m.nextAttackTime); },
                   [](M& m, const Value& v) { m.nextAttackTime = v.toNumber(); })
            .field("backPoint", [](const M& m) { return m.backPoint; }, [](M& m, const Value& v) { m.backPoint = v; })
            .field("isBacking", [](const M& m) { return Value(m.isBacking); },
                   [](M& m, const Value& v) { m.isBacking = v.toBoolean(); })
            .field("delayAttackName", [label](const M& m) { return label(m.delayAttackName); },
                   [](M& m, const Value& v) {
                       // Null withdraws the waiting attack; other values are stored as text and
                       // played as a label by frameCompleteStep().
                       if (v.isNullish()) m.delayAttackName.reset();
                       else m.delayAttackName = v.toString();
                   })
            .field("isUserMove", [](const M& m) { return Value(m.isUserMove); },
                   [](M& m, const Value& v) { m.isUserMove = v.toBoolean(); })
            .field("userToPoint", [](const M& m) { return m.userToPoint; },
                   [](M& m, const Value& v) { m.userToPoint = v; })
            .field("delayObject", [](const M& m) { return m.delayObject; },
                   [](M& m, const Value& v) { m.delayObject = v; })
            .method("key_up", [none](M& m, const pf::Args& a) { return m.key_up(a.boolean(0)), none(); })
            .method("key_down", [none](M& m, const pf::Args& a) { return m.key_down(a.boolean(0)), none(); })
            .method("key_left", [none](M& m, const pf::Args& a) { return m.key_left(a.boolean(0)), none(); })
            .method("key_right", [none](M& m, const pf::Args& a) { return m.key_right(a.boolean(0)), none(); })
            .method("key_a", [none](M& m, const pf::Args& a) { return m.key_a(a.boolean(0)), none(); })
            .method("key_b", [none](M& m, const pf::Args& a) { return m.key_b(a.boolean(0)), none(); })
            .method("setTarget", [none](M& m, const pf::Args& a) { return m.setTarget(a.val(0)), none(); })
            .method("gotoPoint",
                    [none](M& m, const pf::Args& a) {
                        // From a script the jump is allowed unless it is turned off, and the delay
                        // defaults to 0, which runs the goto at once.
                        m.gotoPoint(a.val(0), a.boolean(1, true), a.num(2, 0), a.boolean(3));
                        return none();
                    })
            .method("attackMoster", [none](M& m, const pf::Args& a) {
                // A missing delay reads as 0, so the attack is stamped at once and `km` is not
                // kept.
                m.attackMoster(a.val(0), a.num(1, 0));
                return none();
            });
    return table;
}

PF_MEMBERS_HOST(KMoster, KGameSprite)

void KMoster::registerClass(pf::ModuleClasses& classes) {
    pf::ClassRecord& record = classes.add(kClassName);
    // (libObj, mcName, scale)
    record.factory([](std::span<const Value> args) {
        // A missing scale counts as 1. Creation goes through create(), because the constructor
        // alone leaves the monster without its clip and listener.
        const pf::Args a(args);
        return Value(std::static_pointer_cast<pf::Host>(
            std::static_pointer_cast<KGameSprite>(KMoster::create(a.val(0), a.str(1), a.num(2, 1)))));
    });
    // The null in place of a setter leaves these two constants with a getter only.
    record.staticMember("className", pf::StaticMember{[] { return Value(std::string(classCode)); }, nullptr, pf::Fn()});
    record.staticMember("EVENT_COPY", pf::StaticMember{[] { return Value(std::string(EVENT_COPY)); }, nullptr, pf::Fn()});
    Util::addEngineClass(kClassName);
}
