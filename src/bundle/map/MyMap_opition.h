#pragma once
// MyMap_opition: the options of a pannable map: world bounds, the
// always-present object records, presets and the bundles they come from.
// Numbers start unset (NaN) and lists absent (null).
#include <cmath>
#include <memory>

#include "platform/dyn/Value.h"
#include "platform/gpu/DisplayObjectContainer.h"

class MyMap_opition {
public:
    double xMin = NAN, xMax = NAN, yMin = NAN, yMax = NAN;
    double gripW = NAN, gripH = NAN;
    double camera_scaleMin = NAN;
    // Records of MyMap_objdata's shape.
    pf::Value objectsAlways = pf::Value::null();
    // Records of MyMap_presupposition's shape.
    pf::Value presuppositions = pf::Value::null();
    // Records {name (the source to load), swf (the bundle name its objects
    // report), url (array of the link names used from it)}.
    pf::Value swfs = pf::Value::null();

    // Turns each direct child of a laid-out bundle sprite whose bundle is in
    // `swfs` into an always-present record: by preset when one matches its
    // bundle and link, else with a preset of its own on layer 4 that keeps
    // its bounds and matrix. So a map drawn as one sprite shows through culling.
    void addSpriteAllChildIntoAlways(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite);
    // Appends the source tuple [name, "swf"] of every bundle to `list`.
    void addSource(const pf::Value& list) const;
};
