// Floor items, drop bags and the icons of picked-up items; see the header.
#include "fight/combat/ShowPropLogic.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/combat/ShowMoneyLogic.h"
#include "fight/hud/KFightUI.h"
#include "fight/hud/RoleInfo.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/BoxRecords.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/TextureValue.h"

namespace {

using pf::Value;
// Gap between two icons leaving a bag. It equals the icon's rise of one second, so one has
// finished rising as the next begins.
constexpr double kIconStepMs = 1000;
constexpr double kFadeSeconds = 0.5;
constexpr std::uint32_t kFightItemGlow = 1892871;

double now() { return KSetTimeout::getInstance().getNow(); }

// Hands the clock a shared pointer to the item or icon itself. An object already on the clock is
// not added again, so fadeOut can call this whether or not the item is still ticking.
void onClock(const std::shared_ptr<pf::gpu::Animatable>& a) {
    if (pf::gpu::Juggler* c = KMovieClip::animationClock(); c && !c->contains(a.get())) c->add(a);
}
void offClock(const pf::gpu::Animatable* a) {
    if (pf::gpu::Juggler* c = KMovieClip::animationClock()) c->remove(a);
}

// Null when the table cannot be read; show then skips every entry that is not equipment.
Value itemTable() {
    try {
        return KAssetManager::getInstance().readJson("/res/" + Util::vmDir + "/daojubiao.jobj");
    } catch (const std::exception&) {
        return Value::null();
    }
}

// Read on first use and kept in the role record. After a failed read the record holds no object,
// so the next call tries again, and callers must be ready for a value that is no table.
Value equipmentTable() {
    RoleInfo& role = RoleInfo::getInstance();
    if (!role.wuqi.isObject()) {
        try {
            role.wuqi = KAssetManager::getInstance().readJson("/res/" + Util::vmDir + "/wuqizhuangbeibiao.jobj");
        } catch (const std::exception&) {
        }
    }
    return role.wuqi;
}

// Missing fields become an empty string, so the callers can test for absence with empty().
std::string text(const Value& v) { return v.isNullish() ? std::string() : v.toString(); }

// White stands for no tint: an empty or unreadable colour gives it, and tint then leaves the
// picture alone.
std::uint32_t tintOf(const std::string& hex) {
    if (hex.empty()) return 0xFFFFFF;
    const double c = Util::formatColor(hex);
    return std::isnan(c) ? 0xFFFFFF : static_cast<std::uint32_t>(c) & 0xFFFFFF;
}

// The item library "prop/<name>.kmc", loaded or queued; the answer gets it
// (null when it did not load). Names that are not one file name are refused.
void withItemLibrary(const std::string& name, std::function<void(const Value&)> answer) {
    // The answer is called even for a refused name, because an opened bag counts the answers to
    // know when it may fade.
    if (!fight_detail::safeName(name)) {
        if (!name.empty()) Log::debug("道具库名不合法:" + name, Log::ERROR);
        answer(Value::null());
        return;
    }
    KAssetManager& assets = KAssetManager::getInstance();
    // For a library already in memory the answer runs before this function returns, so callers
    // must have their state ready beforehand.
    if (const Value lib = assets.getLibObj(name + ".kmc"); lib.isObject()) {
        answer(lib);
        return;
    }
    assets.addLoad(name + ".kmc", Value("prop"), pf::Fn::make([answer](const Value& lib, const Value&) {
                       answer(lib.isObject() ? lib : Value::null());
                       return Value();
                   }));
    assets.loadStart();
}

// Colours the display and everything nested in it, since a clip's pictures can sit several
// containers deep.
void tint(pf::gpu::DisplayObject& d, std::uint32_t colour) {
    if (colour == 0xFFFFFF) return;
    if (auto* mesh = dynamic_cast<pf::gpu::Mesh*>(&d)) mesh->setColor(colour);
    if (auto* box = dynamic_cast<pf::gpu::DisplayObjectContainer*>(&d))
        for (int i = 0; i < box->numChildren(); ++i) tint(*box->getChildAt(i), colour);
}

// Reports the number of entries in the list, not the sum of their num fields.
void flushHud() {
    if (KFightUI* ui = KFightUI::instance())
        ui->flushPropLen(ShowPropLogic::getPropV.isArray() ? static_cast<int>(ShowPropLogic::getPropV.length()) : 0);
}

}  // namespace

namespace loot {

// Falls back to 1 for NaN, zero or a negative scale, which would freeze or reverse the throws that
// are multiplied by it.
double powerScale() { return std::isnan(Util::powerScale) || Util::powerScale <= 0 ? 1 : Util::powerScale; }

// The sprite's own parent comes first. A dead sprite already taken off the stage uses the world's
// monster layer; otherwise the result is null and the callers show nothing.
std::shared_ptr<pf::gpu::DisplayObjectContainer> layerOf(KGameSprite& kg) {
    if (auto* p = kg.parent())
        return std::static_pointer_cast<pf::gpu::DisplayObjectContainer>(p->sharedFromThis());
    KWorld* w = kg.world();
    if (w && kg.isDie && w->mosterSp) return w->mosterSp;
    return nullptr;
}

// Half the standing height above the feet, moved along with a jump. With y 500, jumpY -40,
// waitHeight 120 and scaleY 1 it gives 400. A height measured from the display has its scale
// divided out first, as scaleY is multiplied in again; the max avoids a division by zero.
double launchY(KGameSprite& kg) {
    const double sy = kg.scaleY();
    const double wait = std::isnan(kg.waitHeight) ? kg.height() / std::max(1e-9, std::abs(sy)) : kg.waitHeight;
    return std::floor(kg.y() + kg.jumpY() - wait / 2 * sy);
}

std::shared_ptr<pf::gpu::DisplayObject> effectImage(const std::string& name, double size, std::uint32_t fallback) {
    auto texture = TextureValue::of(KAssetManager::getInstance().getLibTexture(Value("effect"), name));
    std::shared_ptr<pf::gpu::Quad> q;
    if (texture) q = std::make_shared<pf::gpu::Image>(texture);
    else q = std::make_shared<pf::gpu::Quad>(size, size, fallback);
    // The pivot is in unscaled units, so it is taken from the local size. The scale then brings
    // the width to the wanted size: a picture 200 wide asked for at 50 gets 0.25 and keeps its
    // proportions.
    q->setPivotX(std::floor(q->localWidth() / 2));
    q->setPivotY(std::floor(q->localHeight() / 2));
    if (q->localWidth() > 0) q->setScale(size / q->localWidth());
    q->setTouchable(false);
    return q;
}

}  // namespace loot

// ----- KProp -----

KProp::KProp(const Value& libObj, const std::string& mcName) {
    if (libObj.isObject()) clip_ = KMovieClip::create(libObj, mcName);
    if (clip_) {
        addChild(clip_);
    } else {
        // A bag or item without its picture still lies on the floor.
        auto q = std::make_shared<pf::gpu::Quad>(48, 40, 0xB07A3A);
        // The middle of the bottom edge, so that y is where the marker touches the floor.
        q->setPivotX(24);
        q->setPivotY(40);
        marker_ = q;
        addChild(q);
    }
    setTouchable(false);
}

KProp::~KProp() = default;

double KProp::heightOf() const { return height(); }

void KProp::playLabel(const std::string& label) {
    if (clip_ && clip_->getIsExistLabel(label)) clip_->gotoAndPlayLabel(label);
}

// Throws the item, once. Position, floor and parent have to be set before, because the shadow is
// placed from them and the half width used by check is measured here.
void KProp::start() {
    if (started_) return;
    started_ = true;
    const double ps = loot::powerScale();
    xp_ = (Util::getRandom() * 6 + 6) * ps;
    yp_ = (Util::getRandom() * -20 - 20) * ps;
    zl_ = (Util::getRandom() * 2 + 1) * ps;
    if (Util::getRandom() < 0.5) setScaleX(-std::abs(scaleX()));
    xp_ *= dir;
    dir = -dir;
    srcyp_ = yp_;
    if (KWorld* w = KWorld::instance.get(); w && w->floorSp) {
        auto s = loot::effectImage("阴影", std::max(1.0, width()), 0x000000);
        // Dividing height by the present scale gives the unscaled height, so the shadow ends up 50
        // units tall whatever its width. An unscaled height of 100 at power scale 1 gives 0.5.
        s->setScaleY(50 * loot::powerScale() / std::max(1.0, s->height() / std::abs(s->scaleY())));
        s->setAlpha(0.5);
        s->setX(x());
        s->setY(floor);
        w->floorSp->addChild(s);
        shadow_ = s;
    }
    playLabel("空中");
    hw_ = std::floor(width() / 2);
    onClock(std::dynamic_pointer_cast<pf::gpu::Animatable>(sharedFromThis()));
}

void KProp::advanceTime(double seconds) {
    if (disposed_) return;
    // A running fade is marked by fadeLeft_ not being negative. It is handled before the done_
    // test, because items usually fade after they have come to rest. The shadow keeps half the
    // item's alpha.
    if (fadeLeft_ >= 0) {
        fadeLeft_ -= seconds;
        const double a = std::max(0.0, fadeLeft_ / kFadeSeconds);
        setAlpha(a);
        if (shadow_) shadow_->setAlpha(a * 0.5);
        if (fadeLeft_ <= 0) {
            removeFromParent();
            dispose();
            return;
        }
    }
    if (done_) return;
    setX(x() + xp_);
    setY(y() + yp_);
    if (KWorld* w = KWorld::instance.get()) {
        const double half = width() / 2;
        // The item bounces off the scene's borders and is set back inside, otherwise it could turn
        // round again on the next tick and stick. With the border at 0 and a width of 40, x 15
        // becomes 20. A NaN border means no wall.
        if (!std::isnan(w->leftBorder) && x() - half < w->leftBorder) {
            xp_ = -xp_;
            setX(w->leftBorder + half);
        } else if (!std::isnan(w->rightBorder) && x() + half > w->rightBorder) {
            xp_ = -xp_;
            setX(w->rightBorder - half);
        }
    }
    yp_ += zl_;
    if (shadow_) {
        shadow_->setX(x());
        shadow_->setY(floor);
    }
    if (y() < floor) return;
    setY(floor);
    const double t = now();
    if (t - lastLand_ < kSettleMs) {
        done_ = true;
        return;
    }
    // lastLand_ far below any clock time means the item has not touched the floor yet.
    const bool first = lastLand_ < -1e299;
    lastLand_ = t;
    yp_ = srcyp_ * 0.3;
    srcyp_ = yp_;
    xp_ *= 0.3;
    // From the first landing on the item can be caught, even while it still bounces. Items other
    // than type 3 also get a timer that opens them if the player does not come; the weak pointer
    // lets an item vanish before it fires.
    if (first && !isCheckClick && !opened_) {
        playLabel("落地");
        if (clip_)
            if (auto glow = clip_->getChildByName("外发光")) glow->setBlendMode("add");
        isCheckClick = true;
        if (type == 0 || type != 3) {
            std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
            autoOpenId_ = KSetTimeout::getInstance().setTimeout(
                [weak] {
                    if (auto self = std::dynamic_pointer_cast<KProp>(weak.lock())) self->open();
                },
                kAutoOpenMs);
        }
    }
}

// Opens the item if the sprite at cx reaches it. open can dispose the item, so the caller has to
// hold a shared pointer during the call.
bool KProp::check(double cx, double jumpY, const std::shared_ptr<KGameSprite>& d) {
    if (!isCheckClick || opened_ || disposed_) return false;
    // A jump as high as the item passes over it: with a height of 40, jumpY -50 misses and -30 can
    // still catch.
    if (-jumpY >= heightOf()) return false;
    bool inReach = std::abs(cx - x()) <= hw_;
    // Type 1 also accepts the near edge of the sprite's body. For an item at 100 with half width
    // 20 and a sprite at 150 with halfX 40, the centre is 50 away but the edge at 110 is only 10
    // away.
    if (!inReach && type == 1 && d) {
        const double half = std::isnan(d->halfX) ? 0 : d->halfX;
        const double edge = d->x() > x() ? d->x() - half : d->x() + half;
        inReach = std::abs(edge - x()) <= hw_;
    }
    if (!inReach) return false;
    open(d);
    return true;
}

// Waits afterMs, then lets advanceTime run the fade, which ends in dispose.
void KProp::fadeOut(double afterMs) {
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    fadeId_ = KSetTimeout::getInstance().setTimeout(
        [weak] {
            auto self = std::dynamic_pointer_cast<KProp>(weak.lock());
            if (!self || self->disposed_) return;
            self->fadeId_ = 0;
            self->fadeLeft_ = kFadeSeconds;
            onClock(std::dynamic_pointer_cast<pf::gpu::Animatable>(self));
        },
        afterMs);
}

// Sends one icon out of the item. The icon has to be on the layer before start, which takes its
// present y as the base of the rise.
void KProp::addIcon(const Value& lib, const Value& entry, double delayMs, std::uint32_t colour, bool glow) {
    auto* layer = parent();
    if (!layer) return;
    auto ico = std::make_shared<KPropIco>(lib, entry);
    ico->openD = openD_;
    ico->delayNum = delayMs;
    if (glow) ico->pcolor = kFightItemGlow;
    tint(*ico, colour);
    ico->setX(x());
    ico->setY(y() - std::floor(height() / 2));
    layer->addChild(ico);
    ico->start();
}

void KProp::open(const std::shared_ptr<pf::gpu::DisplayObject>& opener) {
    // Either the player or the timer may open the item, whichever comes first; the timer is
    // stopped so that it does not fire later.
    if (KSetTimeout* t = KSetTimeout::instance(); t && autoOpenId_ != 0) t->clearTimeout(autoOpenId_);
    autoOpenId_ = 0;
    if (opened_ || disposed_) return;
    std::shared_ptr<pf::gpu::DisplayObject> d = opener;
    // The timer names no opener, so the player is taken, if there is one.
    if (!d) d = RoleInfo::instance() ? RoleInfo::instance()->user() : nullptr;
    openD_ = d;
    opened_ = true;
    isCheckClick = false;
    // Keeps the item alive to the end of this method: forget and removeFromParent can drop the
    // other references to it.
    const std::shared_ptr<pf::gpu::DisplayObject> keep = sharedFromThis();
    ShowPropLogic::getInstance().forget(this);
    if (type == 0) {
        // A bag: its entries fly out one a second, then it fades.
        delayNum_ = 0;
        const auto entries = obj.asArray();
        std::vector<Value> list = entries ? entries->items() : std::vector<Value>{};
        // Set to the full count before the loop, because a loaded library answers at once.
        // Counting up inside the loop would let the first answer reach zero and start the fade too
        // early.
        pending_ = static_cast<int>(list.size());
        std::weak_ptr<pf::gpu::DisplayObject> weak = keep;
        for (std::size_t i = list.size(); i-- > 0;) {
            const Value entry = list[i];
            const Value row = entry.get("mo");
            withItemLibrary(text(row.get("model")), [weak, entry, row](const Value& lib) {
                auto self = std::dynamic_pointer_cast<KProp>(weak.lock());
                if (!self || self->disposed_) return;
                const int n = std::max(1, entry.get("num").toInt32());
                // One icon for each piece, in the order the libraries arrive. Entries with num 2
                // and 1 give delays of 0, 1000 and 2000 ms, and the bag starts to fade after 3000
                // ms.
                for (int k = 0; k < n; ++k) {
                    self->addIcon(lib, entry, self->delayNum_, tintOf(text(entry.get("color"))),
                                  row.get("type").toInt32() == 4);
                    self->delayNum_ += kIconStepMs;
                }
                if (--self->pending_ == 0) self->fadeOut(self->delayNum_);
            });
        }
        // With no entries there is no answer to start the fade, so it is started here; a bag can
        // hold coins alone.
        if (list.empty()) fadeOut(500);
        if (coin > 0) {
            // The monster may be gone by now; the coins then fly without its fight data.
            auto owner = kg.lock();
            ShowMoneyLogic::getInstance().show(*this, coin, owner.get());
        }
        playLabel("打开");
        return;
    }
    if (type != 3) {
        // A floor item becomes its icon at once.
        if (d && parent()) {
            // The icon reuses the library of the item's clip and takes its place, so it has to be
            // made before the item leaves its parent.
            auto ico = std::make_shared<KPropIco>(clip_ ? clip_->libObj() : Value::null(), obj);
            ico->openD = d;
            tint(*ico, tintOf(text(obj.get("color"))));
            ico->setX(x());
            ico->setY(y() - std::floor(height() / 2));
            parent()->addChild(ico);
            ico->start();
        }
        removeFromParent();
        dispose();
        return;
    }
    // Used on the spot: its skills run on the picker.
    if (clip_ && clip_->getIsExistLabel("打开")) playLabel("打开");
    else fadeOut(0);
    // An opener that is no fighting sprite gets no skill. A failing skill is ignored, and the item
    // still counts as opened.
    if (auto picker = std::dynamic_pointer_cast<KGameSprite>(d)) {
        try {
            picker->execSkillById(obj.get("skillID"));
        } catch (const std::exception&) {
        }
    }
}

// The first call stops the timers, removes the shadow and takes the item off the clock and out of
// the catch list; further calls reach only the base class.
void KProp::dispose() {
    if (disposed_) {
        Sprite::dispose();
        return;
    }
    disposed_ = true;
    if (KSetTimeout* t = KSetTimeout::instance()) {
        if (autoOpenId_ != 0) t->clearTimeout(autoOpenId_);
        if (fadeId_ != 0) t->clearTimeout(fadeId_);
    }
    autoOpenId_ = fadeId_ = 0;
    if (shadow_) {
        shadow_->removeFromParent();
        shadow_->dispose();
        shadow_.reset();
    }
    offClock(this);
    ShowPropLogic::getInstance().forget(this);
    Sprite::dispose();
}

// ----- KPropIco -----

namespace {
constexpr double kRiseSeconds = 1;
}

KPropIco::KPropIco(const Value& libObj, const Value& o) : obj(o) {
    std::shared_ptr<pf::gpu::DisplayObject> look;
    if (libObj.isObject()) look = KMovieClip::create(libObj);
    if (!look) look = loot::effectImage("glow", 48, 0xFFE080);
    addChild(look);
    setTouchable(false);
}

KPropIco::~KPropIco() = default;

// Call after x, y, delayNum and the parent are set. The icon stays invisible until its delay has
// passed.
void KPropIco::start() {
    startAt_ = now() + delayNum;
    riseFrom_ = y();
    setAlpha(0);
    onClock(std::dynamic_pointer_cast<pf::gpu::Animatable>(sharedFromThis()));
}

void KPropIco::advanceTime(double seconds) {
    if (arrived_) return;
    if (now() < startAt_) return;
    const double ps = loot::powerScale();
    if (!risen_) {
        // Fades in while rising, overshooting a little at the top.
        t_ = std::min(kRiseSeconds, t_ + seconds);
        const double p = t_ / kRiseSeconds - 1;
        const double back = 1 + p * p * (2.70158 * p + 1.70158);
        setAlpha(std::min(1.0, t_ / kRiseSeconds * 2));
        setY(riseFrom_ - 100 * ps * back);
        if (t_ >= kRiseSeconds) risen_ = true;
        return;
    }
    // Looked up on every tick, so the icon follows a moving target. If the opener is gone it turns
    // to the player, and without one it flies upwards.
    auto target = openD.lock();
    if (!target && RoleInfo::instance()) target = RoleInfo::instance()->user();
    double tx = x(), ty = y() - 400 * ps;
    if (auto kg = std::dynamic_pointer_cast<KGameSprite>(target)) {
        tx = kg->x();
        ty = loot::launchY(*kg);
    } else if (target) {
        tx = target->x() + target->width() / 2;
        ty = target->y() + target->height() / 2;
    }
    speed_ += 2 * ps;
    const double dx = tx - x(), dy = ty - y();
    const double dist = std::hypot(dx, dy);
    // Ending once the rest is within one step prevents overshooting and keeps a zero distance out
    // of the division below. Without a target the goal stays 400 units ahead and is not reached,
    // so the growing speed ends the flight instead.
    if (dist <= speed_ || (!target && speed_ > 60 * ps)) {
        arrived_ = true;
        offClock(this);
        removeFromParent();
        dispose();
        return;
    }
    setX(x() + dx / dist * speed_);
    setY(y() + dy / dist * speed_);
    // Shrinks by one percent a tick, down to 0.3.
    setScale(std::max(0.3, scaleY() * 0.99));
}

// The item is handed to the HUD here and not on arrival, so an icon removed early still delivers
// it. given_ limits this to one piece, as a bag sends one icon per piece.
void KPropIco::dispose() {
    offClock(this);
    if (!given_) {
        given_ = true;
        if (obj.isObject()) KFightUI::getInstance().addItem(obj, 1);
    }
    Sprite::dispose();
}

// ----- ShowPropLogic -----

ShowPropLogic& ShowPropLogic::getInstance() {
    static ShowPropLogic logic;
    return logic;
}

// Records a drop when it appears, not when it is picked up. The list is created with the first
// drop, and reset sets it back to null.
void ShowPropLogic::countDrop(const Value& row) {
    if (!getPropV.isArray()) getPropV = Value::array();
    getPropV.asArray()->push(row);
    flushHud();
}

// Harmless for an item not in the list. The list can hold the last reference, so the caller needs
// one of its own if it goes on using the item.
void ShowPropLogic::forget(const KProp* p) {
    std::erase_if(propCatch_, [p](const std::shared_ptr<KProp>& q) { return q.get() == p; });
}

void ShowPropLogic::reset() {
    ShowPropLogic& logic = getInstance();
    // A copy, because dispose calls forget, which edits propCatch_; it also keeps each item alive
    // while it is disposed. Opened items have left the list already and are not touched here.
    const auto waiting = logic.propCatch_;
    logic.propCatch_.clear();
    for (const auto& p : waiting) {
        p->removeFromParent();
        p->dispose();
    }
    if (auto user = logic.listening_.lock(); user && logic.moveListener_.isFunction())
        user->removeEventListener2(std::string(KGameSprite::EVENT_SPRITE_MOVE_LISTENER), *logic.moveListener_.asFunction());
    logic.listening_.reset();
    logic.moveListener_ = Value::null();
    getPropV = Value::null();
}

// Sorts the drops of a defeated sprite: type 6 rows become orbs, some items fall singly to the
// floor, and the rest goes into one bag together with the coins.
void ShowPropLogic::show(KGameSprite& kg, const Value& arr, int coin) {
    auto layer = loot::layerOf(kg);
    if (!layer) return;
    const Value items = itemTable();
    std::vector<Value> bag;
    if (const auto list = arr.asArray()) {
        std::vector<Value> entries = list->items();
        // Walking backwards and inserting at the front leaves the bag in the order of the incoming
        // list.
        for (std::size_t i = entries.size(); i-- > 0;) {
            Value entry = entries[i];
            const int n = std::max(1, entry.get("num").toInt32());
            if (entry.get("type").toInt32() == 2) {
                const Value row = equipmentTable().get(std::string_view(text(entry.get("pid"))));
                if (!row.isObject() || text(row.get("model")).empty()) continue;
                entry.set("mo", row);
                bag.insert(bag.begin(), entry);
                continue;
            }
            const Value row = items.isObject() ? items.get(std::string_view(text(entry.get("pid")))) : Value::null();
            if (!row.isObject()) continue;
            const int type = row.get("type").toInt32();
            if (type == 6) {
                // One orb for each piece. With 0 points and a row, the orb runs the row's skill
                // when it reaches the player.
                for (int k = 0; k < n; ++k) ShowExpEffectLogic::getInstance().show(kg, 0, row);
                continue;
            }
            // Dropped singly: type 5, rows without a model and entries without showType. The floor
            // look (fmodel, fcolor) takes precedence over the ordinary model and colour.
            if (type == 5 || text(row.get("model")).empty() || !entry.has("showType")) {
                const std::string lib = text(row.get("fmodel")).empty() ? text(row.get("model")) : text(row.get("fmodel"));
                const std::string colour = !text(row.get("fcolor")).empty() ? text(row.get("fcolor")) : text(row.get("color"));
                if (!lib.empty()) dropFloorItem(kg, row, lib, colour);
                continue;
            }
            entry.set("mo", row);
            bag.insert(bag.begin(), entry);
        }
        // What is left is what went into the bag.
        list->items() = bag;
    }
    // Floor items and orbs are already on their way here; coins alone are enough for a bag.
    if (bag.empty() && coin == 0) return;
    for (Value& entry : bag) {
        countDrop(entry);
        if (entry.get("type").toInt32() == 2) {
            // Equipment carries one info record per piece, so num 3 gives three.
            Value infos = Value::array();
            const std::string id = entry.has("pid") ? text(entry.get("pid")) : text(entry.get("id"));
            for (int k = 0, n = std::max(1, entry.get("num").toInt32()); k < n; ++k)
                infos.asArray()->push(RoleInfo::getInstance().getPropInfo(id));
            entry.set("infoArr", infos);
        }
    }
    auto p = std::make_shared<KProp>(KAssetManager::getInstance().getLibObj("effect.kmc"), "掉落物品");
    p->coin = coin;
    p->kg = std::static_pointer_cast<KGameSprite>(kg.sharedFromThis());
    p->obj = Value::array(bag);
    p->setX(kg.x());
    p->setY(loot::launchY(kg));
    p->floor = kg.y();
    propCatch_.push_back(p);
    layer->addChild(p);
    p->start();
    listenUser();
}

void ShowPropLogic::dropFloorItem(KGameSprite& kg, const Value& row, const std::string& libName, const std::string& colour) {
    const auto self = std::static_pointer_cast<KGameSprite>(kg.sharedFromThis());
    std::weak_ptr<pf::gpu::DisplayObjectContainer> layer = loot::layerOf(kg);
    // Taken now, because the library may arrive much later, when the sprite has moved or is gone.
    // The layer is held weakly for the same reason, and an answer that comes after its end is
    // dropped.
    const double x = kg.x(), y = std::floor(kg.y() + kg.jumpY() - kg.height() / 2), floorY = kg.y();
    withItemLibrary(libName, [this, row, colour, layer, x, y, floorY](const Value& lib) {
        auto into = layer.lock();
        if (!lib.isObject() || !into) return;
        auto p = std::make_shared<KProp>(lib);
        p->obj = row;
        p->type = row.get("type").toInt32();
        tint(*p, tintOf(colour));
        p->setX(x);
        p->setY(y);
        p->floor = floorY;
        // Counted once it is shown; a type 3 item is used, not kept.
        if (p->type != 3) countDrop(row);
        propCatch_.push_back(p);
        into->addChild(p);
        p->start();
        if (p->type != 3) listenUser();
    });
}

// Hooks the player's moves so that items are caught as he walks. Further drops share the one
// listener while the player stays the same; userMoved and reset take it off.
void ShowPropLogic::listenUser() {
    auto user = RoleInfo::instance() ? RoleInfo::instance()->user() : nullptr;
    if (!user) return;
    if (listening_.lock() == user && moveListener_.isFunction()) return;
    moveListener_ = Value(pf::Fn::make([this](const Value&) {
        userMoved();
        return Value();
    }));
    listening_ = user;
    user->addEventListener2(std::string(KGameSprite::EVENT_SPRITE_MOVE_LISTENER), *moveListener_.asFunction());
}

// Tries each listed item against the player's new position and stops listening once no unopened
// item is left. Items still in the air count as waiting.
void ShowPropLogic::userMoved() {
    auto user = listening_.lock();
    if (!user) return;
    bool waiting = false;
    // Opening an item removes it from propCatch_, so the loop runs over a copy, which also keeps
    // the items alive.
    const auto list = propCatch_;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        KProp& p = **it;
        if (p.type == 3) continue;
        if (p.parent() == user->parent() && p.check(user->x(), user->jumpY(), user)) continue;
        if (!p.isOpen()) waiting = true;
    }
    if (waiting) return;
    // The local copy keeps the function that is running now alive after the member is cleared, and
    // it is needed to name the listener to remove.
    const Value listener = moveListener_;
    moveListener_ = Value::null();
    listening_.reset();
    if (listener.isFunction())
        user->removeEventListener2(std::string(KGameSprite::EVENT_SPRITE_MOVE_LISTENER), *listener.asFunction());
}

// Picks up type 3 items, which userMoved leaves out, and for the player alone. At most one is used
// per call, the latest dropped first.
bool ShowPropLogic::check(KGameSprite& kg) {
    auto user = RoleInfo::instance() ? RoleInfo::instance()->user() : nullptr;
    if (user.get() != &kg) return false;
    const auto list = propCatch_;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        KProp& p = **it;
        if (p.type != 3 || p.parent() != kg.parent()) continue;
        if (p.check(kg.x(), kg.jumpY(), user)) return true;
    }
    return false;
}

// Takes num pieces out of the list, starting with the latest entries. Removing 5 from entries of 2
// and 4 erases the 4, which leaves 1 to take, and the 2 becomes 1. If there are fewer pieces than
// wanted, all matching ones go.
void ShowPropLogic::removeProp(const std::string& pid, int num) {
    const auto list = getPropV.asArray();
    if (!list) return;
    auto& items = list->items();
    int want = num;
    for (std::size_t i = items.size(); i-- > 0 && want > 0;) {
        if (text(items[i].get("pid")) != pid) continue;
        // A missing or zero num counts as one piece, as it does when the drop is shown.
        const int has = std::max(1, items[i].get("num").toInt32());
        const int rest = has - want;
        if (rest <= 0) {
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
            // The HUD shows the number of entries, so it is refreshed only when an entry
            // disappears.
            flushHud();
            want = -rest;
        } else {
            items[i].set("num", Value(rest));
            want = 0;
        }
    }
}
