#pragma once
// MyMap_camera: the world point shown at the screen centre, the zoom and its
// limits, and an optional point the camera follows on every update.
#include "platform/dyn/Value.h"

class MyMap_camera {
public:
    double x = 0;
    double y = 0;
    pf::Value tarFollow = pf::Value::null();
    double scale = 1;
    double sMax = 1.5;
    double sMin = 0.1;
};
