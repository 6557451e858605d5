// Usage events as calls of the statistics page.
#include "net/MyStatisticManager.h"

#include "net/MyH5View.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Object.h"

// Turns each usage event into one record and passes it to the background page under the control
// name kControl. The public methods only choose the event name and pack their arguments into
// fields; report adds the fields under "data" and sends the record. Level 5, for example, becomes
// {"con": "升级", "data": {"lv": 5}}. No state is kept here, and registerClass offers the same
// methods to scripts.
void MyStatisticManager::report(const char* con, const pf::Value& data) {
    pf::Value record = pf::Value::object({{"con", pf::Value(con)}});
    if (!data.isUndefined()) record.asObject()->set("data", data);
    MyH5View::doBGControll(kControl, record);
}

// The key travels with the page's init values and not with the events, so no record carries it.
void MyStatisticManager::init(const std::string& appid) { MyH5View::addBGInitValue("appkey", pf::Value(appid)); }
void MyStatisticManager::onRegistF() { report("注册"); }
void MyStatisticManager::onLoginF() { report("登录"); }
void MyStatisticManager::onLoginF2() { report("登录2"); }
void MyStatisticManager::onPlayerLevelUp(int lv) { report("升级", pf::Value::object({{"lv", pf::Value(lv)}})); }
// The mission value goes into the record as given, without a check of its form; the page has to
// understand it.
void MyStatisticManager::onStartMission(const pf::Value& mission) {
    report("开始任务", pf::Value::object({{"mission", mission}}));
}
void MyStatisticManager::onFinishMission(const pf::Value& mission) {
    report("任务完成", pf::Value::object({{"mission", mission}}));
}
void MyStatisticManager::onMissionFailed(const pf::Value& mission, const std::string& reason) {
    report("任务失败", pf::Value::object({{"mission", mission}, {"reason", pf::Value(reason)}}));
}
void MyStatisticManager::getGold(int gold, const std::string& reason) {
    report("获得金币", pf::Value::object({{"gold", pf::Value(gold)}, {"reason", pf::Value(reason)}}));
}
void MyStatisticManager::customEvent(const std::string& ename, const pf::Value& status) {
    // An undefined status is sent as null, so that "value" is present in each of these records. In
    // report, by contrast, undefined leaves "data" out altogether.
    report("事件", pf::Value::object({{"name", pf::Value(ename)}, {"value", status.isUndefined() ? pf::Value::null() : status}}));
}
void MyStatisticManager::exitF() { report("离开"); }

void MyStatisticManager::registerClass(pf::ModuleClasses& module) {
    using pf::Fn;
    using pf::Value;
    // Scripts find the methods by these strings, so a renamed C++ method must keep its string
    // here. The typed lambda parameters fix the arguments each call takes.
    module.add("com.MyClass.MyStatisticManager")
        .staticMethod("init", Fn::make([](const std::string& appid) { init(appid); }))
        .staticMethod("onRegistF", Fn::make([] { onRegistF(); }))
        .staticMethod("onLoginF", Fn::make([] { onLoginF(); }))
        .staticMethod("onLoginF2", Fn::make([] { onLoginF2(); }))
        .staticMethod("onPlayerLevelUp", Fn::make([](int lv) { onPlayerLevelUp(lv); }))
        .staticMethod("onStartMission", Fn::make([](const Value& m) { onStartMission(m); }))
        .staticMethod("onFinishMission", Fn::make([](const Value& m) { onFinishMission(m); }))
        .staticMethod("onMissionFailed",
                      Fn::make([](const Value& m, const std::string& reason) { onMissionFailed(m, reason); }))
        .staticMethod("getGold", Fn::make([](int gold, const std::string& reason) { getGold(gold, reason); }))
        .staticMethod("customEvent",
                      Fn::make([](const std::string& name, const Value& status) { customEvent(name, status); }))
        .staticMethod("exitF", Fn::make([] { exitF(); }));
}
