/*
 * Forwards the lesson flow's calls to the installed functions, dropping a call whose function is
 * empty, and names the subject that a new course map is made for.
 */
#include "hall/LessonRoute.h"

#include "core/MySceneManager.h"
#include "hall/View_Map.h"

std::string LessonRoute::subject() {
    const std::string subject = View_Map::subject();
    return subject.empty() ? std::string("拼音") : subject;
}

void LessonRoute::start(int id, const pf::Value& funBad, const pf::Value& funSuc, bool start) {
    if (startClass) startClass(id, funBad, funSuc, start);
}

void LessonRoute::complete(const pf::Value& fun) {
    if (completeStep) completeStep(fun);
}

void LessonRoute::backToMap(bool fade) {
    if (!courseMap) return;
    const pf::Value map = courseMap(subject());
    if (map.isNullish()) return;
    // Effect is up just for this setScene() call; without the fade it is left as it was.
    if (fade) MySceneManager::Effect = pf::Value(true);
    MySceneManager::setScene(map);
    if (fade) MySceneManager::Effect = pf::Value(false);
}

void LessonRoute::restoreDefaults() {
    nowClass = 0;
    nowStep = 0;
    missionStatisticName.clear();
    startClass = nullptr;
    completeStep = nullptr;
    courseMap = nullptr;
}
