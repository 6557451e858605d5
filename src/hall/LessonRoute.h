#pragma once
// LessonRoute: the lesson flow as its screens reach it. A tap on a course
// map node starts a lesson through `startClass`; the application controller
// (MainClass, which installs the operations when it starts) sends command
// 102 and opens the step's screen: the lesson player for an animation, the
// mini-game host for a mission. Both read the position below, report a
// finished step through `completeStep`, move `nowStep` on and start the next
// step through `startClass`; the course map comes back through `courseMap`.
//
//   nowClass, nowStep  the lesson being played (-1: none) and its step index;
//                 MainClass's statics of the same names are these
//   missionStatisticName  the statistics name of the running step
//   startClass    starts step nowStep of lesson `id` (nowStep 0 first with
//                 `start`); with `funSuc` a mission step is the caller's to
//                 show; a refused start shows the controller's notice
//   completeStep  reports step nowStep of lesson nowClass as finished; `fun`
//                 runs on a successful reply, with its reward when it has one
//   courseMap     a new course map of the subject, for the scene manager
//
// Until they are installed, and after restoreDefaults, the operations do
// nothing and courseMap answers null, so a screen of the flow shown on its
// own still runs.
#include <functional>
#include <string>

#include "platform/dyn/Value.h"

struct LessonRoute {
    static inline int nowClass = 0;
    static inline int nowStep = 0;
    static inline std::string missionStatisticName;

    static inline std::function<void(int id, const pf::Value& funBad, const pf::Value& funSuc, bool start)> startClass;
    static inline std::function<void(const pf::Value& fun)> completeStep;
    static inline std::function<pf::Value(const std::string& subject)> courseMap;

    // The subject of the flow: the course map's, the pinyin course before
    // any map opened.
    static std::string subject();

    // The operations, doing nothing while they are not installed.
    static void start(int id, const pf::Value& funBad, const pf::Value& funSuc, bool start);
    static void complete(const pf::Value& fun);
    // Switches to a new course map of the flow's subject, with the fade or
    // without it.
    static void backToMap(bool fade);

    static void restoreDefaults();
};
