#pragma once
// ScreenByName: makes a screen from the class registered under its name, so
// screens that lead to each other need only be registered, not linked in a
// fixed order.
#include <span>
#include <string_view>

#include "platform/dyn/Value.h"

namespace ScreenByName {
// A new screen of the class registered under `name`, made with `args`;
// null (and a log line) when no such class is registered.
pf::Value make(std::string_view name, std::span<const pf::Value> args = {});
// Makes the screen and switches to it with the fade; false when none was made.
bool open(std::string_view name, std::span<const pf::Value> args = {});
// Switches to `scene` with the fade (`MySceneManager.Effect` set for this switch only).
void fadeTo(const pf::Value& scene);
}  // namespace ScreenByName
