// KGameSprite: hit points and the numbers that rise when they change, the
// armour with its cap, the counters of hits received and dealt, death
// (paid once) and revival.
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/MovieHelpers.h"
#include "fight/combat/BatiLogic.h"
#include "fight/hud/KGameUtil.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

namespace {

// Keeps a fighter's hit points, armour and hit counters in step. A change of hit points goes
// through modifyHP, which clamps it, may call die, passes the amount to the armour through
// batiTake, then reports by event, rising text and plug-in hook. Armour is held in batiNum under
// the cap from batiCap, and the BatiLogic host in btl carries a force flag that marks it broken
// until recoveryBt refills it. Hits received and dealt are counted and filed per opponent; a timer
// ends the dealt ones.
constexpr double kComboMs = 3000;

// Appends data to the list of key in the dictionary book (made when null).
pf::Value appendRecord(pf::Value& book, const pf::Value& key, const pf::Value& data) {
    if (book.isNullish()) book = pf::Value::dictionary();
    pf::Value list = book.get(key);
    if (!list.asArray()) {
        list = pf::Value::array();
        book.set(key, list);
    }
    list.asArray()->push(data);
    return book;
}

pf::Value hostOf(KGameSprite* s) {
    if (!s) return pf::Value::null();
    return pf::Value(std::static_pointer_cast<pf::Host>(std::static_pointer_cast<KGameSprite>(s->sharedFromThis())));
}

}  // namespace

double KGameSprite::batiCap() const {
    // Each point of batiDisableNum_ takes batiDecay_ percent of the maximum off the cap: with a
    // maximum of 600, a disable count of 5 and a decay of 10, 600 - 6 * 5 * 10 leaves 300.
    return maxBatiNum - maxBatiNum / 100 * batiDisableNum_ * batiDecay_;
}

BatiLogic* KGameSprite::batiLogic() const { return btl.asHost<BatiLogic>().get(); }

bool KGameSprite::batiBroken() const {
    const BatiLogic* b = batiLogic();
    return b && b->force();
}

// Marks the armour broken: with force set, modifyHP stops handing damage to it and stops granting
// the rigid body through it, until recoveryBt clears the flag with enough cap left.
void KGameSprite::batiSpent() {
    Log::debug("装甲被损坏过量，霸体无法再恢复,也无法再霸体。");
    if (BatiLogic* b = batiLogic()) b->force(true);
    batiNum = 0;
    dispatchEventWith(EVENT_MODIFY_BATI, false, pf::Value(0));
}

void KGameSprite::modifyHP(double num, const pf::Value& p, double armorNum, const pf::Value& attackObj,
                           bool isOverflow) {
    if (!(hp > 0)) return;
    // A gain without overflow stops at the maximum; above it (after an
    // overflowing gain) it changes nothing rather than turning into damage.
    if (num > 0 && !isOverflow && hp + num > maxHP) {
        // With hp 90 of 100 a gain of 30 becomes 10, and the event and text below work with 10;
        // with hp 120 it becomes 0 and the call ends.
        num = std::max(0.0, maxHP - hp);
        if (num == 0) return;
    }
    hp += num;
    // die runs before the armour and the events below, so isDie already keeps a killing blow off
    // the armour, and EVENT_DIE goes out before EVENT_MODIFY_HP.
    if (hp <= 0) {
        if (isNoDie)
            hp = 1;
        else
            die();
    }
    // The text stands at the given point, else over the body without offset.
    const bool atPoint = p.isObject() || p.isHost();
    const double textY = atPoint ? p.get("y").toNumber() : y_ + jumpY_ - waitHeightOr() * scaleY();
    double color = num > 0 ? 0x00FF00 : hitColor;
    // An armour amount left as NaN means the damage itself wears the armour; a gain with NaN
    // leaves the armour alone.
    if (std::isnan(armorNum) && num < 0) armorNum = num;
    if (BatiLogic* b = batiLogic(); b && !std::isnan(armorNum) && !isDie && !b->force()) {
        const bool player = fightData_.isObject() && fightData_.has("job");
        // A record with a job is treated as a player's, whose armour takes part only while one of
        // the two rigid-body switches is on; other sprites need no switch.
        if (!player || KGameUtil::isDefaultRigidBody || defaultRigidBody) {
            const bool broke = batiTake(armorNum);
            if (!broke) isRigidBody(true);
            // Regeneration waits after a hit: less for the player's record.
            if (num < 0 && !isDie && !b->force()) b->stop(player ? 3000 : 10000);
        }
    }
    const pf::Value skill = getCurrSkillObj();
    // A kept property or a skill whose bati is 2 grants the rigid body whatever happened to the
    // armour above, even if this hit broke it.
    if (checkKeepProperty("霸体") || skill.get("bati").toString() == "2") isRigidBody(true);
    dispatchEventWith(EVENT_MODIFY_HP, false, pf::Value(num));
    KWorld* w = world();
    if (w) {
        const double n = std::ceil(std::abs(num));
        if (n != 0) {
            double size = 2;
            if (uaObj.isObject() && uaObj.get("isCrit").toBoolean()) {
                size = 2 + (uaObj.has("crits") ? uaObj.get("crits").toNumber() : 4);
                color = critHitColor;
            }
            w->showEffectText(pf::Value(n).toString(), x(), textY, color, size, atPoint);
        }
    }
    if (const pf::Value hook = Util::pluginObj().get("showUnderAttackNum"); hook.isFunction()) {
        try {
            const pf::Value args[] = {pf::Value(num), pf::Value(x()), pf::Value(textY), attackObj, hostOf(this)};
            hook.call(args);
        } catch (const std::exception& e) {
            Log::debug(std::string("Util.pluginObj.showUnderAttackNum:") + e.what(), Log::ERROR);
        }
    }
    if (isDie && w) w->showEffectText(Util::skewtype == "hexie" ? "消灭" : "dead", x(), textY);
}

double KGameSprite::waitHeightOr() {
    return std::isnan(waitHeight) ? height() / std::max(1e-9, std::abs(scaleY())) : waitHeight;
}

bool KGameSprite::batiTake(double num) {
    BatiLogic* b = batiLogic();
    return b && b->modifyNum(num);
}

void KGameSprite::showEffectText(const std::string& str) {
    if (KWorld* w = world()) w->showEffectText(str, x(), y_ + jumpY_ - height() * 0.8, 0xFFFFFF, 1, false);
}

// The tests run in order and the first failure answers false; absent conditions pass. The script
// test comes last because its result is the final answer.
bool KGameSprite::checkShowCon(const pf::Value& o) {
    if (!o.isObject()) return true;
    pf::Value con = o.get("showCon");
    if (con.isNullish()) return true;
    if (!con.isObject()) {
        con = Util::formatParams(con);
        if (!con.isObject()) return true;
        o.set("showCon", con);
    }
    if (con.has("击中") && !isCurrHited()) return false;
    if (con.has("地面显示") && isFly()) return false;
    if (con.has("不和谐") && Util::skewtype == "hexie") return false;
    if (con.has("技能")) {
        const std::string want = con.get("技能").toString();
        const pf::Value skill = getCurrSkillObj();
        // The wanted ids are separated by a bar: with 12|15 a current skill of id 15 passes and 9
        // fails. The word for no skill also passes when a skill object is present but not being
        // performed.
        if (skill.isNullish()) {
            if (want != "无技能") return false;
        } else if (!(want == "无技能" && !isCurrSkilling())) {
            const std::vector<std::string> ids = movie::splitFields(want, '|');
            const bool found = std::find(ids.begin(), ids.end(), skill.get("id").toString()) != ids.end();
            if (!found) return false;
        }
    }
    if (con.has("场景")) {
        // A failing stage test counts as not passed (and is logged).
        if (const pf::Value hook = Util::pluginObj().get("checkShowConStage"); hook.isFunction()) {
            try {
                const pf::Value args[] = {con.get("场景")};
                if (!hook.call(args).toBoolean()) return false;
            } catch (const std::exception& e) {
                Log::debug(std::string("Util.pluginObj.checkShowConStage:") + e.what(), Log::ERROR);
                return false;
            }
        }
    }
    if (con.has("脚本")) {
        const std::string name = con.get("脚本").toString();
        std::vector<pf::Value> args{o};
        if (const pf::Value words = con.get("参数"); !words.isNullish())
            for (const std::string& w : movie::splitFields(words.toString(), ' '))
                if (!w.empty()) args.emplace_back(w);
        // Only the clip's own script variables and the plug-in table are asked.
        const pf::Value own = eck ? kobj.get(std::string_view(name)) : pf::Value::null();
        if (own.isFunction()) {
            try {
                return own.call(args).toBoolean();
            } catch (const std::exception& e) {
                Log::debug(std::string("showCon 脚本:") + e.what(), Log::ERROR);
            }
        }
        // Reached when the sprite has no such function or when it threw; if the hook is missing or
        // throws as well, the condition passes.
        if (const pf::Value hook = Util::pluginObj().get(std::string_view(name)); hook.isFunction()) {
            try {
                return hook.call(args).toBoolean();
            } catch (const std::exception& e) {
                Log::debug(std::string("showCon 脚本:") + e.what(), Log::ERROR);
            }
        }
    }
    return true;
}

void KGameSprite::setBatiNum(double num, bool isRecover) {
    srcBtNum = num;
    // Zero or NaN takes the armour away: both amounts become NaN, and recoveryBt then does nothing
    // since btl is null.
    if (std::isnan(num) || num == 0) {
        batiNum = NaN;
        maxBatiNum = NaN;
        if (BatiLogic* b = batiLogic()) b->dispose();
        btl = pf::Value::null();
        return;
    }
    if (!batiLogic()) btl = pf::Value(std::static_pointer_cast<pf::Host>(BatiLogic::create(*this)));
    // The number is a percentage of maxHP unless isBtNoScaleNum_ makes it absolute: 30 with maxHP
    // 2000 gives 600.
    maxBatiNum = isBtNoScaleNum_ ? num : maxHP * num / 100;
    // maxBatiNum has to be set first, as recoveryBt works from it. Armour given for the first time
    // is filled even without isRecover; otherwise the current amount stays.
    if (isRecover || std::isnan(batiNum)) recoveryBt();
    dispatchEventWith(EVENT_MODIFY_BATI, false, pf::Value::null());
}

void KGameSprite::recoveryBt() {
    if (btl.isNullish()) return;
    batiNum = batiCap();
    // A cap under a tenth of the maximum counts as spent: with 600 and 95 percent disabled the cap
    // is 30, below 60, so the armour breaks instead of refilling.
    if (batiNum < maxBatiNum * 0.1) {
        batiSpent();
        return;
    }
    if (BatiLogic* b = batiLogic()) {
        b->force(false);
        b->stop();
    }
    dispatchEventWith(EVENT_MODIFY_BATI, false, pf::Value(0));
}

void KGameSprite::batiDisableNum(int v) {
    batiDisableNum_ = v;
    // Lowers batiNum to the new cap but never raises it, unlike batiDecay, which refills through
    // recoveryBt. After setBatiNum has removed the armour the cap is NaN, so neither branch runs.
    const double cap = batiCap();
    if (cap < maxBatiNum * 0.1) {
        batiSpent();
    } else if (batiNum > cap) {
        batiNum = cap;
        dispatchEventWith(EVENT_MODIFY_BATI, false, pf::Value(0));
    }
}

void KGameSprite::batiDecay(int v) {
    batiDecay_ = v;
    recoveryBt();
}

pf::Value KGameSprite::addHitNum(KGameSprite* attacker, const pf::Value& data) {
    ++hitNum;
    appendRecord(hitNumCatch, hostOf(attacker), data);
    if (isShowUnderAttackHitNum && hitNum > 3)
        if (KWorld* w = world()) w->showEffectText(std::to_string(hitNum) + "hit", x(), data.get("p").get("y").toNumber());
    return hitNumCatch;
}

void KGameSprite::clearHitNum() {
    hitNum = 0;
    hitNumCatch = pf::Value::null();
}

pf::Value KGameSprite::addAttackHitNum(KGameSprite* target, const pf::Value& data) {
    KSetTimeout::getInstance();  // the combo's end needs the engine timer
    later(comboTimer_, kComboMs, [this] { clearAttackHitNum(); });
    ++attackHitNum;
    appendRecord(attackHitNumCatch, hostOf(target), data);
    // An afterimage for each hit dealt (ata).
    if (ghostPerHit_ && ghostObj.get("ata").toBoolean()) ghostOnce();
    attackShout(data);
    pf::Value ev = pf::Value::object();
    ev.set("ug", hostOf(target));
    ev.set("data", data);
    try {
        // A throwing listener must not keep attackFun from running or the caller from getting the
        // record.
        dispatchEventWith("EVENT_ATTACK", false, ev);
    } catch (const std::exception&) {
    }
    if (const pf::Value attackFun = kobj.get("attackFun"); attackFun.isFunction()) {
        try {
            const pf::Value args[] = {hostOf(target), data};
            attackFun.call(args);
        } catch (const std::exception& e) {
            Log::debug(std::string("attackFun err:") + e.what(), Log::ERROR);
        }
    }
    return attackHitNumCatch;
}

void KGameSprite::clearAttackHitNum() {
    // When the combo timer itself calls this, later has already zeroed comboTimer_, so only an
    // early call has a timer to cancel.
    if (KSetTimeout* t = KSetTimeout::instance(); t && comboTimer_ != 0) t->clearTimeout(comboTimer_);
    comboTimer_ = 0;
    attackHitNum = 0;
    attackHitNumCatch = pf::Value::null();
    dispatchEventWith("EVENT_CANCEL_COMBO", false, pf::Value::null());
}

void KGameSprite::currHited(const std::shared_ptr<KGameSprite>& v) {
    // The old timer goes first, or it would drop the new target before its own 3000 ms are over.
    if (KSetTimeout* t = KSetTimeout::instance(); t && currHitedTimer_ != 0) t->clearTimeout(currHitedTimer_);
    currHitedTimer_ = 0;
    currHited_ = v;
    if (!v) return;
    KSetTimeout::getInstance();
    later(currHitedTimer_, 3000, [this] { currHited_.reset(); });
}

bool KGameSprite::isCurrHited() const {
    auto s = currHited_.lock();
    return s && !s->isDisposed() && s->stage() && !s->isDie;
}

void KGameSprite::die() {
    if (isDie) return;
    // Set before any event goes out, so a listener that leads back into die finds it done.
    isDie = true;
    isUnderAttack(true);
    isUnderAttack(false);
    // A sprite killed in the air is knocked down.
    if (isFly() && getCurrLabel().value_or("") != "击倒") {
        _isHoleMovie = false;
        gotoAndPlayLabel("击倒");
    }
    if (KWorld* w = world()) {
        try {
            w->dispatchEventWith(KWorld::EVENT_DIE_PERSON, false, hostOf(this));
        } catch (const std::exception&) {
        }
    }
    actArr = pf::Value::null();
    isRigidBody(false);
    unBind();
    try {
        dispatchEventWith(EVENT_DIE, false, pf::Value::null());
    } catch (const std::exception&) {
    }
    cancelPast();
    isNoCheckFloor = true;
    currFallAll();
    releaseStuck();
    const pf::Value property = mcObj().get("property");
    if (!property.isObject() || property.get("dieNum").toInt32() == 0) dieShowProp();
    playDieLabel();
}

void KGameSprite::revive() {
    if (!isDie) return;
    isDie = false;
    _isHoleMovie = false;
    // modifyHP refuses a sprite without hit points, so it needs 1 to start from.
    hp = 1;
    isShowDieProp_ = false;
    hitStop = false;
    isCheckBorder = true;
    isCheckWorldBorder = true;
    modifyHP(maxHP);
    isUnderAttack(false);
    if (getIsExistLabel("复活"))
        gotoAndPlayLabel("复活");
    else if (getIsExistLabel("保险"))
        gotoAndPlayLabel("保险");
    recoveryBt();
    isNoUnderAttack = true;
}

void KGameSprite::checkFinActArr() {
    auto chain = actArr.asArray();
    if (!chain) return;
    auto& entries = chain->items();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string text = entries[i].toString();
        const auto colon = text.find(':');
        const std::string label = colon != std::string::npos && colon > 0 ? text.substr(0, colon) : text;
        const pf::Value record = getLabelObject(label);
        if (!record.isObject()) continue;
        const pf::Value loop = record.get("loop");
        const bool endless = !loop.isNullish() && loop.toInt32() == 0;
        if (!(endless || record.get("noLoop").toBoolean())) continue;
        // A record with a follow-up label stays in the chain even if it does not stop by itself.
        if (!record.get("f_label").isNullish() || !record.get("fi_label").isNullish()) continue;
        Log::debug("从标签:“" + label +
                       "”开始移除后面的动作，因为这个标签不会自动停止，不是设置了不循环，就是设置了无限循环",
                   Log::TIP);
        // The entry itself goes as well: from a, b, c with an endless b only a is left. An emptied
        // chain becomes null below.
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i), entries.end());
        break;
    }
    if (entries.empty()) actArr = pf::Value::null();
}

void KGameSprite::finAct() {
    if (!actplayStart) return;
    // The flags are cleared before the event, so an action started by a listener is not undone
    // here; a second call does nothing.
    actplayStart = false;
    defaultRigidBody = false;
    dispatchEventWith(EVENT_PLAY_ACT_FIN, false, pf::Value::null());
}
