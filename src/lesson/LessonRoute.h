#pragma once
// LessonRoute: what the lesson player asks of the application around it.
// The application controller installs these when it starts (MainClass);
// until then, and after restoreDefaults, each does nothing and answers
// null, so a player outside the app (an embedded one) still runs.
//
//   startClass    starts step MainClass::nowStep of lesson `id` (command 102
//                 "开始课程"); `funSuc` runs when the step is a mission
//   completeStep  reports the running step as finished (102 "完成步骤");
//                 `fun` runs on a successful reply
//   mapScene      a new course map of the subject
//   gameScene     a new mini-game host
//   subject       the current subject ("拼音")
//   nowClass, nowStep  the lesson being played and its step index
#include <functional>
#include <string>

#include "platform/dyn/Value.h"

struct LessonRoute {
    static inline std::function<void(int id, const pf::Value& funBad, const pf::Value& funSuc, bool start)> startClass;
    static inline std::function<void(const pf::Value& fun)> completeStep;
    static inline std::function<pf::Value(const std::string& subject)> mapScene;
    static inline std::function<pf::Value()> gameScene;
    static inline std::function<std::string()> subject;
    static inline std::function<int&()> nowClass;
    static inline std::function<int&()> nowStep;

    static void restoreDefaults() {
        startClass = nullptr;
        completeStep = nullptr;
        mapScene = nullptr;
        gameScene = nullptr;
        subject = nullptr;
        nowClass = nullptr;
        nowStep = nullptr;
    }
};
