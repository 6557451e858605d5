// CheckFloorY: the floor search, leaving and dropping off a floor, riders
// kept on moving floors, and the script face.
#include "fight/sprite/CheckFloorY.h"

#include <cmath>

#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/media/KHitCheck.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/KGameSprite.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

using fight_detail::readNum;
using pf::Value;

namespace {

bool flag(const Value& o, std::string_view key) { return o.isObject() && o.get(key).toBoolean(); }

// The line of an area record; 0 when it serves both lanes.
int lineOf(const Value& o) {
    if (!o.isObject() || !o.has("line") || o.get("line").isNullish()) return 0;
    return o.get("line").toInt32();
}

std::shared_ptr<KGameSprite> ownerOf(const Value& record) {
    return record.isObject() ? record.get("kg").asHost<KGameSprite>() : nullptr;
}

}  // namespace

CheckFloorY::CheckFloorY(KGameSprite* sprite) : checkOffsetY(50 * Util::powerScale), kg(sprite) {}

std::vector<Value> CheckFloorY::sceneRecords(bool holes) const {
    std::vector<Value> out;
    KWorld* w = kg ? kg->world() : nullptr;
    if (!w) return out;
    // Groups from the last to the first; in a group the ids in the order
    // the scene filed them, each id's records from the last to the first.
    for (auto g = w->areaBorders.rbegin(); g != w->areaBorders.rend(); ++g) {
        const auto group = g->asObject();
        if (!group) continue;
        for (const auto& [id, value] : *group) {
            const pf::Array* list = value.arrayPtr();
            if (!list) {
                if (value.isObject() && flag(value, holes ? "hollow" : "isFloor")) out.push_back(value);
                continue;
            }
            const auto& items = list->items();
            for (auto r = items.rbegin(); r != items.rend(); ++r)
                if (flag(*r, holes ? "hollow" : "isFloor")) out.push_back(*r);
        }
    }
    return out;
}

double CheckFloorY::floorYOf(const Value& record) const {
    if (!ownerOf(record) && lineOf(record) == 0 && kg->line() == 1) return readNum(record, "y2", 0);
    return readNum(record, "y", 0);
}

bool CheckFloorY::holds(const Value& record) const {
    return record.isObject() && KHitCheck::checkHitX(readNum(record, "x", 0), readNum(record, "x2", 0), kg->x());
}

Value CheckFloorY::search(bool tolerant, double& floorY) {
    Value best = Value::null();
    double bestY = NaN;
    const double feet = kg->superY();
    auto consider = [&](const Value& record, double fy) {
        if (!holds(record)) return;
        if (feet <= fy) {
            if (best.isNull() || fy < bestY) {
                best = record;
                bestY = fy;
            }
        } else if (tolerant && feet - fy <= checkOffsetY && (best.isNull() || fy < bestY)) {
            best = record;
            bestY = fy;
        }
    };
    for (const Value& area : sceneRecords(false)) {
        if (!flag(area, "isFloor") || flag(area, "disable")) continue;
        if (lineOf(area) != 0 && lineOf(area) != kg->line()) continue;
        if (fallObj.isObject() && area.identity() == fallObj.identity()) continue;
        consider(area, floorYOf(area));
    }
    if (KWorld* w = kg->world()) {
        const auto sprites = w->worldSprites;
        for (auto it = sprites.rbegin(); it != sprites.rend(); ++it) {
            KGameSprite* owner = it->get();
            if (!owner || owner == kg || !owner->stage() || owner->line() != kg->line() || owner->isNoCheckFloor)
                continue;
            if (!owner->floorArr.isArray() || owner->floorArr.length() == 0) continue;
            const Value boxes = owner->floorBoxes();
            const auto& items = boxes.arrayPtr()->items();
            for (auto b = items.rbegin(); b != items.rend(); ++b) consider(*b, readNum(*b, "y", 0));
        }
    }
    floorY = bestY;
    return best;
}

void CheckFloorY::leave() {
    if (!kg->currFloor.isObject()) {
        kg->currFloor = Value::null();
        return;
    }
    if (pf::Array* riders = kg->currFloor.get("parr").arrayPtr()) {
        auto self = kg->sharedFromThis();
        auto& items = riders->items();
        std::erase_if(items, [&](const Value& v) { return v.asHost().get() == self.get(); });
    }
    kg->currFloor = Value::null();
}

void CheckFloorY::fallAction(bool forced) {
    if (kg->isUnderAttack()) {
        kg->fallFun();
        return;
    }
    if (forced || !kg->isFly()) {
        kg->checkFallAction();
        if (!kg->isDisposing()) kg->fallFun();
    }
}

void CheckFloorY::check(bool isCheckFloor, bool, bool isCheckHollow) {
    if (!kg || kg->isDisposing() || kg->isJumpLineing) return;
    const Value cur = kg->currFloor;
    if (cur.isObject()) {
        auto owner = ownerOf(cur);
        if ((owner && owner->line() != kg->line()) || (lineOf(cur) != 0 && lineOf(cur) != kg->line())) {
            leave();
            check(true);
            return;
        }
    }
    const bool outer = !ischeckFloorYing;
    try {
        if (kg->kml) kg->kml->floorNum = 0;
        kg->currFallAO = Value::null();
        ischeckFloorYing = true;
        bool done = false;
        if (kg->jumpY() != 0 || isCheckFloor) {
            double fy = NaN;
            const Value found = search(!isCheckHollow, fy);
            if (found.isObject()) {
                if (found.identity() != kg->currFloor.identity() || !kg->currFloor.isObject()) {
                    leave();
                    updateY(Value::null(), fy, true);
                    kg->currFloor = found;
                    isModifyFloor = true;
                    Value riders = found.get("parr");
                    if (!riders.isArray()) {
                        riders = Value::array();
                        found.set("parr", riders);
                    }
                    riders.arrayPtr()->push(pf::hostOrNull(kg->sharedFromThis()));
                    if (!kg->isFly() && !isNoSetOffsetX) offsetX = kg->x() - readNum(found, "x", 0);
                }
                done = true;
            } else if (kg->currFloor.isObject() && holds(kg->currFloor)) {
                updateY(kg->currFloor);
                done = true;
            } else {
                leave();
            }
        } else if (kg->currFloor.isObject() && !holds(kg->currFloor)) {
            leave();
            ischeckFloorYing = !outer;
            check(true);
            return;
        }
        if (!done && !kg->isDisposing()) {
            // The shadow shows again once the sprite is over a floor.
            if (isCheckHollow && !kg->currFloor.isObject()) {
                bool hole = false;
                for (const Value& area : sceneRecords(true)) {
                    if (!flag(area, "hollow") || flag(area, "disable")) continue;
                    if (lineOf(area) != 0 && lineOf(area) != kg->line()) continue;
                    if (!holds(area)) continue;
                    hole = true;
                    check(true, false, false);
                    if (!kg->currFloor.isObject() && !kg->isDisposing()) {
                        kg->currFallAO = area;
                        if (kg->kml) kg->kml->floorNum = NaN;
                        currFloorY = NaN;
                        // Any sprite over a hole drops into it (not only
                        // persons): nothing else would hold it up.
                        if (!kg->isUnderAttack() && !kg->isFly()) kg->checkFallAction();
                        if (!kg->isDisposing()) kg->fallFun(30, false);
                    }
                    break;
                }
                if (!hole && isModifyFloor && !kg->isDisposing()) {
                    KWorld* w = kg->world();
                    if (w) {
                        currFloorY = kg->line() == 1 ? w->line1 : w->line2;
                        if (kg->floorY() != currFloorY) {
                            const bool wasFly = kg->isFly();
                            const double d = kg->floorY() - currFloorY;
                            kg->setFloorY(currFloorY);
                            if (kg->getCurrLabel() && d < 0) {
                                kg->jumpY(kg->jumpY() + d);
                                if (!wasFly) fallAction(true);
                                else kg->fallFun();
                            }
                        }
                    }
                }
            }
        }
    } catch (const std::exception& e) {
        Log::debug(std::string("checkFloorYErr:") + e.what());
    }
    if (outer) ischeckFloorYing = false;
}

void CheckFloorY::fall(const Value& fo) {
    fallObj = fo;
    leave();
    check(true);
    fallObj = Value::null();
}

void CheckFloorY::updateX(bool isTurnDir, const Value& box) {
    try {
        const Value floor = box.isObject() ? box : kg->currFloor;
        if (isNoUpdateX || !floor.isObject() || kg->isFly() || std::isnan(offsetX)) return;
        isNoSetOffsetX = true;
        if (isTurnDir) offsetX = readNum(floor, "w", 0) - offsetX;
        kg->moveToX(readNum(floor, "x", 0) + offsetX);
        isNoSetOffsetX = false;
        offsetX = kg->x() - readNum(floor, "x", 0);
    } catch (const std::exception&) {
        isNoSetOffsetX = false;
    }
}

void CheckFloorY::updateY(const Value& ao, double floorY, bool isAutoCheckAction) {
    if (std::isnan(floorY) && ao.isObject()) floorY = floorYOf(ao);
    if (std::isnan(floorY)) return;
    const bool wasFly = isAutoCheckAction && kg->isFly();
    const double d = kg->floorY() - floorY;
    const bool guard = ischeckFloorYing;
    ischeckFloorYing = true;
    kg->setFloorY(floorY);
    currFloorY = floorY;
    if (isAutoCheckAction) {
        double j = kg->jumpY() + d;
        // The sprite hangs one unit above the new floor; the integrator lands it.
        if (j > 0) j = -1;
        kg->jumpY(j);
        ischeckFloorYing = guard;
        if (!wasFly && !kg->isDisposing()) fallAction(true);
        return;
    }
    kg->jumpY(0);
    ischeckFloorYing = guard;
    KWorld* w = kg->world();
    if (w && kg->floorY() - kg->height() >= w->height()) {
        Log::debug("跟随电梯掉落销毁");
        kg->dispatchEventWith(KGameSprite::EVENT_FALL_DIE, false, ao);
        kg->dispose();
    }
}

bool CheckFloorY::isFalling() const { return kg && kg->currFallAO.isObject(); }

void CheckFloorY::dispose() {
    if (kg) leave();
    kg = nullptr;
}

const pf::Members<CheckFloorY>& CheckFloorY::members() {
    static const auto table = [] {
        using C = CheckFloorY;
        return pf::Members<C>()
            .field("offsetX", [](const C& c) { return Value(c.offsetX); },
                   [](C& c, const Value& v) { c.offsetX = v.toNumber(); })
            .field("currFloorY", [](const C& c) { return Value(c.currFloorY); })
            .field("isNoUpdateX", [](const C& c) { return Value(c.isNoUpdateX); },
                   [](C& c, const Value& v) { c.isNoUpdateX = v.toBoolean(); })
            .field("isModifyFloor", [](const C& c) { return Value(c.isModifyFloor); },
                   [](C& c, const Value& v) { c.isModifyFloor = v.toBoolean(); })
            .method("check",
                    [](C& c, const pf::Args& a) {
                        if (c.kg) c.check(a.boolean(0), a.boolean(1), a.boolean(2, true));
                        return Value::null();
                    })
            .method("fall",
                    [](C& c, const pf::Args& a) {
                        if (c.kg) c.fall(a.at(0));
                        return Value::null();
                    })
            .method("updateX",
                    [](C& c, const pf::Args& a) {
                        if (c.kg) c.updateX(a.boolean(0));
                        return Value::null();
                    })
            .method("updateY", [](C& c, const pf::Args& a) {
                if (c.kg) c.updateY(a.at(0), a.num(1), a.boolean(2, true));
                return Value::null();
            });
    }();
    return table;
}

PF_MEMBERS_HOST(CheckFloorY, pf::Host)
