// BasicPerson: entry into a running fight and hiding from the scene.
//
// A monster that a script made enters with `fightInit`: with its entry
// label "战斗初始化" it appears somewhere in the view; otherwise it walks in
// from a side of the view that no other person stands outside of, away
// from the player and not locked by the scene (`lockPosition`). Sides:
// "lb"/"lt" left of the view on line 1/2, "rb"/"rt" right of it.
//
// Hiding a person takes it out of the scene's lists (no hits, no depth
// order, no camera) and out of the display tree; showing it again puts it
// back on line 1 where it stood.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "fight/hud/RoleInfo.h"
#include "fight/person/BasicPerson.h"
#include "fight/person/KAI.h"
#include "fight/scene/CameraLogic.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/LightShadow.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/Image.h"

using pf::Value;

namespace {

const std::vector<std::string> kAllSides = {"lb", "lt", "rb", "rt"};

void drop(std::vector<std::string>& sides, const std::string& side) {
    sides.erase(std::remove(sides.begin(), sides.end(), side), sides.end());
}

void dropLocked(std::vector<std::string>& sides, const Value& locked) {
    if (!locked.isObject()) return;
    for (const std::string& side : kAllSides)
        if (locked.has(std::string_view(side))) drop(sides, side);
}

// The side nearest the player's person goes, then the locked ones.
void dropPlayerAndLocked(std::vector<std::string>& sides, double left, double right, const Value& locked) {
    RoleInfo* role = RoleInfo::instance();
    if (auto user = role ? role->user() : nullptr) {
        const bool front = user->line() == 1;
        if (user->x() - left > right - user->x()) drop(sides, front ? "rb" : "rt");
        else drop(sides, front ? "lb" : "lt");
    }
    dropLocked(sides, locked);
}

}  // namespace

void BasicPerson::fightInit() {
    const std::shared_ptr<KWorld> world = KWorld::instance;
    if (isSetWorld() || !world) return;
    auto self = std::static_pointer_cast<BasicPerson>(sharedFromThis());
    const double left = world->cl ? world->cl->left() : world->getCameraLeft();
    const double right = world->cl ? world->cl->right() : world->getCameraRight();
    if (getIsExistLabel("战斗初始化")) {
        world->addPerson(self, Util::getRandom() < 0.5 ? 1 : 2);
        world->flushDepth();
        const double half = std::isnan(halfX) ? 0 : halfX;
        setX(left + half + (world->getCameraWidth() - width()) * Util::getRandom());
        _isHoleMovie = false;
        gotoAndPlayLabel("战斗初始化");
        if (Util::getRandom() < 0.5) turnLeft();
        else turnRight();
        return;
    }
    // Walking in from outside the view: the borders must not hold it.
    isCheckWorldBorder = false;
    isCheckBorder = false;
    std::vector<std::string> sides = kAllSides;
    for (const auto& p : world->persons) {
        if (!p || p.get() == this) continue;
        if (p->x() < left) drop(sides, p->line() == 1 ? "lb" : "lt");
        else if (p->x() > right) drop(sides, p->line() == 1 ? "rb" : "rt");
    }
    if (sides.empty()) sides = kAllSides;
    dropPlayerAndLocked(sides, left, right, world->lockPosition);
    if (sides.empty()) {
        sides = kAllSides;
        dropPlayerAndLocked(sides, left, right, world->lockPosition);
    }
    if (sides.empty()) {
        sides = kAllSides;
        dropLocked(sides, world->lockPosition);
    }
    if (sides.empty()) {
        Log::debug("目前四面都不能出怪，暂时不支持天上掉怪下来的逻辑,所以怪出不来 :(", Log::ERROR);
        return;
    }
    auto choices = Value::array();
    for (const std::string& side : sides) choices.asArray()->push(Value(side));
    const std::string side = Util::getRandomStr(choices).toString();
    const bool leftSide = side[0] == 'l';
    world->addPerson(self, side[1] == 'b' ? 1 : 2);
    setX(leftSide ? left - width() : right + width());
    getAi();
    if (auto ai = aiLogic()) ai->moveToXY(std::floor(left + (right - left) / 2), y());
}

void BasicPerson::setSpriteVisible(bool value) {
    if (!isSetWorld() || value == visible()) return;
    std::shared_ptr<KWorld> remembered;
    if (value) {
        remembered = visibleKW.lock();
        if (remembered) {
            const double px = x(), py = y();
            remembered->addPerson(std::static_pointer_cast<BasicPerson>(sharedFromThis()));
            setX(px);
            setY(py);
        }
    } else {
        remembered = KWorld::instance;
        visibleKW = remembered;
        if (remembered && parent()) {
            for (const auto& r : remembered->lightShadowV) {
                if (!r->sd) continue;
                auto found = r->sd->find(this);
                if (found == r->sd->end()) continue;
                try {
                    if (found->second.si && found->second.isCopy) found->second.si->removeFromParent(true);
                } catch (const std::exception&) {
                }
                r->sd->erase(found);
            }
            remembered->removeFollowCameraDisplay(this);
            remembered->removeProp(this);
            remembered->removeGameSprite(this);
            removeFromParent();
            remembered->flushShadows();
        }
        if (isCameraFollow) stopFollow();
        if (auto img = shadowImage()) img->removeFromParent(true);
        shadowImg = Value::null();
    }
    KGameSprite::setSpriteVisible(value);
    if (remembered) {
        remembered->flushDepth();
        if (value) flushShadowImg();
    }
}
