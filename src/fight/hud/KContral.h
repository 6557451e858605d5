#pragma once
// KContral: the player's controls of one person. A touch layer over the
// whole stage takes the touches that nothing above it (the HUD's buttons)
// takes; each touch is offered to the scene first (KWorld::touchHandle),
// and a touch the scene takes is dropped, its moves and end with it.
//   type 1 (pad)    a touch on the left half of the stage sets the pad
//                   (KContralView) under the finger; the knob follows it and
//                   holds the direction keys "left"/"right" and "up"/"down"
//                   while it leans past the dead zone;
//   type 2 (swipe)  the scene's own touch check is off; a stroke longer than
//                   the swipe length is "上滑"/"下滑" (up or down) or holds
//                   "left"/"right" until the finger lifts; a touch let go
//                   within 100 ms without a stroke is routed to the scene as
//                   a tap (KWorld::setTouchPoint).
// Keys reach the person by name through `contral`.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/media/KUI.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/EventDispatcher.h"
#include "platform/gpu/Point.h"

namespace pf::gpu {
class Quad;
class TouchEvent;
}  // namespace pf::gpu
class KGameSprite;

// The on-screen pad: the HUD library's symbol "摇杆" (its base "摇杆底" and
// knob "摇杆点").
class KContralView : public KUI {
public:
    static constexpr const char* kSymbol = "摇杆";

    static std::shared_ptr<KContralView> create(const pf::Value& libObj);
    explicit KContralView(const Options& options) : KUI(options) {}

    // The knob at (dx, dy) from the centre, kept inside the base.
    void moveKnob(double dx, double dy);
    double knobX() const;
    double knobY() const;
    // The knob's reach from the centre, in stage pixels.
    double radius() const;
    // Hiding also centres the knob.
    void visible(bool v);
    bool visible() const { return KUI::visible(); }
    void dispose() override;

    std::string_view className() const override { return "KContralView"; }

private:
    pf::gpu::DisplayObject* knob() const;
};

class KContral {
public:
    static constexpr double kTapMs = 100;
    static constexpr double kSwipeLength = 50;  // × powerScale
    static constexpr double kDeadZone = 0.3;     // of the pad's radius
    // A person that left its idle label this recently for a run or its
    // first attack takes the next key at once.
    static constexpr double kIdleLeftMs = 200;

    // libObj: the pad's library (the HUD library when null).
    KContral(const std::shared_ptr<KGameSprite>& person, const pf::Value& libObj = pf::Value::null(),
             const pf::Value& sync = pf::Value::null(), int type = 1);
    ~KContral();

    void start(int type = 1);
    // Stops taking touches; unless noUpKey, lets go of every key held.
    void stop(bool noUpKey = false);
    bool isContralStop() const { return stopped_; }
    void visible(bool v);
    void dispose();
    const pf::Value& libObj() const { return libObj_; }
    int type() const { return type_; }
    std::shared_ptr<KGameSprite> person() const { return person_.lock(); }
    const std::shared_ptr<pf::gpu::Quad>& touchLayer() const { return layer_; }
    const std::shared_ptr<KContralView>& view() const { return view_; }
    const std::set<std::string>& heldKeys() const { return held_; }

    // One key of the person pressed or let go: its key buffer first
    // (`addKeyList`), then the key's handler (`key_up` ... `key_z`; swipes and
    // "down" without the label "飞待机" go to `key_y`). False when nothing
    // took it.
    static bool contral(const std::string& key, const std::shared_ptr<KGameSprite>& person, bool isKeyDown);

private:
    struct Finger {
        pf::gpu::Point start;
        double startTime = 0;
        bool isPad = false;
        bool swiped = false;
    };
    void onTouch(pf::gpu::TouchEvent& e);
    void began(int id, const pf::gpu::Point& gp);
    void moved(int id, const pf::gpu::Point& gp);
    void ended(int id, const pf::gpu::Point& gp);
    void hold(const std::string& key, bool down);
    void releaseAll();

    std::weak_ptr<KGameSprite> person_;
    pf::Value libObj_;
    pf::Value sync_;
    int type_ = 1;
    bool stopped_ = true;
    std::shared_ptr<pf::gpu::Quad> layer_;
    std::shared_ptr<KContralView> view_;
    pf::gpu::EventListenerId touchId_{};
    std::map<int, Finger> fingers_;
    std::set<int> dropped_;
    std::set<std::string> held_;
};
