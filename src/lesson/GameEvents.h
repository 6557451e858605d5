#pragma once
// The events by which a mini-game reports to its host on the event bus, the
// link between the host and the lesson flow, and the mission record as both
// sides read it.
//
// A game is built with its mission id alone, loads its own resources, sends
// "课程开始" when its view is ready, "课程完成步骤" at a right action that does
// not yet solve it, "课程步骤失败" at a wrong one and "课程完成" once with the
// success point. It never calls its host.
#include <functional>
#include <optional>
#include <string>

#include "platform/dyn/Value.h"

namespace GameEvents {
inline constexpr const char* Start = "课程开始";
inline constexpr const char* StepDone = "课程完成步骤";
inline constexpr const char* StepFailed = "课程步骤失败";
inline constexpr const char* Complete = "课程完成";

// Sends one of the events on the frame loop's bus (nothing without a loop).
void send(const char* event, const pf::Value& value = pf::Value::null());

// The mission record of that id, or null when the mission table has none.
pf::Value mission(int id);
// The lesson record of `lesson` in the class table under `subject`, or null.
pf::Value lesson(const std::string& subject, int lesson);
}  // namespace GameEvents

// What the host needs of the lesson flow. The main module's lesson class
// fills it when it starts; a field left empty is a step skipped.
struct LessonLink {
    // The lesson being played and the step being played.
    static inline std::function<int()> nowClass;
    static inline std::function<int()> nowStep;
    static inline std::function<void(int step)> setNowStep;
    // The statistics name of the running step.
    static inline std::function<std::string()> missionStatisticName;
    // Sends the step completion (command 102 "完成步骤"); `onDone` is called
    // with the reply's reward (or nothing) on a successful reply only.
    static inline std::function<void(const pf::Value& onDone)> completeStep;
    // Starts a lesson (command 102 "开始课程"); with a success function the
    // caller shows a mission step itself.
    static inline std::function<void(int lessonId, const pf::Value& onFail, const pf::Value& onSuccess, bool start)>
        startClass;
    // Opens the course map of the current subject.
    static inline std::function<void()> backToMap;
    // Plays a lesson movie without controls, then calls `onEnd`.
    static inline std::function<void(const std::string& movie, const pf::Value& onEnd)> playIntroMovie;

    static int currentClass() { return nowClass ? nowClass() : 0; }
    static int currentStep() { return nowStep ? nowStep() : 0; }
    static void clear();
};
