#pragma once
// HallScenes: the hall's screens reached by name. A screen that opens another
// screen of the hall or of the lesson flow (the login opens the course map or
// the home screen, the course map goes home) makes it through the class
// registry, so each screen only needs the other to be registered, not linked
// in a fixed order. `registerHallClasses` registers the screens of this
// folder; the main module's entry calls it.
#include <functional>
#include <span>
#include <string_view>

#include "platform/dyn/Value.h"

namespace pf {
class ModuleClasses;
}

class HallScenes {
public:
    HallScenes() = delete;

    // Makes a screen whose class is not registered (the main module puts
    // stand-ins there for screens not built yet); empty for none.
    static inline std::function<pf::Value(std::string_view name, std::span<const pf::Value> args)> fallback;

    // A new screen of the registered class `name` made with `args`, else the
    // fallback's; null (and a log line) when neither makes one.
    static pf::Value make(std::string_view name, std::span<const pf::Value> args = {});
    // Makes the screen and makes it the scene; with `fade` the switch fades
    // (`MySceneManager.Effect` set for this switch only). False when the
    // screen could not be made.
    static bool open(std::string_view name, std::span<const pf::Value> args = {}, bool fade = false);
    // Makes `scene` the scene with the fade (`MySceneManager.Effect` set for this switch only).
    static void fadeTo(const pf::Value& scene);
    // Whether `scene` is the home screen or a course map with nothing over
    // it: no window or popup of its own open and not busy. Every other
    // screen (the agreement, customer service, the writing list, a lesson)
    // stands in their place.
    static bool standsBare(const pf::Value& scene);
};

void registerHallClasses(pf::ModuleClasses& module);
