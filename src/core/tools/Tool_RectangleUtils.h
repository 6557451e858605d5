#pragma once
// Tool_RectangleUtils: centring, fitting and overlap of rectangles. A
// rectangle here is any value with x, y, width and height: a Rectangle, a
// plain object, or a display object.
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Value.h"

class Tool_RectangleUtils {
public:
    Tool_RectangleUtils() = delete;

    // Moves `r` to the centre of `outer`.
    static void on居中对齐(const pf::Value& r, const pf::Value& outer);
    // Scales `r` down (never up) to fit `target`, keeping its proportions,
    // then centres it there.
    static void onFitAndScale(const pf::Value& r, const pf::Value& target);
    // Overlap on both axes with edges included: rectangles that only touch hit.
    static bool isHit(const pf::Value& a, const pf::Value& b);

    static void registerClass(pf::ModuleClasses& module);
};
