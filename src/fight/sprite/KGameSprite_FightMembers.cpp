// KGameSprite: what frame scripts reach by name of fight data, skills,
// lasting effects and the display conditions.
#include "fight/sprite/BufferRunner.h"
#include "fight/sprite/KGameSprite.h"

namespace {

using S = KGameSprite;

// Bindings whose native call has no result return this, so a script that uses the result of such a
// call gets null and each method entry still hands back a pf::Value.
pf::Value none() { return pf::Value::null(); }

// Gives a borrowed pointer: the shared pointer made by asHost ends with this expression, so the
// result keeps nothing alive and must not be stored beyond the call. It can be null when the
// argument yields no sprite. Most callers here pass that null on, so the native method has to
// accept it.
S* spriteArg(const pf::Args& a, std::size_t i) { return a.at(i).asHost<S>().get(); }

}  // namespace

// Fills the table through which scripts reach a sprite by name. Each entry is a lambda without
// captures that gets the sprite as s, unpacks the script arguments by position, supplies defaults
// for optional ones and forwards to the native method. The quoted names are what scripts look up,
// so renaming a C++ method is harmless to them while changing a string is not. Fields registered
// with one lambda, such as maxPower and ebl, have no setter here.
void KGameSprite::fightMembers(pf::Members<S>& t) {
    // The table is moved into the chain and the finished chain is assigned back to t. Dropping the
    // assignment would leave the caller with a moved-from table.
    t = std::move(t)
            .field("currSkillObj", [](const S& s) { return s.currSkillObj(); },
                   [](S& s, const pf::Value& v) { s.currSkillObj(v); })
            .field("maxPower", [](const S& s) { return pf::Value(s.maxPower()); })
            .field("ebl", [](const S& s) { return pf::hostOrNull(std::dynamic_pointer_cast<pf::Host>(s.bufferRunner())); })
            .method("getAi", [](S& s, const pf::Args&) { return s.getAi(); })
            .method("bindLogicByObj",
                    [](S& s, const pf::Args& a) {
                        // The sprite may be null here and is forwarded unchecked.
                        s.bindLogicByObj(a.val(0), spriteArg(a, 1));
                        return none();
                    })
            .method("bindLogic",
                    [](S& s, const pf::Args& a) {
                        // Only the fourth and fifth arguments have explicit defaults: a script
                        // call with three arguments arrives as 5000 and 0 in those places,
                        // followed by whatever val(5) gives for an absent argument.
                        s.bindLogic(a.val(0), a.str(1), spriteArg(a, 2), a.num(3, 5000), a.integer(4, 0), a.val(5));
                        return none();
                    })
            .method("unBind",
                    [](S& s, const pf::Args&) {
                        s.unBind();
                        return none();
                    })
            .method("cancelPastFun",
                    [](S& s, const pf::Args&) {
                        s.cancelPastFun();
                        return none();
                    })
            .method("setPropFightData",
                    [](S& s, const pf::Args& a) {
                        // setPropFightData takes the target by reference, so the pointer must be
                        // tested before it is dereferenced. Without a sprite in the first argument
                        // the call does nothing and still returns null. An omitted second argument
                        // becomes 0.5.
                        if (S* target = spriteArg(a, 0)) s.setPropFightData(*target, a.num(1, 0.5));
                        return none();
                    })
            .method("showPropById",
                    [](S& s, const pf::Args& a) {
                        s.showPropById(a.str(0));
                        return none();
                    })
            .method("dieShowProp",
                    [](S& s, const pf::Args&) {
                        s.dieShowProp();
                        return none();
                    })
            .method("showEffectText",
                    [](S& s, const pf::Args& a) {
                        s.showEffectText(a.str(0));
                        return none();
                    })
            .method("checkShowCon", [](S& s, const pf::Args& a) { return pf::Value(s.checkShowCon(a.val(0))); })
            .method("checkCon", [](S& s, const pf::Args& a) { return pf::Value(s.checkCon(a.val(0), spriteArg(a, 1))); })
            .method("checkConFun",
                    [](S& s, const pf::Args& a) { return pf::Value(s.checkConFun(a.str(0), a.val(1))); })
            .method("addSkill",
                    [](S& s, const pf::Args& a) {
                        // Leaving out the third argument means true, so a script has to pass false
                        // explicitly to turn it off. The native result goes back to the script.
                        return pf::Value(s.addSkill(a.val(0), spriteArg(a, 1), a.boolean(2, true)));
                    })
            .method("addSkillAction",
                    [](S& s, const pf::Args& a) {
                        s.addSkillAction(a.val(0));
                        return none();
                    })
            .method("updateSkill",
                    [](S& s, const pf::Args& a) {
                        s.updateSkill(a.val(0));
                        return none();
                    })
            .method("isCurrSkilling", [](S& s, const pf::Args&) { return pf::Value(s.isCurrSkilling()); })
            .method("updateStartTime",
                    [](S& s, const pf::Args& a) {
                        // The argument is forwarded as a raw script value, leaving its conversion
                        // and the handling of null to updateStartTime.
                        s.updateStartTime(a.val(0));
                        return none();
                    })
            .method("getCurrSkillObj", [](S& s, const pf::Args&) { return s.getCurrSkillObj(); })
            .method("getSkillObjById", [](S& s, const pf::Args& a) { return s.getSkillObjById(a.str(0)); })
            .method("checkShowSkillIco",
                    [](S& s, const pf::Args&) {
                        s.checkShowSkillIco();
                        return none();
                    })
            .method("addBuffer",
                    [](S& s, const pf::Args& a) {
                        // Same argument layout as addSkill, including the flag that is true when
                        // omitted.
                        return pf::Value(s.addBuffer(a.val(0), spriteArg(a, 1), a.boolean(2, true)));
                    })
            .method("execBufferByObj",
                    [](S& s, const pf::Args& a) {
                        // Unlike addBuffer and execBuffer, no default is named for the flag, so an
                        // omitted one takes the fallback of Args::boolean itself. Scripts should
                        // not expect the three calls to treat a missing flag alike.
                        s.execBufferByObj(a.val(0), spriteArg(a, 1), a.boolean(2), a.val(3));
                        return none();
                    })
            .method("execBuffer",
                    [](S& s, const pf::Args& a) {
                        // The flag is the second argument here, not the third, because this call
                        // takes no sprite.
                        s.execBuffer(a.val(0), a.boolean(1, true));
                        return none();
                    })
            .method("checkBufferTimeout",
                    [](S& s, const pf::Args&) {
                        s.checkBufferTimeout();
                        return none();
                    })
            .method("bufferHitFin",
                    [](S& s, const pf::Args&) {
                        s.bufferHitFin();
                        return none();
                    })
            .method("removeBuffer",
                    [](S& s, const pf::Args& a) {
                        s.removeBuffer(a.str(0));
                        return none();
                    })
            .method("recoverDefault",
                    [](S& s, const pf::Args&) {
                        s.recoverDefault();
                        return none();
                    })
            .method("execEffect",
                    [](S& s, const pf::Args& a) {
                        s.execEffect(a.val(0));
                        return none();
                    })
            .method("addBufferObj",
                    [](S& s, const pf::Args& a) {
                        s.addBufferObj(a.val(0));
                        return none();
                    })
            .method("getBufferCatchObj", [](S& s, const pf::Args&) { return s.getBufferCatchObj(); })
            .method("bufferDispose",
                    [](S& s, const pf::Args& a) {
                        // Takes a script value, whereas removeBuffer takes a string; the two are
                        // not interchangeable from a script.
                        s.bufferDispose(a.val(0));
                        return none();
                    })
            .method("getSaveBufferCatchObj", [](S& s, const pf::Args&) { return s.getSaveBufferCatchObj(); })
            .method("setSaveBufferCatchObj",
                    [](S& s, const pf::Args& a) {
                        s.setSaveBufferCatchObj(a.val(0));
                        return none();
                    })
            .method("underAttackModifyHPLogic",
                    [](S& s, const pf::Args& a) {
                        // The shared pointer is kept in a local, so this sprite stays alive until
                        // the native call returns, even if that call drops other references to it.
                        // It may still be null.
                        auto gs = a.at(0).asHost<KGameSprite>();
                        // The third argument defaults to 1 and the fourth to 0. The cast drops the
                        // fraction toward zero, so 2.9 arrives as 2 and -2.9 as -2. The method's
                        // own value is returned to the script unchanged.
                        return s.underAttackModifyHPLogic(gs.get(), a.val(1), a.num(2, 1), static_cast<int>(a.num(3, 0)));
                    })
            .method("playEffectDUE",
                    [](S& s, const pf::Args& a) {
                        s.playEffectDUE(a.val(0), a.val(1));
                        return none();
                    })
            .method("getIsBufferIng", [](S& s, const pf::Args& a) {
                // An explicit null or undefined is treated like an omitted argument: both pass an
                // empty string instead of the text form of a nullish value. given(0) comes first
                // so that at(0) is read only when the argument exists.
                return pf::Value(s.getIsBufferIng(a.given(0) && !a.at(0).isNullish() ? a.str(0) : std::string()));
            });
}
