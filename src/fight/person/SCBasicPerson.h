#pragma once
// SCBasicPerson: the default person of the fight layer; `Util::newPerson`
// builds it for every symbol whose clip property names no class. It takes
// the person of BasicPerson and replaces its reaction to hits: each contact
// of an attacker's box is ignored, turned back, reduced to effects,
// blocked, defended, countered or taken; a taken hit chooses its label by
// the attack's options and the two bodies' weights, keeps the person in its
// action under armour, may stick it to the attacker (paste) and starts the
// hit-stop, whose end knocks the person away or holds it.
//
// What lives where:
//   SCBasicPerson.cpp        construction, the hit resolution, the end of a
//                            hit and of a held hit, the full-screen effect
//                            and the camera return, the script face;
//   SCBasicPerson_Paste.cpp  paste and release (the break-free prompt of the
//                            player's person), binding by contact, the wall
//                            slam, landing of knocked persons, the attack
//                            key with rising by tapping, the weapon
//                            afterimage.
#include <memory>
#include <string>

#include "fight/person/BasicPerson.h"

class SCBasicPerson : public BasicPerson {
public:
    static constexpr std::string_view kClassName = "com.lumet.radar.game.hero.persons.SCBasicPerson";
    static constexpr std::string_view classCode = "SCBP";

    static std::shared_ptr<SCBasicPerson> create(const pf::Value& libObj, const std::string& mcName = {},
                                                 double scale = 1, bool delayInit = false, bool isInSkeleton = false,
                                                 const pf::Value& initObj = pf::Value::null());
    explicit SCBasicPerson(const Options& options = {});
    ~SCBasicPerson() override;

    // ----- paste, landing, the attack key, the weapon afterimage -----
    void past(const pf::Value& pastObj, const std::shared_ptr<KGameSprite>& holder) override;
    void cancelPast(bool isRealCancel = true) override;
    void onTouchFloor() override;
    void key_a(bool isKeyDown) override;
    void wuqiGhostStart();
    void wuqiGhostStop();
    bool isWuqiGhostRunning() const { return wuqiGhostTime != 0; }
    int risingTaps() const { return clickQishenNum; }

    std::string_view className() const override { return "SCBasicPerson"; }
    static const pf::Members<SCBasicPerson>& members();
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;
    static void registerClass(pf::ModuleClasses& classes);

protected:
    void hitLogic(const pf::Value& h_o, KGameSprite* gs, const pf::Value& p, const pf::Value& u_o, bool isPoint,
                  int hitNum, bool isNoHitCheck = false) override;
    void hitFin(const pf::Value& cs) override;
    // A launched person held at a scene border slams the wall (in place of
    // the person's rebound).
    void borderHandle() override;

private:
    void scConstruct();
    void delayHostPlay(const pf::Value& cs);
    void playHitEffect(const std::string& str);
    void backCamera();
    void bindCheck(const std::string& str, KGameSprite* gs);
    void wuqiGhostStep();
    void weaponTint();
    // The defence branch; true when the guard held (the hit ends there).
    bool defence(const pf::Value& h_o, KGameSprite& gs, const pf::Value& p, const pf::Value& u_o, bool isPoint,
                 int hitNum, bool isNoHitCheck, double now, int& breakLevel);
    // Sends "eventUnderAttack", logging a listener's error and going on.
    void sendUnderAttack(const pf::Value& record);
    void armRelease(const pf::Value& record);
    void laterCall(double& slot, double ms, void (SCBasicPerson::*f)());

    double pHitTime = NaN;
    std::weak_ptr<KGameSprite> pHitGs;
    double parentFyTime = NaN;
    double parentHitTime = NaN;
    double wuqiGhostTime = 0;
    int clickQishenNum = 0;
    double backCameraTimer_ = 0, releaseTimer_ = 0;
};
