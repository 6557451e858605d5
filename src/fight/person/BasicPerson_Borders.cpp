// BasicPerson: its place among others. The body-width box (type 1, area
// type 3) of the shown frame is the person's reach in x; after every
// horizontal move the person pushes the overlapping persons of its walking
// line apart by their weights and is held out of the scene's wall areas; a
// person knocked away into the scene border drops and rebounds. The player's
// controller may be of a class the game names.
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/media/KHitCheck.h"
#include "fight/combat/GameHitCheck.h"
#include "fight/hud/KContral.h"
#include "fight/person/BasicPerson.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/BoxRecords.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/NumberConversion.h"

using namespace fight_detail;
using pf::Value;

namespace {

// The last body-width record among the person's boxes, or null.
Value bodyWidthRecord(const Value& boxes) {
    const pf::Array* list = boxes.arrayPtr();
    if (!list) return Value::null();
    Value found = Value::null();
    for (const Value& o : list->items())
        if (boxType(o) == 1 && areaTypeOf(o) == 3) found = o;
    return found;
}

bool hasBoxes(const Value& boxes) { return boxes.arrayPtr() && boxes.arrayPtr()->length() > 0; }

}  // namespace

// ----- the body-width box -----

double BasicPerson::areaX() {
    try {
        const Value o = bodyWidthRecord(u_area2);
        if (!o.isObject() || !parent()) return x();
        const double mid = o.get("x").toNumber() + (pf::toInt32(o.get("w").toNumber()) >> 1);
        const double sx = getTransformationMatrix(parent()).transformPoint(mid, 0).x;
        return std::isnan(sx) ? x() : sx;
    } catch (const std::exception&) {
        return x();
    }
}

Value BasicPerson::getRejectArea() {
    if (isDie || !hasBoxes(u_area2)) return Value::null();
    const Value o = bodyWidthRecord(u_area2);
    return o.isObject() ? getFormatAreaObj(o) : Value::null();
}

// ----- push-apart and the scene's wall areas -----

void BasicPerson::checkBorder(double srcX, bool, double, KGameSprite* passKG) {
    const double now = wallClock();
    if (now == parentCheckBorderTime_ || isCheckBordering_) return;
    parentCheckBorderTime_ = now;
    if (!isSetWorld() || !hasBoxes(u_area2)) return;
    isCheckBordering_ = true;
    // The person may lose its last owner while the persons it pushes move.
    auto keep = sharedFromThis();
    try {
        KWorld* w = world();
        if (w && isCheckBorder && inLogicCheckBorder) {
            if (srcX == -1) srcX = areaX();
            bool blockedRight = false, blockedLeft = false;
            const std::vector<std::shared_ptr<KGameSprite>> others = w->persons;
            for (auto it = others.rbegin(); it != others.rend() && !isDisposing(); ++it) {
                auto* other = dynamic_cast<BasicPerson*>(it->get());
                if (!other || other == this || other == passKG || other->isDisposing()) continue;
                if (other->parent() != parent() || !other->isCheckBorder || !other->inLogicCheckBorder) continue;
                const bool sameGroup = other->group() == group();
                if (sameGroup) {
                    const bool hurt = other->isUnderAttack() || isUnderAttack();
                    if (!underAttackPush || !hurt) continue;
                }
                const Value theirs = other->getRejectArea();
                if (!theirs.isObject()) continue;
                const Value mine = getRejectArea();
                if (!mine.isObject() || !GameHitCheck::checkObject(mine, theirs)) continue;
                double k;
                if (other->isNoPush || other->isBinding) k = 1;
                else if (isNoPush) k = 0;
                else k = std::min(getWeightBl(*other) * 0.5, 1.0);
                const double o = std::abs(KHitCheck::crossX(mine.get("x").toNumber(), mine.get("x2").toNumber(),
                                                            theirs.get("x").toNumber(), theirs.get("x2").toNumber())) *
                                 (sameGroup ? 0.1 : 1);
                // +1: this person goes right and the other left; -1 the mirror.
                const int side = srcX >= other->areaX() ? 1 : -1;
                bool& blocked = side == 1 ? blockedRight : blockedLeft;
                const double share = blocked ? 0 : o * k;
                double untravelled = 0;
                if (share != 0) {
                    untravelled = std::abs(addOppsitMove(side * share, other));
                    if (untravelled != 0) blocked = true;
                }
                srcX = areaX();
                const double theirMove = o - share + untravelled;
                const double left = std::abs(other->addOppsitMove(-side * theirMove, this));
                if (left != 0 && !blocked) {
                    if (std::abs(addOppsitMove(side * left, other)) != 0) blocked = true;
                    srcX = areaX();
                }
            }
        }
        if (!isDisposing()) {
            const double back = checkWorldBorder(Value::null(), srcX);
            if (back != 0 && !std::isnan(back)) moveToX(x() + back, 0.2, this);
        }
    } catch (const std::exception& e) {
        Log::debug(std::string("isCheckBordering:") + e.what(), Log::ERROR);
    }
    isCheckBordering_ = false;
}

void BasicPerson::moveToX(double moveX, double time, KGameSprite* checkUser) {
    if (std::isnan(moveX) || moveX == x()) return;
    KGameSprite::moveToX(moveX, time, checkUser);
    if (checkUser != this && !isDisposing()) checkBorder(-1, false, 0.5, checkUser);
}

// ----- the bounce off the scene border -----

void BasicPerson::borderHandle() {
    if (getCurrLabel() != "击飞" || !kml || !kml->isMoveing) return;
    _isHoleMovie = false;
    gotoAndPlayLabel("击倒");
    if (isDisposing()) return;
    if (bodyWeight() >= 70)
        if (KWorld* w = world()) w->shake(3, timeScale());
    const double s = Util::powerScale;
    kml->setMovie(10 * s, -10 * s, 1 * s, 1 * s, 1, false);
}

// ----- the player's controller -----

std::shared_ptr<KContral> BasicPerson::makeController(const Value& libObj, int type) {
    auto self = std::static_pointer_cast<KGameSprite>(sharedFromThis());
    if (!Util::ContralClass.empty()) {
        // A class of the game's own is used only when it is a controller.
        try {
            if (const pf::ClassRecord* cls = Util::getClassByString(Util::ContralClass)) {
                const Value args[] = {Value(std::static_pointer_cast<pf::Host>(self)), libObj, Value::null(),
                                      Value(type)};
                if (auto made = std::dynamic_pointer_cast<KContral>(cls->construct(args).asHost())) return made;
            }
        } catch (const std::exception&) {
        }
    }
    return std::make_shared<KContral>(self, libObj, Value::null(), type);
}
