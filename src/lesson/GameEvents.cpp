/*
 * Gives mini-games one way to send events on the main manager's bus and to read mission and lesson
 * records.
 */
#include "lesson/GameEvents.h"

#include "core/MainManager.h"
#include "core/MyEventManager.h"
#include "net/SData.h"

namespace GameEvents {

void send(const char* event, const pf::Value& value) {
    if (!MainManager::_instence || !MainManager::_instence->MEM) return;
    MainManager::_instence->MEM->dispatchF(event, value);
}

pf::Value mission(int id) {
    pf::Value record = SData_Mission::getInstance().Dic.get(pf::Value(id));
    return record.isObject() ? record : pf::Value::null();
}

// Looks up the subject's table first, then the lesson number in it; a miss at either level, or a
// value that is not an object, gives null.
pf::Value lesson(const std::string& subject, int lesson) {
    pf::Value table = SData_Class::getInstance().Dic.get(std::string_view(subject));
    pf::Value record = table.isObject() ? table.get(pf::Value(lesson)) : pf::Value::null();
    return record.isObject() ? record : pf::Value::null();
}

}  // namespace GameEvents
