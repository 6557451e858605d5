// Tool_Function: its public statics by name, for scripts that receive the
// class as a global.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/tools/ScriptArgs.h"
#include "core/tools/Tool_Function.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

constexpr auto method = [](auto&&... a) { ScriptArgs::method(a...); };
constexpr auto action = [](auto&&... a) { ScriptArgs::action(a...); };

}  // namespace

void Tool_Function::registerClass(pf::ModuleClasses& module) {
    auto& r = module.add("com.MyClass.Tools.Tool_Function");
    r.staticMember("localTimeZone", pf::StaticMember{[] { return pf::Value(localTimeZone); }, nullptr, pf::Fn()});

    // callbacks and classes
    method(r, "onRunFunction", [](const ScriptArgs& a) { return onRunFunction(a.value(0), a.rest(1)); });
    method(r, "onNewClass", [](const ScriptArgs& a) { return onNewClass(a.value(0), a.rest(1)); });
    method(r, "onNewClass_NoVer", [](const ScriptArgs& a) { return onNewClass_NoVer(a.value(0), a.value(1)); });
    method(r, "getDefinationByName", [](const ScriptArgs& a) { return getDefinationByName(a.value(0), a.value(1)); });
    method(r, "getLastClassName", [](const ScriptArgs& a) { return getLastClassName(a.value(0)); });

    // types and properties
    method(r, "isTypeOf", [](const ScriptArgs& a) { return isTypeOf(a.value(0), a.value(1)); });
    method(r, "onForceConvertType",
           [](const ScriptArgs& a) { return onForceConvertType(a.value(0), a.text(1, "int")); });
    action(r, "onChangeValuesByDic", [](const ScriptArgs& a) { onChangeValuesByDic(a.value(0), a.value(1)); });
    action(r, "addChildF", [](const ScriptArgs& a) { addChildF(a.value(0), a.value(1)); });
    action(r, "onTouchable",
           [](const ScriptArgs& a) { onTouchable(a.value(0), a.flag(1, true), a.flag(2, true)); });
    action(r, "onRotationF",
           [](const ScriptArgs& a) { onRotationF(a.value(0), a.number(1), a.text(2, "deg")); });
    action(r, "onWindowFitScreen", [](const ScriptArgs& a) { onWindowFitScreen(a.value(0), a.number(1)); });
    action(r, "onFitViewToScreen", [](const ScriptArgs& a) { onFitViewToScreen(a.value(0)); });

    // dates
    method(r, "onDate_Data_to_String", [](const ScriptArgs& a) {
        return onDate_Data_to_String(a.value(0), a.flag(1, false), a.flag(2, true), a.text(3, "秒"));
    });
    method(r, "onDate_String_to_Date", [](const ScriptArgs& a) { return onDate_String_to_Date(a.value(0)); });
    method(r, "onDate_int_to_Date", [](const ScriptArgs& a) { return onDate_int_to_Date(a.number(0), a.number(1)); });
    method(r, "onDate_getBetween",
           [](const ScriptArgs& a) { return onDate_getBetween(a.value(0), a.value(1), a.text(2, "时")); });
    method(r, "onDate_isBigger", [](const ScriptArgs& a) { return onDate_isBigger(a.value(0), a.value(1)); });
    method(r, "onDate_clone", [](const ScriptArgs& a) { return onDate_clone(a.value(0)); });
    method(r, "onDate_isToday", [](const ScriptArgs& a) { return onDate_isToday(a.value(0)); });

    // colours
    method(r, "onColor_getRed", [](const ScriptArgs& a) { return onColor_getRed(a.number(0)); });
    method(r, "onColor_getGreen", [](const ScriptArgs& a) { return onColor_getGreen(a.number(0)); });
    method(r, "onColor_getBlue", [](const ScriptArgs& a) { return onColor_getBlue(a.number(0)); });
    method(r, "onColor_rgb",
           [](const ScriptArgs& a) { return onColor_rgb(a.number(0), a.number(1), a.number(2)); });
    method(r, "onColor_argb", [](const ScriptArgs& a) {
        return onColor_argb(a.number(0), a.number(1), a.number(2), a.number(3));
    });
    method(r, "onColor_计算反色", [](const ScriptArgs& a) { return onColor_计算反色(a.number(0)); });

    // numbers and geometry
    method(r, "math_limiteNumber",
           [](const ScriptArgs& a) { return math_limiteNumber(a.number(0), a.number(1), a.number(2)); });
    method(r, "onGetLengthBetweenPoint",
           [](const ScriptArgs& a) { return onGetLengthBetweenPoint(a.value(0), a.value(1)); });
    method(r, "onGetAngleBetweenPoint",
           [](const ScriptArgs& a) { return onGetAngleBetweenPoint(a.value(0), a.value(1)); });
    method(r, "onGetSpdXY_bySpd_and_Ang",
           [](const ScriptArgs& a) { return onGetSpdXY_bySpd_and_Ang(a.number(0), a.number(1)); });
    method(r, "on点IN线段", [](const ScriptArgs& a) {
        return on点IN线段(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), a.number(5));
    });
    method(r, "on线段碰撞", [](const ScriptArgs& a) {
        return on线段碰撞(a.number(0), a.number(1), a.number(2), a.number(3), a.number(4), a.number(5), a.number(6),
                          a.number(7));
    });
    method(r, "onPointInEclipse", [](const ScriptArgs& a) {
        return onPointInEclipse(a.value(0), a.value(1), a.number(2, kNaN), a.number(3, kNaN));
    });
    method(r, "onHitTestEclipse", [](const ScriptArgs& a) { return onHitTestEclipse(a.value(0), a.value(1)); });
    method(r, "checkPointInRec", [](const ScriptArgs& a) { return checkPointInRec(a.value(0), a.value(1)); });
    method(r, "localToGlobal",
           [](const ScriptArgs& a) { return localToGlobal(a.value(0), a.number(1), a.number(2)); });
    method(r, "getBezierPoints", [](const ScriptArgs& a) { return getBezierPoints(a.value(0), a.number(1)); });
    method(r, "globalToLocal",
           [](const ScriptArgs& a) { return globalToLocal(a.value(0), a.number(1), a.number(2)); });

    registerDeviceMembers(r);
}
