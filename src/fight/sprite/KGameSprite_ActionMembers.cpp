// KGameSprite: what frame scripts reach by name of the per-frame update,
// the label machine, the set-up and skills by id.
#include "fight/sprite/KGameSprite.h"

namespace {

using S = KGameSprite;

// Gives methods without a result of their own an explicit null to hand back, because a method
// lambda must return a pf::Value even when the sprite call yields nothing. It is the same value as
// the pf::Value::null() written out in other entries.
pf::Value none() { return pf::Value::null(); }
// An unset optional reads as null, while a text that is set but empty still reads as an empty
// string, so a script can tell the two apart. The setters of clickGotoLabel and extendsArea apply
// the same mapping in reverse.
pf::Value textOrNull(const std::optional<std::string>& t) { return t ? pf::Value(*t) : pf::Value::null(); }

}  // namespace

// The lambdas capture nothing and get the sprite as their first argument, so no entry is tied to
// one sprite. Setters convert the script value to the field's own type, except aldObj and
// waitArea, which keep it as passed. A write to shadowType goes through setShadowType instead of
// straight to the field. isTalkShowing, currLabelObj, stature and rTimeScale are registered with a
// getter only.
void KGameSprite::actionMembers(pf::Members<S>& t) {
    // The table is moved into the builder chain and the result is assigned back to the caller's
    // reference. Without that assignment the caller would be left with a moved-from table.
    t = std::move(t)
            .field("parentEnterFrameTime", [](const S& s) { return pf::Value(s.parentEnterFrameTime); },
                   [](S& s, const pf::Value& v) { s.parentEnterFrameTime = v.toNumber(); })
            .field("parentFrame", [](const S& s) { return pf::Value(s.parentFrame); },
                   [](S& s, const pf::Value& v) { s.parentFrame = v.toInt32(); })
            .field("aldObj", [](const S& s) { return s.aldObj; }, [](S& s, const pf::Value& v) { s.aldObj = v; })
            .field("delayPlayHoldMove", [](const S& s) { return pf::Value(s.delayPlayHoldMove); },
                   [](S& s, const pf::Value& v) { s.delayPlayHoldMove = v.toInt32(); })
            .field("checkFireEffect", [](const S& s) { return pf::Value(s.checkFireEffect); },
                   [](S& s, const pf::Value& v) { s.checkFireEffect = v.toBoolean(); })
            .field("isClickA", [](const S& s) { return pf::Value(s.isClickA); },
                   [](S& s, const pf::Value& v) { s.isClickA = v.toBoolean(); })
            .field("turnEnable", [](const S& s) { return pf::Value(s.turnEnable); },
                   [](S& s, const pf::Value& v) { s.turnEnable = v.toBoolean(); })
            .field("isHoleMovie", [](const S& s) { return pf::Value(s._isHoleMovie); },
                   [](S& s, const pf::Value& v) { s._isHoleMovie = v.toBoolean(); })
            .field("isExecsoType", [](const S& s) { return pf::Value(s.isExecsoType); },
                   [](S& s, const pf::Value& v) { s.isExecsoType = v.toInt32(); })
            .field("clickGotoLabel", [](const S& s) { return textOrNull(s.clickGotoLabel_); },
                   [](S& s, const pf::Value& v) {
                       // The nullish test must come before toString, otherwise a null would be
                       // stored as text instead of clearing the label. An empty string is not
                       // nullish and is stored as a set, empty label.
                       s.clickGotoLabel_ = v.isNullish() ? std::nullopt : std::optional<std::string>(v.toString());
                   })
            .field("extendsArea", [](const S& s) { return textOrNull(s.extendsArea); },
                   [](S& s, const pf::Value& v) {
                       // Same rule as clickGotoLabel: null clears the area, so a script can read
                       // the value and write it back without changing its state.
                       s.extendsArea = v.isNullish() ? std::nullopt : std::optional<std::string>(v.toString());
                   })
            .field("waitArea", [](const S& s) { return s.waitArea; }, [](S& s, const pf::Value& v) { s.waitArea = v; })
            // Shadows, voices, faces and bubbles.
            .method("flushShadowImg", [](S& s, const pf::Args&) { s.flushShadowImg(); return pf::Value::null(); })
            .method("flushLight", [](S& s, const pf::Args&) { s.flushLight(); return pf::Value::null(); })
            .method("getShadowObj", [](S& s, const pf::Args&) { return s.getShadowObj(); })
            .method("personSoundPlay",
                    [](S& s, const pf::Args& a) {
                        // Argument positions count from 0. Argument 1 is handed on as a raw value,
                        // not as text. With only two arguments given, the call runs with 2 and
                        // 2000 as the last two.
                        s.personSoundPlay(a.str(0), a.at(1), a.num(2, 2), a.num(3, 2000));
                        return pf::Value::null();
                    })
            .method("showFace", [](S& s, const pf::Args& a) { s.showFace(a.str(0)); return pf::Value::null(); })
            .method("talkBubble",
                    [](S& s, const pf::Args& a) {
                        // The casts drop any fraction, so 399.9 becomes 399. Arguments 1, 3 and 4
                        // fall back to 400, false and 0, while argument 5 names no fallback here.
                        s.talkBubble(a.str(0), static_cast<int>(a.num(1, 400)), a.str(2), a.boolean(3, false),
                                     static_cast<int>(a.num(4, 0)), a.num(5));
                        return pf::Value::null();
                    })
            .method("hiddenBubble", [](S& s, const pf::Args&) { s.hiddenBubble(); return pf::Value::null(); })
            .method("disposeTBL", [](S& s, const pf::Args&) { s.disposeTBL(); return pf::Value::null(); })
            .field("isTalkShowing", [](const S& s) { return pf::Value(s.isTalkShowing()); })
            .field("shadowType", [](const S& s) { return pf::Value(s.shadowType); },
                   [](S& s, const pf::Value& v) { s.setShadowType(v.toInt32()); })
            .field("currLabelObj", [](const S& s) { return s.currLabelObj; })
            .field("stature", [](const S& s) { return pf::Value(const_cast<S&>(s).stature()); })
            .field("rTimeScale", [](const S& s) { return pf::Value(s.rTimeScale()); })
            .field("defaultContralRun", [](const S& s) { return pf::Value(s.defaultContralRun()); },
                   [](S& s, const pf::Value& v) { s.defaultContralRun(v.toBoolean()); })
            .method("enterFrameHandle",
                    [](S& s, const pf::Args&) {
                        // The update runs at once, inside the script's call, so its effects are in
                        // place before the script's next statement.
                        s.enterFrameHandle();
                        return none();
                    })
            .method("clickA", [](S& s, const pf::Args&) { return pf::Value(s.clickA()); })
            .method("playDieLabel",
                    [](S& s, const pf::Args&) {
                        s.playDieLabel();
                        return none();
                    })
            .method("execSkillById", [](S& s, const pf::Args& a) { return s.execSkillById(a.val(0), a.boolean(1)); })
            .method("cameraScale",
                    [](S& s, const pf::Args& a) {
                        // Fractions are kept here: a script passing only 1.5 gets cameraScale(1.5,
                        // 0.05, 0.2).
                        s.cameraScale(a.num(0), a.num(1, 0.05), a.num(2, 0.2));
                        return none();
                    })
            .method("getPowerLen",
                    [](S& s, const pf::Args& a) { return s.getPowerLen(a.num(0), a.num(1), a.num(2)); });
}
