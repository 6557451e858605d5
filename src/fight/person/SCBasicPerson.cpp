// SCBasicPerson: construction, the hit resolution, the end of a hit and of
// a held hit, the full-screen effect of a hit, the camera return, the script
// face and the class record.
#include "fight/person/SCBasicPerson.h"

#include <cmath>
#include <exception>
#include <iostream>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "fight/combat/BatiLogic.h"
#include "fight/combat/HitEffectLogic.h"
#include "fight/person/PowerLogic.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/BoxRecords.h"
#include "fight/sprite/BufferRunner.h"
#include "fight/sprite/KMoveLogic.h"
#include "hanzi/PinYinUtil.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"

namespace {

using pf::Value;
using fight_detail::isCurrLabel;
using fight_detail::kNaN;
using fight_detail::readNum;

// The global power scale, with 1 in place of NaN, zero or a negative, so that products and
// quotients built on it stay usable.
double ps() { return std::isnan(Util::powerScale) || Util::powerScale <= 0 ? 1 : Util::powerScale; }
// Scales a speed for the mover; NaN becomes 0, meaning no movement on that axis.
double fp(double n) { return std::isnan(n) ? 0 : n * ps(); }

// An empty label matches no name.
bool oneOf(const std::optional<std::string>& l, std::initializer_list<std::string_view> names) {
    if (!l) return false;
    for (std::string_view n : names)
        if (*l == n) return true;
    return false;
}
bool oneOf(const std::string& l, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
        if (l == n) return true;
    return false;
}
bool startsWith(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

Value host(const std::shared_ptr<KGameSprite>& s) {
    return s ? Value(std::static_pointer_cast<pf::Host>(s)) : Value::null();
}
std::shared_ptr<KGameSprite> shared(KGameSprite* s) {
    return s ? std::static_pointer_cast<KGameSprite>(s->sharedFromThis()) : nullptr;
}
// A number of a record, NaN when it is missing or not a number.
double numOr(const Value& o, std::string_view key) {
    if (!o.isObject() || !o.has(key) || o.get(key).isNullish()) return kNaN;
    return o.get(key).toNumber();
}

}  // namespace

SCBasicPerson::SCBasicPerson(const Options& options) : BasicPerson(options) {}

SCBasicPerson::~SCBasicPerson() {
    // An id of 0 means that timer was not armed. The callbacks act on this person, so pending ones
    // are cancelled before its memory goes.
    if (KSetTimeout* t = KSetTimeout::instance()) {
        if (wuqiGhostTime != 0) t->clearInterval(wuqiGhostTime);
        for (double id : {backCameraTimer_, releaseTimer_})
            if (id != 0) t->clearTimeout(id);
    }
}

std::shared_ptr<SCBasicPerson> SCBasicPerson::create(const Value& libObj, const std::string& mcName, double scale,
                                                     bool delayInit, bool isInSkeleton, const Value& initObj) {
    const Options o = personOptions(delayInit, isInSkeleton);
    auto person = std::make_shared<SCBasicPerson>(o);
    assemble(person, o, libObj, mcName, scale, initObj);
    // The listeners are added only after assemble has filled the person, so they do not hear
    // events sent during assembly.
    person->scConstruct();
    return person;
}

void SCBasicPerson::scConstruct() {
    cn = std::string(classCode);
    auto on = [this](std::string_view type, auto handler) {
        // The handler holds a bare this, which is enough because it is registered on this same
        // person; during disposal it does nothing.
        addEventListener(type, [this, handler](pf::gpu::Event& e) {
            if (!isDisposing()) handler(e);
        });
    };
    // The damage step takes the record of every hit the resolution sends.
    on(EVENT_UNDER_ATTACK, [this](pf::gpu::Event& e) {
        const Value rec = e.data();
        auto gs = rec.get("gs").asHost<KGameSprite>();
        // Records marked isNoHitCheck still reach other listeners, but cause no damage here.
        if (gs && !rec.get("isNoHitCheck").toBoolean()) underAttackModifyHPLogic(gs.get(), rec);
    });
    if (isDebugArea) on(EVENT_ENTER_FRAME, [this](pf::gpu::Event&) { weaponTint(); });
    powerLogic();
}

void SCBasicPerson::laterCall(double& slot, double ms, void (SCBasicPerson::*f)()) {
    later(slot, ms, [this, f] { (this->*f)(); });
}

void SCBasicPerson::sendUnderAttack(const Value& record) {
    // A listener that throws is logged and the hit goes on; otherwise the person could be left
    // halfway through a hit with no label change or hit-stop.
    try {
        dispatchEventWith(EVENT_UNDER_ATTACK, false, record);
    } catch (const std::exception& e) {
        Log::debug(std::string("EVENT_UNDER_ATTACK:") + e.what(), Log::ERROR);
    }
}

// ----- the resolution of one hit -----

bool SCBasicPerson::defence(const Value& h_o, KGameSprite& gs, const Value& p, const Value& u_o, bool isPoint,
                            int hitNum, bool isNoHitCheck, double now, int& breakLevel) {
    // Tells whether the defence used up the hit, and hands the break level back to hitLogic. A
    // level of -1 means absent. The defence holds only when strictly higher: 2 against 1 holds, 1
    // against 1 is broken.
    breakLevel = getOILevel("破防", h_o);
    const int defLevel = getOILevel("防御", u_o);
    if (breakLevel == -1) {
        breakLevel = getOILevel("破防弹刀", h_o);
        // "破防弹刀" does not get through a defence but makes it recoil. Level 3 against defence 2 is
        // put back to -1, so the defence holds and the label choice below picks "弹刀". Without any
        // defence the level is kept, and hitLogic uses it to turn "挨打" into "弹刀".
        if (defLevel >= 0 && defLevel <= breakLevel) breakLevel = -1;
    }
    if (!(defLevel >= 0 && defLevel > breakLevel)) return false;
    clearHitNum();
    const Value onHit = h_o.get("onHit");
    if (onHit.isObject() && !onHit.get("hsn").isNullish()) hitNum = onHit.get("hsn").toInt32();
    const Value record = Value::object({{"h_o", h_o},
                                        {"gs", host(shared(&gs))},
                                        {"p", p},
                                        {"u_o", u_o},
                                        {"isPoint", isPoint},
                                        {"hitNum", hitNum},
                                        {"label", Value::null()},
                                        {"isNoHitCheck", isNoHitCheck},
                                        {"weightBl", Value(std::min(1.2, getWeightBl(gs)))}});
    KWorld* w = world();
    // The clash branch: both sides freeze through a "顶招" sequence, and hitFin finishes it by way
    // of isDF. It returns without calling sendUnderAttack.
    if (checkUnderAttack(record)) {
        auto seq = HitEffectLogic::create();
        hel = Value(std::static_pointer_cast<pf::Host>(seq));
        stop();
        if ((gs.isMainFollow() || isMainFollow()) && w && !w->isStoryCameraScale) {
            w->cameraScale2(1.4, 0.08, 0.08);
            laterCall(backCameraTimer_, 500, &SCBasicPerson::backCamera);
        }
        // The sequence may outlive this person, so its callback keeps only a weak pointer and
        // checks for disposal.
        std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
        const std::string cur = getCurrLabel().value_or("");
        auto fin = [weak](const Value& cs) {
            if (auto self = std::static_pointer_cast<SCBasicPerson>(weak.lock()); self && !self->isDisposing())
                self->hitFin(cs);
        };
        const Value cs = Value::object({{"o", h_o}, {"cl", Value(cur)}, {"isDF", true}, {"gs", host(shared(&gs))}});
        placeHitClip(seq->start(&gs, h_o, this, u_o, fin, cs, 1, 0, "顶招", 1), p);
        return true;
    }
    // Blocks that follow within 300 ms are swallowed without clip, label or record. The stamp is
    // not renewed by them: after a block at 1000, one at 1200 is silent and one at 1300 plays
    // again.
    if (!std::isnan(parentFyTime) && now - parentFyTime < 300) return true;
    parentFyTime = now;
    auto seq = HitEffectLogic::create();
    // No end callback is passed, so hitFin does not run after a plain block.
    placeHitClip(seq->start(&gs, h_o, this, u_o, {}, Value::null(), 1, 0, "防御", 3, 0), p);
    if (gs.getIsExistLabel("被防御")) {
        gs._isHoleMovie = false;
        gs.gotoAndPlayLabel("被防御");
    }
    if (!isUnderAttack()) {
        // The margin decides the reaction. Defence 2 against break 1 gives 1 and a recoil; 3
        // against 1 gives 2 and falls to the box's own ttl, then to "防御挨打". An absent break level
        // counts as margin 0, where only "破防弹刀" recoils. If nothing fits, the present label runs
        // on.
        const int diff = breakLevel < 0 ? 0 : defLevel - breakLevel;
        std::optional<std::string> label;
        if (diff == 1) label = "弹刀";
        else if (diff < 1 && checkOI("破防弹刀", h_o) && getIsExistLabel("弹刀")) label = "弹刀";
        else if (u_o.get("ttl").isString()) label = u_o.get("ttl").toString();
        else if (getIsExistLabel("防御挨打")) label = "防御挨打";
        if (label) {
            _isHoleMovie = false;
            gotoAndPlayLabel(*label);
        }
    }
    sendUnderAttack(record);
    return true;
}

void SCBasicPerson::hitLogic(const Value& h_o, KGameSprite* gsRaw, const Value& p, const Value& u_o, bool isPoint,
                             int hitNum, bool isNoHitCheck) {
    // A hit passes through stages in a fixed order: gates, bookkeeping, hand-offs, block, defence,
    // label choice, armour, label change, paste or depth, hit-stop. Any stage may return and so
    // end the hit, and hitFin takes over when the hit-stop sequence finishes.
    if (!gsRaw || isDisposing()) return;
    // The attacker stays alive for the whole resolution; a box that disposes
    // it does so once the resolution is over.
    const std::shared_ptr<KGameSprite> gsKeep = shared(gsRaw);
    KGameSprite& gs = *gsKeep;
    // Its hit-stop cannot outlive it: the target's hit ends first.
    bool disposeAttacker = false;
    std::shared_ptr<HitEffectLogic> seq;
    // Runs on every return below. It holds references to the flag and the sequence, so it sees
    // what is set later. A hit-stop still running is ended first, while the attacker it refers to
    // is alive.
    struct AtEnd {
        bool& flag;
        std::shared_ptr<KGameSprite> gs;
        std::shared_ptr<HitEffectLogic>& seq;
        ~AtEnd() {
            if (!flag || !gs || gs->isDisposing()) return;
            if (seq && !seq->isHitFin) seq->stopDelay();
            gs->dispose();
        }
    } atEnd{disposeAttacker, gsKeep, seq};

    // Gates.
    if (isNoUnderAttack || isJumpLineing) return;
    // A current label with nca set lets hits pass without any trace.
    if (getCurrLabelObj().get("nca").toBoolean()) return;
    if (isDie) {
        // On a dead person a real hit only calls modifyHP with -1; an effect-only box does
        // nothing.
        if (!h_o.get("nhc").toBoolean() && !isNoHitCheck) modifyHP(-1, p);
        return;
    }
    const double now = KSetTimeout::getInstance().getNow();
    const Value onHit = h_o.get("onHit");
    if (onHit.isObject()) {
        const double minLen = numOr(onHit, "hitMinLen");
        // The limit is scaled like other distances: hitMinLen 200 at scale 0.5 refuses the hit
        // when getJuli gives less than 100. A missing limit is NaN and is skipped.
        if (!std::isnan(minLen) && minLen * ps() > getJuli(gs)) return;
        if (onHit.has("checkCD") && !onHit.get("checkCD").isNullish()) {
            // The stamps sit on the attacker, keyed by the identity of the onHit record, so each
            // box cools down separately. This method only reads them. With checkCD 500 and a stamp
            // of 1000, a hit at 1400 is refused and one at 1500 passes. No stamp counts as 0.
            const auto stamp = gs.cdStamps_.find(onHit.identity());
            const double startCD = stamp == gs.cdStamps_.end() ? 0 : stamp->second;
            if (readNum(onHit, "checkCD", 0) > now - startCD) return;
        }
    }

    // The attacker's bookkeeping.
    {
        // A victim that the attacker is still holding stays its current one; otherwise this person
        // takes the place.
        auto held = gs.currHited();
        if (!(gs.isCurrHited() && held && held->p_kgs.lock() == gsKeep))
            gs.currHited(std::static_pointer_cast<KGameSprite>(sharedFromThis()));
    }
    // Set only after the gates, so an attacker whose hit was refused is not disposed.
    if (h_o.get("ttd").toBoolean()) disposeAttacker = true;
    // The attacker turns first because the turn choice further down reads its direction.
    if (h_o.get("hitTurnDirect").toBoolean()) gs.turnDirection();
    lastUnderAttackGS = gsKeep;
    lastUnderAttackUO = u_o;

    // Hand-offs before the hit reaches the person.
    if (auto km = u_o.get("km").asHost<KMovieClip>(); km && u_o.get("ttl").isString()) {
        // The struck box can carry its own clip. If that clip has the label, it answers the hit
        // and the person takes nothing.
        const std::string ttl = u_o.get("ttl").toString();
        if (km->getIsExistLabel(ttl)) {
            if (auto kgs = std::dynamic_pointer_cast<KGameSprite>(km)) {
                kgs->isNoUnderAttack = true;
                // The listener has to remove itself, but its id is known only once
                // addEventListener has returned; the shared holder lets it read the id later. The
                // weak pointer keeps the clip from owning itself through its listener.
                auto id = std::make_shared<pf::gpu::EventListenerId>();
                std::weak_ptr<KGameSprite> weak = kgs;
                *id = kgs->addEventListener(EVENT_GOTOANDPLAYLABEL, [weak, id](pf::gpu::Event&) {
                    if (auto k = weak.lock()) {
                        k->isNoUnderAttack = false;
                        k->removeEventListener(EVENT_GOTOANDPLAYLABEL, *id);
                    }
                });
            }
            km->gotoAndPlayLabel(ttl);
            return;
        }
    }
    // This comes after the clip hand-off, so an invincible box can still make its clip react.
    if (checkOI("无敌", u_o)) return;
    if (gs.name().find("道具") != std::string::npos && bufferRunner() &&
        bufferRunner()->checkKeep("道具反弹").isObject()) {
        // A prop is thrown back while the "道具反弹" buffer is kept. The buffer's clip shows the blow,
        // the prop joins this person's group, and the hit ends without touching the person.
        const Value keep = bufferRunner()->checkKeep("道具反弹");
        if (auto clip = keep.get("km").asHost<KMovieClip>(); clip && clip->getIsExistLabel("挨打"))
            clip->gotoAndPlayLabel("挨打");
        gs.group(group());
        if (gs.kml) {
            KMoveLogic& m = *gs.kml;
            if (m.autoRotation) {
                // A prop that rotates along its path is turned by roughly half a circle, 0.9 pi
                // plus a random part of 0.3 pi, and relaunched with its first speeds. The options
                // are cloned before fr is negated, so the stored record keeps its sign.
                gs.setRotation(gs.rotation() + 0.9 * M_PI + 0.3 * M_PI * Util::getRandom());
                Value op = m.op.isObject() ? Util::clone(m.op) : Value::null();
                if (op.isObject() && op.has("fr")) op.set("fr", Value(-op.get("fr").toNumber()));
                m.setMovie(m.srcXP, m.srcYP, m.srcGravity, m.srcForce, 1, true, op);
            } else {
                // Without auto-rotation it is enough to mirror the horizontal speed.
                m.setMovie(-m.srcXP, m.srcYP, m.srcGravity, m.srcForce);
            }
        }
        return;
    }
    // An effect-only box, unless it also has p set, plays its effects and stops here: no label, no
    // damage record, no hit-stop. due is preferred over oi.
    if ((h_o.get("nhc").toBoolean() || isNoHitCheck) && !h_o.get("p").toBoolean()) {
        Value text = h_o.get("due").isNullish() ? h_o.get("oi") : h_o.get("due");
        // Text with this prefix names a configuration row. An unknown row becomes null and ends
        // the hit at the next test.
        if (text.isString() && startsWith(text.toString(), "配置:")) {
            const auto row = Util::getPeizhi(text.toString());
            text = row ? Value(*row) : Value::null();
        }
        if (!text.isString() || text.toString().empty()) return;
        const std::string s = text.toString();
        // Binding text goes to bindCheck whole, since it must not be cut at the semicolons.
        if (s.find("束缚逻辑") != std::string::npos) {
            bindCheck(s, &gs);
            return;
        }
        std::vector<std::string> entries;
        for (std::size_t at = 0;;) {
            const std::size_t semi = s.find(';', at);
            entries.push_back(s.substr(at, semi == std::string::npos ? std::string::npos : semi - at));
            if (semi == std::string::npos) break;
            at = semi + 1;
        }
        const Value position = Value::object({{"x", x()}, {"y", superY()}});
        // Entries are played from last to first and empty ones are skipped: "a;b;" plays b, then
        // a.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (!it->empty()) playEffectByStr(Value(*it), &gs, h_o, false, position);
        return;
    }
    // The attacker's answer label is played before block and defence are tested, so it shows even
    // when the hit is then blocked.
    if (u_o.get("htl").isString() && gs.getIsExistLabel(u_o.get("htl").toString())) {
        gs._isHoleMovie = false;
        gs.gotoAndPlayLabel(u_o.get("htl").toString());
    }

    // Block.
    if (checkOI("格挡", u_o) && !isUnderAttack() && !checkOI("无视格挡", h_o)) {
        // A block uses up the hit completely: no under-attack record is sent. It does not work
        // while the person is already being hit, nor against "无视格挡".
        clearHitNum();
        _isHoleMovie = false;
        // A prop is sent back at once if the person has the "道具格挡" label. Otherwise it freezes and
        // returns after 600 ms, provided both sides still exist by then.
        if (h_o.get("ohac").toBoolean()) {
            if (getIsExistLabel("道具格挡")) {
                gs.propTurnBack(this);
                gotoAndPlayLabel("道具格挡");
                return;
            }
            gs.stop();
            std::weak_ptr<KGameSprite> prop = gsKeep;
            std::weak_ptr<pf::gpu::DisplayObject> me = sharedFromThis();
            KSetTimeout::getInstance().setTimeout(
                [prop, me] {
                    auto g = prop.lock();
                    auto self = std::static_pointer_cast<KGameSprite>(me.lock());
                    if (g && self && !g->isDisposing() && !self->isDisposing()) g->propTurnBack(self.get());
                },
                600);
        }
        const std::string ttl = u_o.get("ttl").isString() ? u_o.get("ttl").toString() : std::string();
        gotoAndPlayLabel(!ttl.empty() && getIsExistLabel(ttl) ? ttl : "格挡");
        return;
    }

    // Defence.
    int breakLevel = -1;
    // breakLevel stays filled in when the defence fails, and the label change below depends on it.
    if (defence(h_o, gs, p, u_o, isPoint, hitNum, isNoHitCheck, now, breakLevel)) return;

    // A taken hit.
    playEffectDUE(u_o, p);
    if (h_o.has("dape")) playEffectDAPE(h_o, &gs, h_o);
    if (checkOI("破甲", h_o))
        if (BatiLogic* bt = batiLogic(); bt && !bt->force()) bt->modifyNum(-maxBatiNum);
    // A prop is weighed by the person who used it; the prop's own weight counts only when there is
    // no such person. The ratio is capped at 1.2, so a heavy attacker adds at most a fifth to the
    // launch.
    const std::shared_ptr<KGameSprite> weigher = gs.prop_user.lock() ? gs.prop_user.lock() : gsKeep;
    const double w = std::min(1.2, getWeightBl(*weigher));
    std::string label = "挨打";
    if (checkOI("挨打2", h_o)) {
        if (getIsExistLabel("挨打2")) label = "挨打2";
    } else if (checkOI("击退2", h_o)) {
        label = getIsExistLabel("击退2") ? "击退2" : "击退";
    }
    std::string hitClip = defaultHitEffect.value_or("刀打击效果");
    if (checkOI("击落", h_o)) label = "击落";
    if (checkOI("冲撞", h_o)) hitClip = "打击效果";
    const bool flying = isFly();
    if (checkOI("弹刀", h_o) && getIsExistLabel("弹刀") && !flying &&
        (!isUnderAttack() || oneOf(getCurrLabel(), {"挨打", "击退"}))) {
        // A recoil ends the hit here, before the record is sent, so this route neither passes
        // through the damage listener nor starts a hit-stop. It needs a person on the ground who
        // is free or only in "挨打" or "击退".
        _isHoleMovie = false;
        gotoAndPlayLabel("弹刀");
        return;
    }

    // Hold, screen and camera.
    onHitHostTime = NaN;
    isHON = false;
    int shakeCount = -1;
    double flash = 0, cameraBack = 0;
    KWorld* world_ = world();
    const bool mainSprite = gs.isMainFollow() || isMainFollow();
    if (onHit.isObject()) {
        if (!isContralStart) onHitHostTime = numOr(onHit, "host");
        onHitTime = now;
        isHON = h_o.get("hon").toBoolean();
        honpl = h_o.get("honpl").isString() ? std::optional<std::string>(h_o.get("honpl").toString()) : std::nullopt;
        // Below a weight ratio of 0.5 the attacker is too light to knock this person down, so the
        // label played after the hold is lowered as well.
        if (honpl && (*honpl == "击倒" || *honpl == "击飞") && w < 0.5) {
            Log::debug("虽然是" + *honpl + "但是因为体重相差太大，不能成功");
            honpl = getIsExistLabel("击退") ? "击退" : "挨打";
        }
        // shakeCount stays -1 when the box gives no count, and is settled after the label change.
        if (!onHit.get("hsn").isNullish()) shakeCount = onHit.get("hsn").toInt32();
        if (!onHit.get("s_e").isNullish() && mainSprite) {
            // hitFin takes any non-zero value as a sign to restore the screen and camera; only 1
            // and 2 invert the screen here.
            flash = onHit.get("s_e").toNumber();
            if ((flash == 1 || flash == 2) && world_) world_->fanxiang(true);
        }
        if ((h_o.has("hit_m") && gs.isMainFollow()) || isMainFollow())
            playHitEffect(h_o.get("hit_m").isString() ? h_o.get("hit_m").toString() : std::string());
        if (!onHit.get("hit_c").isNullish() && mainSprite) {
            // The zoom needs the same restoring, so flash is set even without s_e. The 3000 ms
            // timer brings the camera back in case hitFin does not get to it first.
            flash = 1;
            if (world_ && !world_->isStoryCameraScale) {
                world_->cameraScale2(onHit.get("hit_c").toNumber(), 0.08, 0.08);
                laterCall(backCameraTimer_, 3000, &SCBasicPerson::backCamera);
            }
        }
        cameraBack = std::floor(readNum(onHit, "h_c_b", 0));
    }
    const bool isPasteBox = h_o.get("past").toBoolean();
    if (!isPasteBox && p_kgs.lock() == gsKeep) {
        // A plain hit from the holder lets the person go. The zero stamp is read again below: it
        // switches the armour off and lets the hit-stop start in spite of the 100 ms limit.
        parentHitTime = 0;
        cancelPastFun();
    }

    // Choice of the hit label.
    bool holdable = true;
    // On the ground the box's own ual goes before the "击退" and "击倒" flags. In the air a plain "挨打"
    // becomes "击倒".
    if (!flying) {
        const std::string ual = h_o.get("ual").isString() ? h_o.get("ual").toString() : std::string();
        if (!ual.empty() && getIsExistLabel(ual)) label = ual;
        else if (checkOI("击退", h_o)) label = "击退";
        else if (checkOI("击倒", h_o)) label = "击倒";
    } else if (label == "挨打") {
        label = "击倒";
    }
    // Tested last of the flags, so it also replaces ual.
    if (checkOI("击飞", h_o)) label = "击飞";
    // A person who is down or getting up is put back to the landing label, unless the new label is
    // itself a launch or knock-down.
    if (oneOf(getCurrLabel(), {"击倒落地", "击飞落地", "躺", "起身"}) && !startsWith(label, "击飞") &&
        !startsWith(label, "击倒"))
        label = "击倒落地";
    std::optional<std::string> chosen = label;
    if (!getIsExistLabel(label)) {
        // A symbol without the wanted label cannot be held. For example, a missing "击飞" becomes
        // "击退", and "挨打" if that is missing too.
        holdable = false;
        if (!oneOf(getCurrLabel(), {"击飞", "击倒"})) {
            label = (label == "击飞" || label == "击倒") ? "击退" : "挨打";
            if (!getIsExistLabel(label) && (!getIsExistLabel("击倒") || flying)) label = "击倒";
        }
        if (!getIsExistLabel(label) && getIsExistLabel("挨打")) label = "挨打";
        chosen = label;
        if (!getIsExistLabel(label)) {
            holdable = false;
            // With no usable label the hit still sends its record and runs its hit-stop, but the
            // label stays as it is.
            chosen.reset();
        }
    }
    bool turn = false;
    // No turn for a prop that this person used. With hd "1" the person turns when both face the
    // same way, with other values when they do not. Without hd the person turns towards the
    // attacker by x, where direction 1 faces larger x; for a point hit the two directions are
    // compared instead.
    if (chosen && gs.prop_user.lock().get() != this) {
        if (h_o.has("hd") && !h_o.get("hd").isNullish()) {
            const bool same = gs.gameDirection() == gameDirection();
            turn = h_o.get("hd").toString() == "1" ? same : !same;
        } else if (!isPoint) {
            turn = (gs.x() > x() && gameDirection() == -1) || (!(gs.x() > x()) && gameDirection() == 1);
        } else {
            turn = gs.gameDirection() == gameDirection();
        }
    }
    // Being held needs a ratio of at least 0.6, no binding, an attacker that is not already
    // holding somebody else, and its consent through pastEnable.
    if (w < 0.6 || isBinding) holdable = false;
    if (gs.pastNum() == 1) {
        auto only = gs.pastArr.asArray()->items().front().asHost<KGameSprite>();
        if (only.get() != this) holdable = false;
    }
    if (!gs.pastEnable(this)) holdable = false;
    if (h_o.get("hnd").toBoolean() || isNoHitTurnDirect) turn = false;

    // The record goes out once the label is chosen but before armour and label change. Listeners
    // run inside this call and may dispose the person, hence the check after it.
    sendUnderAttack(Value::object({{"h_o", h_o},
                                   {"gs", host(gsKeep)},
                                   {"p", p},
                                   {"u_o", u_o},
                                   {"isPoint", isPoint},
                                   {"hitNum", hitNum},
                                   {"label", chosen ? Value(*chosen) : Value::null()},
                                   {"isNoHitCheck", isNoHitCheck}}));
    if (isDisposing()) return;

    // Armour.
    bool rigid = isRigidBody();
    const double t = KGameSprite::wallClock();
    // While the person is held, a second hit from the same attacker within 30 ms counts as
    // armoured, so two boxes of one frame do not break the held pose. Boxes with p set are exempt.
    if (!std::isnan(pHitTime) && t - pHitTime < 30 && pHitGs.lock() == gsKeep && p_kgs.lock() &&
        !h_o.get("p").toBoolean())
        rigid = true;
    pHitTime = t;
    pHitGs = gsKeep;
    if (checkOI("真无视霸体", h_o)) {
        rigid = false;
    } else if (checkOI("无视霸体", h_o)) {
        // The weaker form gets through only when the person can be held or the weight ratio is
        // above 0.5.
        if (holdable || w > 0.5) rigid = false;
    } else if (!holdable && !isPasteBox) {
        BatiLogic* bt = batiLogic();
        // For an ordinary hit that cannot hold, the armour object alone decides and replaces the
        // earlier result. If it stands, the label meant for after the hold is dropped too.
        rigid = bt && !bt->force();
        if (rigid) honpl.reset();
    }
    if (isForceRighdBody) rigid = true;
    // Weakness is tested after the forced armour and so wins when both are set; the later tests
    // can still turn armour on.
    if (forceWeak) rigid = false;
    if (onHit.isObject() && !onHit.get("xy").isNullish()) {
        // A stun goes through the armour gained so far and skips the buffer, guard label and skill
        // tests of the other branch.
        rigid = false;
        xuanyun(onHit.get("xy").toNumber());
    } else {
        const Value skill = currSkillObj();
        // These protect even against "真无视霸体", because they are tested after it.
        if (((!isPasteBox || !holdable) && bufferRunner() && bufferRunner()->checkKeep("霸体").isObject()) ||
            oneOf(getCurrLabel(), {"格挡", "格挡反击", "挡反", "挡反攻击"}) ||
            (skill.isObject() && skill.get("bati").toString() == "2"))
            rigid = true;
    }
    if (parentHitTime == 0 || gs.ignoreRigidBody) rigid = false;
    // The box flag and the current label's forceBT have the last word, also over ignoreRigidBody.
    if (checkOI("霸体", h_o)) rigid = true;
    if (getCurrLabelObj().get("forceBT").toBoolean()) rigid = true;
    // The flag is set for the calls made below and cleared before the hit-stop. Both returns in
    // between are reached only when rigid is false, so it does not stay set.
    isRigidBody(rigid);

    // Label change.
    if (!rigid && chosen && p_kgs.lock() != gsKeep) {
        // A person held by this attacker skips this block, as does an armoured one, and keeps the
        // present label.
        std::string l = *chosen;
        if (w < 0.5 && (l == "击倒" || l == "击飞")) {
            Log::debug("虽然是" + l + "但是因为体重相差太大，不能成功");
            l = getIsExistLabel("击退") ? "击退" : "挨打";
        }
        if (l == "击倒" || l == "击飞") {
            // Both launches need a speed. Missing values are written into the box record itself,
            // because hitFin reads them from there through cs; values already given are kept.
            Value box = h_o.get("onHit");
            if (!box.isObject()) {
                box = Value::object();
                h_o.set("onHit", box);
            }
            if (!box.has("hox")) box.set("hox", Value(l == "击倒" ? -15 : -20));
            if (!box.has("hoy")) box.set("hoy", Value(-20));
        }
        // A light hit must not stand up a person who is down or in the air: lying persons replay
        // the landing, falling ones their present fall.
        if (l == "挨打" || l == "击退") {
            if (oneOf(getCurrLabel(), {"起身", "躺", "击倒落地", "击飞落地"})) l = "击倒落地";
            else if (oneOf(getCurrLabel(), {"击倒", "击飞", "击落"})) l = *getCurrLabel();
        }
        if (!getIsExistLabel(l))
            for (const char* f : {"挨打", "击倒", "击飞"})
                if (getIsExistLabel(f)) {
                    l = f;
                    break;
                }
        // The turn comes before the label, so the new label starts in the final direction.
        if (turn) turnDirection();
        _isHoleMovie = false;
        if (l == "挨打") {
            // A level of 0 or more here means a guard-breaking hit that the defence did not stop,
            // which is shown as a recoil.
            if (breakLevel >= 0 && getIsExistLabel("弹刀")) {
                l = "弹刀";
            } else {
                const std::string& dg = gs.daoguangMcName;
                // The attacker's blade direction picks a matching reaction: first the special
                // label, then a random one from the direction's list. If the label is still plain
                // "挨打", the general list is used.
                if (dg == "下劈") {
                    if (getIsExistLabel("挨打下劈")) l = "挨打下劈";
                    else if (aidaXPArr.isArray()) l = Util::getRandomStr(aidaXPArr).toString();
                } else if (dg == "上挑") {
                    if (getIsExistLabel("挨打上挑")) l = "挨打上挑";
                    else if (aidaSTArr.isArray()) l = Util::getRandomStr(aidaSTArr).toString();
                }
                if (l == "挨打" && aidaArr.isArray()) l = Util::getRandomStr(aidaArr).toString();
            }
        }
        // The final label is stored because cs carries it to hitFin, which uses it to decide
        // whether a dead body breaks apart.
        chosen = l;
        gotoAndPlayLabel(l);
        // Playing the label may have made the person untouchable; then no hit-stop may follow.
        if (isNoUnderAttack) return;
    }
    if (onHit.isObject() && !onHit.get("sp").isNullish() && !onHit.get("sy").isNullish() && world_)
        world_->shake(onHit.get("sy").toNumber(), 1,
                      onHit.get("sp").toNumber() * ps() / (world_->bgScale() > 0 ? world_->bgScale() : 1));
    {
        Value symbol = gs.mcObj();
        if (symbol.isObject() && !symbol.get("property").isObject()) symbol.set("property", Value::object());
        // The count comes from the box's hsn, else the attacker's g_asn, else asn in the symbol's
        // property, else 2. A missing asn is written into that property, so later hits find it
        // there.
        if (shakeCount == -1) {
            if (!std::isnan(gs.g_asn)) {
                shakeCount = static_cast<int>(gs.g_asn);
            } else {
                const Value prop = symbol.get("property");
                if (prop.isObject() && !prop.has("asn")) prop.set("asn", Value(2));
                shakeCount = static_cast<int>(readNum(prop, "asn", 2));
            }
        }
    }

    // Paste or depth.
    bool newPaste = false;
    if (isPasteBox && holdable && !rigid && !isNoHitIndex) {
        // Read before past() changes the state: it is true only when the person was not held and
        // the attacker held nobody.
        newPaste = !p_kgs.lock() && gs.pastNum() == 0;
        past(h_o, gsKeep);
        // A held person drawn behind the attacker is moved to the top of its parent.
        if (auto gp = gs.parent(), mp = parent(); gp && mp && gp->getChildIndex(gsKeep.get()) > mp->getChildIndex(this))
            mp->addChild(sharedFromThis());
        // An effect-only box with p set reaches this point to take hold, and needs no hit-stop.
        if (h_o.get("nhc").toBoolean() || isNoHitCheck) return;
        if (!p_kgs.lock()) newPaste = false;
    } else if (!p_kgs.lock() && !isNoHitIndex && gs.parent() && gs.parent() == parent() &&
               gs.defaultDepth < defaultDepth) {
        // Depth values and child positions are exchanged together, so that a later sort by depth
        // would not undo the swap.
        std::swap(gs.defaultDepth, defaultDepth);
        auto* par = parent();
        const int a = par->getChildIndex(gsKeep.get()), b = par->getChildIndex(this);
        if (a >= 0 && b >= 0) par->swapChildrenAt(a, b);
        flushBindDisplay();
    }
    isRigidBody(false);

    // Hit-stop.
    const Value cs = Value::object({{"o", h_o},
                                    {"cl", chosen ? Value(*chosen) : Value::null()},
                                    {"gs", host(gsKeep)},
                                    {"s_e", flash},
                                    {"h_c_b", cameraBack},
                                    {"weightBl", w}});
    // Within 100 ms of the last hit-stop a weaker one does not replace it: with a running num of
    // 4, a count of 2 returns here and 6 goes on. Label and record have been handled by then, so
    // only the freeze is skipped.
    if (auto last = hel.asHost<HitEffectLogic>();
        !std::isnan(parentHitTime) && now - parentHitTime < 100 && last && last->num >= shakeCount)
        return;
    parentHitTime = now;
    hitStop = true;
    stop(false);
    for (int i = 0; i < numChildren(); ++i)
        if (auto child = std::dynamic_pointer_cast<KMovieClip>(getChildAt(i)); child && child->getIsExistLabel("挨打"))
            child->gotoAndPlayLabel("挨打");
    // Assigning seq also hands the sequence to the end guard above, while hel keeps it for the
    // comparison made by the next hit.
    seq = HitEffectLogic::create();
    hel = Value(std::static_pointer_cast<pf::Host>(seq));
    if (newPaste) {
        // Only the first moment of a new hold may take its own shake count; later hits during the
        // hold use the normal one.
        const Value v = getOIObj("粘贴震颤", h_o);
        if (!v.isNullish() && !std::isnan(v.toNumber())) shakeCount = v.toInt32();
    }
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    auto fin = [weak](const Value& c) {
        if (auto self = std::static_pointer_cast<SCBasicPerson>(weak.lock()); self && !self->isDisposing())
            self->hitFin(c);
    };
    auto clip = seq->start(&gs, h_o, this, u_o, fin, cs, shakeCount, 0, hitClip);
    // A release armed by an earlier hit would drop the held person in the middle of this hit-stop.
    // hitFin arms it again.
    if (releaseTimer_ != 0) {
        KSetTimeout::getInstance().clearTimeout(releaseTimer_);
        releaseTimer_ = 0;
    }
    if (clip) {
        // A prop's clip takes the prop's own place and angle. Otherwise it sits at the hit point,
        // shifted at random within the world's randMathNum times jScale, so repeated hits do not
        // cover each other.
        if (gs.name().find("道具") != std::string::npos) {
            clip->setX(gs.x());
            clip->setY(gs.superY());
            clip->setRotation(gs.rotation());
        } else if (p.isObject()) {
            const double r = world_ ? world_->randMathNum : 0;
            clip->setX(readNum(p, "x", x()) + Util::getRandom() * r * jScale());
            clip->setY(readNum(p, "y", superY()) - Util::getRandom() * r * jScale());
        }
        if (parent()) parent()->addChild(clip);
        if (auto blood = clip->getChildByName("血花")) {
            const Value prop = mcObj().get("property");
            // The "hexie" setting hides the blood before the person's own settings are looked at;
            // otherwise ab removes it, or bc_col tints it.
            if (Util::skewtype == "hexie") {
                blood->setAlpha(0);
            } else if (prop.isObject()) {
                if (prop.get("ab").toBoolean()) {
                    blood->setAlpha(0);
                    blood->removeFromParent();
                } else if (auto img = std::dynamic_pointer_cast<KMovieClip>(blood)) {
                    img->color(readNum(prop, "bc_col", 16711680));
                }
            }
        }
    }
    // A hold left from the previous hit would end during this hit-stop and set the person playing
    // too early; -1 means none is pending.
    if (delayWaitID != -1) {
        KSetTimeout::getInstance().clearTimeout(delayWaitID);
        delayWaitID = -1;
    }
}

// ----- the end of a hit -----

void SCBasicPerson::armRelease(const Value& record) {
    // The release time comes from the box that took hold, with 300 ms as the default.
    const double host_ = readNum(record.get("onHit"), "host", 300);
    later(releaseTimer_, host_, [this] { cancelPastFun(); }, false);
}

// Runs when the hit-stop sequence ends, with the cs built by hitLogic or by the clash branch of
// defence. It undoes the screen effects, then settles the dead, untouchable, clashing and held
// cases, and otherwise launches the person by the current label.
void SCBasicPerson::hitFin(const Value& cs) {
    // The release clock starts only now, so the hit-stop does not use up holding time.
    if (pastObj.isObject() && p_kgs.lock() && !isPastMoveLabel) armRelease(pastObj);
    KWorld* w = world();
    if (readNum(cs, "s_e", 0) != 0 && w) {
        w->fanxiang(false);
        w->backCamerScale(0.05, NaN, NaN, readNum(cs, "h_c_b", 0));
    }
    const Value h_o = cs.get("o");
    const Value onHit = h_o.get("onHit");
    const double wbl = readNum(cs, "weightBl", 1);
    // The weight ratio scales the launch: hox -20 at 0.5 gives -10. A missing value stays NaN
    // through the product, so it can still be told from 0 below.
    double hx = numOr(onHit, "hox") * wbl, hy = numOr(onHit, "hoy") * wbl;
    auto gs = cs.get("gs").asHost<KGameSprite>();
    // An attacker disposed during the hit-stop takes no part in its end.
    if (gs && (gs->isDisposing() || gs->isDisposed())) gs.reset();
    const std::string cl = cs.get("cl").isString() ? cs.get("cl").toString() : std::string();
    if (isDie) {
        cancelPast();
        setRotation(0);
        const bool flying = isFly();
        bool broke = false;
        if (mcObj().get("property").get("apart").toBoolean() &&
            (oneOf(cl, {"击落", "击倒", "击飞"}) || checkOI("冲撞", h_o))) {
            // Pieces have to fly upwards, so a missing, zero or downward speed is replaced by -30
            // times the weight ratio.
            if (std::isnan(hy) || hy >= 0) hy = -30 * wbl;
            if (std::isnan(hx)) hx = -30 * wbl;
            apart(hx * gameDirection(), hy);
            broke = true;
        } else if (!flying) {
            playDieLabel();
        }
        play();
        // A body in the air that did not break apart goes on to the launch code below; the others
        // are finished.
        if (!(flying && !broke)) return;
    }
    if (isNoUnderAttack) {
        hitStop = false;
        play();
        return;
    }
    if (cs.get("isDF").toBoolean() && !isFly()) {
        // In a clash the attacker recoils too, if it stands on the ground and is not recoiling
        // already.
        if (gs && !isCurrLabel(*gs, "弹刀") && gs->jumpY() == 0 && gs->getIsExistLabel("弹刀")) {
            gs->_isHoleMovie = false;
            gs->gotoAndPlayLabel("弹刀");
        }
        play();
        return;
    }
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    // Freezes the person for the box's hold time and leaves the rest to delayHostPlay. The id is
    // kept so that a newer hit can cancel it.
    auto hold = [this, weak, cs] {
        hitStop = true;
        stop();
        const double id = KSetTimeout::getInstance().setTimeout(
            [weak, cs] {
                if (auto self = std::static_pointer_cast<SCBasicPerson>(weak.lock()); self && !self->isDisposing()) {
                    self->delayWaitID = -1;
                    self->delayHostPlay(cs);
                }
            },
            onHitHostTime);
        delayWaitID = static_cast<int>(id);
    };
    if (p_kgs.lock()) {
        if (isHON && !std::isnan(onHitHostTime)) hold();
        // A held person is not launched or set playing here, because the holder decides its
        // movement.
        return;
    }
    try {
        const std::string cur = getCurrLabel().value_or("");
        const double g = std::isnan(d_gravity) ? 2 : d_gravity, f = std::isnan(d_force) ? 1 : d_force;
        // For "击倒" and "击飞" a zero speed counts as missing, since a launch needs one: at ratio 0.5
        // the default -15 becomes -7.5. The other labels accept 0 as a real value.
        auto orW = [wbl](double v, double def) { return std::isnan(v) || v == 0 ? def * wbl : v; };
        if (kml) {
            if (cur == "挨打") kml->setMovie(fp(std::isnan(hx) ? -15 : hx), 0, fp(g), fp(f), 1, false);
            else if (cur == "击倒") kml->setMovie(fp(orW(hx, -15)), fp(orW(hy, -20)), fp(g), 0, 1, false);
            else if (cur == "击退")
                kml->setMovie(fp(std::isnan(hx) ? -20 : hx), fp(std::isnan(hy) ? 0 : hy), fp(g), fp(f), 1, false);
            else if (cur == "击飞") kml->setMovie(fp(orW(hx, -20)), fp(orW(hy, -20)), fp(g), 0, 1, false);
            else if (cur == "击落")
                kml->setMovie(fp(std::isnan(hx) ? -5 * wbl : hx), fp(std::isnan(hy) ? 10 * wbl : hy), fp(g), 0, 1,
                              false);
        }
        if (cur == "击倒" && gs && gs->isMainFollow() && isMainFollow()) checkWorldCamera(true);
    } catch (const std::exception& e) {
        std::cout << "SCBasicPerson:" << e.what() << std::endl;
    }
    // The hold comes after the launch is set up, so the prepared movement is there when play
    // resumes.
    if (isHON && !std::isnan(onHitHostTime)) {
        hold();
    } else {
        hitStop = false;
        play();
        // Someone still being hit in the air has to be brought down.
        if (isUnderAttack() && isFly()) fallFun();
    }
    if (onHit.isObject() && onHit.get("u_goto").isString() && gs)
        if (auto owner = gs->prop_user.lock()) owner->hitGotoAndPlayLabel(this, onHit.get("u_goto").toString());
}

void SCBasicPerson::delayHostPlay(const Value& cs) {
    if (isDie) {
        // A dead person already playing was set going by something else, so the fall and the
        // hiding are not started twice.
        if (!isPlay()) {
            play();
            fallFun();
            hiddenDie();
        }
        return;
    }
    hitStop = false;
    if (honpl) {
        _isHoleMovie = false;
        const double wbl = readNum(cs, "weightBl", 1);
        // The label chosen for after the hold falls back to "击退" and then "挨打"; if none exists,
        // the old label simply plays on.
        const std::string pl_ = getIsExistLabel(*honpl) ? *honpl : getIsExistLabel("击退") ? "击退" : "挨打";
        if (getIsExistLabel(pl_)) gotoAndPlayLabel(pl_);
        else play();
        play();
        if (kml) {
            // This launch uses fixed speeds scaled by weight and ignores hox and hoy, which hitFin
            // has already used.
            kml->setMovie(fp(-15 * wbl), fp(-20 * wbl), fp(std::isnan(d_gravity) ? 2 : d_gravity), 0, 1, false);
            kml->play();
        }
        return;
    }
    play();
}

void SCBasicPerson::playHitEffect(const std::string& str) {
    if (str.empty()) return;
    std::string text = PinYinUtil::toPinyin(str);
    // Only the first entry counts, and a colon splits off its argument: text that reads a:b;c
    // after conversion shows effect a with b.
    if (auto semi = text.find(';'); semi != std::string::npos) text = text.substr(0, semi);
    const auto colon = text.find(':');
    if (colon == std::string::npos) Util::showFullScreenEffect(text);
    else Util::showFullScreenEffect(text.substr(0, colon), text.substr(colon + 1));
}

void SCBasicPerson::backCamera() {
    // This is reached from the timer; clearing the slot first keeps an old id from being cancelled
    // later. A camera under story control is left alone.
    if (backCameraTimer_ != 0) {
        KSetTimeout::getInstance().clearTimeout(backCameraTimer_);
        backCameraTimer_ = 0;
    }
    KWorld* w = world();
    if (w && !w->isStoryCameraScale) w->backCamerScale(0.05);
}

// ----- script face and class record -----

const pf::Members<SCBasicPerson>& SCBasicPerson::members() {
    using P = SCBasicPerson;
    // Captured by copy in the lambdas, because the static table outlives this call.
    auto none = [] { return Value::null(); };
    static const auto table = pf::Members<P>()
                                  .method("wuqiGhostStart",
                                          [none](P& p, const pf::Args&) {
                                              p.wuqiGhostStart();
                                              return none();
                                          })
                                  .method("wuqiGhostStop", [none](P& p, const pf::Args&) {
                                      p.wuqiGhostStop();
                                      return none();
                                  });
    return table;
}

PF_MEMBERS_HOST(SCBasicPerson, BasicPerson)

void SCBasicPerson::registerClass(pf::ModuleClasses& classes) {
    pf::ClassRecord& record = classes.add(kClassName);
    record.factory([](std::span<const Value> args) {
        // Script arguments in order: library, symbol, scale (1 when absent), delayed init,
        // in-skeleton flag and the initial object. They go through create, since the constructor
        // alone would leave the person without assembly and listeners.
        const pf::Args a(args);
        return Value(std::static_pointer_cast<pf::Host>(std::static_pointer_cast<KGameSprite>(
            SCBasicPerson::create(a.val(0), a.str(1), a.num(2, 1), a.boolean(3), a.boolean(4), a.val(5)))));
    });
    // The script-side className gives classCode, while the class is registered under kClassName.
    record.staticMember("className", pf::StaticMember{[] { return Value(std::string(classCode)); }, nullptr, pf::Fn()});
    Util::addEngineClass(kClassName);
}
