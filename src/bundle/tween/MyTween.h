#pragma once
// MyTween: a frame tween of one target that computes its own per-frame
// speeds: a flick with deceleration, bounds and spring-back ("xy"), fixed
// steps of position, alpha, scale and rotation ("元件变化"), and fixed steps
// of named properties ("指定参数"). The frame loop's tween driver
// (`MainManager.MTM`) keeps at most one per target and steps it once per
// app frame, so it stands still in the background and while the driver is
// paused. All speeds are pixels (or units) per app frame.
#include <memory>
#include <string>

#include "core/FrameTween.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

class MyTween : public pf::Host, public FrameTween {
public:
    // Made by create, so that it can register itself.
    static std::shared_ptr<MyTween> create(const pf::Value& mc, const pf::Value& fover = pf::Value::null(),
                                           const pf::Value& val = pf::Value::null(),
                                           const pf::Value& frun = pf::Value::null(),
                                           const pf::Value& val2 = pf::Value::null());
    MyTween(const pf::Value& mc, const pf::Value& fover, const pf::Value& val, const pf::Value& frun,
            const pf::Value& val2);

    // A flick: start speeds, bounds (whole pixels), enabled axes, and whether
    // the target may pass a bound and spring back.
    void initXYLine(double spdX0, double spdY0, int _endX0, int _endX1, int _endY0, int _endY1, bool cx, bool cy,
                    bool canout = true);
    // Property steps towards end values; a step of 0 leaves the property alone.
    void initMCChange(double spdx, int endx, double spdy, int endy, double spdalph, double endalph, double _spdScal,
                      double _endScal, int _spdRo = 0, int _endRo = 0);
    // Steps of named properties: names, end values and steps, used and
    // shortened in place.
    void init指定参数Change(const std::shared_ptr<pf::Array>& _参数, const std::shared_ptr<pf::Array>& _end,
                        const std::shared_ptr<pf::Array>& _spd);

    void moveF() override;
    void stopF(bool autoEnd = false);

    std::string_view className() const override { return "MyTween"; }

    // Largest start speed of a flick, pixels per frame.
    static constexpr double spdXYMax = 30;

    pf::Value role;
    pf::Value FunOver, FunVal, FunRun, FunVal2;
    std::string type;
    bool canX = false, canY = false;
    double FirstX = 0, FirstY = 0;
    double spd_x_now = 0, spd_y_now = 0;
    int endX0 = 0, endX1 = 0, endY0 = 0, endY1 = 0;
    double FR = 1;
    double a_X = 0, a_Y = 0;
    double moreX = 0, moreY = 0;
    // Longest time a flick moves, and the time of a spring-back, in seconds.
    double secondLimite = 0.5;
    double secondLimiteBack = 0.15;
    bool canOut = true;
    double spdAlph = 0, endAlph = 0;
    double spdScal = 0, endScal = 0;
    int spdRo = 0, endRo = 0;
    std::shared_ptr<pf::Array> Arr_Values, Arr_ValuesEnd, Arr_ValuesSpd;

private:
    void registerSelf();
    // One axis of the flick set-up; false when it ended the tween.
    bool setUpAxis(const char* name, double& speed, double& first, double& accel, double& more, int low, int high);
    void stepAxis(const char* name, bool& moving, double& speed, double first, double accel, double& more, int low,
                  int high);
    void moveXY();
    void moveMC();
    void moveParams();
    void runStep();
    double get(const char* name) const;
    void set(const char* name, double v);
};
