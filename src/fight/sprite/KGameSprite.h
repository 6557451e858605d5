#pragma once
// KGameSprite: the object of the fight scene. Persons, monsters,
// projectiles, summoned and copied clips and effect sprites are all game
// sprites: an engine game clip that stands on the scene floor and adds
// action labels, motion, attack and body boxes, hits, fight data, skills
// and lasting effects.
//
// The class is large because content drives it only by name: frame
// scripts read and write its public fields and call its operations through
// its member table (KGameSprite_Members.cpp), so every field keeps the name
// and the initial value content expects. Fields are grouped by concern;
// each says what it is for. A Number without a stated value starts unset
// (NaN), an int at 0, a Boolean false, an object, text or list null.
//
// What lives where:
//   KGameSprite.cpp          construction, the small state operations
//                            (group, madness, kept properties, remembered
//                            listeners, camera and distance tests) and
//                            disposal;
//   KGameSprite_Options.cpp  option strings with their caches on the
//                            record, and the action-label tools;
//   KGameSprite_Members.cpp  the script face and the class record;
//   KGameSprite_Boxes.cpp    the frame boxes, their normalisation and cache,
//                            size queries and the debug drawing;
//   KGameSprite_Hits.cpp     the hit pass, the target's and the attacker's
//                            side of a hit and the follow-ups;
//   KGameSprite_Reactions.cpp the hit state with evades, scripted hits, the
//                            under-attack listeners, the pull, the defence
//                            test and the top of a jump;
//   KGameSprite_HP.cpp       hit points, armour, hit counters, death and
//                            revival;
//   KGameSprite_Frame.cpp    the per-frame update, frame-script keys,
//                            pushes, speed and scale;
//   KGameSprite_Labels.cpp   the action-label machine: entry, end, end
//                            label, rising, death, walking and running;
//   KGameSprite_Setup.cpp    set-up from the clip properties, stature and
//                            weight, skills by id, named child clips;
//   KGameSprite_Update.cpp   jump and fall, horizontal moves and the damage
//                            step: for now the hooks they fill, with the
//                            least behaviour the scene relies on.
//
// Subclasses (persons "BP"/"SCBP", monsters) override the virtual
// operations below; the list keeps the declaration order of the overridable
// operations.
//
// Ownership: the scene holds its sprites (`KWorld::worldSprites`); a
// sprite names the other sprites it knows (its owner, its target, its last
// attacker) weakly, so a disposed sprite is never reached through them.
#include <cmath>
#include <cstdint>
#include <limits>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <map>
#include <unordered_map>

#include "engine/movie/KGameMovieClip.h"
#include "fight/scene/InterfaceWorldFloorDisplay.h"
#include "fight/sprite/AreaBox.h"
#include "platform/dyn/Members.h"
#include "platform/dyn/Value.h"

namespace pf {
class ModuleClasses;
}
namespace pf::gpu {
class Quad;
}
class BatiLogic;
class BufferRunner;
class ShadowLogic;
class TalkBubbleLogic;
struct CastShadow;
namespace pf::gpu {
class Image;
}
class CheckFloorY;
class KMoveLogic;
class KWorld;
class FireEffectLogic;
class WinkMoveLogic;
class JumpLineLogic;
namespace pf::gpu {
class Tween;
}

class KGameSprite : public KGameMovieClip, public InterfaceWorldFloorDisplay {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    static constexpr std::string_view kClassName = "com.lumet.radar.game.KGameSprite";

    // ----- static settings -----
    // Class code stored in the clip field `cn` (persons store "BP", "SCBP");
    // scripts read it as the static `className`.
    static constexpr std::string_view classCode = "KGS";
    // Least ms from an attack-box pass that landed a hit to the next unforced
    // pass; the scene sets 10 or 20 by the number of persons.
    static inline double checkAreaMinTime = 10;
    // Debug drawing of boxes, cross and floor band; actions, skills and
    // lasting effects are logged. The debug channel's "showdebugarea" sets it.
    static inline bool isDebugArea = false;
    static inline bool isStopAttackNum = false;
    static inline bool isAutoBackTimeScale = true;
    static inline double HIT_MIN_TIME = 100;

    // ----- events sent on the sprite -----
    static constexpr std::string_view EVENT_BORDER_TOUCH = "borderTouch";
    static constexpr std::string_view EVENT_POWER_LISTENER = "powerListener";
    static constexpr std::string_view EVENT_SKILL_START = "skill_start";
    static constexpr std::string_view EVENT_SKILL_END = "skill_end";
    static constexpr std::string_view EVENT_SPRITE_MOVE_LISTENER = "spriteMoveListener";
    static constexpr std::string_view EVENT_SPRITE_FLY_MODIFY = "EVENT_SPRITE_FLY_MODIFY";
    static constexpr std::string_view EVENT_FALL_DIE = "EVENT_FALL_DIE";
    static constexpr std::string_view EVENT_PLAY_ACT_FIN = "EVENT_PLAY_ACT_FIN";
    static constexpr std::string_view EVENT_CD_MODIFY = "EVENT_CD_MODIFY";
    static constexpr std::string_view EVENT_SKILLICO_ENABLE_MODIFY = "EVENT_SKILLICO_ENABLE_MODIFY";
    static constexpr std::string_view EVENT_ADDPROP_LISTENER = "addProp";
    static constexpr std::string_view EVENT_DIE = "eventDie";
    static constexpr std::string_view EVENT_WORLD_AREA_IN = "EVENT_WORLD_AREA_IN";
    static constexpr std::string_view EVENT_WORLD_AREA_OUT = "EVENT_WORLD_AREA_OUT";
    static constexpr std::string_view EVENT_MODIFY_HP = "eventModifyHp";
    static constexpr std::string_view EVENT_TURN_DIRECTION = "turnDirection";
    static constexpr std::string_view EVENT_JUMP_LINE = "EVENT_JUMP_LINE";
    static constexpr std::string_view EVENT_TURN_GAME_SPRITE = "EVENT_TURN_GAME_SPRITE";
    static constexpr std::string_view EVENT_MODIFY_BATI = "EVENT_MODIFY_BATI";
    static constexpr std::string_view EVENT_BATI_DISABLE = "EVENT_BATI_DISABLE";
    static constexpr std::string_view EVENT_BATI_ENABLE = "EVENT_BATI_ENABLE";
    static constexpr std::string_view EVENT_TOUCH_FLOOR = "EVENT_TOUCH_FLOOR";
    static constexpr std::string_view EVENT_JUMPLINE_END = "EVENT_JUMPLINE_END";
    static constexpr std::string_view EVENT_UNDER_ATTACK = "eventUnderAttack";
    static constexpr std::string_view EVENT_ATTACK = "EVENT_ATTACK";
    static constexpr std::string_view EVENT_CANCEL_COMBO = "EVENT_CANCEL_COMBO";
    static constexpr std::string_view EVENT_ATTACK_WORLD = "EVENT_ATTACK_WORLD";
    static constexpr std::string_view EVENT_MODIFY_GROUP = "EVENT_MODIFY_GROUP";
    // Every event name above, as {static field, event string}.
    static const std::vector<std::pair<std::string_view, std::string_view>>& eventNames();

    // ----- construction -----
    // libObj: a loaded library or its name; mcName empty: "root" (or the
    // first skeleton entry); libScale NaN: the symbol's screen height
    // decides; initObj: field values by name, applied before the sprite's
    // own values (a key that cannot be set is skipped).
    static std::shared_ptr<KGameSprite> create(const pf::Value& libObj, const std::string& mcName = {},
                                               double scale = 1, bool delayInit = false, bool isInSkeleton = false,
                                               double libScale = NaN, const pf::Value& initObj = pf::Value::null());
    explicit KGameSprite(const Options& options = {});
    ~KGameSprite() override;

    // ----- option strings and label tools (KGameSprite_Options.cpp) -----
    static pf::Value getFormatOP(const pf::Value& op, double scale);
    static pf::Value getUArr(const pf::Value& o);
    static pf::Value getOIObj(std::string_view key, const pf::Value& o);
    static int getOILevel(std::string_view key, const pf::Value& o);
    static bool checkOI(std::string_view key, const pf::Value& o, int hitNum = 0);
    static bool checkIsUnderAttack(std::string_view label);
    void turnFrontLabel(const std::string& prefix);
    void autoReplaceFrontLabel(const std::string& prefix);
    void shoujian();
    void addDisableLabel(const std::string& name);
    void removeDisableLabel(const std::string& name);
    const std::vector<std::string>& disabledLabels() const { return dLabelCatch_; }
    // The label without the family prefix and its separator, when it has them.
    std::string familyName(const std::string& label) const;

    // ----- overridable operations, in declaration order -----
    bool getIsExistLabel(const std::string& label) const override;
    // Inserts the child, then puts the effect children ("kgame_effect") on
    // top, or at the bottom when their record has `back`.
    virtual std::shared_ptr<pf::gpu::DisplayObject> addChildAt(std::shared_ptr<pf::gpu::DisplayObject> child, int index);
    // Hooks of the skills, lasting effects and fight data.
    virtual void setMissionObj(const pf::Value& o);
    // Shows d as the mission tip over the sprite, following its moves; a
    // sprite without a parent places it when it first reaches the stage.
    void setFollowTipD(const std::shared_ptr<pf::gpu::DisplayObject>& d);
    virtual void clearBufferAction(const pf::Value& id = pf::Value::null());
    void hiddenGlobalEffect(const std::string& geName, bool isHidden) override;
    virtual void setFightData(const pf::Value& o);
    virtual void setShade() {}
    // Shows or hides the sprite (and later its light shadows).
    virtual void setSpriteVisible(bool value);
    // Moves the sprite and what follows it.
    void setX(double v) override;
    virtual bool checkHitedObject(const pf::Value& o, const pf::Value& h_o, KGameSprite* gs, int hitNum);
    void dispose() override;
    virtual void checkBorder(double srcX = -1, bool isNowCheck = false, double backBl = 0.5,
                             KGameSprite* passKG = nullptr);
    // Keeps bound effect clips beside the sprite.
    void flushBindDisplay() override;
    virtual void past(const pf::Value& pastObj, const std::shared_ptr<KGameSprite>& carrier);
    virtual void cancelPast(bool isRealCancel = true);
    // Per-frame update and the label machine (KGameSprite_Update.cpp).
    virtual void enterFrameHandle();
    virtual std::shared_ptr<pf::gpu::DisplayObject> mcNameHandle(const pf::Value& d, bool isMosterSet = false);
    using KGameMovieClip::timeScale;
    void timeScale(double num) override;
    // The drawn scale is the scene's depth scale × s; the getter answers s.
    void scale(double s) override;
    double scale() const override { return scaleS_; }
    virtual void onTouchFloor();
    virtual void jumpY(double v);
    double jumpY() const override { return jumpY_; }
    virtual void wait(bool isKeyDown = false) { (void)isKeyDown; }
    virtual void startSave() {}
    using KGameMovieClip::gotoAndPlayLabel;
    pf::Value gotoAndPlayLabel(const std::string& label, std::optional<bool> isPlayToEnd = std::nullopt,
                               bool reverse = false) override;
    virtual void xuanyun(double time = 0) { (void)time; }
    // The end of a stun the lasting-effect logic timed (persons recover).
    virtual void xuanyunFin() {}
    // The floor y without the jump height; setting it draws the clip at
    // y + jumpY and, once in a scene, asks for a depth refresh in 50 ms.
    virtual void setFloorY(double v);
    void turnDirection(bool isForce = false) override;
    // Turns to face right (left) when not already so; the wish is kept in initDir.
    void turnRight(bool isForce = false);
    void turnLeft(bool isForce = false);
    void stop(bool isStopChild = true) override;
    void play() override;
    virtual void moveToX(double moveX, double time = 1, KGameSprite* checkUser = nullptr);
    virtual pf::Value getNextFrameMove() { return pf::Value::null(); }
    // In the air: higher than minJumpY above the floor (the per-frame
    // update adds rising frames and pending landings).
    // In the air: the shown frame rises by itself, or the sprite is at least
    // minJumpY above the floor, or a follow label waits for the landing.
    virtual bool isFly() const;
    void advanceTime(double seconds) override;

    // ----- falls, moves and root motion (KGameSprite_Motion.cpp) -----
    // A sprite left in the air by a finished action falls instead of hanging.
    void checkFallAction(bool forceAction = false);
    // Starts a fall of defNum × powerScale downward speed (persons only
    // with isCheckProp); onto kgs's floor line when given.
    void fallFun(int defNum = 30, bool isCheckProp = true, KGameSprite* kgs = nullptr);
    void updateMoveX();
    void updateMoveY();
    // Carries the sprites standing on this sprite's floor boxes.
    void checkMoveFloor(const pf::Value& updateFloor = pf::Value::null(), bool isTurnDir = false);
    // The frame's floor boxes in scene form {x, x2, y, y2, w, h, id, parr, kg};
    // parr, the sprites standing there, is one list per box id.
    pf::Value floorBoxes();
    // Every sprite standing on one of this sprite's floor boxes falls off.
    void currFallAll();
    // Takes away the mask a frame's mask box ("遮罩") set.
    void clearAreaMask();
    const std::shared_ptr<pf::gpu::Quad>& areaMask() const { return maskQuad; }
    // The current frame's move record with the remaining move length of the
    // label (`frameMoveLen`, scene pixels) and its time, or null.
    pf::Value getCurrFrameMoveLen();
    // The running frame tween (null when none).
    const pf::Value& frameTween() const { return frameTween_; }
    void dropFrameTween() { frameTween_ = pf::Value::null(); }

    // ----- small state operations -----
    bool isRigidBody() const { return isRigidBody_; }
    void isRigidBody(bool v) { isRigidBody_ = v; }
    bool isSilent() const { return isSilent_; }
    void isSilent(bool v);
    bool crazy() const { return isCrazy_; }
    void crazy(bool v);
    const std::string& group() const { return group_; }
    // The hash of the group's name: different hashes, different groups.
    std::size_t groupHash() const { return groupHash_; }
    void group(const std::string& v);
    bool checkKeepProperty(const std::string& name) const;
    void addKeepProperty(const std::string& name);
    void removeKeepProperty(const std::string& name);
    const std::vector<std::string>& keepProperty() const { return keepProperty_; }
    void addEventListener2(const std::string& type, const pf::Fn& listener);
    void removeEventListener2(const std::string& type, const pf::Fn& listener);
    bool isInCamera();
    double getWeightBl(KGameSprite& kg);
    double getJuli(KGameSprite& kg);
    bool isCheckSkillIco() const { return isCheckSkillIco_; }
    void isCheckSkillIco(bool v);
    double bufferTimeScale() const { return bufferTimeScale_; }
    double walkScale() const { return walkScale_; }
    // The factor on every horizontal move; NaN keeps the old value.
    void walkScale(double v) {
        if (!std::isnan(v)) walkScale_ = v;
    }
    int batiDecay() const { return batiDecay_; }
    int batiDisableNum() const { return batiDisableNum_; }
    // A new decay recomputes the armour cap.
    void batiDecay(int v);
    // A new break count lowers the armour to the cap (or spends it for good).
    void batiDisableNum(int v);
    const std::optional<std::string>& f_label() const { return f_label_; }
    void f_label(const std::optional<std::string>& v);
    int line() const { return line_; }
    // The walking line: a new depth rank among the sprites of the line, the
    // depth scale of the line and a depth refresh (KGameSprite_Lanes.cpp).
    virtual void line(int v);
    // 1 facing right, -1 facing left.
    int gameDirection() const override { return gameDirection_; }
    // The drawn y: floor y plus the jump height.
    double superY() const { return y_ + jumpY_; }
    double floorY() const override { return y_; }
    // Idle-body widths behind and in front of x (half the idle width × scaleX
    // until the per-frame update measures them).
    virtual double backWaitWidth();
    virtual double frontWaitWidth();
    virtual double bodyWeight();
    bool isSetWorld() const { return isSetWorld_; }
    // The scene attaches the sprite (scale by the symbol's `dps`, first label).
    virtual void setWorld(KWorld* w);
    // Disposal has begun: listeners and timers that still arrive do nothing.
    bool isDisposing() const { return disposing_; }

    // ----- InterfaceWorldFloorDisplay -----
    double x() const override { return KGameMovieClip::x(); }
    double displayWidth() const override;
    double displayHeight() const override;
    KWorld* world() const override;
    void addFloorListener(std::string_view type, const pf::Fn& listener) override;
    void removeFloorListener(std::string_view type, const pf::Fn& listener) override;

    // ----- boxes (KGameSprite_Boxes.cpp) -----
    // The record normalised into the parent layer; none without a parent,
    // scene or stage. Cached per record while the sprite keeps its exact
    // scale, whole x and drawn y and does not turn.
    const AreaBox* formatArea(const pf::Value& o);
    // The same as a script record {x, y, x2, y2, w, h}, or null.
    pf::Value getFormatAreaObj(const pf::Value& o, double moveX = NaN);
    pf::Value getUnderattackAreaObj(bool isGetCurr = true);
    pf::Value getUAreaObj();
    double getAreaHeight();
    double getAreaWidth();
    // The boxes held for hits (attack boxes leave it as they are spent).
    const pf::Value& heldAreas() const { return u_area; }
    // The shadow width the body boxes gave (NaN before any).
    double shadowWidth() const { return shadowW_; }
    void clearAreaCache() { areaCache_.clear(); }

    // ----- hits (KGameSprite_Hits.cpp) -----
    void setHitObject(const pf::Value& o);
    void stopHit();
    // Target side of one test; the raw body box hit, or null. x2 = y2 = 0
    // with isPoint: a point at (x, y).
    virtual pf::Value checkHit(double x, double y, double x2, double y2, const pf::Value& h_o, KGameSprite* gs,
                               bool isPoint, int hitNum, bool isCheckGSDir = true, bool isNoHitCheck = false);
    // Guard test against this sprite's own attack boxes; the guard or null.
    pf::Value checkHitArea(double x, double y, double x2, double y2, const pf::Value& h_o, KGameSprite* gs);
    bool checkHitOnly(double x, double y, double x2, double y2, const pf::Value& h_o, KGameSprite* gs, double s = 1);
    void pushHitGS(const std::shared_ptr<KGameSprite>& kg);
    // True while this sprite's cooldown of the record runs; else stamps it.
    bool isCheckHitCD(const pf::Value& onHit);
    void delayOnHitCheck();
    // The last hit point this sprite stored for one of its boxes (a body box
    // that was hit, an attack box that guarded), or null. Kept per sprite:
    // the records are shared by every sprite of the symbol.
    pf::Value hitPointOf(const pf::Value& record) const;
    const PassList& passList() const { return passHItV_; }
    // The boxes this sprite can be hit on (held body boxes, action boxes
    // aside), normalised, in the order held, and their bounds; rebuilt when
    // the held boxes change or the sprite moves, scales or turns.
    const std::vector<AreaBox>& hitBoxes(AreaBox* bounds = nullptr);
    // Whether the point (x2 = y2 = 0, edges included) or the rectangle
    // (touching edges not counted) reaches the bounds of those boxes; false
    // without any. Unchanged boxes of a sprite that has not moved answer
    // from the kept bounds.
    bool reachedBy(double x, double y, double x2, double y2);
    // The last hit check that found a record of this sprite in the
    // attacker's pass list (GameHitCheck).
    mutable std::uint64_t hitCheckMark = 0;
    // The sprite's place in the scene's list when the hit check last built
    // its index of bounds (checked against the list before use).
    mutable std::size_t hitCheckPlace = 0;
    // Changes whenever the held body boxes change (the scene's hit check
    // refiles the sprite's bounds when it, the layer, x, drawn y or scale
    // differ from what it filed).
    unsigned hitVersion() const { return areaVersion_; }
    // The last box version given to any sprite: while it stands, no sprite's
    // held body boxes have changed and no sprite was made.
    static unsigned lastBoxVersion() { return boxSerial_; }

    // ----- hit reactions (KGameSprite_Reactions.cpp) -----
    bool isUnderAttack() const { return isUnderAttack_; }
    virtual void isUnderAttack(bool v);
    void underAttack(const pf::Value& hitObj, const pf::Value& arr, KGameSprite* gs);
    void addUnderAttackListener(const pf::Fn& f);
    void removeUnderAttackListener(const pf::Fn& f);
    // Ends a pull that still moves this sprite (a new pull, the dispose).
    void stopPull();
    bool isPulled() const { return pullT_ != nullptr; }
    void hitGotoAndPlayLabel(KGameSprite* target, const std::string& label);
    bool checkIsFangyu(const pf::Value& h_o, const pf::Value& u_o) const;
    void onFall();
    // The tint of the red flash (0xFFFFFF: none).
    std::uint32_t hitTint() const { return hitTint_; }

    // ----- hit points, armour, hit counters, death (KGameSprite_HP.cpp) -----
    // Applies a change of hit points (negative: damage) with the armour
    // step; a gain without isOverflow stops at maxHP and never lowers hp.
    void modifyHP(double num, const pf::Value& p = pf::Value::null(), double armorNum = NaN,
                  const pf::Value& attackObj = pf::Value::null(), bool isOverflow = false);
    // NaN or 0 removes the armour; else the maximum is maxHP × num / 100
    // (or num when absolute).
    void setBatiNum(double num, bool isRecover = true);
    void recoveryBt();
    // The usable armour: the maximum less batiDecay % per break.
    double batiCap() const;
    // The armour is broken (for good once the cap is under 10 %).
    bool batiBroken() const;
    // The armour meter `btl`, or null without armour.
    BatiLogic* batiLogic() const;
    pf::Value addHitNum(KGameSprite* attacker, const pf::Value& data);
    pf::Value addAttackHitNum(KGameSprite* target, const pf::Value& data);
    void clearAttackHitNum();
    // The sprite this one last hit, forgotten 3 s after it was set.
    std::shared_ptr<KGameSprite> currHited() const { return currHited_.lock(); }
    void currHited(const std::shared_ptr<KGameSprite>& v);
    // The remembered sprite is there, on the stage and alive.
    bool isCurrHited() const;
    virtual void die();
    // Only for a dead sprite.
    void revive();
    // The scene shows str over the sprite (white, size 1, no random offset).
    void showEffectText(const std::string& str);
    // The display condition of an effect or area record (`showCon`).
    bool checkShowCon(const pf::Value& o);

    // ----- lanes, scene borders, area actions and the camera follow (KGameSprite_Lanes.cpp) -----
    // In a scene: whether the follow camera has this sprite as its main one.
    bool isMainFollow() const;
    // A lane jump is banned while a border box overlaps a lane-ban area.
    bool checkNoJumpLine();
    // Area tests of the border box; the push-back in x. With co (a
    // layer's registry that moved), only the icon and portal areas are
    // told where the main followed sprite stands.
    double checkWorldBorder(const pf::Value& co = pf::Value::null(), double srcX = -1);
    void onAreaIn(const pf::Value& o, bool isIn);
    bool checkIsInPass();
    // Moves by x (held at the borders); the part of the move not made.
    double addOppsitMove(double x, KGameSprite* checkUser = nullptr);
    void setDefaultWait(const std::string& label);
    // Moves to its own x, held inside the scene's walkable borders.
    void checkBorderWorld();
    void follow(double followSpeed = 0.2, double tween = 2, bool isSetDefault = false);
    void stopFollow();
    // The glow under the sprite: made once from the symbol "光" (the scene's
    // library, else "effect"), put at the sprite's feet on every call.
    void light();
    std::shared_ptr<KMovieClip> topLight;
    // The mask a "遮罩" box set; a label change and disposal remove it.
    std::shared_ptr<pf::gpu::Quad> maskQuad;
    void removeMaskQuad();
    // A new model for the sprite: the clip loads it and the clip properties
    // are read again (now, or once the symbol's first frame is composed).
    void setMovieObject(const pf::Value& libObj, const std::string& mcName = {}, double scale = 1,
                        bool delayInit = false, double libScale = 1);
    // On the scene's check list of flying sprites kept in view.
    void checkWorldCamera(bool b);
    // Drawn y less the height at the content's scale less four random steps.
    double getTop();
    // After a move in x or height: the floor finder and the follow camera.
    void afterMove(bool isMoveX);

    // ----- fight data, AI and drops (KGameSprite_FightData.cpp) -----
    // The processed copy of the last assignment (null before).
    const pf::Value& fightData() const { return fightData_; }
    // The AI controller; only persons make one, so null here.
    virtual pf::Value getAi() { return ai; }
    // Gives a sprite this one spawned its fight data.
    void setPropFightData(KGameSprite& target, double numScale = 0.5);
    // Shows at once the drops of the tables in ids ("|"-separated).
    void showPropById(const std::string& ids);
    // The defeat rewards, paid once per assignment of fight data.
    virtual void dieShowProp();

    // ----- skills (KGameSprite_Skills.cpp) -----
    // Evaluates o.con; a condition that does not parse is false and logged.
    bool checkCon(const pf::Value& o, KGameSprite* u_g);
    bool checkConFun(const std::string& key, const pf::Value& obj);
    bool addSkill(const pf::Value& o, KGameSprite* u_g = nullptr, bool isAddBuffer = true);
    void addSkillAction(const pf::Value& o);
    void updateSkill(const pf::Value& skill);
    bool isCurrSkilling() const;
    void updateStartTime(const pf::Value& o);
    const pf::Value& currSkillObj() const { return currSkillObj_; }
    void currSkillObj(const pf::Value& o);
    pf::Value getCurrSkillObj() const { return gotoSkillObj.isNullish() ? currSkillObj_ : gotoSkillObj; }
    pf::Value getSkillObjById(const std::string& id) const;
    void checkShowSkillIco();
    int maxPower() const { return _maxPower; }

    // ----- lasting effects (KGameSprite_Buffers.cpp) -----
    bool addBuffer(const pf::Value& o, KGameSprite* u_g = nullptr, bool isAddBuffer = true);
    void execBufferByObj(const pf::Value& o, KGameSprite* u_g = nullptr, bool restartCD = false,
                         const pf::Value& u_data = pf::Value::null());
    void execBuffer(const pf::Value& o, bool isClone = true);
    void checkBufferTimeout();
    void bufferHitFin();
    void removeBuffer(const std::string& bufferID);
    void recoverDefault();
    void execEffect(const pf::Value& effectStr);
    void addBufferObj(const pf::Value& o);
    pf::Value getBufferCatchObj() const { return bufferCatchObj_; }
    void bufferDispose(const pf::Value& o);
    pf::Value getSaveBufferCatchObj() const;
    void setSaveBufferCatchObj(const pf::Value& buffer);
    // The lasting-effect runner of the sprite (made on first use by
    // `bufferRunnerFactory`; none while no runner is installed).
    const std::shared_ptr<BufferRunner>& bufferRunner() const { return ebl_; }
    // The same, made on first need (null while none is installed).
    BufferRunner* ensureBufferRunner();
    static inline std::function<std::shared_ptr<BufferRunner>(KGameSprite&)> bufferRunnerFactory;

    // ----- the damage step and hit effects (KGameSprite_Damage.cpp) -----
    // One received hit (hitType 0, a box hit; 1, a tick of a lasting
    // effect) turned into hit points on this sprite and its attacker a_g:
    // the damage plug-in's result, scaled, blocked, lifesteal, the kept
    // attack and defence factors, the gauge and the role totals. The
    // result record, or null when the hit was ignored or nothing came of it.
    pf::Value underAttackModifyHPLogic(KGameSprite* a_g, const pf::Value& data, double numScale = 1,
                                       int hitType = 0);
    // The due effects of a body box hit at p: clips at the point, the ripple.
    void playEffectDUE(const pf::Value& u_o, const pf::Value& p);
    // A timed lasting effect runs (one showing that symbol, when named).
    bool getIsBufferIng(const std::string& mcName = {});
    // The time factor lasting effects ask for; during a hit reaction only 1
    // applies at once.
    void bufferTimeScale(double v);
    // How a landed hit reaches a sprite without a reaction of its own (not
    // a person): the combat layer's plain resolution, installed by
    // FightHooks; none leaves hitLogic doing nothing.
    using PlainHit = std::function<void(KGameSprite& target, const pf::Value& hitRecord)>;
    static inline PlainHit plainHitLogic;

    // ----- effect clips and the blade light (KGameSprite_EffectClips.cpp) -----
    // Loads the library model (".kmc" added) from the folder dir, then makes
    // the clip with the options cs.
    void showEffect(const std::string& model, const std::string& dir = "effect",
                    const pf::Value& cs = pf::Value::null());
    // A clip made at once from a loaded library; null without the library.
    std::shared_ptr<KMovieClip> showEffectLib(const pf::Value& libObj, const std::string& mcName, double scale = 1,
                                              double y = NaN, const pf::Value& property = pf::Value::null(),
                                              bool isCheckDir = false);
    // A free-standing clip of {lib, mc, dir, ...}; names that would leave
    // the resource folders are refused.
    void showEffectByObj(const pf::Value& o);
    // The listed clips of that name, or null.
    pf::Value getEffectByName(const std::string& name) const;
    // Ends them, the last made first ("销毁" when they have it).
    void disposeEffectByName(const std::string& name);
    // Attaches a clip beside the sprite in its layer (once).
    void addEffect(const std::shared_ptr<pf::gpu::DisplayObject>& km, bool isBehind = false,
                   const pf::Value& o = pf::Value::null());
    void removeEffect(const std::shared_ptr<pf::gpu::DisplayObject>& km);
    // Places the attached clips (after delay ms; several asks give one).
    void flushPastPosition(double delay = 10);
    bool isShowDaoguang() const;
    // Removes the blade-light pieces of the sprite's frames.
    void clearDaoguang();
    // The alpha of a held row's clip fading from al to eal over its time.
    static double effectFadeAlpha(const pf::Value& row, double al, double eal, double now);
    // Ends the kill effect now.
    void unKillEffectHandle();

    // ----- effect strings (KGameSprite_EffectStrings.cpp) -----
    // Runs a lasting-effect string on this sprite (pairs joined by ",").
    // playType 0 runs it now; 1 is one alternative of a list (a plain
    // string is handed back for later); 2 follows a conditional alternative
    // that ran (a plain string is skipped). Answers null for a missing
    // parameter row, {ret} for what ran or is loading, the parsed object for
    // a deferred stun or bind, the deferred effect record otherwise.
    pf::Value showEffectByString(const pf::Value& dape, int playType = 0, KGameSprite* gs = nullptr,
                                 const pf::Value& ho = pf::Value::null(), const pf::Value& km = pf::Value::null());
    // The alternatives of an attack record's `dape` (";"-separated), last
    // first: every conditional one that holds runs, else the first plain one.
    void playEffectDAPE(const pf::Value& h_o, KGameSprite* gs = nullptr, const pf::Value& ho = pf::Value::null());
    // Spawns the short-lived effect sprites of an effect-sprite string at
    // pobj {x, y, w, line, par, dir} (this sprite's place when null).
    void playEffectByStr(const pf::Value& str, KGameSprite* gs = nullptr, const pf::Value& h_o = pf::Value::null(),
                         bool isDelay = false, pf::Value pobj = pf::Value::null());
    // A bind from parsed options (束缚逻辑, 束缚时间, 强制地面, 取消属性, 免疫).
    void bindLogicByObj(const pf::Value& o, KGameSprite* gs);
    // Holds an effect on the sprite through its runner; nothing on a disposed
    // sprite. Ends the running effects that 取消属性 and 免疫 name first.
    void playEffectLogic(const pf::Value& libObj, const std::string& mcName, int keepNum, double keepTime,
                         double speed, double color, const pf::Value& property, const pf::Value& km = pf::Value::null());
    // Binding (KGameSprite_Bind.cpp): the sprite drops to the ground, stops
    // acting and is held by a bind clip over it (a new sprite of the library
    // and symbol, or the attacker gs itself for an empty symbol) for
    // bindTime ms, or until the clip's owner changes its action when that
    // action's options name "束缚跟随". Type 1 lands the sprite at once.
    // property: the bind options ("属性", "s", "免疫", ...).
    void bindLogic(const pf::Value& libObj, const std::string& mcName, KGameSprite* gs, double bindTime, int type = 0,
                   const pf::Value& property = pf::Value::null());
    // Ends the bind (timer, the owner's next action, evade, death, disposal).
    void unBind();
    // Unsticks the sprite and every sprite stuck to it, once it has changed
    // its action since it was pasted.
    void cancelPastFun();
    // The bind clip holding this sprite; on a sprite serving itself as bind
    // clip, the sprite it holds.
    std::shared_ptr<KGameSprite> bindKG() const { return bindKG_.lock(); }

    // ----- blink, breaking apart, pop-up texts (KGameSprite_Periphery.cpp) -----
    // Blinks to x (NaN: a random place) on line (-1: either); finRet runs
    // once the sprite is there. The blink logic is made on first use.
    void magicMove(double x = NaN, int line = -1, const pf::Fn& finRet = {});
    // Once: breaks the sprite and the displays of addApart into flying
    // pieces, marks it broken apart and kills it.
    void apart(double xp = 0, double yp = 0, int apartType = 0);
    void addApart(const std::shared_ptr<pf::gpu::DisplayObject>& d);
    // Pops a clip of lib's symbol up over the sprite (at 0.8 of its height)
    // through the scene; a missing library is logged and shows nothing.
    void showEffectTextByLib(const pf::Value& libObj, const std::string& mcName, int moveType = 0);
    std::shared_ptr<WinkMoveLogic> wml;
    // ----- projectiles (KGameSprite_Props.cpp) -----
    // A frame's "mcProp" {libObj, cfo, e_o}: makes, places and launches the
    // projectile (or the summoned person) it describes.
    void propHandle(const pf::Value& o);
    // Launches a made projectile from this host; reobj is the repeat record.
    void propLogic(const std::shared_ptr<KGameSprite>& kgs, const pf::Value& reobj = pf::Value::null());
    // On a projectile: its scale grows by s over time ms.
    void delayScale(double s, double time = 100);
    // On a projectile: after delay ms it fades out over time ms and is disposed.
    void delayOutHiddenDispose(double delay, double time = 100);
    // On a projectile blocked by kgs: it joins kgs's side and flies back.
    void propTurnBack(KGameSprite* kgs);
    // The unique prop launched under that instance name, or null.
    std::shared_ptr<KGameSprite> uniqueProp(const std::string& name) const;
    // The size factor of the k-th launch of a repeated series (1 for the first).
    static double repeatScale(double creatS, int k);

    // ----- paste, shapeshift, afterimage and separation (KGameSprite_Paste.cpp) -----
    void addPast(const std::shared_ptr<KGameSprite>& kg);
    void removePast(const KGameSprite* kg);
    // Every sprite stuck to this one lets go (at a death and at disposal).
    void releaseStuck();
    int pastNum() const;
    // Whether this sprite may hold kg (kg's weight at most num, else the
    // clip property zts, else 0.8, of its own).
    bool pastEnable(KGameSprite* kg, double num = NaN);
    // Pulls kg to the named point of this sprite's frame; false when it cannot.
    bool pastMoveTo(const std::string& pointID, double time, const std::shared_ptr<KGameSprite>& kg,
                    const pf::Value& finRet = pf::Value::null(), int uPositionType = 1,
                    const std::string& l = "被吸中");
    // Takes another body: true when a change is under way.
    bool shapeshift(const std::string& action, const pf::Value& libObj, const std::string& mcName = {},
                    const std::string& className = {}, const pf::Value& finRet = pf::Value::null(),
                    const pf::Value& argas = pf::Value::null());
    bool shapeshiftLib(const std::string& lib, pf::Value shapObj = pf::Value::null());
    void shapeshiftFun();
    // This sprite takes over every piece of state of old, which is disposed.
    virtual void turnGameSprite(KGameSprite& old);
    // The carrier this sprite is stuck to; a player-driven sprite shows the
    // break-free prompt when it gets one and hides it when it is freed.
    void setP_kgs(const std::shared_ptr<KGameSprite>& carrier);
    // Persons answer whether the player drives them, and hand the player's
    // controller over to the body that takes them over.
    virtual bool isUnderPlayerControl() const { return false; }
    virtual void turnControllerFrom(KGameSprite& old) { (void)old; }
    // Images of these texture groups are hidden on every composed frame.
    void addHiddenDisplay(const std::string& name);
    void removeHiddenDisplay(const std::string& name);
    const std::vector<std::string>& hiddenDisplays() const { return hiddenDisplayV_; }
    void ghostStart(const pf::Value& o = pf::Value::null());
    void ghostStop();
    void ghostInit();
    // One afterimage now, behind the sprite (each tick, or a hit with ata / uata).
    void ghostOnce();
    bool isGhostRunning() const { return ghostTime != 0; }
    // ----- sprite shadows (KGameSprite_Shadows.cpp, ShadowLogic.h) -----
    // -1 none; 0 the scene's shadow texture (the second texture near light
    // sources); 1 the frame's silhouette; 2 a texture shadow that casts
    // nothing. Image-quality level 0 gives 0.
    void setShadowType(int t);
    void flushShadowImg();
    void flushShadowPosition();
    // The silhouette record {t, x, y, s, isNew} of the current frame,
    // cached per frame in the symbol's movie data (at most 100 frames);
    // one whose texture a lost context disposed is rendered again.
    pf::Value getCurrShadowObj(double s = NaN, bool isGetEffect = false);
    const pf::Value& getShadowObj() const { return shadow; }
    std::shared_ptr<pf::gpu::Image> shadowImage() const;
    double shadowImgYScale() const { return shadowImgY; }
    // The texture shadow's width before shadowWScale.
    double shadowBaseWidth() const;
    const std::shared_ptr<ShadowLogic>& shadowLogic() const { return shadowLogic_; }
    // The cast-shadow entry of the own image (sources with `ums`).
    CastShadow& ownCastShadow();
    // The per-frame silhouette of a type 1 sprite.
    void flushSilhouette();
    static constexpr int kSilhouetteCacheMax = 100;
    static constexpr int kSilhouetteCacheDrop = 15;

    // ----- voices, ambient sounds, faces and bubbles (KGameSprite_Voices.cpp) -----
    // A scripted line: cuts any voice.
    void personSoundPlay(const std::string& soundName, const pf::Value& libName = pf::Value::null(), double volume = 2,
                         double playTimeout = 2000);
    // The attack shout of a hit dealt (hit record with its attack box).
    void attackShout(const pf::Value& hitRecord);
    // The hurt cry at the start of a hit label (persons call it).
    void hurtCry(const std::string& label);
    // The kind of the voice playing (0 line, 1 and 2 hurt, 3 and 4 attack), or -1 when none.
    int voiceKind() const;
    void flushAroundSound();
    void showFace(const std::string& faceStr);
    void talkBubble(const std::string& cont, int maxW = 400, const std::string& name = {}, bool isKeep = false,
                    int p = 0, double autoHiddenTime = NaN);
    void hiddenBubble();
    bool isTalkShowing() const;
    void disposeTBL();
    const std::shared_ptr<TalkBubbleLogic>& bubbleLogic() const { return tbl_; }
    const std::shared_ptr<KMovieClip>& faceClip() const { return faceKM_; }
    void nameListener(const std::shared_ptr<pf::gpu::DisplayObject>& d, double delay = 0) override;
    // Announces the remembered "擦除光_" displays still on the stage again.
    void flushLight();
    // Choices {l, m} of a voice option string's parsed options.
    static pf::Value formatUobj(const pf::Value& options);

    // ===== fields =====
    // Team, fight values, death and drops.
    double hp = NaN, maxHP = NaN;
    pf::Value mo = pf::Value::null();
    bool isUser = false;
    std::optional<std::string> dam_type;
    int money = 0, exp = 0, reputation = 0;
    double numScale = NaN;
    bool isDie = false, isNoDie = false, isNoHiddenDie = false, noShowProp = false;
    pf::Value propArr = pf::Value::null();
    double hitColor = NaN, critHitColor = NaN;
    pf::Value uaObj = pf::Value::null();
    double minHitNum = NaN, maxHitNum = NaN;
    bool isShowUnderAttackHitNum = false;
    int hitNum = 0;
    pf::Value hitNumCatch = pf::Value::null();
    int attackHitNum = 0;
    pf::Value attackHitNumCatch = pf::Value::null();
    int tandaoRand = 0;
    pf::Value pTandaoCatch = pf::Value::null();
    // Owner of a projectile or summoned sprite; its hits count for the owner.
    std::weak_ptr<KGameSprite> prop_user;
    bool fightIniting = false, isNoAutoSetAI = false;

    // Armour.
    pf::Value btl = pf::Value::null();
    double batiNum = NaN, maxBatiNum = NaN, srcBtNum = NaN;
    bool isForceRighdBody = false, forceWeak = false, ignoreRigidBody = false;
    double randHitNoRighdBody = NaN;

    // Skills, power and action sequences.
    pf::Value skillActionObj = pf::Value::null();
    pf::Value actionSkillActionCatch = pf::Value::null();
    pf::Value gotoSkillObj = pf::Value::null();
    std::optional<std::string> firstActLabel;
    std::optional<std::string> currSkill;
    pf::Value actArr = pf::Value::null();
    bool actplayStart = false;
    double actPassTime = NaN;
    pf::Value pl = pf::Value::null();
    pf::Value powerFrameObject = pf::Value::null();

    // Lasting effects, effect clips and projectiles.
    pf::Value bufferCatch = pf::Value::null();
    std::optional<std::string> defaultHitEffect;
    double delayDispose = NaN;
    bool movieOnly = false;
    pf::Value propCatch = pf::Value::null();
    std::weak_ptr<KGameSprite> propTarget;

    // Action labels.
    std::optional<std::string> defaultWait;
    std::optional<std::string> d_label;
    std::optional<std::string> defaultDieLabel;
    bool forcePlayDieLabel = false;
    std::optional<std::string> jumpOutLabel, onlyPlayLabel, onlyAllowLabel, delayHitPlay, isPastMoveLabel;
    bool isXuanyuning = false, isNoSameLabelPlay = false;
    double gotoAndPlayTime = NaN, gotoAndPlayParentTime = NaN, gotoNoWaitTime = NaN;
    double waitWidth = NaN, waitHeight = NaN;
    bool _isHoleMovie = false;

    // Position, motion and floor.
    std::shared_ptr<KMoveLogic> kml;
    std::shared_ptr<CheckFloorY> cfy;
    int delayDirection = 0, initDir = 0;
    double halfX = NaN, srcHalfX = NaN;
    double minJumpY = NaN, minJumpY2 = NaN, parentAddJumpYNum = NaN;
    double d_gravity = NaN, d_force = NaN;
    // `isAutoSkip` to scripts: the motion integrates by elapsed time.
    bool spriteAutoSkip = true;
    bool isNoMoveX = false, isStopMove = false, isNoPush = false;
    pf::Value moveXListener = pf::Value::null();
    double moveAddR = NaN;
    pf::Value targetMovePoint = pf::Value::null();
    bool isMovieTarget = false;
    pf::Value currFloor = pf::Value::null();
    pf::Value floorArr = pf::Value::null();
    bool isCheckFloorY = true, isNoCheckFloor = false;
    pf::Value currFallAO = pf::Value::null();
    double touchFloorRotation = NaN;
    bool isZuandiIng = false;
    int zuandiAIType = 0;

    // Input state of persons.
    int keyX = 0, keyY = 0, moveState = 0;
    bool isContralStart = false;

    // Scene, lane, camera and AI.
    int defaultDepth = 0;
    bool isCheckBorder = false, inLogicCheckBorder = false, isCheckWorldBorder = false;
    bool isJumpLineing = false;
    pf::Value ai = pf::Value::null();
    bool isActive = true;
    bool isFollowCamera = false, isCameraFollow = false, isCameraModify = false;
    double cameraPX = NaN, cameraPY = NaN;
    bool noAutoCameraP = false;

    // Boxes, hits and hit reactions.
    pf::Value u_area2 = pf::Value::null();
    pf::Value onHitObj = pf::Value::null();
    pf::Value checkPoint = pf::Value::null();
    double checkHitPointTime = 0;
    int currType = 0;
    bool hitStop = false;
    pf::Value setStopObj = pf::Value::null();
    pf::Value hitGSArr = pf::Value::null();
    bool isNoUnderAttack = false, isNoEvade = false, isNoHitIndex = false, isNoHitTurnDirect = false;
    std::weak_ptr<KGameSprite> lastUnderAttackGS;
    pf::Value lastUnderAttackUO = pf::Value::null();
    double g_asn = NaN;
    pf::Value pkm = pf::Value::null();

    // Paste, binding, shapeshift, afterimage and separation.
    pf::Value pastArr = pf::Value::null();
    bool isBinding = false;
    pf::Value bindObj = pf::Value::null();
    std::optional<std::string> bindProperty;
    bool isBindFly = false;
    int bindType = 0;
    bool isBinded = false;
    pf::Value shapObj = pf::Value::null();
    bool isApart = false;
    bool isStopGhost = true;

    // Shadow and lights.
    double shadowWScale = 1;
    pf::Value siObj = pf::Value::null();

    // Voices, bubbles and tips.
    pf::Value talkObj = pf::Value::null();
    pf::Value followTipD = pf::Value::null();
    double icoX = NaN, icoY = NaN;
    pf::Value head = pf::Value::null();

    // State kept by the small operations.
    std::optional<std::string> srcGroup;
    // Remembered listeners, records {type, listener}.
    pf::Value listenerCatch = pf::Value::null();
    pf::Value skillObj = pf::Value::null();

    // Fields no operation reads; content may set them.
    std::optional<std::string> fightParams;
    double initJumpY = NaN;
    int talkI = 0;
    bool isSync = false;
    double autoActiveLen = NaN;
    bool isNoPerson = false;
    double isXiXue = 0;
    pf::Value param = pf::Value::null(), gmo = pf::Value::null();
    std::weak_ptr<KGameSprite> parentKGS, hitKGS, p_kgs;
    double parentTurnTime = NaN;

    // ===== the second half: per-frame update and frame-script keys
    // (KGameSprite_Frame.cpp), the action-label machine
    // (KGameSprite_Labels.cpp), set-up from the clip properties and skills
    // by id with the named child clips (KGameSprite_Setup.cpp) =====
    // The wall clock (ms) of hit and label times, and the pausable engine
    // clock of skill start times and cool-downs.
    static double wallClock();
    static double skillClock();
    // The speed as set, without the label's speed factor.
    double rTimeScale() const { return KGameMovieClip::timeScale(); }
    // Camera help: a zoom on the sprite through the scene, its camera point.
    void cameraScale(double cs, double s = 0.05, double moveTime = 0.2);
    double cameraX() const;
    double cameraY() const;
    // The frame's named points (a JSON text is parsed); with isSpawn, every
    // key naming a symbol ("_mc") or a library ("_lib") after its first
    // character splits off a person there. The parsed object.
    pf::Value checkPosition(const pf::Value& position, bool isSpawn = true);
    // The flight of a push from the current height: {len_num, num}.
    pf::Value getPowerLen(double px, double py, double gravity) const;
    // A press of the key a: plays the click label of the window, if any.
    bool clickA();
    const std::optional<std::string>& clickGotoLabel() const { return clickGotoLabel_; }
    int isExecso() const { return isExecsoType; }
    void playDieLabel();
    bool defaultContralRun() const { return defaultContralRun_; }
    void defaultContralRun(bool v);
    // Stature in cm (measured from the body box once) and body weight in kg.
    double stature();
    // The record of the label being played.
    const pf::Value& labelRecord() const { return currLabelObj; }
    const pf::Value& endLabelRecord() const { return beLabel; }
    // Skills of the skill table by id ("|"-separated); the rows run, or null.
    pf::Value execSkillById(const pf::Value& ids, bool isSkillFun = false);
    // The interrupted label whose boxes carry over when it is entered again.
    std::optional<std::string> extendsArea;
    // Per-frame state: last update time, last handled frame, the once-only
    // push object, the hold released at the next play, the fire trail.
    double parentEnterFrameTime = NaN;
    int parentFrame = 0;
    pf::Value aldObj = pf::Value::null();
    int delayPlayHoldMove = 0;
    bool checkFireEffect = false;
    bool isClickA = false;
    bool turnEnable = false;
    std::shared_ptr<FireEffectLogic> fel;
    std::shared_ptr<JumpLineLogic> jumpLineLogic;
    // The idle body box, measured at the idle label's first entry.
    pf::Value waitArea = pf::Value::null();
    // -1 no shadow (clip property `noShadow`), 0 a disc, 1 the frame's
    // silhouette, 2 a second disc.
    int shadowType = 0;
    // A copy of this sprite placed where the element d is drawn.
    void formatCopyPosition(KGameSprite& copy, const pf::gpu::DisplayObject& d);
    // Adds d to the sprite's parent just above the sprite.
    void addChildAtEnd(const std::shared_ptr<pf::gpu::DisplayObject>& d);

protected:
    void checkDelaySoHandle();
    void gotoAndPlayEndLabel();
    void hiddenDie();
    void dieEnd();
    void cameraOut();
    // Lane jumps asked by frames (persons only).
    // The lane jump (0 for frame scripts and evades, 1 for keys and AI).
    void frameJumpLine(int jumpType = 0);
    bool isPersonClass() const { return cn == "BP" || cn == "SCBP"; }

private:
    // One frame-script object (rows 1 to 7), then rows 8 to 12 for the
    // object in hand (a power-frame entry in place of the frame's own).
    void applyFrameScript(const pf::Value& so);
    void applyMotionKeys(const pf::Value& so, const pf::Value& outer, bool isPowerEntry);
    void applyOInfo(const pf::Value& info);
    void applyFrameInfo();
    // The shared push record of a frame-script object, and this sprite's
    // aimed copy of it (the shared one stays unaimed).
    pf::Value pushRecord(const pf::Value& so);
    pf::Value aimPush(const pf::Value& shared);
    void frameShake(const pf::Value& shake);
    void frameCameraIn();
    void qishen();
    void setEndLabel(const pf::Value& record);
    // Whether the sprite flies by its own motion under gravity above its
    // floor, entering a label that does not fly: its fall goes on.
    bool inOwnFall(const std::string& label) const;
    void execSkillFun(const pf::Value& rows, const std::string& id);
    // Cancels the engine timeout waiting in slot.
    void cancelTimer(double& slot);
    std::optional<std::string> clickGotoLabel_;
    bool defaultContralRun_ = false;
    double endLabelTimer_ = 0, endRetryTimer_ = 0, qishenTimer_ = 0, cameraOutTimer_ = 0;
    std::shared_ptr<pf::gpu::Tween> dieFade_;
    double stature_ = NaN, bodyWeight_ = NaN, weightFactor_ = 1;
    int positionFrame_ = -1;
    std::unordered_map<const void*, pf::Value> aimedPush_;
    double lastFallCheck_ = NaN;
    std::unordered_map<std::string, pf::Value> floorRiders_;
    pf::Value frameTween_ = pf::Value::null();
    static double nonZeroOr(double v, double def);
    // Script face of the parts above (KGameSprite_ActionMembers.cpp).
    static void actionMembers(pf::Members<KGameSprite>& t);

public:
    std::string_view className() const override { return "KGameSprite"; }
    static const pf::Members<KGameSprite>& members();
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;
    // Registers the class and its statics by name and puts it on the list
    // of classes `Util::newPerson` may build.
    static void registerClass(pf::ModuleClasses& classes);

protected:
    // The construction steps after the clip base is built.
    void construct();
    // Reads the clip properties once the symbol data is there (the
    // per-frame update's part).
    virtual void init();
    virtual void moveHandle(const pf::Value& data);
    virtual bool frameComplete(const pf::Value& data);
    virtual bool checkHitFloorAction();
    virtual void gotoAndPlayActFin() {}
    virtual void loadMosterID(const std::string& id) { (void)id; }
    virtual void hitLogic(const pf::Value& h_o, KGameSprite* gs, const pf::Value& p, const pf::Value& u_o,
                          bool isPoint, int hitNum, bool isNoHitCheck = false);
    virtual bool execSoFun(const pf::Value& so, bool isCheckDelay = true);
    bool checkIsShowEffect(const pf::Value& cfo) override { return checkShowCon(cfo); }
    // Action chains: a chain loses its entries from the first one that
    // cannot end by itself; `finAct` ends the chain being played.
    void checkFinActArr();
    void finAct();
    // Fight data, skills and lasting effects.
    void checkProp();
    void setPropArr(const pf::Value& rows);
    void execBufferById(const pf::Value& bufferID, const std::string& id, KGameSprite* u_g = nullptr,
                        const pf::Value& action = pf::Value::null(), const pf::Value& u_data = pf::Value::null());
    void addBufferCatch(const std::string& id, const pf::Value& o);
    virtual void checkSkillIco() {}
    // The sprite's own events that later parts answer ("area" of the first
    // frame, "mcProp", "EVENT_ADD_AROUND_SOUND", "EVENT_EFFECT_AREA",
    // "EVENT_KILL_EFFECT", "EVENT_PROP_KEEP", "eventUnderAttack", the first
    // "addedToStage"): nothing yet.
    virtual void spriteEvent(std::string_view type, const pf::Value& data);
    // Sends "spriteMoveListener" after a change of x or of the jump height.
    void moveNotify();
    // The steps of the guarded block of disposal (each guarded on its own).
    void disposeSceneParts();

    // Team and fight values.
    double loadTimeout = NaN;
    bool defaultRigidBody = false;
    // Skills.
    pf::Value flySkillCheckArr = pf::Value::null();
    pf::Value cso = pf::Value::null();
    pf::Value delaySo = pf::Value::null();
    int isExecsoType = 0;
    int _maxPower = 0;
    bool isSkillWD = false;
    // Lasting effects.
    pf::Value srcGlobalEffect = pf::Value::null(), srcColorObj = pf::Value::null();
    // Labels.
    pf::Value currLabelObj = pf::Value::null();
    bool isModifyF_label = false;
    pf::Value beLabel = pf::Value::null();
    unsigned randDieEnd = 0;
    bool isCheckFrameCompleteFly = true;
    // Position and motion.
    int mcDir = 0;
    pf::Value moveYObj = pf::Value::null();
    double targetXLen = NaN, targetYLen = NaN;
    double p_x = NaN, p_y = NaN, defaultJumpY = NaN;
    // Input keys a, b, c, x, y, z (1 pressed).
    int keyA = 0, keyB = 0, keyC = 0, key_X = 0, key_Y = 0, key_Z = 0;
    // Scene and lanes.
    bool isSetWorld_ = false;
    pf::Value jll = pf::Value::null();
    // Hits.
    pf::Value u_area = pf::Value::null();
    void areaHandle(const pf::Value& arr);
    void clearHitNum();
    void flushDebugArea();
    void execAreas(bool isForce = false);
    void checkAld(int checkTime = 0);
    pf::Value hel = pf::Value::null();
    bool isHON = false;
    std::optional<std::string> honpl;
    double onHitHostTime = NaN, onHitTime = NaN;
    // Paste and afterimage.
    pf::Value pastObj = pf::Value::null();
    bool isCancelPast = false;
    bool effectGhost = false;
    double ghostAl = 1;
    int ghostInterval = 50;
    std::string ghostBlend = "add";
    double ghostColor = NaN;
    pf::Value ghostObj = pf::Value::null();
    // Voices and lights.
    pf::Value psc = pf::Value::null();
    int pscType = 0;
    pf::Value lightDisplayCatch = pf::Value::null();
    // Shadow (the sprite shadows' part).
    pf::Value shadow = pf::Value::null();
    pf::Value shadowImg = pf::Value::null();
    double shadowImgY = NaN;

    double y_ = 0, jumpY_ = 0;
    int gameDirection_ = 0;
    int line_ = 0;
    double scaleS_ = 1;
    // The scene's scale of the sprite (the symbol's `dps`, 1 for an owned sprite).
    double worldScale_ = 1;

private:
    friend struct KGameSpriteTestAccess;
    friend class SCBasicPerson;
    bool isRigidBody_ = false;
    bool isSilent_ = false;
    bool isCrazy_ = false;
    std::string group_ = "-1";
    std::size_t groupHash_ = std::hash<std::string>{}(group_);
    std::vector<std::string> keepProperty_;
    std::vector<std::string> dLabelCatch_;
    bool isCheckSkillIco_ = false;
    double bufferTimeScale_ = NaN, walkScale_ = NaN;
    int batiDecay_ = 1, batiDisableNum_ = 0;
    std::optional<std::string> f_label_;
    std::shared_ptr<pf::gpu::Quad> debugCross_;
    std::vector<std::shared_ptr<pf::gpu::Quad>> debugAreaArr_;
    bool disposing_ = false;
    bool inited_ = false;
    // The pending "EVENT_MC_INIT" wait of the last model, if any.
    std::optional<pf::gpu::EventListenerId> initWait_;
    std::vector<std::string> hiddenDisplayV_;
    std::optional<pf::gpu::EventListenerId> hiddenWait_;
    void hideDisplays();
    void initWhenReady(bool ready);

    // Boxes.
    struct CachedArea {
        AreaBox box;
        double scale = 0, scaleY = 0, x = 0, y = 0;
        std::uint64_t members = 0;  // the serial of the record's digest (0: none)
    };
    std::unordered_map<const void*, CachedArea> areaCache_;
    // Whether the sprite is on a stage: stage(), taken as it is while the
    // count of display moves stands where it was last found so (0: never).
    bool onStage();
    std::uint64_t onStageAt_ = 0;
    std::vector<std::shared_ptr<pf::gpu::Quad>> debugQuads_;
    std::shared_ptr<pf::gpu::Quad> debugIdQuad_;
    // The mask box of the shown frame (a quad in the parent), or null.
    void makeAreaMask(const pf::Value& o);
    // The hit effect of an attack stopped by one of this sprite's own attack boxes.
    void guardEffect(KGameSprite* gs, const pf::Value& h_o, const pf::Value& p);
    // A landed hit: the owner's energy meter gains, the attacker's own move
    // (hmx, hmy) and the camera's zoom (hit_c, back after backMs).
    void gainHitPower();
    void hitFollowMove(const pf::Value& onHit);
    void hitCameraZoom(const pf::Value& onHit, double backMs);
    // The effect library's "顶招" flash, once, at the middle of an evading sprite.
    void evadeFlash();
    double hitCameraTimer_ = 0;
    // An action box's effect strings, each played at the box.
    void checkAreaAction(const pf::Value& o);
    // A body box's shadow width: the disc follows it, the scene redraws.
    void takeShadowWidth(double w);
    // The width a body box that carries the shadow gives it (w, times ss).
    void shadowWidthFrom(const pf::Value& o);
    pf::Value borderArea_ = pf::Value::null();
    double shadowW_ = NaN;
    bool areaTakenThisFrame_ = false;
    int passDepth_ = 0;
    bool framePending_ = false;
    double areaSize(std::string_view key, double clipSize, double scale);
    // Hits.
    PassList passHItV_;
    // A pass's held boxes and check records, emptied between passes.
    std::vector<pf::Value> passAttacks_;
    std::vector<HitRecord> passRecords_;
    // The normalised hit boxes and what they were made for.
    std::vector<AreaBox> hitBoxes_;
    std::vector<const AreaBox*> hitBoxOrder_;  // checkHit's visit order of them
    // The records of the held boxes to be hit on, as the last frame held them
    // (held, so that a new record never takes the place of a freed one).
    std::vector<pf::Value> heldHitRecords_;
    // The last frame areaHandle sorted, when sorting it again is known to
    // give the same held lists: its records, their kinds, and the held list
    // it left (records held, so no new one takes a freed one's place). A
    // frame that shows the same records of the same kinds (a looping frame,
    // or the next one when its records span both) over that list, or that
    // list short of spent attack boxes, keeps it as it is.
    struct SortedFrame {
        bool valid = false;
        std::vector<pf::Value> records, held;
        std::vector<BoxKind> kinds, heldKinds;
    } sortedFrame_;
    void noteSortedFrame(const std::vector<pf::Value>& records);
    bool sortFrameAgain(const std::vector<pf::Value>& records);
    AreaBox hitBounds_;
    // Unique across sprites: a sprite made where a disposed one was never
    // matches what was filed for that one.
    // (~0u stands for boxes not made and is never a version.)
    static unsigned nextBoxVersion() {
        if (++boxSerial_ == ~0u) boxSerial_ = 0;
        return boxSerial_;
    }
    static inline unsigned boxSerial_ = 0;
    unsigned areaVersion_ = nextBoxVersion(), hitBoxesVersion_ = ~0u;
    void boxesChanged() { areaVersion_ = nextBoxVersion(); }
    double hitBoxesKey_[4] = {0, 0, 0, 0};
    // The exact scale, x and drawn y the bounds were last confirmed for.
    double hitReachKey_[4] = {NaN, NaN, NaN, NaN};
    pf::Value hitObj_ = pf::Value::null();
    std::optional<pf::gpu::Point> parentPoint_;
    double pExecAreaTime_ = NaN;
    double execAreaTime_ = 0, aldTime_ = 0;
    double parentCheckAldTime_ = NaN;
    double onHitTimer_ = 0;
    bool isUgoto_ = false;
    // Per-sprite state of shared records, by record identity.
    std::unordered_map<const void*, double> cdStamps_;
    std::unordered_map<const void*, pf::Value> hitPoints_;
    // A hit point {x, y} for a new hit: the point a later hit replaced, when
    // nothing else held it any more (no script kept it), set anew; else a
    // new one. A point handed out is never changed afterwards.
    pf::Value newHitPoint(double x, double y);
    pf::Value spareHitPoint_;
    void storeHitPoint(const pf::Value& record, pf::Value p);
    void spendAttackBoxes(bool isPoint);
    void runPass(bool isForce);
    // Reactions.
    bool isUnderAttack_ = false;
    double parentCheckJumpBackCD_ = NaN, evadeTime_ = NaN;
    double evadeTimer_ = 0, tintTimer_ = 0;
    pf::gpu::EventListenerId evadeListener_{};
    bool evadeListening_ = false;
    std::vector<pf::Fn> underAttackCatch_;
    std::uint32_t hitTint_ = 0xFFFFFF;
    void timeoutEvadeFin();
    void underAttackHandle(const pf::Value& data);
    void cancelHitTimers();
    // f after ms on the engine timer, unless the sprite is disposed first;
    // the timer's id waits in slot (0 once run). replace cancels the one
    // pending there.
    void later(double& slot, double ms, std::function<void()> f, bool replace = true);
    // The mission tip (KGameSprite_Mission.cpp): its move listener, the
    // wait for the clip's frame data and the set-again timer.
    pf::gpu::EventListenerId tipMoveId_{}, tipWaitId_{};
    bool tipFollowing_ = false, tipWaiting_ = false;
    double tipTimer_ = 0;
    void placeMissionTip();
    void clearMissionTip();
    // Hit points and armour.
    double comboTimer_ = 0, currHitedTimer_ = 0;
    std::weak_ptr<KGameSprite> currHited_;
    bool isBtNoScaleNum_ = false;
    void batiSpent();
    // The armour meter takes num; true when it broke.
    bool batiTake(double num);
    // The idle body height (the clip's height until it is measured).
    double waitHeightOr();
    void showDebugBuffer(KGameSprite* u_g, KGameSprite* a_g);
    // Fight data and drops.
    pf::Value fightData_ = pf::Value::null();
    bool isShowDieProp_ = false;
    void chooseAI();
    // Skills.
    pf::Value currSkillObj_ = pf::Value::null();
    pf::Value cdCatch_ = pf::Value::null();
    std::vector<pf::Value> updateSkillV_;
    bool hpSkillListening_ = false;
    bool actionMatches(const std::string& key, const pf::Value& value);
    bool enemyNear(double ms);
    bool checkExpend(const pf::Value& rows);
    void addSkillIco(const pf::Value& o);
    // Lasting effects.
    pf::Value bufferCatchObj_ = pf::Value::null();
    std::shared_ptr<BufferRunner> ebl_;
    void flushBufferAction(const pf::Value& arr, const std::string& id, KGameSprite* u_g, const pf::Value& action,
                           const pf::Value& u_data);
    // Effect clips.
    std::shared_ptr<KMovieClip> loadEffectRet(const pf::Value& libObj, const pf::Value& cs);
    void placeEffect(KMovieClip& km, const pf::Value& cs);
    void killEffectHandle(const pf::Value& data);
    // Boxes drawn in an effect clip act as the sprite's own.
    void effectAreaHandle(const pf::Value& km);
    struct AttachedEffect {
        std::weak_ptr<pf::gpu::DisplayObject> km;
        pf::Value o;
        double h = 0;
        bool isBehind = false;
    };
    std::vector<AttachedEffect> addEffectCatch_;
    std::map<std::string, std::vector<std::weak_ptr<KMovieClip>>> effectCatch_;
    double pastFlushTimer_ = 0;
    // One effect sprite of an effect-sprite string.
    void spawnEffectSprite(const pf::Value& o, const pf::Value& lib, const std::string& symbol, KGameSprite& gs,
                           const pf::Value& h_o, const pf::Value& pobj, double ps);
    // Script face of the parts above (KGameSprite_FightMembers.cpp).
    static void fightMembers(pf::Members<KGameSprite>& t);
    // Script face of the blink, breaking apart and pop-up texts.
    static void peripheryMembers(pf::Members<KGameSprite>& t);
    std::vector<std::weak_ptr<pf::gpu::DisplayObject>> apartV_;
    // Shadows.
    std::shared_ptr<ShadowLogic> shadowLogic_;
    std::shared_ptr<CastShadow> siObj_;
    double silhouetteScale_ = NaN;
    void shapeSilhouette(const pf::Value& r);
    void disposeShadows();
    // Voices, faces, bubbles, ambient sounds.
    void playPersonSound(const pf::Value& list, int type, double playTimeout = 1000);
    void stopVoice();
    void startVoice(const std::string& soundName, const pf::Value& libName, double volume, double playTimeout);
    void addAroundSoundArr(const pf::Value& data);
    void loadFaceRet(const pf::Value& lib);
    std::shared_ptr<TalkBubbleLogic> tbl_;
    std::shared_ptr<KMovieClip> faceKM_;
    pf::Value aroundSoundArrs_ = pf::Value::null();
    bool aroundMoveListening_ = false;
    std::string faceLib_;
    // Lanes, borders and the camera follow (KGameSprite_Lanes.cpp).
    static void laneMembers(pf::Members<KGameSprite>& t);
    // Projectiles, paste, shapeshift, afterimage, separation (KGameSprite_BodyMembers.cpp).
    static void bodyMembers(pf::Members<KGameSprite>& t);
    void checkSeparate(const std::string& key, const pf::Value& p);
    bool isCheckWorldCamera_ = false;
    // Projectiles: the unique props by instance name, the repeat records by
    // element record.
    std::map<std::string, std::weak_ptr<KGameSprite>> catchProp_;
    std::unordered_map<const void*, pf::Value> reCreateCatch_;
    std::shared_ptr<pf::gpu::Tween> propTween_;
    void propDispose(KGameSprite* kgs);
    // The element's option record ("" + "_" + symbol under the frame's
    // display script, else e_o's p).
    pf::Value propOption(const pf::Value& cfo, const pf::Value& e_o, const std::string& symbol) const;
    // Paste and afterimage.
    double ghostTime = 0;
    bool ghostPerHit_ = false;
    std::shared_ptr<pf::gpu::Tween> pastT_;
    // The pull towards a projectile's owner, while it runs.
    std::shared_ptr<pf::gpu::Tween> pullT_;
    void flushThisPastPosition();
    // The shapeshift's completion with a loaded library.
    void shapeshiftComplete(const pf::Value& lib);
    // Binding.
    std::weak_ptr<KGameSprite> bindKG_;
    double unbindTimer_ = 0;
    std::weak_ptr<KGameSprite> bindWatched_;
    pf::gpu::EventListenerId bindWatchId_{};
    void bindOwnerChanged();
};
