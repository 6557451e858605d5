#pragma once
// GotoCameraLogic: the scene camera's move onto a range of the scene (a
// camera rectangle, or the whole scene). It sets the walkable borders to
// the range, zooms so the range at least fills the stage's width, and on
// arrival (the view no longer covers the whole range, checked after every
// relayed camera move and zoom step) narrows the
// camera's horizontal range to it, lets the sprites re-check the borders
// when asked, and calls back. One per scene (`KWorld::gcl`).
#include <limits>

#include "platform/dyn/Members.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/EventDispatcher.h"

class KWorld;

class GotoCameraLogic : public pf::Host {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

    explicit GotoCameraLogic(KWorld* world);
    ~GotoCameraLogic() override;

    // rect {x, w, h} in the scene symbol's units; toX and toY have no effect.
    void gotoCamera(const pf::Value& rect, const pf::Value& finFun, const pf::Value& cs = pf::Value::null(),
                    double time = 1, bool isGotoBorder = true, double toX = NaN, double toY = NaN);
    void gotoCameraNum(double l, double r, double scale, const pf::Value& finFun,
                       const pf::Value& cs = pf::Value::null(), double time = 1, bool isGotoBorder = true);
    // Repeats the last move with another isGotoBorder.
    void isLockCurrCamera(bool b);
    void dispose();

    double checkLeftBorder = NaN, checkRightBorder = NaN;
    double s = NaN;
    double time = 1;
    bool isGotoBorder = true;
    bool pending() const { return listening_; }

    std::string_view className() const override { return "GotoCameraLogic"; }
    static const pf::Members<GotoCameraLogic>& members();
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    void checkArrival();
    void stopListening();

    KWorld* world_;
    pf::Value finFun_ = pf::Value::null();
    pf::Value cs_ = pf::Value::null();
    bool listening_ = false;
    pf::gpu::EventListenerId moveId_{}, scaleId_{};
};
