#pragma once
// MyMap_opition: the options of a pannable map: world bounds, the
// always-present object records, presets and the bundles they come from.
// Numbers start unset (NaN) and lists absent (null).
#include <cmath>

#include "platform/dyn/Value.h"

class MyMap_opition {
public:
    double xMin = NAN, xMax = NAN, yMin = NAN, yMax = NAN;
    double gripW = NAN, gripH = NAN;
    double camera_scaleMin = NAN;
    // Records {x, y, pid | selfInfo {swf, url, layer, rec}, name}.
    pf::Value objectsAlways = pf::Value::null();
    // Records {swf (index into swfs), url (index or link name), layer, rec}.
    pf::Value presuppositions = pf::Value::null();
    // Records {name, swf, url (array of link names)}.
    pf::Value swfs = pf::Value::null();
};
