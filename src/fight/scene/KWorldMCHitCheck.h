#pragma once
// KWorldMCHitCheck: attacks against the hittable objects of the scene's
// movies (area records whose ids hold "挨打"). A hit sends
// "EVENT_ATTACK_WORLD" on the attacker, tells the script of the area's
// clip (`onHit`) and may make the attacker play a label or turn; repeated
// hits of one attacker's box on one object are limited in time (`hi`, 500
// ms by default) and in number (`onHit.mhn`). The scene's hit check makes
// one on first use.
#include <memory>
#include <string>
#include <vector>

#include "platform/dyn/Value.h"

class KWorld;
class KGameSprite;

class KWorldMCHitCheck {
public:
    explicit KWorldMCHitCheck(KWorld* world) : world_(world) {}

    // The box (x, y)-(x2, y2), or the point (x, y) when x2 and y2 are both
    // 0, of attacker gs with box h_o against area record ao; true on a hit.
    bool check(double x, double y, double x2, double y2, const pf::Value& h_o, KGameSprite* gs, const pf::Value& ao,
               double hi);
    void dispose();
    std::size_t recordCount() const { return records_.size(); }

    // The hit sequence played at a hit point of an object in the area's
    // movie: the attacker halts, the hit clip and sound play at the point in
    // the attacker's layer (the area's own `hsn`, `due`, `dus` apply).
    static void hitEffect(KGameSprite& gs, const pf::Value& h_o, const pf::Value& ao, double x, double y,
                          const std::string& mcName, int num);

private:
    struct Record {
        std::weak_ptr<KGameSprite> gs;
        pf::Value ao, h_o;
        double hitTime = 0;
        int hitNum = 0;
    };
    KWorld* world_;
    std::vector<Record> records_;
};
