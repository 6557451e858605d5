// KGameSprite: what frame scripts reach of a game sprite by name, and its
// class record with the statics and event names.
#include <cmath>

#include "engine/foundation/Util.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/CheckFloorY.h"
#include "fight/sprite/KGameSprite.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Object.h"

namespace {

using S = KGameSprite;

// Result of the operations that have nothing to report, so that their script calls give null.
pf::Value none() { return pf::Value::null(); }

// Keeps an unset text apart from an empty one: nullopt reads as null, while a set but empty string
// reads as "".
pf::Value textOrNull(const std::optional<std::string>& t) { return t ? pf::Value(*t) : pf::Value::null(); }
// The reverse of textOrNull(). Null clears the field, and a value of another kind is stored as its
// text, so writing the number 5 leaves "5" in the field.
std::optional<std::string> textFrom(const pf::Value& v) {
    return v.isNullish() ? std::nullopt : std::optional<std::string>(v.toString());
}

// An expired link and one that was never set both read as null, so a script needs only one null
// test before it uses the sprite. The lock also keeps the sprite alive while the value is being
// built.
pf::Value spriteOrNull(const std::weak_ptr<S>& w) {
    auto s = w.lock();
    return s ? pf::Value(std::static_pointer_cast<pf::Host>(s)) : pf::Value::null();
}
// The result is weak, so storing a sprite in a field does not extend its life. Something else must
// own it, or the field reads null again.
std::weak_ptr<S> spriteFrom(const pf::Value& v) { return v.asHost<S>(); }

// Returns a pointer that owns nothing, as the shared pointer behind it ends with this statement.
// Use it within the current call and do not store it. It can be null, so a caller that needs a
// reference must test it first, as getWeightBl and getJuli do below.
S* spriteArg(const pf::Args& a, std::size_t i) { return a.at(i).asHost<S>().get(); }

// The plain fields, one list per kind: read and written as they stand.
struct Plain {
    // One entry describes one script field: its name and exactly one member pointer, the rest
    // staying null. The pointer that is set decides the conversion in addPlain(). The order of the
    // members matters too, since plainFields() fills them by position.
    const char* name;
    double S::*number = nullptr;
    int S::*integer = nullptr;
    bool S::*flag = nullptr;
    std::optional<std::string> S::*text = nullptr;
    // A value field has no fixed type: a script may store anything in it and no conversion is
    // made. Code that reads such a member has to check what it holds.
    pf::Value S::*value = nullptr;
    // Sprite links are weak, so two sprites that name each other through fields such as parentKGS
    // and hitKGS do not keep each other alive.
    std::weak_ptr<S> S::*sprite = nullptr;
};

// Gives the list that members() walks once to register the simple fields. A new member belongs
// here only if a bare read and a bare write are enough. If a write must trigger other work,
// register it in members() with its own setter instead.
const std::vector<Plain>& plainFields() {
    // The lambda runs on the first call only, and later calls return the same vector. The helpers
    // inside capture the local vector by reference, which is fine because they are used only
    // before it is returned.
    static const std::vector<Plain> list = [] {
        std::vector<Plain> l;
        // Each helper puts its pointer in the slot of its kind, with nulls for the slots before it
        // and the defaults for those after. For an int the entry is {n, nullptr, p}: number is
        // null and integer is set. A pointer in the wrong slot does not compile, because pointers
        // to members of different types do not convert. Adding a kind in the middle of Plain means
        // changing the count of nulls in the later helpers.
        auto num = [&l](const char* n, double S::*p) { l.push_back({n, p}); };
        auto integer = [&l](const char* n, int S::*p) { l.push_back({n, nullptr, p}); };
        auto flag = [&l](const char* n, bool S::*p) { l.push_back({n, nullptr, nullptr, p}); };
        auto text = [&l](const char* n, std::optional<std::string> S::*p) { l.push_back({n, nullptr, nullptr, nullptr, p}); };
        auto value = [&l](const char* n, pf::Value S::*p) { l.push_back({n, nullptr, nullptr, nullptr, nullptr, p}); };
        auto sprite = [&l](const char* n, std::weak_ptr<S> S::*p) {
            l.push_back({n, nullptr, nullptr, nullptr, nullptr, nullptr, p});
        };
        // Team, fight values, death and drops.
        num("hp", &S::hp);
        num("maxHP", &S::maxHP);
        value("mo", &S::mo);
        flag("isUser", &S::isUser);
        text("dam_type", &S::dam_type);
        integer("money", &S::money);
        integer("exp", &S::exp);
        integer("reputation", &S::reputation);
        num("numScale", &S::numScale);
        // Setting this flag from a script changes the flag alone. It does not run die(), which is
        // registered separately as an operation. The same holds for the other entries of this
        // list: a write stores the value and calls nothing on the sprite.
        flag("isDie", &S::isDie);
        flag("isNoDie", &S::isNoDie);
        flag("isNoHiddenDie", &S::isNoHiddenDie);
        flag("noShowProp", &S::noShowProp);
        value("propArr", &S::propArr);
        num("hitColor", &S::hitColor);
        num("critHitColor", &S::critHitColor);
        value("uaObj", &S::uaObj);
        num("minHitNum", &S::minHitNum);
        num("maxHitNum", &S::maxHitNum);
        flag("isShowUnderAttackHitNum", &S::isShowUnderAttackHitNum);
        // The bare counter, open to direct writes. Scripts also have addHitNum for counting
        // through the sprite's own logic, just as attackHitNum below has addAttackHitNum and
        // clearAttackHitNum.
        integer("hitNum", &S::hitNum);
        value("hitNumCatch", &S::hitNumCatch);
        integer("attackHitNum", &S::attackHitNum);
        value("attackHitNumCatch", &S::attackHitNumCatch);
        integer("tandaoRand", &S::tandaoRand);
        value("pTandaoCatch", &S::pTandaoCatch);
        // The srcJscale field in members() follows this link, so setting or clearing it also
        // changes which sprite's jScale() is reported there.
        sprite("prop_user", &S::prop_user);
        flag("fightIniting", &S::fightIniting);
        flag("isNoAutoSetAI", &S::isNoAutoSetAI);
        // Armour.
        value("btl", &S::btl);
        // A write here bypasses setBatiNum(), which scripts reach as an operation of its own. Use
        // the field for a bare store and the operation when the sprite's own handling is wanted.
        num("batiNum", &S::batiNum);
        num("maxBatiNum", &S::maxBatiNum);
        num("srcBtNum", &S::srcBtNum);
        flag("isForceRighdBody", &S::isForceRighdBody);
        flag("forceWeak", &S::forceWeak);
        flag("ignoreRigidBody", &S::ignoreRigidBody);
        num("randHitNoRighdBody", &S::randHitNoRighdBody);
        // Skills, power and action sequences.
        value("skillActionObj", &S::skillActionObj);
        value("actionSkillActionCatch", &S::actionSkillActionCatch);
        value("gotoSkillObj", &S::gotoSkillObj);
        text("firstActLabel", &S::firstActLabel);
        text("currSkill", &S::currSkill);
        value("actArr", &S::actArr);
        flag("actplayStart", &S::actplayStart);
        num("actPassTime", &S::actPassTime);
        value("pl", &S::pl);
        value("powerFrameObject", &S::powerFrameObject);
        // Lasting effects, effect clips and projectiles.
        value("bufferCatch", &S::bufferCatch);
        text("defaultHitEffect", &S::defaultHitEffect);
        num("delayDispose", &S::delayDispose);
        flag("movieOnly", &S::movieOnly);
        value("propCatch", &S::propCatch);
        sprite("propTarget", &S::propTarget);
        // Action labels.
        text("defaultWait", &S::defaultWait);
        text("d_label", &S::d_label);
        text("defaultDieLabel", &S::defaultDieLabel);
        flag("forcePlayDieLabel", &S::forcePlayDieLabel);
        text("jumpOutLabel", &S::jumpOutLabel);
        text("onlyPlayLabel", &S::onlyPlayLabel);
        text("onlyAllowLabel", &S::onlyAllowLabel);
        text("delayHitPlay", &S::delayHitPlay);
        text("isPastMoveLabel", &S::isPastMoveLabel);
        flag("isXuanyuning", &S::isXuanyuning);
        flag("isNoSameLabelPlay", &S::isNoSameLabelPlay);
        num("gotoAndPlayTime", &S::gotoAndPlayTime);
        num("gotoAndPlayParentTime", &S::gotoAndPlayParentTime);
        num("gotoNoWaitTime", &S::gotoNoWaitTime);
        num("waitWidth", &S::waitWidth);
        num("waitHeight", &S::waitHeight);
        flag("_isHoleMovie", &S::_isHoleMovie);
        // Position, motion and floor.
        integer("delayDirection", &S::delayDirection);
        integer("initDir", &S::initDir);
        num("halfX", &S::halfX);
        num("srcHalfX", &S::srcHalfX);
        num("minJumpY", &S::minJumpY);
        num("minJumpY2", &S::minJumpY2);
        num("parentAddJumpYNum", &S::parentAddJumpYNum);
        num("d_gravity", &S::d_gravity);
        num("d_force", &S::d_force);
        // The one entry whose script name differs from its member: scripts say isAutoSkip and the
        // value lives in spriteAutoSkip. Renaming the string to match the member would break the
        // scripts that use it.
        flag("isAutoSkip", &S::spriteAutoSkip);
        flag("isNoMoveX", &S::isNoMoveX);
        flag("isStopMove", &S::isStopMove);
        flag("isNoPush", &S::isNoPush);
        value("moveXListener", &S::moveXListener);
        num("moveAddR", &S::moveAddR);
        value("targetMovePoint", &S::targetMovePoint);
        flag("isMovieTarget", &S::isMovieTarget);
        value("currFloor", &S::currFloor);
        value("floorArr", &S::floorArr);
        flag("isCheckFloorY", &S::isCheckFloorY);
        flag("isNoCheckFloor", &S::isNoCheckFloor);
        value("currFallAO", &S::currFallAO);
        num("touchFloorRotation", &S::touchFloorRotation);
        flag("isZuandiIng", &S::isZuandiIng);
        integer("zuandiAIType", &S::zuandiAIType);
        // Input state of persons.
        integer("keyX", &S::keyX);
        integer("keyY", &S::keyY);
        integer("moveState", &S::moveState);
        flag("isContralStart", &S::isContralStart);
        // Scene, lane, camera and AI.
        integer("defaultDepth", &S::defaultDepth);
        flag("isCheckBorder", &S::isCheckBorder);
        flag("inLogicCheckBorder", &S::inLogicCheckBorder);
        flag("isCheckWorldBorder", &S::isCheckWorldBorder);
        flag("isJumpLineing", &S::isJumpLineing);
        value("ai", &S::ai);
        flag("isActive", &S::isActive);
        flag("isFollowCamera", &S::isFollowCamera);
        flag("isCameraFollow", &S::isCameraFollow);
        flag("isCameraModify", &S::isCameraModify);
        num("cameraPX", &S::cameraPX);
        num("cameraPY", &S::cameraPY);
        flag("noAutoCameraP", &S::noAutoCameraP);
        // Boxes, hits and hit reactions.
        value("u_area2", &S::u_area2);
        value("onHitObj", &S::onHitObj);
        value("checkPoint", &S::checkPoint);
        num("checkHitPointTime", &S::checkHitPointTime);
        integer("currType", &S::currType);
        flag("hitStop", &S::hitStop);
        value("setStopObj", &S::setStopObj);
        // Gives scripts the stored value itself. To add a single sprite there is also the
        // pushHitGS operation, which goes through the sprite's own method.
        value("hitGSArr", &S::hitGSArr);
        flag("isNoUnderAttack", &S::isNoUnderAttack);
        flag("isNoEvade", &S::isNoEvade);
        flag("isNoHitIndex", &S::isNoHitIndex);
        flag("isNoHitTurnDirect", &S::isNoHitTurnDirect);
        sprite("lastUnderAttackGS", &S::lastUnderAttackGS);
        value("lastUnderAttackUO", &S::lastUnderAttackUO);
        num("g_asn", &S::g_asn);
        value("pkm", &S::pkm);
        // Paste, binding, shapeshift, afterimage and separation.
        value("pastArr", &S::pastArr);
        flag("isBinding", &S::isBinding);
        value("bindObj", &S::bindObj);
        text("bindProperty", &S::bindProperty);
        flag("isBindFly", &S::isBindFly);
        integer("bindType", &S::bindType);
        flag("isBinded", &S::isBinded);
        value("shapObj", &S::shapObj);
        flag("isApart", &S::isApart);
        flag("isStopGhost", &S::isStopGhost);
        // Shadow, voices, bubbles and tips.
        num("shadowWScale", &S::shadowWScale);
        value("siObj", &S::siObj);
        value("talkObj", &S::talkObj);
        value("followTipD", &S::followTipD);
        num("icoX", &S::icoX);
        num("icoY", &S::icoY);
        value("head", &S::head);
        // State of the small operations.
        text("srcGroup", &S::srcGroup);
        value("listenerCatch", &S::listenerCatch);
        value("skillObj", &S::skillObj);
        // Fields no operation reads.
        text("fightParams", &S::fightParams);
        num("initJumpY", &S::initJumpY);
        integer("talkI", &S::talkI);
        flag("isSync", &S::isSync);
        num("autoActiveLen", &S::autoActiveLen);
        flag("isNoPerson", &S::isNoPerson);
        num("isXiXue", &S::isXiXue);
        value("param", &S::param);
        value("gmo", &S::gmo);
        sprite("parentKGS", &S::parentKGS);
        sprite("hitKGS", &S::hitKGS);
        num("parentTurnTime", &S::parentTurnTime);
        return l;
    }();
    return list;
}

// Turns one Plain entry into a getter and a setter on the table. Each lambda copies the member
// pointer, not the entry, so neither depends on f after the call. The result of field() is
// assigned back to t because the caller goes on adding to the same table.
void addPlain(pf::Members<S>& t, const Plain& f) {
    // The first pointer that is set wins, so an entry must not set two. An entry with none would
    // pass through every branch and register nothing, without an error. Writes are converted to
    // the member's type: a number field takes toNumber(), an integer field toInt32() and a flag
    // toBoolean(), so a script may write a value of another type.
    if (f.number)
        t = std::move(t).field(f.name, [p = f.number](const S& s) { return pf::Value(s.*p); },
                               [p = f.number](S& s, const pf::Value& v) { s.*p = v.toNumber(); });
    else if (f.integer)
        t = std::move(t).field(f.name, [p = f.integer](const S& s) { return pf::Value(s.*p); },
                               [p = f.integer](S& s, const pf::Value& v) { s.*p = v.toInt32(); });
    else if (f.flag)
        t = std::move(t).field(f.name, [p = f.flag](const S& s) { return pf::Value(s.*p); },
                               [p = f.flag](S& s, const pf::Value& v) { s.*p = v.toBoolean(); });
    else if (f.text)
        t = std::move(t).field(f.name, [p = f.text](const S& s) { return textOrNull(s.*p); },
                               [p = f.text](S& s, const pf::Value& v) { s.*p = textFrom(v); });
    else if (f.value)
        t = std::move(t).field(f.name, [p = f.value](const S& s) { return s.*p; },
                               [p = f.value](S& s, const pf::Value& v) { s.*p = v; });
    else if (f.sprite)
        t = std::move(t).field(f.name, [p = f.sprite](const S& s) { return spriteOrNull(s.*p); },
                               [p = f.sprite](S& s, const pf::Value& v) { s.*p = spriteFrom(v); });
}

// Null when the argument is not a function. Both listener operations that use it test for that
// before they dereference the result.
const pf::Fn* fnArg(const pf::Args& a, std::size_t i) { return a.at(i).asFunction(); }

}  // namespace

// Builds the table of names once, on the first call, and hands out the same constant table
// afterwards. The getters and setters receive the sprite as an argument, so the table holds
// nothing that belongs to a single sprite. To add a name, extend the building lambda, as the
// finished table is const.
const pf::Members<KGameSprite>& KGameSprite::members() {
    static const auto table = [] {
        pf::Members<S> t;
        // The simple fields go in first. The accessors and operations follow, and the members
        // added by the five helper calls come last.
        for (const Plain& f : plainFields()) addPlain(t, f);
        // Some names do not match the method they call. The script's y reads floorY() and writes
        // setFloorY(), whereas the script's floorY reads superY(), the same as the superY field.
        // Reading world gives KWorld::instance whichever sprite is asked, while writing it calls
        // setWorld() on this sprite. Fields given one lambda, such as gameDirection or createTime,
        // have a getter and no setter. The wait widths and bodyWeight need a const_cast because
        // their methods are not const, so reading them may change the sprite.
        t = std::move(t)
                // Properties with their own setters.
                .field("isRigidBody", [](const S& s) { return pf::Value(s.isRigidBody()); },
                       [](S& s, const pf::Value& v) { s.isRigidBody(v.toBoolean()); })
                .field("isSilent", [](const S& s) { return pf::Value(s.isSilent()); },
                       [](S& s, const pf::Value& v) { s.isSilent(v.toBoolean()); })
                .field("crazy", [](const S& s) { return pf::Value(s.crazy()); },
                       [](S& s, const pf::Value& v) { s.crazy(v.toBoolean()); })
                .field("group", [](const S& s) { return pf::Value(s.group()); },
                       [](S& s, const pf::Value& v) { s.group(v.toString()); })
                .field("isCheckSkillIco", [](const S& s) { return pf::Value(s.isCheckSkillIco()); },
                       [](S& s, const pf::Value& v) { s.isCheckSkillIco(v.toBoolean()); })
                .field("bufferTimeScale", [](const S& s) { return pf::Value(s.bufferTimeScale()); })
                .field("walkScale", [](const S& s) { return pf::Value(s.walkScale()); },
                       [](S& s, const pf::Value& v) { s.walkScale(v.toNumber()); })
                .field("currHited", [](const S& s) { return pf::hostOrNull(s.currHited()); },
                       [](S& s, const pf::Value& v) { s.currHited(v.asHost<S>()); })
                .field("isCurrHited", [](const S& s) { return pf::Value(s.isCurrHited()); })
                .field("batiDecay", [](const S& s) { return pf::Value(s.batiDecay()); },
                       [](S& s, const pf::Value& v) { s.batiDecay(v.toInt32()); })
                .field("batiDisableNum", [](const S& s) { return pf::Value(s.batiDisableNum()); },
                       [](S& s, const pf::Value& v) { s.batiDisableNum(v.toInt32()); })
                .field("f_label", [](const S& s) { return textOrNull(s.f_label()); },
                       [](S& s, const pf::Value& v) { s.f_label(textFrom(v)); })
                .field("line", [](const S& s) { return pf::Value(s.line()); },
                       [](S& s, const pf::Value& v) { s.line(v.toInt32()); })
                .field("gameDirection", [](const S& s) { return pf::Value(s.gameDirection()); })
                .field("y", [](const S& s) { return pf::Value(s.floorY()); },
                       [](S& s, const pf::Value& v) { s.setFloorY(v.toNumber()); })
                .field("jumpY", [](const S& s) { return pf::Value(s.jumpY()); },
                       [](S& s, const pf::Value& v) { s.jumpY(v.toNumber()); })
                .field("superY", [](const S& s) { return pf::Value(s.superY()); })
                .field("floorY", [](const S& s) { return pf::Value(s.superY()); })
                .field("scale", [](const S& s) { return pf::Value(s.scale()); },
                       [](S& s, const pf::Value& v) { s.scale(v.toNumber()); })
                .field("world", [](const S&) { return pf::hostOrNull(KWorld::instance); },
                       [](S& s, const pf::Value& v) { s.setWorld(v.asHost<KWorld>().get()); })
                .field("kml", [](const S& s) { return pf::hostOrNull(s.kml); })
                .field("cfy", [](const S& s) { return pf::hostOrNull(s.cfy); })
                .field("cn", [](const S& s) { return pf::Value(s.cn); })
                .field("createTime", [](const S& s) { return pf::Value(s.createTime); })
                .field("missionObj", [](const S& s) { return s.missionObj; },
                       [](S& s, const pf::Value& v) { s.setMissionObj(v); })
                .field("fightData", [](const S& s) { return s.fightData(); },
                       [](S& s, const pf::Value& v) { s.setFightData(v); })
                .field("currTurnFrontLabel",
                       [](const S& s) { return s.currTurnFrontLabel.empty() ? none() : pf::Value(s.currTurnFrontLabel); })
                .field("backWaitWidth", [](const S& s) { return pf::Value(const_cast<S&>(s).backWaitWidth()); })
                .field("frontWaitWidth", [](const S& s) { return pf::Value(const_cast<S&>(s).frontWaitWidth()); })
                .field("bodyWeight", [](const S& s) { return pf::Value(const_cast<S&>(s).bodyWeight()); })
                // Operations.
                .method("checkKeepProperty",
                        [](S& s, const pf::Args& a) { return pf::Value(s.checkKeepProperty(a.str(0))); })
                .method("addKeepProperty",
                        [](S& s, const pf::Args& a) {
                            s.addKeepProperty(a.str(0));
                            return none();
                        })
                .method("removeKeepProperty",
                        [](S& s, const pf::Args& a) {
                            s.removeKeepProperty(a.str(0));
                            return none();
                        })
                .method("addEventListener2",
                        [](S& s, const pf::Args& a) {
                            // A second argument that is no function is ignored without an error,
                            // and the script gets null either way. A misspelt handler therefore
                            // shows up only as a listener that never fires.
                            if (const pf::Fn* f = fnArg(a, 1)) s.addEventListener2(a.str(0), *f);
                            return none();
                        })
                .method("removeEventListener2",
                        [](S& s, const pf::Args& a) {
                            if (const pf::Fn* f = fnArg(a, 1)) s.removeEventListener2(a.str(0), *f);
                            return none();
                        })
                .method("isInCamera", [](S& s, const pf::Args&) { return pf::Value(s.isInCamera()); })
                .method("getWeightBl",
                        [](S& s, const pf::Args& a) {
                            S* kg = spriteArg(a, 0);
                            // Without a sprite to compare with, the answer is 0 and getWeightBl()
                            // is not called, since it takes a reference and needs a real sprite.
                            return kg ? pf::Value(s.getWeightBl(*kg)) : pf::Value(0);
                        })
                .method("getJuli",
                        [](S& s, const pf::Args& a) {
                            S* kg = spriteArg(a, 0);
                            // A missing sprite gives NaN instead of 0, because 0 would read as
                            // standing on the same spot. Ordered comparisons with NaN are false,
                            // so a script test such as "distance < 100" fails when there is no
                            // target.
                            return kg ? pf::Value(s.getJuli(*kg)) : pf::Value(KGameSprite::NaN);
                        })
                .method("turnFrontLabel",
                        [](S& s, const pf::Args& a) {
                            s.turnFrontLabel(a.str(0));
                            return none();
                        })
                .method("autoReplaceFrontLabel",
                        [](S& s, const pf::Args& a) {
                            s.autoReplaceFrontLabel(a.str(0));
                            return none();
                        })
                .method("shoujian",
                        [](S& s, const pf::Args&) {
                            s.shoujian();
                            return none();
                        })
                .method("addDisableLabel",
                        [](S& s, const pf::Args& a) {
                            s.addDisableLabel(a.str(0));
                            return none();
                        })
                .method("removeDisableLabel",
                        [](S& s, const pf::Args& a) {
                            s.removeDisableLabel(a.str(0));
                            return none();
                        })
                .method("getIsExistLabel", [](S& s, const pf::Args& a) { return pf::Value(s.getIsExistLabel(a.str(0))); })
                .method("gotoAndPlayLabel",
                        [](S& s, const pf::Args& a) {
                            // Three states are kept apart: true, false and not passed. toEnd is
                            // filled only when the script gave a second argument, so
                            // gotoAndPlayLabel("x") passes nullopt while gotoAndPlayLabel("x",
                            // false) passes false. Reading the argument straight into a bool would
                            // merge the last two.
                            std::optional<bool> toEnd;
                            if (a.given(1)) toEnd = a.boolean(1);
                            return s.gotoAndPlayLabel(a.str(0), toEnd, a.boolean(2));
                        })
                .method("turnDirection",
                        [](S& s, const pf::Args& a) {
                            s.turnDirection(a.boolean(0));
                            return none();
                        })
                .method("moveToX",
                        [](S& s, const pf::Args& a) {
                            // The second argument counts as 1 when it is left out. The third is an
                            // optional sprite, and moveToX() receives a null pointer when none is
                            // given.
                            s.moveToX(a.num(0), a.num(1, 1), spriteArg(a, 2));
                            return none();
                        })
                .method("wait",
                        [](S& s, const pf::Args& a) {
                            s.wait(a.boolean(0));
                            return none();
                        })
                .method("modifyHP",
                        [](S& s, const pf::Args& a) {
                            // An amount that is left out counts as 0. This path runs modifyHP(),
                            // whereas a script that writes the hp field only replaces the number.
                            s.modifyHP(a.num(0, 0), a.val(1), a.num(2), a.val(3), a.boolean(4));
                            return none();
                        })
                .method("setBatiNum",
                        [](S& s, const pf::Args& a) {
                            // The second argument is true unless the script says otherwise, so
                            // setBatiNum(50) and setBatiNum(50, true) do the same.
                            s.setBatiNum(a.num(0), a.boolean(1, true));
                            return none();
                        })
                .method("recoveryBt",
                        [](S& s, const pf::Args&) {
                            s.recoveryBt();
                            return none();
                        })
                .method("addHitNum", [](S& s, const pf::Args& a) { return s.addHitNum(spriteArg(a, 0), a.val(1)); })
                .method("addAttackHitNum",
                        [](S& s, const pf::Args& a) { return s.addAttackHitNum(spriteArg(a, 0), a.val(1)); })
                .method("clearAttackHitNum",
                        [](S& s, const pf::Args&) {
                            s.clearAttackHitNum();
                            return none();
                        })
                .method("die",
                        [](S& s, const pf::Args&) {
                            s.die();
                            return none();
                        })
                .method("currFallAll",
                        [](S& s, const pf::Args&) {
                            s.currFallAll();
                            return none();
                        })
                .method("revive",
                        [](S& s, const pf::Args&) {
                            s.revive();
                            return none();
                        })
                .method("fuhuo",
                        [](S& s, const pf::Args&) {
                            // A second script name for revive. Both names call the same method, so
                            // a change to revive() reaches both.
                            s.revive();
                            return none();
                        })
                .method("xuanyun",
                        [](S& s, const pf::Args& a) {
                            s.xuanyun(a.num(0, 0));
                            return none();
                        })
                .method("startSave",
                        [](S& s, const pf::Args&) {
                            s.startSave();
                            return none();
                        })
                .method("setShade",
                        [](S& s, const pf::Args&) {
                            s.setShade();
                            return none();
                        })
                .method("clearBufferAction",
                        [](S& s, const pf::Args& a) {
                            s.clearBufferAction(a.val(0));
                            return none();
                        })
                .method("checkBorder",
                        [](S& s, const pf::Args& a) {
                            // With no arguments the first number is -1 and the third is 0.5, and
                            // the sprite is null. A script that wants to change only the third has
                            // to pass the first two as well, because arguments are matched by
                            // position.
                            s.checkBorder(a.num(0, -1), a.boolean(1), a.num(2, 0.5), spriteArg(a, 3));
                            return none();
                        })
                .method("cancelPast",
                        [](S& s, const pf::Args& a) {
                            // The flag defaults to true, so a bare cancelPast() from a script
                            // equals cancelPast(true), and false has to be passed explicitly. The
                            // stop operation below follows the same rule.
                            s.cancelPast(a.boolean(0, true));
                            return none();
                        })
                .method("getNextFrameMove", [](S& s, const pf::Args&) { return s.getNextFrameMove(); })
                .method("stop",
                        [](S& s, const pf::Args& a) {
                            s.stop(a.boolean(0, true));
                            return none();
                        })
                .method("play",
                        [](S& s, const pf::Args&) {
                            s.play();
                            return none();
                        })
                // Boxes, hits and hit reactions.
                .field("u_area", [](const S& s) { return s.heldAreas(); })
                .field("isUnderAttack", [](const S& s) { return pf::Value(s.isUnderAttack()); },
                       [](S& s, const pf::Value& v) { s.isUnderAttack(v.toBoolean()); })
                .field("srcJscale", [](const S& s) {
                    // While prop_user is alive its scale is reported, otherwise the sprite's own.
                    // If the user's jScale() is 2 and this sprite's is 1, the field reads 2, and
                    // it falls back to 1 once the user is gone. The lock keeps the user alive
                    // until its scale has been read.
                    auto owner = s.prop_user.lock();
                    return pf::Value(owner ? owner->jScale() : s.jScale());
                })
                .method("getFormatAreaObj", [](S& s, const pf::Args& a) { return s.getFormatAreaObj(a.at(0)); })
                .method("getUnderattackAreaObj",
                        [](S& s, const pf::Args& a) { return s.getUnderattackAreaObj(a.boolean(0, true)); })
                .method("getUAreaObj", [](S& s, const pf::Args&) { return s.getUAreaObj(); })
                .method("getAreaHeight", [](S& s, const pf::Args&) { return pf::Value(s.getAreaHeight()); })
                .method("getAreaWidth", [](S& s, const pf::Args&) { return pf::Value(s.getAreaWidth()); })
                .method("setHitObject",
                        [](S& s, const pf::Args& a) {
                            s.setHitObject(a.at(0));
                            return none();
                        })
                .method("stopHit",
                        [](S& s, const pf::Args&) {
                            s.stopHit();
                            return none();
                        })
                .method("checkHit",
                        [](S& s, const pf::Args& a) {
                            // The first four numbers default to 0, and the fifth argument is
                            // passed on as a raw value. The ninth is the odd one among the flags:
                            // it is true when left out. The result already is a script value, so
                            // it is returned without wrapping.
                            return s.checkHit(a.num(0, 0), a.num(1, 0), a.num(2, 0), a.num(3, 0), a.at(4),
                                              spriteArg(a, 5), a.boolean(6), a.integer(7), a.boolean(8, true),
                                              a.boolean(9));
                        })
                .method("checkHitArea",
                        [](S& s, const pf::Args& a) {
                            return s.checkHitArea(a.num(0, 0), a.num(1, 0), a.num(2, 0), a.num(3, 0), a.at(4),
                                                  spriteArg(a, 5));
                        })
                .method("checkHitOnly",
                        [](S& s, const pf::Args& a) {
                            // Takes the same first six arguments as checkHitArea, plus a number
                            // that counts as 1 when left out. Unlike the two checks above, the
                            // result is wrapped in a script value here.
                            return pf::Value(s.checkHitOnly(a.num(0, 0), a.num(1, 0), a.num(2, 0), a.num(3, 0),
                                                            a.at(4), spriteArg(a, 5), a.num(6, 1)));
                        })
                .method("checkHitedObject",
                        [](S& s, const pf::Args& a) {
                            // Only the sprite argument is narrowed to a pointer, which may be
                            // null. The first two stay script values, so checkHitedObject() has to
                            // cope with whatever the script passed.
                            return pf::Value(s.checkHitedObject(a.at(0), a.at(1), spriteArg(a, 2), a.integer(3)));
                        })
                .method("pushHitGS",
                        [](S& s, const pf::Args& a) {
                            // Passes the result of asHost() directly and not the bare pointer of
                            // spriteArg(), so the method receives a handle that it can share or
                            // watch, not just an address.
                            s.pushHitGS(a.at(0).asHost<S>());
                            return none();
                        })
                .method("isCheckHitCD", [](S& s, const pf::Args& a) { return pf::Value(s.isCheckHitCD(a.at(0))); })
                .method("delayOnHitCheck",
                        [](S& s, const pf::Args&) {
                            s.delayOnHitCheck();
                            return none();
                        })
                .method("getHitPoint", [](S& s, const pf::Args& a) { return s.hitPointOf(a.at(0)); })
                .method("underAttack",
                        [](S& s, const pf::Args& a) {
                            // The third argument may be missing or no longer a sprite, so
                            // underAttack() must accept a null pointer there.
                            s.underAttack(a.at(0), a.at(1), spriteArg(a, 2));
                            return none();
                        })
                .method("addUnderAttackListener",
                        [](S& s, const pf::Args& a) {
                            // The named copy lives until the lambda ends, so the function pointer
                            // taken from it stays usable throughout the call. An argument that is
                            // no function adds nothing.
                            const pf::Value listener = a.at(0);
                            if (const pf::Fn* f = listener.asFunction()) s.addUnderAttackListener(*f);
                            return none();
                        })
                .method("removeUnderAttackListener",
                        [](S& s, const pf::Args& a) {
                            // Mirrors the adding side: the value is held in a local while its
                            // function is in use, and an argument that is no function is ignored.
                            const pf::Value listener = a.at(0);
                            if (const pf::Fn* f = listener.asFunction()) s.removeUnderAttackListener(*f);
                            return none();
                        })
                .method("hitGotoAndPlayLabel",
                        [](S& s, const pf::Args& a) {
                            s.hitGotoAndPlayLabel(spriteArg(a, 0), a.str(1));
                            return none();
                        })
                .method("checkIsFangyu",
                        [](S& s, const pf::Args& a) { return pf::Value(s.checkIsFangyu(a.at(0), a.at(1))); })
                .method("onFall",
                        [](S& s, const pf::Args&) {
                            s.onFall();
                            return none();
                        })
                .method("dispose", [](S& s, const pf::Args&) {
                    // Nothing touches the sprite after dispose(), as the returned null is made
                    // without it. Keep it that way if more is added here.
                    s.dispose();
                    return none();
                });
        // These five helpers receive the table itself and add their members to it in place, so
        // nothing is assigned back. They have to run before the return, because the table is const
        // from then on. When a script name is not found among the entries above, look in these
        // functions.
        fightMembers(t);
        laneMembers(t);
        actionMembers(t);
        peripheryMembers(t);
        bodyMembers(t);
        return t;
    }();
    return table;
}

PF_MEMBERS_HOST(KGameSprite, KGameMovieClip)

void KGameSprite::registerClass(pf::ModuleClasses& classes) {
    // All the registrations below go into this one record. The instance members are not listed
    // here, because they come from members().
    pf::ClassRecord& record = classes.add(kClassName);
    // (libObj, mcName, scale, delayInit, isInSkeleton, libScale, initObj)
    record.factory([](std::span<const pf::Value> args) {
        // Arguments are read by position, in the order given above. The scale counts as 1 when
        // left out, so a script can create a sprite from a library and a symbol name alone. The
        // new sprite is cast to pf::Host, the type a script value holds, and it is still the same
        // shared object, so the script's value counts as an owner.
        const pf::Args a(args);
        return pf::Value(std::static_pointer_cast<pf::Host>(
            KGameSprite::create(a.val(0), a.str(1), a.num(2, 1), a.boolean(3), a.boolean(4), a.num(5), a.val(6))));
    });
    // A getter with a null setter and an empty function: scripts can read className, but there is
    // no code for writing it. The text is built anew on each read.
    record.staticMember("className", pf::StaticMember{[] { return pf::Value(std::string(classCode)); }, nullptr, pf::Fn()});
    record.staticVar("checkAreaMinTime", checkAreaMinTime);
    record.staticVar("isDebugArea", isDebugArea);
    record.staticVar("isStopAttackNum", isStopAttackNum);
    record.staticVar("isAutoBackTimeScale", isAutoBackTimeScale);
    record.staticVar("HIT_MIN_TIME", HIT_MIN_TIME);
    // Adds one static per event name, keyed by the script's name for it, again with a getter and
    // no setter. The text is copied into each closure because the closures outlive the loop, and a
    // reference to the loop's binding would not last.
    for (const auto& [key, text] : eventNames())
        record.staticMember(std::string(key),
                            pf::StaticMember{[text = text] { return pf::Value(std::string(text)); }, nullptr, pf::Fn()});
    // Option-string tools are statics too.
    record.staticMethod("getOILevel", pf::Fn::make([](pf::Value key, pf::Value o) {
                            // The key arrives as any script value and is turned into text first,
                            // while the option value o is passed on as it came. checkOI and
                            // getOIObj below treat their arguments the same way. Only the result
                            // differs: getOILevel and checkOI are wrapped in a script value, and
                            // getOIObj already returns one.
                            return pf::Value(getOILevel(key.toString(), o));
                        }));
    record.staticMethod("checkOI", pf::Fn::make([](pf::Value key, pf::Value o) {
                            return pf::Value(checkOI(key.toString(), o));
                        }));
    record.staticMethod("getOIObj", pf::Fn::make([](pf::Value key, pf::Value o) { return getOIObj(key.toString(), o); }));
    record.staticMethod("getUArr", pf::Fn::make([](pf::Value o) { return getUArr(o); }));
    record.staticMethod("getFormatOP",
                        pf::Fn::make([](pf::Value op, pf::Value scale) { return getFormatOP(op, scale.toNumber()); }));
    record.staticMethod("checkIsUnderAttack",
                        pf::Fn::make([](pf::Value label) { return pf::Value(checkIsUnderAttack(label.toString())); }));
    // Uses the same name as the class record at the top, so both registrations refer to one class.
    // A rename through kClassName keeps them in step.
    Util::addEngineClass(kClassName);
}
