#pragma once
// BasicPerson: the fighter of the side-scrolling scene. A game sprite driven
// by keys (the player's controller `kc` or its AI `ai`) that plays its
// action labels under rules of its own: it holds actions and refuses
// requests while they play, swaps missing knock labels, chains its
// walking and running labels, guards, jumps twice before it stands again,
// pauses after a hit, is stunned, burrows, and returns to the action its
// held keys ask for (`wait`).
//
// What lives where:
//   BasicPerson.cpp          construction, the per-frame handler, the hp
//                            bar, the counter on being hit, stun,
//                            burrowing, disposal, the script face and the
//                            class record;
//   BasicPerson_Actions.cpp  the action state machine: the label test, the
//                            label change, the end of a label and the
//                            return to idle with jumps and double jumps;
//   BasicPerson_Skills.cpp   the start of skill objects: their checks,
//                            the queued skill, starts by id and the
//                            clearing of a skill's actions;
//   BasicPerson_Keys.cpp     the key buffer: holds, chains, double taps and
//                            swipes choose the skill a key starts, and
//                            releases end charges and held skills;
//   BasicPerson_Data.cpp     fight data, monster rows, the skill-action
//                            table (label -> a row whose action sequence
//                            runs in place of the label) with the effects
//                            of the running row;
//   BasicPerson_Acts.cpp     action sequences: steps of labels with their
//                            options, landing changes and effects;
//   BasicPerson_Borders.cpp  its place among others: the body-width box,
//                            persons pushed apart by weight after every
//                            horizontal move, the scene's wall areas, the
//                            bounce off the scene border and the player's
//                            controller class;
//   BasicPerson_Hits.cpp     hits: parry, bounce and guard as attacker, the
//                            special hit kinds and grabs as target, throw
//                            targets, landing and hovering, the stall
//                            watchdog of a stopped movie.
//
// Persons are made by name (`Util::newPerson`, the symbol property
// className; this class is the default until the default person class of
// the game registers).
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "fight/sprite/KGameSprite.h"

class KContral;
class KMosterHP;
class KAI;
class PowerLogic;

class BasicPerson : public KGameSprite {
public:
    static constexpr std::string_view kClassName = "com.lumet.radar.game.BasicPerson";
    static constexpr std::string_view classCode = "BP";
    static constexpr std::string_view EVENT_POWER_END_LISTENER = "powerEndListener";
    static constexpr std::string_view EVENT_KEY_LISTENER = "EVENT_KEY_LISTENER";
    static constexpr std::string_view EVENT_POWER_PROGRESS = "EVENT_POWER_PROGRESS";
    // Labels that leave the person interruptible; every other label holds it.
    static bool isNoHoleLabel(std::string_view label);
    // Labels that repeat when their range ends instead of returning to idle.
    static bool isLoopLabel(std::string_view label);

    // (library, symbol, scale, delayed init, skeleton symbol, initObj)
    static std::shared_ptr<BasicPerson> create(const pf::Value& libObj, const std::string& mcName = {},
                                               double scale = 1, bool delayInit = false, bool isInSkeleton = false,
                                               const pf::Value& initObj = pf::Value::null());
    explicit BasicPerson(const Options& options = {});
    ~BasicPerson() override;

    // ----- the action state machine (BasicPerson_Actions.cpp) -----
    bool getIsExistLabel(const std::string& label) const override;
    using KGameSprite::gotoAndPlayLabel;
    pf::Value gotoAndPlayLabel(const std::string& label, std::optional<bool> isPlayToEnd = std::nullopt,
                               bool reverse = false) override;
    void wait(bool isKeyDown = false) override;
    // The hold after a hit the hit resolution gives: the person returns to
    // idle no earlier than ms after now (the post-hit pause of `wait`).
    void holdAfterHit(double ms) {
        onHitHostTime = ms;
        onHitTime = wallClock();
    }
    bool isJumpEnable();
    void addJumpNum() { ++jumpNum_; }
    int jumpNum() const { return jumpNum_; }
    // The up key in the air: the double jump its held keys ask for.
    void doubleJump();
    // Not driven by a running player controller.
    bool isContralStop() const;
    // Hands the person to the player (the pad's library, the control
    // type); a second call restarts the controller.
    void contralStart(const pf::Value& libObj = pf::Value::null(), int type = 1);
    // Takes the person from the player; unless noUpKey its keys are let go
    // and a run falls back to walking.
    void contralStop(bool noUpKey = false);
    // The damage numbers of a player-driven person.
    static constexpr double kPlayerHitColor = 0xFF6600, kPlayerCritHitColor = 0x990000;
    // Turning also settles the facing a pending turn waited for.
    void turnDirection(bool isForce = false) override;
    // Driven by a running player controller.
    bool isUnderPlayerControl() const override { return !isContralStop(); }
    // A new body starts the old body's controller (same pad library and
    // type), stopped when the old one's was.
    void turnControllerFrom(KGameSprite& old) override;

    // ----- place among others (BasicPerson_Borders.cpp) -----
    // Scene x of the middle of the body-width box (x without one).
    double areaX();
    // The body-width box {x, y, x2, y2, w, h} in the parent layer, or null.
    pf::Value getRejectArea();
    // Pushes overlapping persons apart by weight, then out of the scene's
    // wall areas; srcX judges the sides (-1: areaX), passKG is left out.
    void checkBorder(double srcX = -1, bool isNowCheck = false, double backBl = 0.5,
                     KGameSprite* passKG = nullptr) override;
    // Every horizontal move is followed by the push check (unless the
    // person caused it itself).
    void moveToX(double moveX, double time = 1, KGameSprite* checkUser = nullptr) override;
    // Scripts may call these; a person has no power level of its own.
    void setPowerLevel(int) {}
    void setPowerProgress(double) {}

    // ----- this class's own parts (BasicPerson.cpp) -----
    void enterFrameHandle() override;
    void xuanyun(double time = 0) override;
    void xuanyunFin() override;
    void zuandiStart(bool b, const std::string& waitLabel = "地下", const std::string& walkLabel = "地下移动",
                     const std::string& jumpOutLabel = "出地", int aiType = 0);
    // The counter on being hit: a running skill whose gotoSkillCon has a
    // "挨打" window switches to its gotoSkill.
    bool checkUnderAttack(const pf::Value& data);
    void dispose() override;
    // The AI, made on first need (only persons have one).
    pf::Value getAi() override;
    // The AI without making one.
    std::shared_ptr<KAI> aiLogic() const;
    // The energy meter, made on first need.
    PowerLogic& powerLogic();
    // ----- skill objects (BasicPerson_Skills.cpp) -----
    // Asks the person to start a skill; false when it was refused.
    bool exeSo(const pf::Value& so, bool isCheckCon = true, bool isClick = false);
    // Starts a skill by id ("id" or "id:level") as a follow-up of the
    // running one; false when nothing started it.
    virtual bool gotoSkill(const pf::Value& id, bool force = false);
    void clearBufferAction(const pf::Value& id = pf::Value::null()) override;
    // The one skill waiting for the running one, or null.
    const pf::Value& queuedSkill() const { return delaySo; }

    // ----- the key buffer (BasicPerson_Keys.cpp) -----
    // A press or release of a key; true when a skill started or a running
    // skill was ended by it.
    bool addKeyList(const std::string& key, bool isKeyDown = true);
    // Offers the names of a press (or of a press that became a hold).
    bool keyStart(const pf::Value& entry);
    // Runs the best skill bound to a key name, or releases a charge.
    bool execSkillAction(const std::string& name);
    // Whether a skill may be a candidate of its key name.
    bool checkSo(const pf::Value& so);
    // Whether skill 1 (condition con1) beats skill 2 (condition con2).
    bool checkExecCon(const pf::Value& con1, const pf::Value& con2, const pf::Value& so1, const pf::Value& so2);
    static pf::Value getExecConObj(const std::string& text);
    int getActArrNum(const std::string& label) const;
    bool endSkillAction(const std::string& name);
    bool isCurrSoKey(const std::string& name) const;
    // ----- the key handlers (BasicPerson_Handlers.cpp) -----
    void key_up(bool isKeyDown);
    void key_down(bool isKeyDown);
    void key_left(bool isKeyDown);
    void key_right(bool isKeyDown);
    virtual void key_a(bool isKeyDown);
    void key_b(bool isKeyDown);
    void key_c(bool isKeyDown);
    void key_x(bool isKeyDown);
    void key_y(bool isKeyDown);
    void key_z(bool isKeyDown);
    // A combined-attack label, honouring the current frame's cancel mark.
    void skillPlay(const std::string& label);
    // The lane jump to the other walking line; forced, it waits for the
    // next return to idle when it cannot jump now.
    void jumpLine(bool force = false);
    // The key state {keyA, keyB, keyC, key_X, key_Y, key_Z, keyX, keyY};
    // writing takes those eight fields only (numbers or booleans).
    pf::Value keyObj() const;
    void keyObj(const pf::Value& o);
    // At the start of a fight: a person standing more than 2 above its
    // line's floor makes a forced lane jump.
    void fightStartJumpLine();
    double keyLeftTime = 0, keyRightTime = 0, keyATime = 0, keyBTime = 0, keyCTime = 0;
    // The key name that started the running skill.
    std::string currDownKey;
    static constexpr double kHoldMs = 200, kChainMs = 230, kDoubleMs = 300;
    static constexpr std::size_t kBufferTrim = 10;

    // ----- fight data and the skill-action table (BasicPerson_Data.cpp) -----
    void setFightData(const pf::Value& o) override;
    void skillActionName(const std::string& name);
    void fightDataId(const std::string& id);
    void setDebugInfo(const pf::Value& info, const pf::Value& skill);
    void skillId(const std::string& skill);
    const pf::Value& skillActObj() const { return skillActObj_; }
    const pf::Value& runningSkillAct() const { return skillAct_; }
    // Every skill action of the job in the skill table ({key: {lv}}), or null.
    static pf::Value allSkillActions(const pf::Value& job);

    // ----- action sequences (BasicPerson_Acts.cpp) -----
    // Restores a play speed the last sequence changed, replaces the pending
    // steps with those of the text (";"-joined "label:options", "修改落地:
    // label", "特效:...") and plays the first.
    void gotoAndPlayAct(const std::string& act);
    // Plays the next pending step (for scripts).
    void startAct();
    // The play speed from before the running sequence changed it, or NaN.
    double srcActTimeScale() const { return srcActTimeScale_; }

    // ----- entry into the fight and hiding (BasicPerson_Entry.cpp) -----
    // Enters the person into the current scene's fight: by its entry label
    // "战斗初始化" inside the view, else walking in from a free side.
    void fightInit();
    // Hidden, the person leaves the scene's lists; shown, it joins again.
    void setSpriteVisible(bool value) override;
    // The scene the person was hidden from.
    std::weak_ptr<KWorld> visibleKW;

    // ----- fields -----
    double underAttackBtBl = 80;
    int maxJumpNum = 2;
    std::shared_ptr<KContral> kc;
    pf::Value aidaArr = pf::Value::null(), aidaXPArr = pf::Value::null(), aidaSTArr = pf::Value::null();
    bool noShowHPUI = false;
    bool underAttackPush = false;
    int delayWaitID = -1;
    // The person keeps facing its AI target while it walks (it walks
    // backwards with "后退").
    bool lockTargetDir = false;
    pf::Value keyDirectionArr = pf::Value::null();
    const KMosterHP* hpBar() const { return kmh_.get(); }
    bool isLooping() const { return isLoop_; }
    double flySpeed() const { return flySpeed_; }
    void boundObj(const pf::Value& o) { boundObj_ = o; }
    const pf::Value& underAttackData() const { return underAttackData_; }
    double underAttackTime() const { return underAttackTime_; }
    void isDelayJumpLine(bool v) { isDelayJumpLine_ = v; }

    // ----- hits, throws and landing (BasicPerson_Hits.cpp) -----
    bool checkHitedObject(const pf::Value& o, const pf::Value& h_o, KGameSprite* target, int hitNum) override;
    void past(const pf::Value& pastObj, const std::shared_ptr<KGameSprite>& grabber) override;
    // The persons this one can throw now, or null.
    pf::Value checkBeitou();
    void onTouchFloor() override;
    using KGameSprite::jumpY;
    void jumpY(double v) override;
    void stop(bool isStopChild = true) override;
    void play() override;
    // A person left stopped this long plays again.
    static constexpr double kStallMs = 5000;

    std::string_view className() const override { return "BasicPerson"; }
    static const pf::Members<BasicPerson>& members();
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;
    static void registerClass(pf::ModuleClasses& classes);

protected:
    // On the ground the attack key first takes an item used on the spot that
    // lies in the player's reach: the person picks it up ("拿道具") instead
    // of attacking. True when it did.
    bool pickUpOnGround();
    // A knocked-away person still flying into the scene border drops and
    // rebounds ("borderTouch").
    virtual void borderHandle();
    bool frameComplete(const pf::Value& data) override;
    void gotoAndPlayActFin() override;
    void loadMosterID(const std::string& id) override;
    void personConstruct();
    // The clip options of a person, and the steps that make one: initial
    // values by name, the clip, the sprite's and the person's construction.
    static Options personOptions(bool delayInit, bool isInSkeleton);
    static void assemble(const std::shared_ptr<BasicPerson>& person, const Options& o, const pf::Value& libObj,
                         const std::string& mcName, double scale, const pf::Value& initObj);
    void hitLogic(const pf::Value& h_o, KGameSprite* gs, const pf::Value& p, const pf::Value& u_o, bool isPoint,
                  int hitNum, bool isNoHitCheck = false) override;
    bool checkHitFloorAction() override;
    // The end of the hit-stop of a special hit (record {o, cl}).
    virtual void hitFin(const pf::Value& cs);
    // A parry count of the target's body box key ("格挡" or "弹刀").
    bool checkTandao(const std::string& key, const pf::Value& o, const pf::Value& h_o, int hitNum, KGameSprite* target);
    // A blocked or parried attack still moves on to its follow-up label.
    void checkHitGoto(const pf::Value& h_o);
    void stopTimeout();
    // Puts a hit clip at the hit point in the person's parent.
    void placeHitClip(const std::shared_ptr<KMovieClip>& clip, const pf::Value& p);
    // Turns when the person faces the same way as the attacker.
    void faceAttacker(KGameSprite& gs);
    pf::Value& boundRecord() { return boundObj_; }
    // The label change of the game sprite, without the person's rules.
    pf::Value baseGotoAndPlayLabel(const std::string& label, std::optional<bool> isPlayToEnd = std::nullopt,
                                   bool reverse = false) {
        return KGameSprite::gotoAndPlayLabel(label, isPlayToEnd, reverse);
    }

private:
    void hpChanged(const pf::Value& data);
    bool execSoFun(const pf::Value& so, bool isCheckDelay = true) override;
    bool checkDelay(double n, const std::string& delay);
    bool checkEndLabel(const std::string& text, const pf::Value& record, int depth = 0);
    void holdStart(const std::string& name);
    bool keyEnd(const pf::Value& entry, std::size_t position);
    // The end of a released skill: its end effects, then its release
    // actions or the return to idle.
    void playSkillEnd(const pf::Value& so);
    void keyEvent(std::string_view type, bool isDown);
    static std::span<const std::pair<const char*, int KGameSprite::*>> keyFields();
    void keyDirection(int dir, bool isKeyDown);
    void keyModifyX(double ms);
    void taunt();
    bool askLabel(const std::string& label);
    // The current frame's script marks a frame where a held action may be
    // cancelled into a combined attack.
    bool isCancelFrame() const;
    pf::Value holdIDCatch_ = pf::Value::null();
    // The test fight data once the tables are there.
    void debugInfoLoaded(const pf::Value& info, const pf::Value& skill);
    void hitVariants();
    void personChains(const std::string& ended);
    bool defenceHold();
    void hurtSound(const std::string& label);
    bool startTableRow(const std::string& label);
    void showRowEffect(const pf::Value& position);
    void showEffectClip(const pf::Value& entry, const pf::Value& point);

    bool isLoop_ = false;
    int jumpNum_ = 0;
    // Action sequences: a step's options (true: its afterimage is on), the
    // blade light of a step, a landing label set by a step, the speed back.
    bool applyStepOptions(const std::string& options);
    void bladeLight(const std::string& lib, bool keepImages);
    void modifyLanding(const std::string& label);
    void restoreActTimeScale();
    double srcActTimeScale_ = NaN;
    // The controller of the class `Util::ContralClass` names, else the standard one.
    std::shared_ptr<KContral> makeController(const pf::Value& libObj, int type);
    double parentCheckBorderTime_ = NaN;
    bool isCheckBordering_ = false;
    std::unique_ptr<KMosterHP> kmh_;
    int showSkillEI_ = 0;
    // The frame whose points last showed an effect of the running row.
    int rowEffectFrame_ = -1;
    double underAttackTime_ = NaN;
    pf::Value underAttackData_ = pf::Value::null();
    pf::Value skillActObj_ = pf::Value::null();
    std::shared_ptr<KMovieClip> xuanyunEffect_;
    double parentExeXuanyunTime_ = NaN;
    int parentExecXuanyunNum_ = 0;
    pf::Value boundObj_ = pf::Value::null();
    double flySpeed_ = NaN;
    double parentAst_ = NaN;
    pf::Value skillAct_ = pf::Value::null();
    bool isDelayJumpLine_ = false;
    double delayWaitTimer_ = 0;
    bool dashEnded_ = false;
    double stopWatchTimer_ = 0;
    // The hurt voice playing (1 hurt, 2 knock-down) and when it counts as over.
    int voiceKind_ = 0;
    double voiceEnd_ = 0;
};
