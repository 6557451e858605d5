#pragma once
// KMoster: the simple monster of the fight scene. A game sprite driven from
// outside (scripts call its keys or send it to points, with optional
// delays) that turns the root motion of its own frames into walking to the
// goal point, a big jump ("大跳") scaled to reach a far point, or free
// walking on the floor band while direction keys are held. It splits
// ("分裂"), and a child named "复制" in its frames makes a copy of it beside
// it, which the scene takes into its monster list.
//
// Labels: "待机" idle, "移动" move ("待机和移动" serves a symbol that lacks
// one of the two), "大跳", "分裂", "攻击" (asked for by scripts).
#include <memory>
#include <optional>
#include <string>

#include "fight/sprite/KGameSprite.h"

class KMoster : public KGameSprite {
public:
    static constexpr std::string_view kClassName = "com.lumet.radar.game.KMoster";
    static constexpr std::string_view EVENT_COPY = "copy";

    // (library, symbol, scale)
    static std::shared_ptr<KMoster> create(const pf::Value& libObj, const std::string& mcName = {}, double scale = 1);
    explicit KMoster(const Options& options = {});
    ~KMoster() override;

    // ----- the script face -----
    void key_up(bool isKeyDown);
    void key_down(bool isKeyDown);
    void key_left(bool isKeyDown);
    void key_right(bool isKeyDown);
    void key_a(bool isKeyDown);
    void key_b(bool isKeyDown);
    void setTarget(const pf::Value&) {}
    // Walks (or, far away, jumps) to p {x, y}; after delay ms when delay is
    // not 0. A player goto clears pending attacks.
    void gotoPoint(const pf::Value& p, bool isJump = true, double delay = 0, bool isUserContrl = false);
    // Stamps the attack time (after delayTime ms); plays no label.
    void attackMoster(const pf::Value& km = pf::Value::null(), double delayTime = 0);

    // ----- overrides -----
    void dispose() override;
    using KGameSprite::gotoAndPlayLabel;
    pf::Value gotoAndPlayLabel(const std::string& label, std::optional<bool> isPlayToEnd = std::nullopt,
                               bool reverse = false) override;
    void moveToX(double moveX, double time = 0.2, KGameSprite* checkUser = nullptr) override;
    void setFloorY(double v) override;
    void play() override;
    std::shared_ptr<pf::gpu::DisplayObject> mcNameHandle(const pf::Value& d, bool isMosterSet = false) override;
    pf::Value getNextFrameMove() override { return pf::Value::null(); }

    // ----- public state (read and written by scripts) -----
    pf::Value areaV = pf::Value::null();
    pf::Value areaObj = pf::Value::null();
    std::optional<std::string> mosterCurrLabel;
    double attackTime = 0, nextAttackTime = 0;
    pf::Value backPoint = pf::Value::null();
    bool isBacking = false;
    std::optional<std::string> delayAttackName;
    bool isUserMove = false;
    pf::Value userToPoint = pf::Value::null();
    pf::Value delayObject = pf::Value::null();

    // Read-only views for the tests and the scripts.
    const pf::Value& goal() const { return gp_; }
    double moveScale() const { return moveScale_; }
    bool isStopMoveX() const { return isStopMoveX_; }
    bool isStopMoveY() const { return isStopMoveY_; }
    double checkMaxDist() const { return checkMaxDist_; }
    int keyX() const { return keyX_; }
    int keyY() const { return keyY_; }

    std::string_view className() const override { return "KMoster"; }
    static const pf::Members<KMoster>& members();
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;
    static void registerClass(pf::ModuleClasses& classes);

protected:
    void init() override;
    void moveHandle(const pf::Value& data) override;

private:
    void monsterConstruct();
    void keyGoto();
    void runDelayGoto();
    void runDelayAttack();
    void frameCompleteStep();
    void dropGoal();
    bool bigJumpMoves() const;
    bool askedIs(std::string_view label) const { return mosterCurrLabel && *mosterCurrLabel == label; }
    bool currentHas(std::string_view part) const;
    bool hasFrameLabel(const std::string& label) const;
    double wallMs() const;

    pf::Value gp_ = pf::Value::null();
    double checkMaxDist_ = 0;
    int keyX_ = 0, keyY_ = 0;
    int keyA_ = 0, keyB_ = 0;
    pf::Value delayObj_ = pf::Value::null();
    pf::Value delayGotoObj_ = pf::Value::null();
    bool isStopMoveX_ = true, isStopMoveY_ = true;
    double moveScale_ = 1;
    bool isInitJump_ = false;
};
