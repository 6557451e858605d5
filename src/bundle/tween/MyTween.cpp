// Flicks, property steps and named-property steps on the app's frames.
#include "bundle/tween/MyTween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Config.h"
#include "core/MainManager.h"
#include "core/MyEventManager.h"
#include "core/MyTweenerManager.h"
#include "core/tools/Tool_Function.h"

namespace {

// Moves an object by stepping its named properties, in one of three ways: a decelerating flick,
// fixed steps towards end values, or steps for a list of named properties. Each init function
// stores its parameters, sets the type and registers the tween with the tween manager. Each call
// of moveF then advances the tween by one step, according to the type, and runs the step callback.
// All three ways end in stopF, which detaches the tween, announces the end and may run the end
// callback. A null role marks a tween that has ended.
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// Null while the main manager or its tween manager does not exist; registering and detaching are
// then skipped.
MyTweenerManager* driver() {
    return MainManager::_instence && MainManager::_instence->MTM ? MainManager::_instence->MTM.get() : nullptr;
}

}  // namespace

std::shared_ptr<MyTween> MyTween::create(const pf::Value& mc, const pf::Value& fover, const pf::Value& val,
                                         const pf::Value& frun, const pf::Value& val2) {
    return std::make_shared<MyTween>(mc, fover, val, frun, val2);
}

MyTween::MyTween(const pf::Value& mc, const pf::Value& fover, const pf::Value& val, const pf::Value& frun,
                 const pf::Value& val2)
    : role(mc), FunOver(fover), FunVal(val), FunRun(frun), FunVal2(val2) {}

// A role that is not a host object reads as 0, and set ignores it, so the step code needs no check
// of its own.
double MyTween::get(const char* name) const {
    const std::shared_ptr<pf::Host> target = role.asHost();
    return target ? target->getProperty(name).toNumber() : 0;
}

void MyTween::set(const char* name, double v) {
    if (const std::shared_ptr<pf::Host> target = role.asHost()) target->setProperty(name, pf::Value(v));
}

void MyTween::registerSelf() {
    if (const std::shared_ptr<pf::Host> target = role.asHost())
        if (MyTweenerManager* tweens = driver())
            tweens->newTween(target.get(), std::static_pointer_cast<MyTween>(shared_from_this()));
}

// ----- flick -----

void MyTween::initXYLine(double spdX0, double spdY0, int _endX0, int _endX1, int _endY0, int _endY1, bool cx,
                         bool cy, bool canout) {
    type = "xy";
    canOut = canout;
    spd_x_now = FirstX = std::clamp(spdX0, -spdXYMax, spdXYMax);
    spd_y_now = FirstY = std::clamp(spdY0, -spdXYMax, spdXYMax);
    endX0 = _endX0;
    endX1 = _endX1;
    endY0 = _endY0;
    endY1 = _endY1;

    // One deceleration for both axes, chosen so that the faster axis stops
    // after secondLimite.
    FR = 1;
    // With a limit of 15 and speeds of 30 and 45, x raises the deceleration to 2, then y, which
    // would still need 22.5 steps, raises it to 3. Speeds that stop within the limit at 1 leave it
    // at 1.
    if (spd_x_now != 0 && std::abs(spd_x_now) / FR > secondLimite) FR = std::abs(spd_x_now) / secondLimite;
    if (spd_y_now != 0 && std::abs(spd_y_now) / FR > secondLimite) FR = std::abs(spd_y_now) / secondLimite;
    // Spreads the stop over more frames at a higher playSpeedTrue: at 2 the deceleration is halved
    // and the flick lasts twice as many frames.
    FR /= Config::playSpeedTrue;
    moreX = moreY = 0;

    canX = cx;
    // False means that setUpAxis has already ended the tween through stopF, so it must not be
    // registered.
    if (cx && !setUpAxis("x", spd_x_now, FirstX, a_X, moreX, endX0, endX1)) return;
    canY = cy;
    if (cy && !setUpAxis("y", spd_y_now, FirstY, a_Y, moreY, endY0, endY1)) return;
    registerSelf();
}

// Gives a moving axis a deceleration against its direction. An axis at rest outside its bounds
// gets a return speed instead, and one at rest inside them ends the tween.
bool MyTween::setUpAxis(const char* name, double& speed, double& first, double& accel, double& more, int low,
                        int high) {
    (void)first;
    if (speed > 0) {
        accel = -FR;
        return true;
    }
    if (speed < 0) {
        accel = FR;
        return true;
    }
    const double pos = get(name);
    if (pos > high)
        more = pos - high;
    else if (pos < low)
        more = pos - low;
    else {
        stopF();
        return false;
    }
    // The signed overshoot is spread evenly over the return frames: at 130 with an upper bound of
    // 100, more is 30, and over 10 frames the speed is -3.
    speed = -more / (secondLimiteBack * Config::playSpeedTrue);
    return true;
}

// An axis has two phases, told apart by more: zero while the flick slows down, otherwise the
// signed overshoot while it returns to the bound at constant speed.
void MyTween::stepAxis(const char* name, bool& moving, double& speed, double first, double accel, double& more,
                       int low, int high) {
    if (!moving) return;
    double pos = get(name) + speed;
    const double backFrames = secondLimiteBack * Config::playSpeedTrue;
    if (more != 0) {
        // Ends exactly on the bound, whatever rounding the return speed has gathered.
        if ((more > 0 && pos <= high) || (more < 0 && pos >= low)) {
            pos = more > 0 ? high : low;
            moving = false;
        }
    } else if (first > 0 || first < 0) {
        // Direction comes from the starting speed, since the current speed shrinks towards zero.
        const bool forward = first > 0;
        const double bound = forward ? high : low;
        const bool outside = forward ? pos > bound : pos < bound;
        // The speed is a running sum of decelerations and drifts by rounding:
        // a flick that stops exactly (the faster axis, in its 15th frame) may
        // be left a hair short of zero, which would add a frame of almost no
        // movement. A speed within a billionth of a deceleration of the stop
        // counts as stopping.
        const double slack = std::abs(accel) * 1e-9;
        // A speed of 3 with a deceleration of 1 moves 3, 2 and 1 and stops in the third step, 6
        // units on.
        const bool stopsNow = forward ? speed + accel <= slack : speed + accel >= -slack;
        if (stopsNow) {
            // Coming to rest beyond the bound does not end the axis: it switches to the return
            // phase, which starts with the next step.
            if (outside && canOut) {
                more = pos - bound;
                speed = -more / backFrames;
            } else {
                if (outside) pos = bound;
                moving = false;
            }
        } else {
            if (outside) {
                if (canOut) {
                    speed += accel;  // brakes twice as hard beyond the bound
                } else {
                    pos = bound;
                    moving = false;
                }
            }
            speed += accel;
        }
    }
    set(name, pos);
}

void MyTween::moveXY() {
    stepAxis("x", canX, spd_x_now, FirstX, a_X, moreX, endX0, endX1);
    stepAxis("y", canY, spd_y_now, FirstY, a_Y, moreY, endY0, endY1);
    // The callback runs after both axes have moved, so it sees a complete position. If it ends the
    // tween itself, the stopF below finds a null role and returns.
    runStep();
    if (!canX && !canY) stopF();
}

// ----- property steps -----

void MyTween::initMCChange(double spdx, int endx, double spdy, int endy, double spdalph, double endalph,
                           double _spdScal, double _endScal, int _spdRo, int _endRo) {
    type = "元件变化";
    spd_x_now = spdx;
    endX0 = endx;
    spd_y_now = spdy;
    endY0 = endy;
    spdAlph = spdalph;
    endAlph = endalph;
    spdScal = _spdScal;
    endScal = _endScal;
    spdRo = _spdRo;
    endRo = _endRo;
    // A step of 0 means that the property is not animated or has arrived, and moveMC leaves it
    // alone.
    registerSelf();
}

namespace {

// One step towards `end`; true when the value arrived (it is then set to the end).
bool stepTowards(double& value, double step, double end) {
    // The last step is shortened to land on the end: from 95 by 10 towards 100 gives 100. A value
    // already past the end in the step's direction is set to the end at once.
    if ((step > 0 && value + step >= end) || (step < 0 && value + step <= end)) {
        value = end;
        return true;
    }
    value += step;
    return false;
}

}  // namespace

void MyTween::moveMC() {
    // Taken before the steps, so the tween ends one call after the last property arrived, and the
    // step callback runs once more in that call.
    const bool allArrived = spd_x_now == 0 && spd_y_now == 0 && spdAlph == 0 && spdScal == 0 && spdRo == 0;
    auto stepProperty = [this](const char* name, double& step, double end) {
        if (step == 0) return;
        double v = get(name);
        if (stepTowards(v, step, end)) step = 0;
        set(name, v);
    };
    stepProperty("x", spd_x_now, endX0);
    stepProperty("y", spd_y_now, endY0);
    stepProperty("alpha", spdAlph, endAlph);
    if (spdScal != 0) {
        // scaleX alone is read and the result is written to both axes, so a different scaleY is
        // overwritten by the first step.
        double v = get("scaleX");
        if (stepTowards(v, spdScal, endScal)) spdScal = 0;
        set("scaleX", v);
        set("scaleY", v);
    }
    if (spdRo != 0) {
        // The property is in radians, the step and end in degrees. Truncation affects only the
        // arrival test: at 79.99 degrees with a step of 10 and an end of 90, 79 + 10 falls short,
        // so one more step is needed before the exact end is set.
        const double degrees = std::trunc(get("rotation") * kDegreesPerRadian);
        if ((spdRo > 0 && degrees + spdRo >= endRo) || (spdRo < 0 && degrees + spdRo <= endRo)) {
            set("rotation", endRo / kDegreesPerRadian);
            spdRo = 0;
        } else {
            set("rotation", get("rotation") + spdRo / kDegreesPerRadian);
        }
    }
    runStep();
    if (allArrived) stopF();
}

// ----- named-property steps -----

void MyTween::init指定参数Change(const std::shared_ptr<pf::Array>& _参数, const std::shared_ptr<pf::Array>& _end,
                             const std::shared_ptr<pf::Array>& _spd) {
    type = "指定参数";
    // The arrays are held by shared pointer and not copied, and moveParams removes finished
    // entries from them, so the caller's arrays shrink as well. A null array becomes an empty one,
    // which ends the tween at its first step.
    Arr_Values = _参数 ? _参数 : std::make_shared<pf::Array>();
    Arr_ValuesEnd = _end ? _end : std::make_shared<pf::Array>();
    Arr_ValuesSpd = _spd ? _spd : std::make_shared<pf::Array>();
    registerSelf();
}

void MyTween::moveParams() {
    auto& names = Arr_Values->items();
    auto& ends = Arr_ValuesEnd->items();
    auto& steps = Arr_ValuesSpd->items();
    // The three lists are parallel by index, so entries without a partner in the others are cut
    // off.
    const std::size_t count = std::min({names.size(), ends.size(), steps.size()});
    names.resize(count);
    ends.resize(count);
    steps.resize(count);
    // Reached on the call after the last entry was removed, so the callback for the final step has
    // already run.
    if (count == 0) {
        stopF();
        return;
    }
    const std::shared_ptr<pf::Host> target = role.asHost();
    for (std::size_t i = 0; i < names.size();) {
        const std::string name = names[i].toString();
        const double end = ends[i].toNumber();
        const double step = steps[i].toNumber();
        const double value = target ? target->getProperty(name).toNumber() : 0;
        // A step of 0 jumps straight to the end value. The finished entry is erased from all three
        // lists, and i stays, because the next entry has moved into its place.
        if (step == 0 || (step > 0 && value + step >= end) || (step < 0 && value + step <= end)) {
            if (target) target->setProperty(name, pf::Value(end));
            names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
            ends.erase(ends.begin() + static_cast<std::ptrdiff_t>(i));
            steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (target) target->setProperty(name, pf::Value(value + step));
        ++i;
    }
    runStep();
}

// ----- stepping and ending -----

void MyTween::moveF() {
    if (role.isNullish()) return;
    // stopF and the callbacks can release the other owners of this tween; the local pointer keeps
    // it alive until the step returns.
    const std::shared_ptr<pf::Host> keepAlive = shared_from_this();
    if (type == "xy")
        moveXY();
    else if (type == "元件变化")
        moveMC();
    else if (type == "指定参数")
        moveParams();
}

void MyTween::runStep() {
    if (FunRun.isNullish()) return;
    // A FunVal2 that converts to false is not passed on, and the callback is then called without
    // an argument.
    if (FunVal2.toBoolean())
        Tool_Function::onRunFunction(FunRun, FunVal2);
    else
        Tool_Function::onRunFunction(FunRun);
}

// Detaches the tween from the manager, sends the end event, then runs FunOver unless autoEnd is
// true. The event is sent in either case. A second call after the end does nothing.
void MyTween::stopF(bool autoEnd) {
    if (role.isNullish()) return;
    // weak_from_this gives null for a tween without a shared owner, where shared_from_this would
    // throw; the event is then skipped.
    const std::shared_ptr<pf::Host> keepAlive = weak_from_this().lock();
    if (const std::shared_ptr<pf::Host> target = role.asHost())
        if (MyTweenerManager* tweens = driver()) tweens->newTween(target.get(), nullptr);
    if (MainManager::_instence && MainManager::_instence->MEM && keepAlive)
        MainManager::_instence->MEM->dispatchF("Tween结束", pf::Value::array({pf::Value(keepAlive)}));
    // Cleared after the event, so listeners can still read the role, and before FunOver, so a
    // stopF or moveF called from that callback returns at once.
    role = pf::Value::null();
    // Local copies are needed because the fields are cleared before the callback runs.
    const pf::Value over = FunOver;
    const pf::Value val = FunVal;
    FunOver = FunVal = pf::Value::null();
    if (autoEnd || over.isNullish()) return;
    if (val.isNullish())
        Tool_Function::onRunFunction(over);
    else
        Tool_Function::onRunFunction(over, val);
}
