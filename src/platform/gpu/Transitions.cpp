// The easing functions.
#include "platform/gpu/Transitions.h"

#include <cmath>
#include <map>
#include <numbers>
#include <string>

namespace pf::gpu {

namespace {

// Holds a table of easing curves by name, which callers look up with get and extend with
// registerTransition. The basic curves are plain functions of the time share, and combined joins
// two of them at the midpoint to form most of the in-out and out-in variants. The table is one
// shared object, so a registered curve is visible to every later lookup.
constexpr double kPi = std::numbers::pi;
// The overshoot of the "Back" easings: about 10% past the end.
constexpr double kBackOvershoot = 1.70158;

double easeIn(double t) { return t * t * t; }
// easeIn mirrored, 1 - easeIn(1 - t): halfway in time it is already at 0.875.
double easeOut(double t) {
    const double i = t - 1;
    return i * i * i + 1;
}
// Dips below zero before rising: at t = 0.5 it gives about -0.088.
double easeInBack(double t) { return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot); }
double easeOutBack(double t) {
    const double i = t - 1;
    return i * i * ((kBackOvershoot + 1) * i + kBackOvershoot) + 1;
}
double easeInElastic(double t) {
    // The formula misses 0 slightly at the start, by about 0.0005, so both ends are pinned to
    // exact values.
    if (t == 0 || t == 1) return t;
    // p is the length of one swing as a share of the time; s shifts the sine by a quarter swing.
    const double p = 0.3, s = p / 4, i = t - 1;
    return -std::pow(2, 10 * i) * std::sin((i - s) * (2 * kPi) / p);
}
double easeOutElastic(double t) {
    if (t == 0 || t == 1) return t;
    const double p = 0.3, s = p / 4;
    return std::pow(2, -10 * t) * std::sin((t - s) * (2 * kPi) / p) + 1;
}
// Four parabolas that meet at 1. As s equals p squared, the first reaches 1 at t = 1 / p, about
// 0.364; the later ones dip to 0.75, 0.9375 and 0.984375.
double easeOutBounce(double t) {
    const double s = 7.5625, p = 2.75;
    if (t < 1 / p) return s * t * t;
    if (t < 2 / p) {
        t -= 1.5 / p;
        return s * t * t + 0.75;
    }
    if (t < 2.5 / p) {
        t -= 2.25 / p;
        return s * t * t + 0.9375;
    }
    t -= 2.625 / p;
    return s * t * t + 0.984375;
}
double easeInBounce(double t) { return 1 - easeOutBounce(1 - t); }
double easeInSine(double t) { return 1 - std::cos(t * kPi / 2); }
double easeOutSine(double t) { return std::sin(t * kPi / 2); }
double easeInQuad(double t) { return t * t; }
double easeOutQuad(double t) { return -t * (t - 2); }

// The first half eases like `in`, the second like `out`.
Transitions::Function combined(double (*in)(double), double (*out)(double)) {
    // Each half is squeezed to half the time and half the way. For easeInOut, t = 0.25 gives 0.5 *
    // 0.125 = 0.0625 and t = 0.75 gives 0.5 * 0.875 + 0.5 = 0.9375.
    return [in, out](double t) { return t < 0.5 ? 0.5 * in(t * 2) : 0.5 * out(t * 2 - 1) + 0.5; };
}

std::map<std::string, Transitions::Function, std::less<>>& table() {
    // Built on first use, so it is ready even for calls made during static initialisation;
    // std::less<> allows lookup by string_view without building a string.
    static std::map<std::string, Transitions::Function, std::less<>> t = {
        {"linear", [](double x) { return x; }},
        {"easeIn", easeIn},
        {"easeOut", easeOut},
        {"easeInOut", combined(easeIn, easeOut)},
        {"easeOutIn", combined(easeOut, easeIn)},
        {"easeInBack", easeInBack},
        {"easeOutBack", easeOutBack},
        {"easeInOutBack", combined(easeInBack, easeOutBack)},
        {"easeOutInBack", combined(easeOutBack, easeInBack)},
        {"easeInElastic", easeInElastic},
        {"easeOutElastic", easeOutElastic},
        {"easeInOutElastic", combined(easeInElastic, easeOutElastic)},
        {"easeOutInElastic", combined(easeOutElastic, easeInElastic)},
        {"easeInBounce", easeInBounce},
        {"easeOutBounce", easeOutBounce},
        {"easeInOutBounce", combined(easeInBounce, easeOutBounce)},
        {"easeOutInBounce", combined(easeOutBounce, easeInBounce)},
        {"easeInSine", easeInSine},
        {"easeOutSine", easeOutSine},
        {"easeInOutSine", [](double t) { return -0.5 * (std::cos(kPi * t) - 1); }},
        {"easeInQuad", easeInQuad},
        {"easeOutQuad", easeOutQuad},
        {"easeInOutQuad", combined(easeInQuad, easeOutQuad)},
    };
    return t;
}

}  // namespace

// Map entries do not move, so the pointer stays valid as other names are added; registering the
// same name again changes the function behind it.
const Transitions::Function* Transitions::get(std::string_view name) {
    auto it = table().find(name);
    return it == table().end() ? nullptr : &it->second;
}

void Transitions::registerTransition(std::string_view name, Function f) {
    // Refusing empty functions means that a non-null result of get can be called.
    if (name.empty() || !f) return;
    // An existing name is replaced, built-in ones included.
    table()[std::string(name)] = std::move(f);
}

}  // namespace pf::gpu
