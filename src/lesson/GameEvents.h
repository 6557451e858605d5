#pragma once
// The events by which a mini-game reports to its host on the event bus, and
// the mission record as both sides read it. The host reaches the lesson flow
// through LessonRoute.
//
// A game is built with its mission id alone, loads its own resources, sends
// "课程开始" when its view is ready, "课程完成步骤" at a right action that does
// not yet solve it, "课程步骤失败" at a wrong one and "课程完成" once with the
// success point. It never calls its host.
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
