#pragma once
// MyStatisticManager: usage events (logins, lesson steps, errors, taps) for
// the statistics service inside the hidden background page. Every report is
// the call ("统计", {"con": event name, "data": fields}) through
// MyH5View::doBGControll, which creates the page on the first report and
// delivers reports made before it has loaded in order once it has. Events
// without fields carry "con" only.
#include <string>

#include "platform/dyn/Value.h"

namespace pf {
class ModuleClasses;
}

class MyStatisticManager {
public:
    MyStatisticManager() = delete;

    static constexpr const char* kControl = "统计";

    // Puts the key into the background page's init values as "appkey";
    // sends nothing.
    static void init(const std::string& appid);
    static void onRegistF();
    static void onLoginF();
    static void onLoginF2();
    static void onPlayerLevelUp(int lv);
    static void onStartMission(const pf::Value& mission);
    static void onFinishMission(const pf::Value& mission);
    static void onMissionFailed(const pf::Value& mission, const std::string& reason);
    static void getGold(int gold, const std::string& reason);
    static void customEvent(const std::string& ename, const pf::Value& status);
    static void exitF();

    static void registerClass(pf::ModuleClasses& module);

private:
    static void report(const char* con, const pf::Value& data = pf::Value::undefined());
};
