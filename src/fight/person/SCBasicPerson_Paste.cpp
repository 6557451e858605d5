// SCBasicPerson: paste and release (with the break-free prompt of the
// player's person), binding by contact, the wall slam of a flying knocked
// person, the landing of knocked persons, the attack key with rising by
// tapping, and the weapon afterimage.
#include <cmath>
#include <exception>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "fight/combat/Ghost.h"
#include "fight/hud/ZhengTuo.h"
#include "fight/person/SCBasicPerson.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/BoxRecords.h"
#include "fight/sprite/CheckFloorY.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Image.h"

namespace {

using pf::Value;
using fight_detail::isCurrLabel;
using fight_detail::readNum;

// Falls back to 1 when the global scale is NaN, zero or negative, so a slide computed without a
// world never loses its size or direction.
double ps() { return std::isnan(Util::powerScale) || Util::powerScale <= 0 ? 1 : Util::powerScale; }

bool isKnockLabel(const std::optional<std::string>& l) {
    return l && (*l == "击飞" || *l == "击倒" || *l == "击落");
}

}  // namespace

// ----- paste -----

void SCBasicPerson::past(const Value& record, const std::shared_ptr<KGameSprite>& holder) {
    // A person who is apart or dead, or a record that is not an object, leaves everything
    // untouched. Without a holder the call only changes the label and stores the record;
    // attaching, stopping and positioning happen further down.
    if (isApart || isDie || !record.isObject()) return;
    if (holder) isCancelPast = true;
    std::string options;
    try {
        if (record.get("oi").isString()) options = record.get("oi").toString();
    } catch (const std::exception&) {
        options.clear();
    }
    std::string label = "击倒落地";
    Value clip = record.get("km");
    if (clip.isNullish() && holder) clip = Value(std::static_pointer_cast<pf::Host>(holder));
    if (!options.empty()) {
        // With this option a paste is accepted only from the clip remembered by the previous one;
        // when no clip is remembered yet, any clip passes.
        if (options.find("只检测相同影片剪辑") != std::string::npos && !pkm.isNullish() &&
            pkm.asHost<pf::Host>() != clip.asHost<pf::Host>())
            return;
        // The label runs up to the next semicolon or to the end: "粘贴标签:abc;x" gives "abc". Without
        // this key the whole option string is tried as a label name.
        if (const auto at = options.find("粘贴标签:"); at != std::string::npos) {
            const std::size_t from = at + std::string_view("粘贴标签:").size();
            const std::size_t end = options.find(';', from);
            label = options.substr(from, end == std::string::npos ? std::string::npos : end - from);
        } else if (getIsExistLabel(options)) {
            label = options;
        }
        if (options.find("启用挣脱") != std::string::npos && kc && !isContralStop()) {
            // A missing, empty or non-numeric value falls back to the default click count;
            // otherwise the integer part is used.
            const Value n = Util::formatParams(Value(options)).get("启用挣脱");
            const int count = n.isNullish() || std::isnan(n.toNumber()) || n.toString().empty()
                                  ? ZhengTuo::kDefaultClickFinNum
                                  : n.toInt32();
            ZhengTuo::getInstance().show(std::static_pointer_cast<KGameSprite>(sharedFromThis()), count);
        }
    }
    pkm = clip;
    if (!getIsExistLabel(label)) label = "击倒落地";
    // A label already playing is not restarted, so repeated pastes do not reset its animation. If
    // even the fallback label does not exist, the person keeps its present action.
    if (!isCurrLabel(*this, label) && getIsExistLabel(label)) {
        _isHoleMovie = false;
        isUnderAttack(true);
        gotoAndPlayLabel(label);
    }
    pastObj = record;
    if (!holder) return;
    // When the holder keeps an array of pasted persons, this one must already be in it or the
    // attachment ends here; the label and stored record stay changed. If there is no array, the
    // test is skipped.
    if (const auto* stuck = holder->pastArr.arrayPtr()) {
        bool listed = false;
        for (const Value& v : stuck->items())
            if (v.asHost<KGameSprite>().get() == this) listed = true;
        if (!listed) return;
    }
    if (kml) kml->stop();
    hitStop = true;
    holder->addPast(std::static_pointer_cast<KGameSprite>(sharedFromThis()));
    // A timer left from an earlier paste is cleared first, so it cannot fire during this one.
    if (releaseTimer_ != 0) {
        KSetTimeout::getInstance().clearTimeout(releaseTimer_);
        releaseTimer_ = 0;
    }
    if (!isPastMoveLabel) armRelease(record);
    setP_kgs(holder);
    inLogicCheckBorder = false;
    flushThisPastPosition();
    // Puts the person at the greater depth of the two: holder 5 and person 3 become holder 3 and
    // person 5. Child indices are comparable only under one parent, hence the parent test.
    if (holder->parent() && holder->parent() == parent() && holder->defaultDepth > defaultDepth) {
        std::swap(holder->defaultDepth, defaultDepth);
        auto* par = parent();
        const int a = par->getChildIndex(holder.get()), b = par->getChildIndex(this);
        if (a >= 0 && b >= 0) par->swapChildrenAt(a, b);
        flushBindDisplay();
    }
}

// Undoes what past() set: the link to the holder, the border check and the hit-stop. The argument
// is ignored, and a second call does nothing because the holder link is already gone. The local
// shared pointer keeps the holder alive while that link is cleared.
void SCBasicPerson::cancelPast(bool) {
    auto holder = p_kgs.lock();
    if (!holder) return;
    setRotation(0);
    holder->removePast(this);
    setP_kgs(nullptr);
    // The prompt is a shared single instance, so it is hidden only if it currently belongs to this
    // person.
    if (ZhengTuo* z = ZhengTuo::instance(); z && z->kg().get() == this) z->hidden();
    if (isPastMoveLabel) {
        isPastMoveLabel.reset();
        isCheckBorder = true;
        isCheckWorldBorder = true;
    }
    inLogicCheckBorder = true;
    hitStop = false;
    play();
    // Released in the air, a person still under attack switches to the knocked-down label before
    // falling; on the ground it just resumes playing.
    if (isFly()) {
        if (isUnderAttack() && !isCurrLabel(*this, "击倒") && getIsExistLabel("击倒")) {
            _isHoleMovie = false;
            gotoAndPlayLabel("击倒");
        }
        fallFun();
    }
}

// An existing binding wins: later contacts are ignored until it ends.
void SCBasicPerson::bindCheck(const std::string& str, KGameSprite* gs) {
    if (isBinding) return;
    bindLogicByObj(Util::formatParams(Value(str)), gs);
}

// ----- the wall slam -----

void SCBasicPerson::borderHandle() {
    // Only a launched person that is still moving reacts; any other contact with the border is
    // dropped without calling the base.
    if (!isCurrLabel(*this, "击飞") || !kml || !kml->isMoveing) return;
    _isHoleMovie = false;
    if (getIsExistLabel("撞墙")) gotoAndPlayLabel("撞墙");
    // The shake needs the followed person and a weight of at least 70, so 69 slams without moving
    // the view.
    if (isMainFollow() && bodyWeight() >= 70)
        if (KWorld* w = world()) w->shakeScale(1.02);
}

// ----- landing -----

void SCBasicPerson::onTouchFloor() {
    if (isJumpLineing) return;
    setRotation(0);
    clearHitNum();
    KGameSprite::jumpY(0);
    // Stores the position relative to the floor: x 350 on a floor at 300 gives 50.
    if (!currFloor.isNullish() && cfy) cfy->offsetX = x() - readNum(currFloor, "x", 0);
    const auto cur = getCurrLabel();
    // Knocked persons count as high whatever their fall, so the low-drop path is left to ordinary
    // landings below minJumpY2.
    const bool high = !(parentAddJumpYNum < minJumpY2 && !isKnockLabel(cur));
    auto knockLanding = [this] {
        _isHoleMovie = false;
        gotoAndPlayLabel("击倒落地");
        if (kml) kml->setMovie(0, 0, 0, 1);
        parentAddJumpYNum = 0;
    };
    std::optional<std::string> landing = f_label();
    if (landing && landing->empty()) landing.reset();
    if (landing && high) {
        if (getIsExistLabel(*landing)) {
            // A landing straight out of the wall slam gets a slide scaled by the world's power,
            // with an unset d_force counting as 1. It must be tested before the landing label
            // replaces the current one.
            if (isCurrLabel(*this, "撞墙") && kml) {
                KWorld* w = world();
                const double slide = w ? w->formatPower(10) : 10 * ps();
                const double force = w ? w->formatPower(std::isnan(d_force) ? 1 : d_force) : ps();
                kml->setMovie(slide, 0, 0, force, 1, false);
            }
            _isHoleMovie = false;
            gotoAndPlayLabel(*landing);
            parentAddJumpYNum = 0;
            if (flySkillCheckArr.isArray() && isCheckSkillIco()) checkShowSkillIco();
            return;
        }
        if (isKnockLabel(cur) && getIsExistLabel("击倒落地")) {
            knockLanding();
            return;
        }
    } else {
        if (isKnockLabel(cur) && getIsExistLabel("击倒落地")) {
            knockLanding();
            return;
        }
        // Reached without a landing label of its own, the person takes f_label from the record of
        // the current label, if that is a non-empty string.
        if (!landing) {
            const Value record = getCurrLabelObj();
            if (record.isObject() && record.get("f_label").isString() && !record.get("f_label").toString().empty())
                landing = record.get("f_label").toString();
        }
        if (landing) {
            _isHoleMovie = false;
            gotoAndPlayLabel(*landing);
            return;
        }
    }
    // A knocked person gets here only if "击倒落地" does not exist and no landing label was played;
    // the base then finishes the landing.
    if ((isCurrLabel(*this, "击飞") || isCurrLabel(*this, "击倒")) && kml) kml->setMovie(kml->xp, 0, 0, 0.5);
    BasicPerson::onTouchFloor();
}

// ----- the attack key -----

void SCBasicPerson::key_a(bool isKeyDown) {
    // Listeners are told before any early return, so they receive presses and releases even from a
    // dead or pasted person.
    dispatchEventWith(EVENT_KEY_LISTENER, false,
                      Value::object({{"type", Value("key_a")}, {"isDown", Value(isKeyDown)}}));
    // Key-down and key-up both count here, so five full taps reach 10 and start the rising label
    // at once. While the person is pasted the count stands still. It returns to zero at the next
    // ordinary attack press.
    if (const auto& e = endLabel(); e && e->compare(0, std::string_view("起身").size(), "起身") == 0) {
        if (!p_kgs.lock() && ++clickQishenNum >= 10) {
            onHitHostTime = NaN;
            gotoAndPlayEndLabel();
        }
        return;
    }
    if (isDie || p_kgs.lock() || isUnderAttack()) return;
    if (!isKeyDown) {
        keyA = 0;
        return;
    }
    clickQishenNum = 0;
    keyA = 1;
    // Picking up an item comes first, then clickA(); an attack label plays only if neither used
    // the press. In the air nothing plays unless "飞攻击" exists.
    if (pickUpOnGround() || clickA()) return;
    if (!isFly()) {
        gotoAndPlayLabel(firstActLabel.value_or("攻击"));
    } else if (getIsExistLabel("飞攻击")) {
        gotoAndPlayLabel("飞攻击");
    }
}

// ----- the weapon afterimage -----

void SCBasicPerson::wuqiGhostStart() {
    // The timer id doubles as the running flag, so a second start adds no second timer. The
    // callback holds a weak pointer, so the interval does not keep the person alive.
    if (wuqiGhostTime != 0) return;
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    wuqiGhostTime = KSetTimeout::getInstance().setInterval(
        [weak] {
            if (auto self = std::static_pointer_cast<SCBasicPerson>(weak.lock()); self && !self->isDisposing())
                self->wuqiGhostStep();
        },
        100);
}

void SCBasicPerson::wuqiGhostStop() {
    if (wuqiGhostTime != 0) KSetTimeout::getInstance().clearInterval(wuqiGhostTime);
    wuqiGhostTime = 0;
}

void SCBasicPerson::wuqiGhostStep() {
    auto* par = parent();
    if (!par) return;
    auto img = std::dynamic_pointer_cast<pf::gpu::Image>(getChildByTextureGroupName("wuqi"));
    if (!img || !img->texture()) return;
    auto ghost = Ghost::create(img->texture());
    ghost->setBlendMode("add");
    ghost->setPivotX(img->pivotX());
    ghost->setPivotY(img->pivotY());
    ghost->setColor(img->color());
    // The ghost becomes a child of the person's parent, so the person's own scale and rotation
    // must be folded in: image scale 0.5 on a person mirrored at -1 gives -0.5.
    ghost->setScaleX(img->scaleX() * scaleX());
    ghost->setScaleY(img->scaleY() * scaleY());
    ghost->setRotation(img->rotation() + rotation());
    // The position goes through global coordinates because image and ghost have different parents.
    const pf::gpu::Point at = par->globalToLocal(img->parent()->localToGlobal({img->x(), img->y()}));
    ghost->setX(at.x);
    ghost->setY(at.y);
    // Index 0 places the ghost behind all its siblings.
    par->addChildAt(ghost, 0);
    ghost->start();
}

void SCBasicPerson::weaponTint() {
    for (int i = 0; i < numChildren(); ++i) {
        auto img = std::dynamic_pointer_cast<pf::gpu::Image>(getChildAt(i));
        if (!img) continue;
        const Value group = getTextureGroupName(img->name());
        // Weapon images get a new random colour on every call, while the other images are set to
        // white, which drops any tint they had.
        img->setColor(group.isString() && group.toString() == "wuqi"
                          ? static_cast<std::uint32_t>(16777215 * Util::getRandom())
                          : 16777215u);
    }
}
