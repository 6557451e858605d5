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
// record whose target has gone is no record.
class PassList {
public:
    HitRecord* find(const KGameSprite* kg) {
        auto it = records_.find(kg);
        if (it == records_.end()) return nullptr;
        if (it->second.kgs.expired()) {
            records_.erase(it);
            return nullptr;
        }
        return &it->second;
    }
    const HitRecord* of(const KGameSprite* kg) const {
        auto it = records_.find(kg);
        return it == records_.end() || it->second.kgs.expired() ? nullptr : &it->second;
    }
    void erase(const KGameSprite* kg) { records_.erase(kg); }
    void put(const KGameSprite* kg, HitRecord r) { records_[kg] = std::move(r); }
    void clear() { records_.clear(); }
    std::size_t size() const { return records_.size(); }
    // Calls f with each target whose record is live.
    template <class F>
    void forEachTarget(F&& f) const {
        for (const auto& [kg, r] : records_)
            if (!r.kgs.expired()) f(kg);
    }
    int landedCount() const {
        int n = 0;
        for (const auto& [kg, r] : records_) n += r.landed() ? 1 : 0;
        return n;
    }

private:
    std::unordered_map<const KGameSprite*, HitRecord> records_;
};
