#pragma once
// The boxes of the hit pass in the coordinates of a walking-line layer, and
// the records of an attacker's pass list.
#include <limits>
#include <memory>
#include <unordered_map>

#include "platform/dyn/Value.h"

class KGameSprite;

// A frame box normalised into the sprite's parent: x <= x2, y <= y2; `o` is
// the raw record it came from.
struct AreaBox {
    double x = 0, y = 0, x2 = 0, y2 = 0, w = 0, h = 0;
    pf::Value o;
};

// What sorting a frame's boxes reads of a record (boxKindOf, BoxRecords.h).
struct BoxKind {
    bool plain = false;  // a plain object (nothing else is read)
    bool typed = false;  // a body box: `type` set
    int type = 0, areaType = 0;
    bool floor = false, mask = false, showCon = false;
    bool operator==(const BoxKind&) const = default;
};

// What a pass and a check read of an attack record (attackOptionsOf,
// BoxRecords.h). `onHit` points into the record: read it before anything
// can change the record.
struct AttackOptions {
    bool typed = false;  // `type` set: no attack box
    bool ohac = false, checkMe = false, isCross = false, ocp = false, p = false, past = false, nhc = false;
    int htype = 0;  // "1": only targets on the ground, "2": only in the air
    const pf::Value* onHit = nullptr;
};

// Whether the point (x2 = y2 = 0, edges included) or the rectangle (touching
// edges not counted) reaches the box from (bx, by) to (bx2, by2): the span
// tests of KHitCheck (checkHitPoint2, checkIsHit), written out.
inline bool reachesBox(double x, double y, double x2, double y2, double bx, double by, double bx2, double by2) {
    if (x2 == 0 && y2 == 0) return !(x < bx || x > bx2 || y < by || y > by2);
    return (x < bx ? x2 > bx : bx2 > x) && (y < by ? y2 > by : by2 > y);
}

// One entry of an attacker's pass list: a landed hit carries its wall-clock
// time, a tested miss only the count of earlier hits.
struct HitRecord {
    std::weak_ptr<KGameSprite> kgs;
    pf::Value o = pf::Value::null();
    double hitTime = std::numeric_limits<double>::quiet_NaN();
    int hitNum = 0;
    bool landed() const { return hitTime == hitTime; }
};

// An attacker's pass list: at most one record a target (a test takes the
// target's record over and leaves the new one). Keyed by the target; a
// record whose target has gone is no record. A record taken out keeps its
// place in the map (empty), so that a target tested on every frame costs no
// allocation.
class PassList {
public:
    HitRecord* find(const KGameSprite* kg) {
        auto it = records_.find(kg);
        if (it == records_.end() || !it->second.live) return nullptr;
        if (it->second.kgs.expired()) {
            drop(it->second);
            return nullptr;
        }
        return &it->second;
    }
    // Takes out a record that find answered.
    void erase(HitRecord* r) { drop(static_cast<Slot&>(*r)); }
    const HitRecord* of(const KGameSprite* kg) const {
        auto it = records_.find(kg);
        return it == records_.end() || !it->second.live || it->second.kgs.expired() ? nullptr : &it->second;
    }
    void erase(const KGameSprite* kg) {
        auto it = records_.find(kg);
        if (it != records_.end() && it->second.live) drop(it->second);
    }
    void put(const KGameSprite* kg, HitRecord r) {
        Slot& s = records_[kg];
        static_cast<HitRecord&>(s) = std::move(r);
        if (!s.live) {
            s.live = true;
            ++live_;
        }
    }
    void clear() {
        records_.clear();
        live_ = 0;
    }
    std::size_t size() const { return live_; }
    // Calls f with each target whose record is live.
    template <class F>
    void forEachTarget(F&& f) const {
        for (const auto& [kg, s] : records_)
            if (s.live && !s.kgs.expired()) f(kg);
    }
    int landedCount() const {
        int n = 0;
        for (const auto& [kg, s] : records_) n += s.live && s.landed() ? 1 : 0;
        return n;
    }

private:
    struct Slot : HitRecord {
        bool live = false;
    };
    void drop(Slot& s) {
        s.live = false;
        static_cast<HitRecord&>(s) = HitRecord{};
        --live_;
    }
    std::unordered_map<const KGameSprite*, Slot> records_;
    std::size_t live_ = 0;
};
