#pragma once
// LoopHV: two leapfrogging copies of a display, so that a picture or a
// movie seems to run on forever along one axis: the copies overlap by
// kOverlap units and, when one has run its length past the view, it jumps
// to the other end. Displays bound to the loop are repeated with both
// copies. Frame scripts make one with `loopDisplayHV`; it is not a display
// itself: the copies stand in a plain container `dc` in the source's
// parent, where the source was.
#include <memory>
#include <vector>

#include "platform/dyn/Fn.h"
#include "platform/dyn/Members.h"
#include "platform/gpu/Animatable.h"
#include "platform/gpu/EventDispatcher.h"
#include "platform/gpu/Sprite.h"

class KWorldBackground;

class LoopHV : public pf::Host, public pf::gpu::Animatable {
public:
    // The copies overlap by this many units, so no seam shows between them.
    static constexpr double kOverlap = 5;

    static std::shared_ptr<LoopHV> create(const std::shared_ptr<pf::gpu::DisplayObject>& d, bool isLoopH = false);
    LoopHV() = default;
    ~LoopHV() override;

    std::shared_ptr<pf::gpu::DisplayObject> d1, d2;
    std::shared_ptr<pf::gpu::Sprite> dc;

    // Speed per frame tick in the copies' parent units; the sign gives the direction.
    void start(double speed = 3);
    void stop();
    // As stop: the copies and their container stay where they are.
    void dispose() { stop(); }
    void addBind(const pf::Value& bo);
    // The bound copies of copy d (d1 or d2), last bind first; null otherwise.
    pf::Value getBindArr(const pf::gpu::DisplayObject* d) const;
    void setBindVisible(bool b, const pf::gpu::DisplayObject* d);
    void addResetDisplayListener(const pf::Fn& fun);
    void removeResetDisplayListener(const pf::Fn& fun);
    void advanceTime(double seconds) override;

    bool isLoopH() const { return isLoopH_; }
    // The areas of copy 1 or 2 (null for copies without areas).
    const pf::Value& copyAreas(int n) const { return n == 1 ? areas1_ : areas2_; }
    double speed() const { return speed_; }

    std::string_view className() const override { return "LoopHV"; }
    static const pf::Members<LoopHV>& members();
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    struct Bind {
        std::shared_ptr<pf::gpu::DisplayObject> srcD;
        double px = 0, py = 0;  // offset from copy 1
        std::shared_ptr<pf::gpu::DisplayObject> d1, d2;
    };
    void build(const std::shared_ptr<pf::gpu::DisplayObject>& d, bool isLoopH);
    // Places the binds of copy n after it jumped and tells the listeners.
    void replace(int n);
    double along(const pf::gpu::DisplayObject& d) const { return isLoopH_ ? d.x() : d.y(); }
    void setAlong(pf::gpu::DisplayObject& d, double v) const { isLoopH_ ? d.setX(v) : d.setY(v); }
    double extent(const pf::gpu::DisplayObject& d) const { return isLoopH_ ? d.width() : d.height(); }

    std::weak_ptr<pf::gpu::DisplayObject> source_;
    bool isLoopH_ = false;
    double speed_ = 0;
    bool onClock_ = false;
    std::vector<Bind> binds_;
    std::vector<pf::Fn> resetListeners_;
    std::weak_ptr<KWorldBackground> layer_;
    pf::Value areas1_, areas2_;
};
