// KContral and KContralView: the player's pad and swipes; see the header.
#include "fight/hud/KContral.h"

#include <cmath>

#include "engine/foundation/Util.h"
#include "fight/hud/KFightUI.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/Touch.h"
#include "platform/gpu/TouchEvent.h"

namespace {

using pf::Value;

// The pad's home, as parts of the stage's width and height.
constexpr double kPadX = 170.0 / 1280, kPadY = 470.0 / 640;
// In the pad's own units; radius() turns it into stage units.
constexpr double kPadRadius = 90;
constexpr std::string_view kKnob = "摇杆点";

double power() { return std::isnan(Util::powerScale) || Util::powerScale <= 0 ? 1 : Util::powerScale; }

// A method of the person by name; nothing when it has none.
std::optional<Value> callPerson(KGameSprite& person, std::string_view name, std::vector<Value> args) {
    // An empty result means the person has no such method, which contral tells apart from a method
    // that returned a false value.
    if (!person.hasProperty(name)) return std::nullopt;
    return person.callMethod(name, args);
}

}  // namespace

// ----- the pad -----

std::shared_ptr<KContralView> KContralView::create(const Value& libObj) {
    const Value lib = libraryOf(libObj);
    const Options options = optionsFor(lib, kSymbol);
    auto view = std::make_shared<KContralView>(options);
    setUp(view, lib, kSymbol, options);
    return view;
}

// Null when the pad has no child of that name, which each caller checks. The pointer does not own
// the knob, so use it at once and don't store it.
pf::gpu::DisplayObject* KContralView::knob() const {
    auto child = getChildByName(kKnob);
    return child.get();
}

// The absolute value keeps the radius positive on a pad mirrored by a negative scale.
double KContralView::radius() const { return kPadRadius * std::abs(scaleX()); }

void KContralView::moveKnob(double dx, double dy) {
    pf::gpu::DisplayObject* k = knob();
    if (!k) return;
    const double r = kPadRadius;
    const double len = std::hypot(dx, dy);
    // Shortens the offset to the rim and keeps its direction: (120, 160) is 200 long, so both
    // parts are multiplied by 0.45 and the knob goes to (54, 72).
    if (len > r) {
        dx *= r / len;
        dy *= r / len;
    }
    // x and y are the knob's top left corner, so half its size is taken off to centre it; knobX
    // and knobY add it back.
    k->setX(dx - k->width() / 2);
    k->setY(dy - k->height() / 2);
}

double KContralView::knobX() const {
    pf::gpu::DisplayObject* k = knob();
    return k ? k->x() + k->width() / 2 : 0;
}

double KContralView::knobY() const {
    pf::gpu::DisplayObject* k = knob();
    return k ? k->y() + k->height() / 2 : 0;
}

void KContralView::visible(bool v) {
    // Centred on hiding as well as on showing, so the knob never reappears at an old position.
    moveKnob(0, 0);
    setVisible(v);
}

void KContralView::dispose() {
    removeFromParent();
    KUI::dispose();
}

// ----- the controls -----

KContral::KContral(const std::shared_ptr<KGameSprite>& person, const Value& libObj, const Value& sync, int type)
    : person_(person), libObj_(libObj.isNullish() ? Value(KFightUI::kLibName) : libObj), sync_(sync), type_(type) {
    // Falls back to the engine's stage size without a stage, and to 1 where that size is NaN, so
    // the layer and the pad get usable numbers.
    const double w = Util::stage ? Util::stage->stageWidth() : Util::stageW;
    const double h = Util::stage ? Util::stage->stageHeight() : Util::stageH;
    layer_ = std::make_shared<pf::gpu::Quad>(std::isnan(w) ? 1 : w, std::isnan(h) ? 1 : h, 0x000000);
    // Fully transparent: the layer is there to receive touches, not to be seen.
    layer_->setAlpha(0);
    layer_->setName("KContral");
    // The listener holds a plain this, so dispose must remove it before the object goes; the
    // destructor calls dispose for that.
    touchId_ = layer_->addEventListener("touch", [this](pf::gpu::Event& e) {
        if (auto* touch = dynamic_cast<pf::gpu::TouchEvent*>(&e)) onTouch(*touch);
    });
    view_ = KContralView::create(libObj_);
    // On a stage of 1280 by 640 the pad's home is (170, 470).
    view_->setX(kPadX * layer_->width());
    view_->setY(kPadY * layer_->height());
    // Touches on the pad pass through to the layer, whose listener handles them all.
    view_->setTouchable(false);
    // Under the HUD: its buttons take their touches first.
    if (Util::stage) {
        auto world = KWorld::instance;
        // Just above the scene when it lies on the stage, otherwise at the bottom. With the scene
        // at index 2, the layer goes to 3 and the pad to 4.
        const int at = world && world->parent() == Util::stage ? Util::stage->getChildIndex(world.get()) + 1 : 0;
        Util::stage->addChildAt(layer_, at);
        Util::stage->addChildAt(view_, at + 1);
    }
    start(type);
}

KContral::~KContral() { dispose(); }

// Type 2 is played with swipes and taps: the pad is hidden and the scene's checkTouch is off.
// Other types show the pad and turn checkTouch on.
void KContral::start(int type) {
    type_ = type;
    stopped_ = false;
    if (KWorld::instance) KWorld::instance->checkTouch = type != 2;
    if (view_) view_->visible(type != 2);
}

// Forgets all fingers, so one still down has no effect until it is put down again. With noUpKey,
// the held keys stay marked as held and the person is sent no release.
void KContral::stop(bool noUpKey) {
    stopped_ = true;
    fingers_.clear();
    dropped_.clear();
    if (view_) view_->moveKnob(0, 0);
    if (!noUpKey) releaseAll();
}

void KContral::visible(bool v) {
    // Type 2 keeps the pad hidden even when it is asked to show.
    if (view_) view_->visible(v && type_ != 2);
}

void KContral::dispose() {
    // The layer marks whether the controls are still up, so a second call, such as the
    // destructor's, does nothing.
    if (!layer_) return;
    // Comes first, while the pad still exists, so its knob is centred and the person gets a
    // release for each held key.
    stop();
    layer_->removeEventListener("touch", touchId_);
    layer_->removeFromParent();
    layer_.reset();
    if (view_) view_->dispose();
    view_.reset();
}

void KContral::onTouch(pf::gpu::TouchEvent& e) {
    if (stopped_) return;
    // The scene takes what it routes (tips, talking sprites) first.
    if (KWorld::instance && KWorld::instance->touchHandle(e)) {
        // A touch that begins while the scene takes the event is remembered, so the rest of its
        // gesture is ignored here even if the scene lets later events through.
        for (const auto& t : e.touches())
            if (t->phase() == pf::gpu::TouchPhase::Began) dropped_.insert(t->id());
        return;
    }
    for (const auto& t : e.getTouches(layer_.get())) {
        const pf::gpu::Point gp{t->globalX(), t->globalY()};
        const int id = t->id();
        if (dropped_.count(id)) {
            // Forgetting the id at the end lets a later touch with the same id work normally.
            if (t->phase() == pf::gpu::TouchPhase::Ended) dropped_.erase(id);
            continue;
        }
        switch (t->phase()) {
            case pf::gpu::TouchPhase::Began: began(id, gp); break;
            case pf::gpu::TouchPhase::Moved: moved(id, gp); break;
            case pf::gpu::TouchPhase::Ended: ended(id, gp); break;
            default: break;
        }
    }
}

void KContral::began(int id, const pf::gpu::Point& gp) {
    Finger f{gp, Util::timestamp(), false, false};
    const double w = Util::stage ? Util::stage->stageWidth() : Util::stageW;
    // The pad comes to the finger: a touch in the left half, below x = 640 on a stage 1280 wide,
    // moves the pad there and becomes its centre.
    if (type_ != 2 && gp.x < w / 2 && view_) {
        f.isPad = true;
        view_->setX(gp.x);
        view_->setY(gp.y);
        view_->moveKnob(0, 0);
    }
    fingers_[id] = f;
}

void KContral::moved(int id, const pf::gpu::Point& gp) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    Finger& f = it->second;
    const double dx = gp.x - f.start.x, dy = gp.y - f.start.y;
    if (f.isPad) {
        // The offset is in stage units and the knob moves in pad units: at a pad scale of 2, 60 on
        // the stage moves the knob by 30.
        view_->moveKnob(dx / view_->scaleX(), dy / view_->scaleY());
        // Measured in stage units, like dx and dy. The axes are tested separately, so a diagonal
        // holds two keys at once, and coming back inside the zone releases them.
        const double dead = kDeadZone * view_->radius();
        hold("left", dx < -dead);
        hold("right", dx > dead);
        hold("up", dy < -dead);
        hold("down", dy > dead);
        return;
    }
    // Only type 2 knows swipes, and each finger gives at most one; the length needed grows with
    // the power scale.
    if (type_ != 2 || f.swiped || std::hypot(dx, dy) < kSwipeLength * power()) return;
    f.swiped = true;
    // A vertical swipe is sent as a press and release in one go. An exact diagonal counts as
    // horizontal, and that direction stays held until a finger is lifted.
    if (auto person = person_.lock(); person && std::abs(dy) > std::abs(dx)) {
        const std::string key = dy < 0 ? "上滑" : "下滑";
        contral(key, person, true);
        contral(key, person, false);
    } else {
        hold(dx < 0 ? "left" : "right", true);
    }
}

void KContral::ended(int id, const pf::gpu::Point& gp) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    // Copied because the entry is erased on the next line while its fields are still needed.
    const Finger f = it->second;
    fingers_.erase(it);
    if (f.isPad) view_->moveKnob(0, 0);
    releaseAll();
    // A tap is a short touch that never became a swipe. It gives the scene a target point, in the
    // front layer's units if that layer exists.
    if (type_ == 2 && !f.swiped && Util::timestamp() - f.startTime <= kTapMs)
        if (auto world = KWorld::instance) {
            const pf::gpu::Point p = world->mosterSp ? world->mosterSp->globalToLocal(gp) : gp;
            world->setTouchPoint(p, gp, 0, true);
        }
}

void KContral::hold(const std::string& key, bool down) {
    // Passes on changes only, so moved can call this for all four directions on every event
    // without repeating key presses to the person.
    if (down == (held_.count(key) > 0)) return;
    if (down) held_.insert(key);
    else held_.erase(key);
    if (auto person = person_.lock()) contral(key, person, down);
}

void KContral::releaseAll() {
    // Works on a copy, because hold erases from held_ during the loop.
    const std::set<std::string> held = held_;
    for (const std::string& key : held) hold(key, false);
}

// Offers each key to the person's addKeyList first and then to the method for that key. The result
// tells whether the person had a method to take it, not whether an action followed.
bool KContral::contral(const std::string& key, const std::shared_ptr<KGameSprite>& person, bool isKeyDown) {
    if (!person) return false;
    const auto buffered = callPerson(*person, "addKeyList", {Value(key), Value(isKeyDown)});
    // When the key list accepts "a", key_a is not called as well.
    if (key == "a" && buffered && buffered->toBoolean()) return true;
    // A run or first attack begun from idle under 200 ms ago still gives way
    // to the key.
    if (const auto label = person->getCurrLabel()) {
        const bool early = *label == person->firstActLabel || *label == "起跑" || *label == "跑" || *label == "跑停" ||
                           *label == "速撞结束";
        // Cleared before the key's own method is called below, so that method already sees the
        // change.
        if (early && person->getParentPlayLabel() == person->defaultWait && !person->isUnderAttack() &&
            KGameSprite::wallClock() - person->gotoAndPlayTime < kIdleLeftMs)
            person->_isHoleMovie = false;
    }
    // "down" joins the vertical swipes only for a person without that label; one who has it gets
    // key_down.
    const bool toY = key == "上滑" || key == "下滑" || (key == "down" && !person->getIsExistLabel("飞待机"));
    // key_y receives only the pressed state; the direction is known to addKeyList alone, which was
    // given the key's name.
    if (toY) return callPerson(*person, "key_y", {Value(isKeyDown)}).has_value() || buffered.has_value();
    static const std::set<std::string> handled = {"up", "down", "left", "right", "a", "b", "c", "x", "y", "z"};
    // Names outside this set go no further than the key list.
    if (!handled.count(key)) return buffered.has_value();
    // The method name is built from the key, so "left" calls key_left; a person without that
    // method is passed over without an error.
    return callPerson(*person, "key_" + key, {Value(isKeyDown)}).has_value() || buffered.has_value();
}
