// KGameSprite: projectiles. A frame of a sprite (the host) can launch
// things: a thrown knife, an arrow, a summoned ally. The clip hands each
// frame effect with a launch (`px`, `py`), a hit record (`hit`) or a repeat
// count (`cNum`), and each layer element named with "道具", to the sprite as
// "mcProp" {libObj, cfo: the element record, e_o: the frame-effect entry}.
// The host makes a game sprite of its own in the scene (or a person, for a
// symbol with the idle label "待机"), places it, gives it owner, team,
// motion and hit record, repeats it, registers it with the scene and ends
// it; a blocked projectile turns back.
#include <algorithm>
#include <cmath>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/BoxRecords.h"
#include "fight/sprite/KGameSprite.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Tween.h"

namespace {

using pf::Value;
using fight_detail::isPerson;
using fight_detail::readNum;

// A key that holds null still counts as present here; a missing key, an undefined value or a
// non-object does not.
bool has(const Value& o, std::string_view key) { return o.isObject() && o.has(key) && !o.get(key).isUndefined(); }

// Missing, null and undefined all come back as an empty string, so callers can search or compare
// the result without testing first.
std::string text(const Value& o, std::string_view key) {
    const Value v = o.isObject() ? o.get(key) : Value();
    return v.isNullish() ? std::string() : v.toString();
}

// Two numbers joined by "," (the second defaulting to def2).
std::pair<double, double> twoNumbers(const Value& v, double def2) {
    // "300,50" gives {300, 50} and "300" gives {300, def2}, since substr up to npos takes the
    // whole string. A first part that is no number becomes 0, a second one def2, so no NaN reaches
    // the tweens.
    const std::string s = v.isNullish() ? std::string() : v.toString();
    const std::size_t comma = s.find(',');
    const double a = Value(s.substr(0, comma)).toNumber();
    double b = comma == std::string::npos ? def2 : Value(s.substr(comma + 1)).toNumber();
    if (std::isnan(b)) b = def2;
    return {std::isnan(a) ? 0 : a, b};
}

// Labels may come as a list or as an object keyed by name, and one entry in either is enough.
// propLogic uses this to decide whether a projectile may end with its frames.
bool hasLabels(KMovieClip& c) {
    const Value labels = c.getLabels();
    if (const auto* a = labels.arrayPtr()) return a->length() > 0;
    if (const auto* o = labels.objectPtr()) return o->begin() != o->end();
    return false;
}

// The display tree's matrix (the clip's setter of that name hides it).
const pf::gpu::Matrix& matrixOf(const pf::gpu::DisplayObject& d) { return d.transformationMatrix(); }

// A NaN scale counts as 1, because it would otherwise turn each offset multiplied by it into NaN.
double powerScale() { return std::isnan(Util::powerScale) ? 1 : Util::powerScale; }

}  // namespace

double KGameSprite::repeatScale(double creatS, int k) {
    // The k-th launch is scaled by creatS^(k-1): the second by creatS, the
    // third by creatS², so each launch is creatS of the one before.
    if (std::isnan(creatS) || k <= 1) return 1;
    // With creatS 0.5 the launches 1 to 4 get 1, 0.5, 0.25 and 0.125.
    return std::pow(creatS, k - 1);
}

// The map holds weak pointers, so it does not keep a projectile alive. Once nothing owns the
// sprite the lookup gives null and the name can be launched again; the old entry stays until
// propLogic overwrites it.
std::shared_ptr<KGameSprite> KGameSprite::uniqueProp(const std::string& name) const {
    auto it = catchProp_.find(name);
    return it == catchProp_.end() ? nullptr : it->second.lock();
}

// The frame's own script record wins over the option `p` of the frame effect. The script is looked
// up by frame number and then by "mcName_symbol": on frame 12 an element "a" with symbol "b" is
// read from displayScript["12"]["a_b"]. Null means a launch without options, which callers test
// with isObject().
Value KGameSprite::propOption(const Value& cfo, const Value& e_o, const std::string& symbol) const {
    const Value scripts = mcObj().get("displayScript");
    if (scripts.isObject()) {
        const Value frame = scripts.get(std::string_view(std::to_string(std::max(0, currentFrame()))));
        const std::string key = text(cfo, "mcName") + "_" + symbol;
        if (frame.isObject() && frame.get(std::string_view(key)).isObject()) return frame.get(std::string_view(key));
    }
    if (e_o.isObject() && e_o.get("p").isObject()) return e_o.get("p");
    return Value::null();
}

// Serves a first launch and each later one of a repeated series, which comes back here through a
// timer with the same `o`. The next launch is scheduled from inside this call, so a series ends
// when the host is disposing, has no parent or has no scene at that moment.
void KGameSprite::propHandle(const Value& o) {
    if (isDisposing() || !parent() || !isSetWorld_ || !o.isObject()) return;
    try {
        const Value cfo = o.get("cfo");
        const Value e_o = o.get("e_o");
        if (!cfo.isObject()) return;
        // The element's libName goes before the mcName of the frame effect.
        const std::string symbol = has(cfo, "libName") ? text(cfo, "libName") : text(e_o, "mcName");
        const Value op = propOption(cfo, e_o, symbol);
        // Tested before the counting below: a launch refused here is not counted and schedules no
        // successor.
        if (op.isObject() && op.has("showCon") && !checkShowCon(op)) return;

        // A repeated series: one record per element, dropped at its last launch.
        Value reobj = Value::null();
        // The counter rises before the test, so cNum 3 gives exactly three launches: numbers 1 and
        // 2 set a timer, number 3 drops the record.
        if (has(cfo, "cNum") && has(cfo, "reCreateTime")) {
            // The address of the element record is the key, so each launch of the series finds the
            // same counter. `dir` keeps the side the host faced at the first launch, and propLogic
            // adds the place of the last one.
            Value& rec = reCreateCatch_[cfo.asObject().get()];
            if (!rec.isObject()) rec = Value::object({{"num", 0}, {"o", o}, {"dir", gameDirection()}});
            const int num = rec.get("num").toInt32() + 1;
            rec.set("num", num);
            // reobj shares the record, so propLogic can still read and write it after the last
            // launch has erased the map entry.
            reobj = rec;
            if (num < readNum(cfo, "cNum", 0)) {
                // The timer holds the host weakly: it does not prolong its life, and it does
                // nothing once the host is gone or disposing.
                std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
                if (KSetTimeout* t = KSetTimeout::instance())
                    rec.set("t", t->setTimeout(
                                     [weak, o] {
                                         if (auto s = std::static_pointer_cast<KGameSprite>(weak.lock()))
                                             if (!s->isDisposing()) s->propHandle(o);
                                     },
                                     readNum(cfo, "reCreateTime", 0)));
            } else {
                reCreateCatch_.erase(cfo.asObject().get());
            }
        }

        const std::string instance = text(cfo, "mcName");
        // A unique projectile that still exists blocks a second one. The timer of a series is
        // already set at this point, so a later launch can succeed once the first sprite is gone.
        if (instance.find("唯一") != std::string::npos && uniqueProp(instance)) return;
        // The default is written to the element record itself, so later launches of the same
        // element find it too.
        if (!has(cfo, "s")) cfo.set("s", 1);
        const Value lib = o.get("libObj");
        const Value symbolObj = KAssetManager::getInstance().getMCObject(lib, symbol);
        if (symbolObj.isNullish()) return;

        Value init = Value::object();
        if (!std::isnan(maxEffectScale)) init.set("maxEffectScale", maxEffectScale);
        if (!std::isnan(volumeScale())) init.set("volumeScale", volumeScale());
        // A symbol with the idle label "待机" is a character.
        const Value labels = symbolObj.get("frameLabels");
        const bool isCharacter = labels.isObject() && labels.get("待机").isObject();

        std::shared_ptr<KGameSprite> kgs;
        if (isCharacter) {
            kgs = Util::newPerson(lib, Value(symbol), init).asHost<KGameSprite>();
            if (!kgs) return;
            if (!std::isnan(maxEffectScale)) kgs->maxEffectScale = maxEffectScale;
            if (has(cfo, "name")) kgs->setName(text(cfo, "name"));
            formatEffectColor(*kgs, cfo);
            // A character that is not a person leaves this block and goes on as a projectile,
            // without the entry in propCatch and the dispose listener that the other branch adds.
            if (isPerson(*kgs)) {
                // A summoned person joins the scene beside its host; it is no projectile.
                kgs->prop_user = std::static_pointer_cast<KGameSprite>(sharedFromThis());
                setPropFightData(*kgs);
                kgs->spriteAutoSkip = spriteAutoSkip;
                if (has(cfo, "matrix")) {
                    // The size comes from comparing the length of the x axis before and after the
                    // element's and the host's matrix are joined; hypot ignores turning and
                    // mirroring. A drawn scale of 0.5 and a joined length of 0.4 give scale(0.8).
                    // A drawn scale of 0 is skipped, as it would divide by zero.
                    const double before = std::abs(kgs->scaleX());
                    pf::gpu::Matrix m = KMovieClip::getObjMatrix(cfo);
                    m.concat(matrixOf(*this));
                    const double after = std::hypot(m.a, m.b);
                    if (before > 0) kgs->scale(after / before);
                    const pf::gpu::Point p = matrixOf(*this).transformPoint(kgs->x(), kgs->superY());
                    kgs->setX(p.x);
                }
                kgs->group(group());
                kgs->isCheckWorldBorder = isCheckWorldBorder;
                if (KWorld* w = world()) {
                    // The line flag is raised just for this addPerson call and then put back, so
                    // the scene keeps its own setting afterwards.
                    const bool twoLines = w->isJumpLine;
                    w->isJumpLine = true;
                    w->addPerson(kgs, line());
                    w->isJumpLine = twoLines;
                }
                return;
            }
        } else {
            kgs = KGameSprite::create(lib, symbol, readNum(cfo, "s", 1), false, false, 1, init);
            if (!kgs) return;
            formatEffectColor(*kgs, cfo);
            if (has(cfo, "name")) kgs->setName(text(cfo, "name"));
            if (cfo.get("finDispose").toBoolean()) kgs->completeDispose = true;
            if (cfo.get("flipHorizintal").toBoolean()) {
                // The flip is relative to the side the host is drawn to, with 0 read as 1. For a
                // host at 1 the factor is -1 and the projectile is mirrored; for a host at -1 the
                // factor is 1 and it keeps its side.
                const int drawn = direction() == 0 ? 1 : direction();
                kgs->direction(kgs->direction() * -drawn);
            }
            if (cfo.get("flipVertical").toBoolean()) kgs->setScaleY(-kgs->scaleY());
            if (!propCatch.isArray()) propCatch = Value::array();
            // The host lists the projectile until its dispose event reaches propDispose.
            propCatch.asArray()->push(Value(std::static_pointer_cast<pf::Host>(kgs)));
            std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
            KGameSprite* raw = kgs.get();
            // The raw pointer is used for comparison and not followed. A shared pointer captured
            // here would make the sprite own itself through its own listener.
            kgs->addEventListener(EVENT_MC_DISPOSE, [weak, raw](pf::gpu::Event&) {
                if (auto s = std::static_pointer_cast<KGameSprite>(weak.lock())) s->propDispose(raw);
            });
        }
        kgs->spriteAutoSkip = true;
        // propLogic reads both `cfo` and `op` from kgs->obj, so they have to be in place before it
        // is called. Launches of a series share `o`, and each one replaces `op` with the option
        // for its own frame.
        o.set("op", op);
        kgs->obj = o;
        if (op.isObject() && op.get("movieOnly").toBoolean()) kgs->movieOnly = true;
        // The engine composes a clip's first frame when it is made, so the
        // launch never waits for it.
        propLogic(kgs, reobj);
    } catch (const std::exception&) {
        // Nothing is launched.
    }
}

// Finds the entry by identity; a sprite that is not listed leaves the list as it is.
void KGameSprite::propDispose(KGameSprite* kgs) {
    if (auto list = propCatch.asArray()) {
        auto& items = list->items();
        auto it = std::find_if(items.begin(), items.end(),
                               [kgs](const Value& v) { return v.asHost<KGameSprite>().get() == kgs; });
        if (it != items.end()) items.erase(it);
    }
}

// Works on a sprite whose `obj` propHandle has already filled; `reobj` is null for a single
// launch. The order of the steps matters: the position from the matrix gives the height `d`, that
// gives the floor line, and the options, the area test and the repeat offset then start from the
// finished place.
void KGameSprite::propLogic(const std::shared_ptr<KGameSprite>& kgs, const Value& reobj) {
    if (!kgs || isDisposing()) return;
    KWorld* w = world();
    const Value cfo = kgs->obj.get("cfo");
    const Value op = kgs->obj.get("op");
    const double ps = powerScale();
    auto self = std::static_pointer_cast<KGameSprite>(sharedFromThis());

    // 1. Owner, side and looks of the host.
    kgs->isCheckBorder = false;
    kgs->currSkillObj(currSkillObj());
    auto owner = prop_user.lock();
    // Ownership is passed down the chain: something launched by a projectile belongs to that
    // projectile's owner, not to the projectile. A host without a living owner becomes the owner
    // itself.
    kgs->prop_user = owner ? owner : self;
    if (Value ai = getAi(); auto aiHost = ai.asHost())
        if (aiHost->hasProperty("target")) kgs->propTarget = aiHost->getProperty("target").asHost<KGameSprite>();
    kgs->group(group());
    kgs->shadowType = -1;
    if (kgs->name().empty() && has(cfo, "mcName")) kgs->setName(text(cfo, "mcName"));
    if (w) kgs->setWorld(w);
    kgs->setTouchable(false);
    kgs->timeScale(rTimeScale());

    const bool byMatrix = has(cfo, "matrix");
    auto* hostParent = parent();
    double d = 0;
    if (byMatrix) {
        // 2 and 4. The element's matrix and pivot, then the host's matrix.
        kgs->transformationMatrix(KMovieClip::getObjMatrix(cfo));
        const double cx = readNum(cfo, "cx", 0), cy = readNum(cfo, "cy", 0);
        kgs->setPivotX(cx);
        kgs->setPivotY(cy);
        if (has(cfo, "al")) kgs->setAlpha(readNum(cfo, "al", 1));
        // The element's matrix comes first and the host's second, which carries a point from the
        // element through the host into the layer the host stands in.
        pf::gpu::Matrix m = matrixOf(*kgs);
        m.concat(matrixOf(*this));
        kgs->transformationMatrix(m);
        // The joined matrix already contains the host's mirroring, so the direction is just
        // recorded here; turning the sprite as well would mirror it twice.
        kgs->gameDirection_ = gameDirection_;
        kgs->delayDirection = delayDirection;
        if (hostParent) hostParent->addChild(kgs);
        // A sprite's position is where its pivot lies, so the pivot is sent through the matrix and
        // its image becomes x and floor line.
        const pf::gpu::Point p = m.transformPoint(cx, cy);
        kgs->setPivotX(cx);
        kgs->setPivotY(cy);
        kgs->setX(p.x);
        kgs->setFloorY(p.y);
        d = kgs->superY() - floorY();
        kgs->jumpY(d);
    } else {
        // 2 and 4. A place in the host's coordinates, then in its parent's.
        const double px = readNum(cfo, "x", 0) + kgs->pivotX() * std::abs(kgs->scaleX());
        const double py = readNum(cfo, "y", 0) + kgs->pivotY() * kgs->scaleY();
        const double r = readNum(cfo, "r", 0);
        if (r != 0) {
            // The angle changes sign when the host is drawn to 1 (or 0) but its game direction is
            // -1: r 30 becomes -30. When both agree, or the game direction is 1, r stays 30.
            const int drawn = direction() == 0 ? 1 : direction();
            kgs->setRotation((drawn != gameDirection() ? r * gameDirection() : r));
        }
        kgs->setAlpha(readNum(cfo, "alpha", 1));
        pf::gpu::Matrix m = matrixOf(*kgs);
        m.concat(matrixOf(*this));
        // The joined matrix supplies the size alone, as the length of its x axis: a 0.6 and b 0.8
        // give 1. Angle and side are set separately.
        const double k = std::hypot(m.a, m.b);
        const pf::gpu::Point p = matrixOf(*this).transformPoint(px, py);
        // A series keeps facing the way of its first launch even if the host has turned since; a
        // single launch follows the host. A projectile that already faces left is not turned
        // again.
        const bool faceLeft = reobj.isObject() ? reobj.get("dir").toNumber() == -1 : gameDirection() < 0;
        if (faceLeft && kgs->gameDirection() > 0) kgs->turnDirection(true);
        d = p.y - floorY();
        kgs->jumpY(d);
        kgs->setX(p.x);
        kgs->scale(k);
    }
    // 3. Tint and blend.
    kgs->color(color());
    if (has(cfo, "blendMode")) kgs->setBlendMode(text(cfo, "blendMode"));

    // 5 and 6. The projectile list, the layer and the floor line.
    const double below = std::max(0.0, d);
    if (w) w->addProp(kgs);
    const std::string position = text(cfo, "position");
    const std::string instance = text(cfo, "mcName");
    const bool unique = instance.find("唯一") != std::string::npos;
    // The three forced positions take their floor line from the scene's two lines and ignore both
    // the host's line and `below`. Without a scene they fall through to the last branch.
    if (w && position == "强制下") {
        kgs->setFloorY(w->line1);
        if (w->mosterSp) w->mosterSp->addChild(kgs);
    } else if (w && position == "强制上") {
        kgs->setFloorY(w->line2);
        if (w->mosterSp2) w->mosterSp2->addChild(kgs);
    } else if (w && position == "强制中") {
        // The middle is cut to a whole step: lines at 400 and 505 give 400 + 52 = 452.
        kgs->setFloorY(w->line1 + std::trunc((w->line2 - w->line1) / 2));
        if (w->mosterSp2) w->mosterSp2->addChild(kgs);
    } else {
        kgs->setFloorY(floorY() + below);
        // The owner's layer comes first, so a projectile launched by another one lands beside the
        // owner. Next, a unique one of a host without fight data is bound to the host with its
        // horizontal offset; the rest go to the host's layer. Adding it to another layer takes it
        // out of the one it joined in the matrix branch.
        if (owner && owner->parent()) owner->parent()->addChild(kgs);
        else if (fightData().isNullish() && unique) bindDisplay(kgs, pf::gpu::Point{kgs->x() - x(), 0});
        else if (hostParent) hostParent->addChild(kgs);
    }

    // 7. It plays, in the air with its air label.
    kgs->play();
    if (kgs->jumpY() != 0 && kgs->getIsExistLabel("空中")) kgs->gotoAndPlayLabel("空中");

    // 8. Options: check point, afterimage, aim, motion, nested options, hits.
    bool moving = false;
    if (op.isObject()) {
        // Just stored here; the test waits until place, motion and hit record are set.
        if (op.get("hp").toBoolean()) kgs->checkPoint = op;
        if (op.get("cx").toBoolean()) kgs->ghostStart(op);
        if (op.get("ap").toBoolean() && !has(op, "px") && !has(op, "py")) {
            if (w) {
                // Searches from the end of the list and stops at the first person of another group
                // who shares the host's layer and is in front of it. That need not be the nearest
                // one. Only x is taken over, and without a match the projectile stays where it is.
                for (std::size_t i = w->persons.size(); i-- > 0;) {
                    const auto& p = w->persons[i];
                    if (!p || p.get() == this || p->group() == group() || p->parent() != hostParent) continue;
                    if ((gameDirection() > 0 && p->x() > x()) || (gameDirection() < 0 && p->x() < x())) {
                        kgs->setX(p->x());
                        break;
                    }
                }
            }
        } else if (has(op, "px") || has(op, "py")) {
            const Value f = getFormatOP(op, ps);
            const Value p_o = f.get("p_o");
            if (kgs->kml)
                kgs->kml->setMovie(readNum(f, "px", 0), readNum(f, "py", 0), readNum(p_o, "gravity", 0),
                                   readNum(p_o, "force", 100), 1, f.get("autoRotation").toBoolean(), f);
            // Keeps step 11 from ending the sprite with its last frame while it is still in
            // motion.
            moving = true;
        }
        // A nested option given as text is parsed once and written back, so the next launch with
        // the same option finds an object.
        Value nested = op.get("op");
        if (nested.isString()) {
            nested = Util::formatParams(nested);
            op.set("op", nested);
        }
        if (nested.isObject()) {
            if (has(nested, "延迟缩放")) {
                // "0.5,300" adds 0.5 to the scale within 300 ms; "0.5" alone takes 100 ms.
                const auto [s, t] = twoNumbers(nested.get("延迟缩放"), 100);
                kgs->delayScale(s, t);
            }
            if (has(nested, "延迟淡出")) {
                // "1000,200" waits one second and then fades for 200 ms. The fade disposes the
                // sprite itself, hence `moving`.
                const auto [delay, t] = twoNumbers(nested.get("延迟淡出"), 100);
                kgs->delayOutHiddenDispose(delay, t);
                moving = true;
            }
            if (has(nested, "技能")) kgs->currSkillObj(Value::object({{"id", nested.get("技能")}}));
        }
        if (op.get("hit").toBoolean()) kgs->setHitObject(op);
    }
    // 9 and 10. A check point tests at once; the host's weight.
    if (kgs->checkPoint.isObject()) kgs->execAreas(true);
    // The test above can already end the sprite. The rest, including the entry as a unique
    // projectile, the repeat offset and the event, is then skipped.
    if (kgs->isDisposing()) return;
    kgs->bodyWeight_ = bodyWeight();

    // 11. A plain prop ends with its frames; a unique one is remembered.
    if (!unique) {
        // Without labels and without motion or fade, nothing set up here would end the sprite, so
        // its last frame does.
        if (!hasLabels(*kgs) && !moving) {
            kgs->isCheckFrameCompleteFly = false;
            kgs->completeDispose = true;
        }
    } else {
        // From now on uniqueProp finds this sprite, and propHandle refuses another of that name
        // while it exists.
        catchProp_[instance] = kgs;
    }

    // Placement of a repeated launch.
    if (reobj.isObject()) {
        const int n = reobj.get("num").toInt32();
        if (!has(cfo, "creatX")) cfo.set("creatX", 0);
        const double f = repeatScale(readNum(cfo, "creatS", 1), n);
        kgs->scale(kgs->scale() * f);
        if (n > 1) {
            // Each launch is offset from the one before, whose x was stored as `px`, and the step
            // shrinks with the scale. From x 100 with creatX 40, creatS 0.5 and the other factors
            // 1, the second lands at 100 + 20 = 120 and the third at 120 + 10 = 130.
            kgs->setX(readNum(reobj, "px", kgs->x()) +
                      readNum(cfo, "creatX", 0) * ps * reobj.get("dir").toNumber() * jScale() * f);
            // The height is the one stored by the first launch, so a series stays level even if
            // the host has jumped or landed meanwhile.
            kgs->jumpY(readNum(reobj, "pjy", kgs->jumpY()));
        } else {
            reobj.set("py", kgs->floorY());
            reobj.set("pjy", kgs->jumpY());
        }
        reobj.set("px", kgs->x());
    }
    // 12.
    dispatchEventWith(EVENT_ADDPROP_LISTENER, false, Value(std::static_pointer_cast<pf::Host>(kgs)));
}

// `s` is an amount to add, not a target: scale 1 with s 0.5 ends at 1.5. Without an animation
// clock the change is made at once.
void KGameSprite::delayScale(double s, double time) {
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (!clock) {
        scale(scale() + s);
        return;
    }
    // A tween still running is removed first, as two of them would write the scale in turn. The
    // new one starts from the scale reached so far.
    if (propTween_) clock->remove(propTween_.get());
    propTween_ = std::make_shared<pf::gpu::Tween>(std::static_pointer_cast<pf::Host>(sharedFromThis()), time / 1000);
    propTween_->animate("scale", scale() + s);
    clock->add(propTween_);
}

// Both times are in milliseconds and the tween counts seconds: a delay of 1000 and a time of 200
// end the sprite 1.2 s after the call.
void KGameSprite::delayOutHiddenDispose(double delay, double time) {
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (!clock) return;
    auto fade = std::make_shared<pf::gpu::Tween>(std::static_pointer_cast<pf::Host>(sharedFromThis()), time / 1000);
    fade->setDelay(delay / 1000);
    fade->fadeTo(0);
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    // The sprite may have ended in another way before the fade is over, so it is looked up again
    // and not disposed twice.
    fade->setOnComplete([weak] {
        if (auto s = std::static_pointer_cast<KGameSprite>(weak.lock()); s && !s->isDisposing()) s->dispose();
    });
    clock->add(fade);
}

// Called on the projectile, with the blocker as `kgs`. It takes the blocker's group, while its
// owner in prop_user is left alone.
void KGameSprite::propTurnBack(KGameSprite* kgs) {
    if (!kgs || isDisposing()) return;
    play();
    group(kgs->group());
    // The motion starts afresh from the values stored at launch, not from the speed left at the
    // moment of the block, and the sprite is turned after that.
    if (kml) kml->setMovie(kml->srcXP, kml->srcYP, kml->srcGravity, kml->srcForce);
    turnDirection(true);
    if (KWorld* w = world())
        w->dispatchEventWith(KWorld::EVENT_HIT_PROP, false,
                             Value::object({{"prop", Value(std::static_pointer_cast<pf::Host>(sharedFromThis()))},
                                            {"hitP", Value(std::static_pointer_cast<pf::Host>(kgs->sharedFromThis()))}}));
}
