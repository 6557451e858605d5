// KGameSprite: the per-frame update on the clip's "kenterFrame" (skill and
// sequence time, camera zoom of the frame information, the frame's boxes
// and the keys of its frame-script object, applied once per shown frame),
// the pushes those keys start, and the speed and scale setters.
#include <cmath>
#include <exception>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/FireEffectLogic.h"
#include "fight/sprite/JumpLineLogic.h"
#include "fight/sprite/KGameSprite.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Point.h"

namespace {

using pf::Value;
using fight_detail::readNum;

bool truthy(const Value& o, std::string_view key) { return o.isObject() && o.get(key).toBoolean(); }
bool present(const Value& o, std::string_view key) { return o.isObject() && !o.get(key).isNullish(); }

std::string scaleKey(std::string_view prefix, double scale) { return std::string(prefix) + Value(scale).toString(); }

}  // namespace

double KGameSprite::wallClock() {
    KSetTimeout* t = KSetTimeout::instance();
    return t ? t->getNow() : nowMs();
}

double KGameSprite::skillClock() { return KSetTimeout::getInstance().localNow(); }

// ----- the update -----

void KGameSprite::enterFrameHandle() {
    if (disposing_) return;
    // Time: skills and sequences count shown frames at the symbol's nominal
    // frame time; a second call within one millisecond adds nothing.
    const double now = wallClock();
    if (!std::isnan(parentEnterFrameTime) && now > parentEnterFrameTime) {
        const double ft = readNum(mcObj(), "frameTime", 0);
        if (currSkillObj_.isObject()) {
            currSkillObj_.set("passTime", readNum(currSkillObj_, "passTime", 0) + ft);
            checkDelaySoHandle();
        }
        if (actplayStart) actPassTime = (std::isnan(actPassTime) ? 0 : actPassTime) + ft;
    }
    parentEnterFrameTime = now;
    // A silhouette shadow takes the look of each new frame; a frame that
    // cannot be drawn leaves the last look and the update goes on.
    if (shadowType == 1 && visible()) {
        try {
            flushSilhouette();
        } catch (const std::exception&) {
        }
    }
    applyFrameInfo();

    const Value frame = currFrameObj();
    const bool powerActive = powerFrameObject.isObject();
    if (!frame.isObject() || (currentFrame() == parentFrame && !powerActive)) return;

    // Boxes: the first frame's came with the clip's "area" event; a frame
    // shown inside a hit pass takes them once the pass is over.
    if (areaTakenThisFrame_) {
        areaTakenThisFrame_ = false;
    } else if (passDepth_ > 0) {
        framePending_ = true;
    } else if (inited_) {
        areaHandle(frame.get("area"));
    }
    parentFrame = currentFrame();
    // Persons named by the frame's points split off once per shown frame.
    if (const Value info = getCurrFrameInfo(); present(info, "position") && currentFrame() != positionFrame_) {
        positionFrame_ = currentFrame();
        checkPosition(info.get("position"), true);
    }
    if (disposing_) return;
    const Value so = frame.get("scriptObj");
    if (so.isObject() || powerActive) applyFrameScript(so);
}

void KGameSprite::applyFrameInfo() {
    const Value info = getCurrFrameInfo();
    if (!info.isObject()) return;
    if (present(info, "镜头")) {
        KWorld* w = world();
        if (isSetWorld_ && w && isCameraFollow && isFollowCamera) {
            isCameraModify = true;
            cameraScale(readNum(info, "镜头", 1));
        }
    }
    if (present(info, "position")) info.set("position", checkPosition(info.get("position"), false));
}

void KGameSprite::applyFrameScript(const Value& so) {
    if (so.isObject()) {
        if (truthy(so, "n_h")) {
            if (isPlay()) _isHoleMovie = false;
            else delayPlayHoldMove = 1;
        }
        if (so.get("shake").isObject()) frameShake(so.get("shake"));
        if (truthy(so, "n_c")) currType = 3;
        if (truthy(so, "cameraIn")) frameCameraIn();
        if (present(so, "c_t")) {
            const std::string text = so.get("c_t").toString();
            if (text == "检测") {
                if (delaySo.isObject()) execSoFun(delaySo, false);
                isExecsoType = 1;
            } else if (delaySo.isObject()) {
                if (delaySo.get("delay").toString() == "覆盖") {
                    execSoFun(delaySo, false);
                    isExecsoType = 1;
                }
            } else {
                clickGotoLabel_ = text;
                if (isClickA && !isCurrSkilling()) {
                    _isHoleMovie = false;
                    gotoAndPlayLabel(text);
                }
            }
        }
        if (truthy(so, "c_e")) {
            isExecsoType = 0;
            clickGotoLabel_.reset();
        } else if (truthy(so, "c_e_f")) {
            isExecsoType = -1;
            clickGotoLabel_.reset();
        }
        if (so.get("o_info").isObject()) applyOInfo(so.get("o_info"));
        if (disposing_) return;
    }
    // A power-frame sequence hands its next entry in place of the frame's
    // own object, one entry per call; once run out it is dropped.
    if (powerFrameObject.isObject()) {
        const int curr = powerFrameObject.get("curr").toInt32();
        const Value entry = powerFrameObject.get(Value(curr));
        if (!entry.isObject()) {
            powerFrameObject = Value::null();
            return;
        }
        powerFrameObject.set("curr", curr + 1);
        applyMotionKeys(entry, so, true);
        return;
    }
    if (so.isObject()) applyMotionKeys(so, so, false);
}

void KGameSprite::applyMotionKeys(const Value& o, const Value& outer, bool isPowerEntry) {
    // An object marked `ald` applies once until the sprite lands.
    if (aldObj.isObject() && aldObj.asObject() == o.asObject()) return;
    if (truthy(o, "ald")) aldObj = o;
    const double ps = Util::powerScale;
    if (present(o, "px") || present(o, "py")) {
        const Value shared = pushRecord(o);
        if (!isFly()) jumpY(readNum(shared, "mpy", 0));
        moveToX(x() + readNum(shared, "mpx", 0) * gameDirection_);
        if (disposing_) return;
        KWorld* w = world();
        double g = w ? w->gravity : 2 * ps, f = w ? w->force : 0;
        if (present(shared, "gravity")) g = readNum(shared, "gravity", g);
        if (present(shared, "force")) f = readNum(shared, "force", f);
        shared.set("gravity", g);
        shared.set("force", f);
        if (truthy(o, "ar") && readNum(Value(p_x), 0) != 0) {
            const double oldPivot = pivotX();
            setRotation(0);
            p_x = 0;
            setPivotX(0);
            setX(x() - oldPivot * realScale() * gameDirection_);
        }
        dispatchEventWith(EVENT_POWER_LISTENER, false, shared);
        // An aimed push flies this sprite's own copy; the shared record
        // stays as the symbol gave it.
        Value rec = shared;
        if (truthy(o, "ap") && targetMovePoint.isObject()) rec = aimPush(shared);
        if (readNum(rec, "px", 0) != 0 || readNum(rec, "py", 0) != 0) {
            d_label = present(o, "d_label") ? o.get("d_label").toString() : std::string("空中");
            if (!kml) return;
            if (isPowerEntry) {
                // The entry flies with the offset of the frame around it.
                Value copy = Util::clone(rec);
                copy.set("sye", outer.isObject() ? outer.get("sye") : Value::null());
                copy.set("sx", readNum(outer, "sx", 0) * ps);
                copy.set("sy", readNum(outer, "sy", 0) * ps);
                kml->setMoveObj(copy, 0.5, truthy(o, "ar"), truthy(o, "dr"));
            } else {
                kml->setMoveObj(rec, 0.5, truthy(o, "ar"), truthy(o, "dr"));
            }
        }
    } else if (truthy(o, "sye")) {
        if (kml) kml->setS_xy(readNum(o, "sx", 0), readNum(o, "sy", 0), true);
    } else if (present(o, "sx") || present(o, "sy")) {
        const double sx = readNum(o, "sx", 0), sy = readNum(o, "sy", 0);
        if (kml) kml->setS_xy(sx, sy, false);
    }
    if (disposing_) return;
    if (truthy(o, "isHit")) {
        // A fresh check: the frame's attack boxes are taken again, spent or
        // not, and tested at once.
        u_area = Value::null();
        boxesChanged();
        areaHandle(currFrameObj().get("area"));
        checkAld(0);
    }
}

Value KGameSprite::pushRecord(const Value& o) {
    const double ps = Util::powerScale;
    const std::string key = scaleKey("s_", ps);
    Value rec = o.get(std::string_view(key));
    if (rec.isObject()) return rec;
    const double mpx = readNum(o, "px", 0) * ps, mpy = readNum(o, "py", 0) * ps;
    rec = Value::object({{"mpx", mpx},
                         {"mpy", mpy},
                         {"px", mpx},
                         {"py", mpy},
                         {"sx", readNum(o, "sx", 0) * ps},
                         {"sy", readNum(o, "sy", 0) * ps},
                         {"sye", o.get("sye").toBoolean()}});
    if (const Value po = o.get("p_o"); po.isObject()) {
        if (present(po, "gravity")) rec.set("gravity", readNum(po, "gravity", 0) * ps);
        if (present(po, "force")) rec.set("force", readNum(po, "force", 0) * ps);
    }
    o.set(std::string_view(key), rec);
    return rec;
}

Value KGameSprite::aimPush(const Value& shared) {
    Value& mine = aimedPush_[shared.asObject().get()];
    if (!mine.isObject()) {
        mine = Util::clone(shared);
        const double spx = readNum(shared, "px", 0), spy = readNum(shared, "py", 0);
        const double sg = readNum(shared, "gravity", 0);
        mine.set("spx", spx);
        mine.set("spy", spy);
        mine.set("sgravity", sg);
        const Value len = getPowerLen(spx, spy, sg);
        mine.set("len_num", len.get("len_num"));
        mine.set("num", len.get("num"));
    }
    const double tx = readNum(targetMovePoint, "x", x()), ty = readNum(targetMovePoint, "y", floorY());
    const double dist = tx - x();
    const double lenNum = readNum(mine, "len_num", 0);
    double k = 1;
    // A flight with no length has no stretch to give.
    if (lenNum != 0 && (std::abs(dist) > std::abs(lenNum) || isMovieTarget)) k = std::abs(dist / lenNum);
    mine.set("px", readNum(mine, "spx", 0) * k);
    mine.set("py", readNum(mine, "spy", 0) * k);
    mine.set("gravity", readNum(mine, "sgravity", 0) * k);
    targetXLen = dist;
    targetYLen = ty - floorY();
    const double n = readNum(mine, "num", 1);
    mine.set("frameMoveY", n != 0 ? targetYLen / n : 0);
    targetMovePoint = Value::null();
    return mine;
}

Value KGameSprite::getPowerLen(double px, double py, double gravity) const {
    double h = std::min(jumpY_, 0.0), len = 0;
    int num = 0;
    // A flight that can no longer come down (rising or level with no pull
    // down) ends where it is; any other ends after a long count at most.
    do {
        h += py;
        py += gravity;
        len += px;
        ++num;
        if (h < 0 && py <= 0 && gravity <= 0) break;
    } while (h < 0 && num < 100000);
    return Value::object({{"len_num", len}, {"num", num}});
}

void KGameSprite::applyOInfo(const Value& info) {
    KWorld* w = world();
    const double ps = Util::powerScale;
    if (truthy(info, "特效火")) {
        if (!fel) fel = std::make_shared<FireEffectLogic>(this, realTimeScale());
        const double minJumpFire = w ? w->MIN_JUMP_FIRE : -400 * ps;
        if (jumpY_ > minJumpFire) fel->start();
        else checkFireEffect = true;
    }
    if (truthy(info, "跟踪跳界") && isPersonClass()) {
        std::shared_ptr<KGameSprite> target;
        if (auto aiHost = ai.asHost(); aiHost && aiHost->hasProperty("target"))
            target = aiHost->getProperty("target").asHost<KGameSprite>();
        if (target) {
            if (target->parent() != parent()) frameJumpLine();
        } else if (w) {
            for (std::size_t i = w->persons.size(); i-- > 0;) {
                try {
                    const auto& p = w->persons[i];
                    if (!p || p.get() == this || p->group() == group()) continue;
                    if (p->parent() != parent()) frameJumpLine();
                    break;
                } catch (const std::exception&) {
                    // An error on one person skips that person.
                }
            }
        }
    }
    if (truthy(info, "跳界") && isPersonClass()) frameJumpLine();
    if (truthy(info, "背后边界跳界") && isPersonClass() && w) {
        const double behind = gameDirection_ == 1 ? x() - w->leftBorder : w->rightBorder - x();
        if (behind < static_cast<int>(500 * ps)) frameJumpLine();
    }
    if (truthy(info, "停特效火") && fel) {
        fel->stop();
        checkFireEffect = false;
    }
    if (truthy(info, "声波") && isSetWorld_ && w && parent() && w->hasProperty("soundWave")) {
        const pf::gpu::Point p = w->globalToLocal(parent()->localToGlobal({x(), floorY() - height()}));
        w->callMethod("soundWave", std::vector<Value>{Value::object({{"x", p.x}, {"y", p.y}}), Value(200)});
    }
    if (present(info, "技能")) currSkill = info.get("技能").toString();
}

void KGameSprite::frameJumpLine(int jumpType) {
    if (!isPersonClass()) return;
    if (!jumpLineLogic) jumpLineLogic = std::make_shared<JumpLineLogic>(this);
    jumpLineLogic->jump(jumpType);
    dispatchEventWith(EVENT_JUMP_LINE);
}

void KGameSprite::frameShake(const Value& shake) {
    KWorld* w = world();
    if (!w) return;
    const double num = readNum(shake, "num", 5), s = readNum(shake, "s", 1.02);
    // The strength per background scale is worked out once and kept.
    const std::string key = scaleKey("p_", w->bgScale());
    if (!present(shake, key)) {
        const double bg = w->bgScale() != 0 ? w->bgScale() : 1;
        shake.set(std::string_view(key), readNum(shake, "p", 0) * Util::powerScale / bg);
    }
    // The scene's shake answers by name once the scene effects are there.
    if (!w->hasProperty("shake")) return;
    w->callMethod("shake", std::vector<Value>{Value(num), Value(rTimeScale()), shake.get(std::string_view(key)),
                                              Value(s)});
}

void KGameSprite::frameCameraIn() {
    KWorld* w = world();
    if (!w || !std::isnan(w->delayBackCamera) || w->isStoryCameraScale) return;
    w->cameraScale(1.5, cameraX(), cameraY(), 0.05);
    const bool followed = w->getIsMainFollow(this);
    later(cameraOutTimer_, followed ? 1000 : 100, [this] { cameraOut(); });
}

// ----- camera help -----

void KGameSprite::cameraScale(double cs, double s, double moveTime) {
    KWorld* w = world();
    if (!isSetWorld_ || !w || w->isStoryCameraScale) return;
    w->cameraScale2(cs, s, moveTime);
}

void KGameSprite::cameraOut() {
    KWorld* w = world();
    if (!w || !isFollowCamera || !std::isnan(w->delayBackCamera) || w->isStoryCameraScale) return;
    w->backCamerScale();
}

double KGameSprite::cameraX() const {
    return x() + (cameraPX != 0 && !std::isnan(cameraPX) ? cameraPX * gameDirection_ : 0);
}

double KGameSprite::cameraY() const { return superY() + (cameraPY != 0 && !std::isnan(cameraPY) ? cameraPY : 0); }

// ----- delayed skills and the key a -----

void KGameSprite::checkDelaySoHandle() {
    if (!delaySo.isObject() || !currSkillObj_.isObject()) return;
    const Value delay = delaySo.get("delay");
    const double ms = delay.isNumber() ? delay.toNumber() : pf::Value(delay.toString()).toNumber();
    if (delay.isNullish() || delay.toString().empty() || std::isnan(ms)) return;
    if (ms <= readNum(currSkillObj_, "passTime", 0)) execSoFun(delaySo, false);
}

bool KGameSprite::clickA() {
    isClickA = true;
    if (!clickGotoLabel_) return false;
    _isHoleMovie = false;
    gotoAndPlayLabel(*clickGotoLabel_);
    return true;
}

// ----- speed and scale -----

void KGameSprite::timeScale(double num) {
    KGameMovieClip::timeScale(num);
    if (kml) kml->timeScale(realTimeScale());
    if (fel) fel->timeScale(realTimeScale());
}

void KGameSprite::scale(double s) {
    bodyWeight_ = NaN;
    scaleS_ = s;
    KGameMovieClip::scale(worldScale_ * s);
}
