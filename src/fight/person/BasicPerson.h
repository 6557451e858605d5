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
//                            of the running row, and the least action
//                            sequence the table rows play.
//
// Persons are made by name (`Util::newPerson`, the symbol property
// className; this class is the default until the default person class of
// the game registers).
#include <memory>
#include <optional>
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
    void key_a(bool isKeyDown);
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
    // Plays an action sequence: labels joined by ";" (options after ":"
    // are left to the action-sequence part; the steps "修改落地" and "特效"
    // are passed over).
    void gotoAndPlayAct(const std::string& act);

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

    std::string_view className() const override { return "BasicPerson"; }
    static const pf::Members<BasicPerson>& members();
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;
    static void registerClass(pf::ModuleClasses& classes);

protected:
    bool frameComplete(const pf::Value& data) override;
    void gotoAndPlayActFin() override;
    void loadMosterID(const std::string& id) override;
    void personConstruct();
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
    // The hurt voice playing (1 hurt, 2 knock-down) and when it counts as over.
    int voiceKind_ = 0;
    double voiceEnd_ = 0;
};
