// Coins and experience orbs; see the header.
#include "fight/combat/ShowMoneyLogic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/combat/ShowPropLogic.h"
#include "fight/hud/KFightUI.h"
#include "fight/hud/RoleInfo.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/FightRewards.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Sprite.h"

namespace {

using pf::Value;
// Counts in seconds of real time, unlike the throw and the bounces, which move a fixed step per
// tick.
constexpr double kRiseSeconds = 0.3;

double now() { return KSetTimeout::getInstance().getNow(); }

// Puts a logic on the animation clock unless it is there already, so repeated bursts do not make
// it tick twice. Without a clock nothing is registered, and the next show tries again.
template <class T>
void onClock(T& logic) {
    pf::gpu::Juggler* c = KMovieClip::animationClock();
    if (!c || c->contains(&logic)) return;
    // The logics are process singletons: the clock holds them without owning.
    c->add(std::shared_ptr<pf::gpu::Animatable>(std::shared_ptr<void>(), &logic));
}
void offClock(const pf::gpu::Animatable* a) {
    if (pf::gpu::Juggler* c = KMovieClip::animationClock()) c->remove(a);
}

// The child of that name on the layer, or a new one added to it.
std::shared_ptr<pf::gpu::DisplayObjectContainer> rootOn(pf::gpu::DisplayObjectContainer& layer, const char* name) {
    // A child that has the name but is no container does not count as found; a new box is then
    // added beside it.
    if (auto found = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(layer.getChildByName(name))) return found;
    auto box = std::make_shared<pf::gpu::Sprite>();
    box->setName(name);
    box->setTouchable(false);
    layer.addChild(box);
    return box;
}

// Gives at least one part: when numberToArr returns nothing, the whole amount becomes a single
// part, so its value is not lost.
std::vector<double> split(int amount) {
    std::vector<double> parts = Util::numberToArr(amount);
    if (parts.empty()) parts.push_back(amount);
    return parts;
}

// The point a sprite's loot starts from and homes in on.
struct Spot {
    std::shared_ptr<pf::gpu::DisplayObjectContainer> layer;
    double x = 0, y = 0, floor = 0;
};

// Loot starts at launchY of a fighting sprite, or at the top edge of another display. The layer
// stays null when no container is known, and both show methods then give up before they create
// anything.
Spot spotOf(pf::gpu::DisplayObject& d) {
    Spot s;
    if (auto* kg = dynamic_cast<KGameSprite*>(&d)) {
        s.layer = loot::layerOf(*kg);
        s.x = kg->x();
        s.y = loot::launchY(*kg);
        s.floor = kg->y();
        return s;
    }
    if (auto* p = d.parent()) s.layer = std::static_pointer_cast<pf::gpu::DisplayObjectContainer>(p->sharedFromThis());
    s.x = d.x();
    s.y = d.y() - d.height();
    const auto* prop = dynamic_cast<KProp*>(&d);
    // A thrown item may still be in the air, so its own landing line is used instead of its
    // present y.
    s.floor = prop ? prop->floor : d.y();
    return s;
}

// True when that scene is already watched; else it is from now on.
bool watchedOnce(const std::shared_ptr<KWorld>& w) {
    // Weak, so that this record does not keep a finished scene alive. Passing null clears it,
    // which the dispose listener does.
    static std::weak_ptr<KWorld> watched;
    if (w && watched.lock() == w) return true;
    watched = w;
    return false;
}

}  // namespace

// Stops at the first threshold above the part, so Util::checkNumArr has to be in ascending order.
// A part that reaches two thresholds with step 0.1 gets 1.2.
double loot::partScale(double part, double step) {
    double s = 1;
    for (double t : Util::checkNumArr) {
        if (part < t) break;
        s += step;
    }
    return s;
}

void loot::watchScene() {
    // The engine restart sets the fight totals back.
    static const char token = 0;
    // The address of the token is the key, not its value. Removing it before adding keeps one
    // registration, although every burst comes through here.
    Util::removeInstanceManage(&token);
    Util::addInstanceManage(&token, resetTotals);
    const std::shared_ptr<KWorld> w = KWorld::instance;
    if (!w || watchedOnce(w)) return;
    w->addEventListener(KWorld::EVENT_DISPOSE, [](pf::gpu::Event&) {
        ShowMoneyLogic::getInstance().clear();
        if (ShowExpEffectLogic* orbs = ShowExpEffectLogic::instance()) {
            // settle has to run before dispose: it reads the points from orbs still in flight, and
            // dispose destroys them.
            orbs->settle();
            orbs->dispose();
        }
        ShowPropLogic::reset();
        watchedOnce(nullptr);
    });
}

// Drops the fight's totals without crediting them: orbs in flight are destroyed with no settle, so
// their points and the owed ones are gone.
void loot::resetTotals() {
    FightRewards::fightMoney = 0;
    if (ShowExpEffectLogic* orbs = ShowExpEffectLogic::instance()) {
        orbs->dispose();
        orbs->addExpNum = 0;
        orbs->owedExp = 0;
    }
    ShowMoneyLogic::getInstance().clear();
    ShowPropLogic::reset();
}

// ----- coins -----

ShowMoneyLogic& ShowMoneyLogic::getInstance() {
    static ShowMoneyLogic logic;
    return logic;
}

int& ShowMoneyLogic::getMoney() { return FightRewards::fightMoney; }

// Only makes the coins fly. The HUD gets each value in collect, and fightMoney is left untouched
// here.
void ShowMoneyLogic::show(pf::gpu::DisplayObject& d, int money, KGameSprite* kgs) {
    if (money == 0) return;
    const Spot at = spotOf(d);
    if (!at.layer) return;
    auto box = rootOn(*at.layer, "money_root");
    loot::watchScene();
    std::vector<Value> entries;
    // The plug-in may answer with its own list of entries (name, num, scale). A missing hook, an
    // exception or an empty answer leads to the built-in split below.
    if (const Value hook = Util::pluginObj().get("getShowMoney"); hook.isFunction()) {
        try {
            const Value args[] = {Value(money), kgs ? kgs->fightData() : Value::null()};
            if (const auto list = hook.call(args).asArray()) entries = list->items();
        } catch (const std::exception&) {
            entries.clear();
        }
    }
    if (entries.empty())
        for (double part : split(money))
            entries.push_back(Value::object({{"num", Value(part)}, {"scale", Value(loot::partScale(part, 0.1))}}));
    const double ps = loot::powerScale();
    // Runs from the last entry to the first, so the coin of the first entry is added last and
    // drawn on top.
    for (std::size_t i = entries.size(); i-- > 0;) {
        const Value e = entries[i];
        std::string name = e.get("name").isString() ? e.get("name").toString() : std::string();
        // An unknown or missing picture name is replaced by a random one: a draw of 0.6 gives 2.4,
        // cut to 2, hence Gold03. The min keeps a draw of exactly 1 at Gold04.
        if (name.empty() || KAssetManager::getInstance().getLibTexture(Value("effect"), name).isNullish())
            name = "Gold0" + std::to_string(1 + std::min(3, static_cast<int>(Util::getRandom() * 4)));
        const double scale = e.get("scale").isNullish() ? 1 : e.get("scale").toNumber();
        Coin c;
        c.image = loot::effectImage(name, 50 * ps * scale, 0xFFC830);
        c.num = e.get("num").toInt32();
        Util::playSound("钱币掉落");
        c.image->setX(at.x);
        c.image->setY(at.y);
        c.floor = at.floor;
        // The side changes with each coin, and dir_ is static, so the alternation carries on from
        // one burst to the next.
        c.xp = (Util::getRandom() * 6 + 6) * ps * dir_;
        dir_ = -dir_;
        // Negative is upwards, and zl pulls the coin down again tick by tick. With yp -30 and zl 2
        // it climbs 30, 28, 26 and so on, 240 units in 15 ticks.
        c.yp = (Util::getRandom() * -20 - 20) * ps;
        c.zl = (Util::getRandom() * 2 + 1) * ps;
        c.srcyp = c.yp;
        box->addChild(c.image);
        coins_.push_back(std::move(c));
    }
    onClock(*this);
}

// Pays the coin's value to the HUD and destroys its picture. The parent has to be read before the
// removal, because the box leaves the layer with its last coin. The coin has no image afterwards,
// so the caller must erase it at once.
void ShowMoneyLogic::collect(Coin& c) {
    KFightUI::getInstance().addMoney(c.num);
    auto* box = c.image->parent();
    c.image->removeFromParent();
    if (box && box->numChildren() == 0) box->removeFromParent();
    c.image->dispose();
    c.image.reset();
}

void ShowMoneyLogic::advanceTime(double seconds) {
    const double ps = loot::powerScale();
    // Backwards, so that erasing a collected coin does not shift those still to be visited.
    for (std::size_t i = coins_.size(); i-- > 0;) {
        Coin& c = coins_[i];
        if (!c.finished) {
            c.image->setX(c.image->x() + c.xp);
            c.image->setY(c.image->y() + c.yp);
            c.yp += c.zl;
            if (c.image->y() >= c.floor) {
                c.image->setY(c.floor);
                const double t = now();
                // Two landings less than 50 ms apart end the bouncing. Each bounce starts with 30
                // percent of the previous launch speed: after -30 come -9, -2.7 and -0.81, which
                // with zl 2 last about 10, 4 and 2 ticks. The first landing cannot count as quick,
                // since lastLand starts at -1e300.
                if (t - c.lastLand < 50) {
                    c.finished = true;
                } else {
                    c.lastLand = t;
                    c.yp = c.srcyp * 0.3;
                    c.srcyp = c.yp;
                    c.xp *= 0.3;
                }
            }
            continue;
        }
        // A negative fade means the closing rise has not begun. It cannot start twice, because the
        // tick that brings fade to zero or below also collects the coin. With 0.2 s left of 0.3, p
        // is one third: alpha 0.67 and about 33 units up at power scale 1.
        if (c.fade < 0) {
            c.fade = kRiseSeconds;
            c.riseFrom = c.image->y();
        }
        c.fade -= seconds;
        const double p = std::clamp(1 - c.fade / kRiseSeconds, 0.0, 1.0);
        c.image->setAlpha(1 - p);
        c.image->setY(c.riseFrom - 100 * ps * p);
        if (c.fade > 0) continue;
        collect(c);
        coins_.erase(coins_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (coins_.empty()) offClock(this);
}

// Coins cleared here skip collect, so they add nothing to the HUD's money.
void ShowMoneyLogic::clear() {
    offClock(this);
    for (Coin& c : coins_) {
        c.image->removeFromParent();
        c.image->dispose();
    }
    coins_.clear();
}

// ----- orbs -----

ExpSprite::ExpSprite(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& mb, double x, double y, std::uint32_t col,
                     double scale, int snum, int randType) {
    const double ps = loot::powerScale();
    if (RoleInfo* role = RoleInfo::instance()) followD = role->user();
    const double speed = (10 + 10 * Util::getRandom()) * ps;
    // y grows downwards, so angles from -pi to 0 throw the orb somewhere into the upper half;
    // randType 2 sends it straight up.
    const double angle = randType == 2 ? -std::numbers::pi / 2 : -std::numbers::pi * Util::getRandom();
    vx_ = std::cos(angle) * speed;
    vy_ = std::sin(angle) * speed;
    double size = 50 * ps * scale;
    // Each part is 0.7 times the size of the one before: 50, 35, 24.5, 17.15 and 12 for five parts
    // at scale 1. The first is the head, which the others trail.
    for (int i = 0; i < snum; ++i, size *= 0.7) {
        Part p;
        p.image = loot::effectImage("光点", size, 0xFFFFA0);
        if (auto* mesh = dynamic_cast<pf::gpu::Mesh*>(p.image.get()); mesh && col != 0xFFFFFF) mesh->setColor(col);
        p.image->setBlendMode("screen");
        p.x = x;
        p.y = y;
        p.image->setX(x);
        p.image->setY(y);
        mb->addChild(p.image);
        parts_.push_back(std::move(p));
    }
    // Also the reach of the orb: it arrives once the target is closer than this on both axes.
    cw_ = 50 * ps * scale;
    lastChange_ = now();
    // A moment on the clock, not a duration: the orb spreads for 500 to 1000 ms before it homes
    // in, so orbs of one burst set off at different times.
    delay_ = lastChange_ + 500 + 500 * Util::getRandom();
}

ExpSprite::~ExpSprite() { dispose(); }

// An orb that carries an item row counts as 0 points, so settle can add up all orbs alike.
int ExpSprite::points() const { return obj.isNumber() ? obj.toInt32() : 0; }

// One tick: the head moves, the tail follows, then the pictures are placed. After arrival the head
// stands still while alpha falls by 0.1 a tick, until advanceTime of the logic removes the orb.
void ExpSprite::flush() {
    if (parts_.empty()) return;
    if (isFin) al = std::max(0.0, al - 0.1);
    Part& head = parts_[0];
    // Positions from before the move. Each trailing part covers half the way to where its
    // predecessor stood, which stretches the tail; with the new positions it would close up
    // faster.
    std::vector<std::pair<double, double>> before;
    for (const Part& p : parts_) before.emplace_back(p.x, p.y);
    const double t = now();
    if (t < delay_) {
        head.x += vx_;
        head.y += vy_;
        if (t - lastChange_ > 50) {
            vx_ *= 0.95;
            vy_ *= 0.95;
            lastChange_ = t;
        }
    } else if (auto target = followD.lock(); target && !isFin) {
        double tx, ty;
        if (auto* kg = dynamic_cast<KGameSprite*>(target.get())) {
            tx = kg->x();
            ty = loot::launchY(*kg);
        } else {
            tx = std::floor(target->x() + target->width() / 2);
            ty = std::floor(target->y() + target->height() / 2);
        }
        const double ox = tx - head.x, oy = ty - head.y;
        // The head covers a share of the remaining gap: 1 percent at first, doubled after each 100
        // ms up to the whole gap. At a share of 0.04 a gap of 200 gives a step of 8.
        head.x += ox * frac_;
        head.y += oy * frac_;
        if (std::abs(ox) < cw_ && std::abs(oy) < cw_) arrive();
        if (t - lastChange_ > 100) {
            frac_ = std::min(1.0, frac_ * 2);
            lastChange_ = t;
        }
    }
    for (std::size_t i = 1; i < parts_.size(); ++i) {
        parts_[i].x += (before[i - 1].first - parts_[i].x) / 2;
        parts_[i].y += (before[i - 1].second - parts_[i].y) / 2;
    }
    for (Part& p : parts_) {
        p.image->setX(p.x);
        p.image->setY(p.y);
        p.image->setAlpha(al);
    }
}

// Pays out once. isFin is set before anything else, so neither a later tick nor settle counts the
// same orb again, even when the payout throws.
void ExpSprite::arrive() {
    if (isFin) return;
    isFin = true;
    auto target = followD.lock();
    try {
        if (obj.isObject()) {
            if (auto kg = std::dynamic_pointer_cast<KGameSprite>(target); kg && !obj.get("skillID").isNullish())
                kg->execSkillById(obj.get("skillID"));
            return;
        }
        const int n = points();
        RoleInfo& role = RoleInfo::getInstance();
        auto user = role.user();
        // Points count at once only for the living current player. If he died or was replaced
        // while the orb flew, they go to owedExp, which settle credits.
        if (!user || target != user || user->isDie) {
            // Kept for the fight's end.
            if (ShowExpEffectLogic* orbs = ShowExpEffectLogic::instance()) orbs->owedExp += n;
            return;
        }
        const double before = role.level;
        role.addTotalExp(n, false);
        Util::playSound("吸");
        if (role.level != before) {
            if (const Value hook = Util::pluginObj().get("showEffectLevelup"); hook.isFunction()) {
                try {
                    const Value args[] = {Value(std::static_pointer_cast<pf::Host>(user))};
                    hook.call(args);
                } catch (const std::exception& e) {
                    Log::debug(std::string("Util.pluginObj.showEffectLevelup:") + e.what(), Log::ERROR);
                }
            }
            user->showEffectText(Util::skewtype == "hexie" ? "升级" : "levelup");
            Util::playSound("升级");
            // srcHP carries the hp the player has before the new level's data is set on him.
            Value data = role.getFightData();
            data.set("levelup", Value(true));
            data.set("srcHP", Value(user->hp));
            user->setFightData(data);
            if (const Value hook = Util::pluginObj().get("userLevelup"); hook.isFunction()) {
                try {
                    hook.call({});
                } catch (const std::exception&) {
                }
            }
        }
    } catch (const std::exception&) {
    }
}

// May run twice, since the destructor calls it as well; the flag makes the second call do nothing.
void ExpSprite::dispose() {
    if (disposed_) return;
    disposed_ = true;
    for (Part& p : parts_) {
        p.image->removeFromParent();
        p.image->dispose();
    }
    parts_.clear();
}

ShowExpEffectLogic& ShowExpEffectLogic::getInstance() {
    static ShowExpEffectLogic logic;
    return logic;
}

ShowExpEffectLogic* ShowExpEffectLogic::instance() { return &getInstance(); }

void ShowExpEffectLogic::show(pf::gpu::DisplayObject& d, int expNum, const Value& o) {
    // A sprite without a parent is let through, because layerOf can still find the monster layer
    // for a dead one.
    if (!d.parent() && !dynamic_cast<KGameSprite*>(&d)) return;
    if (expNum == 0 && o.isNullish()) return;
    const Spot at = spotOf(d);
    if (!at.layer) return;
    auto mb = rootOn(*at.layer, "effect_root");
    loot::watchScene();
    if (expNum == 0) {
        const std::string model = o.get("model").isNullish() ? std::string() : o.get("model").toString();
        // The model field of the row is read as a colour, hexadecimal after 0x and decimal
        // otherwise: 0xFF8000 is 16744448.
        double col = model.starts_with("0x") ? static_cast<double>(std::strtoul(model.c_str() + 2, nullptr, 16))
                                             : std::atof(model.c_str());
        auto orb = std::make_unique<ExpSprite>(mb, at.x, at.y, model.empty() ? 0xFFFFFF : static_cast<std::uint32_t>(col), 2);
        orb->obj = o;
        orbs_.push_back(std::move(orb));
    } else {
        // Grows when the orbs appear, not when they arrive; settle uses it to tell whether the
        // fight brought any experience.
        addExpNum += expNum;
        const std::vector<double> parts = split(expNum);
        for (std::size_t i = parts.size(); i-- > 0;) {
            auto orb = std::make_unique<ExpSprite>(mb, at.x, at.y, 0xFFFFFF, loot::partScale(parts[i], 0.3));
            orb->obj = Value(parts[i]);
            orbs_.push_back(std::move(orb));
        }
    }
    onClock(*this);
}

void ShowExpEffectLogic::advanceTime(double) {
    for (std::size_t i = orbs_.size(); i-- > 0;) {
        ExpSprite& orb = *orbs_[i];
        if (orb.al <= 0) {
            orbs_.erase(orbs_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        orb.flush();
    }
    if (orbs_.empty()) offClock(this);
}

// Destroys the orbs without crediting their points; a caller that wants them kept has to run
// settle first.
void ShowExpEffectLogic::dispose() {
    offClock(this);
    orbs_.clear();
}

void ShowExpEffectLogic::settle() {
    // Orbs still on their way give their points now.
    for (const auto& orb : orbs_)
        if (!orb->isFin) {
            orb->isFin = true;
            owedExp += orb->points();
        }
    RoleInfo* role = RoleInfo::instance();
    const int money = FightRewards::fightMoney;
    // Without a role the totals stay as they are for a later call.
    if (!role || (addExpNum == 0 && money == 0)) return;
    // Only the owed points are passed, as arrived orbs have already paid theirs in arrive. Of 100
    // points with 70 arrived and 20 coins won, this sends 30 and 20. The zeroing below makes a
    // second settle return early.
    role->addFightRewards(owedExp, money);
    owedExp = 0;
    addExpNum = 0;
    FightRewards::fightMoney = 0;
}
