#pragma once
// MyMap_objdata: one always-present map object as the option lists it: its
// place, the preset it is made from (by index) or a preset of its own, its
// name and an optional transformation matrix.
#include <optional>
#include <string>

#include "bundle/map/MyMap_presupposition.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Matrix.h"

class MyMap_objdata {
public:
    // From a plain record {x, y, pid | selfInfo, name, mt}; mt is
    // {a, b, c, d, tx, ty}.
    static MyMap_objdata fromValue(const pf::Value& record);
    pf::Value toValue() const;

    // Entry `pid` of `presuppositions` when pid is set, else selfInfo; none
    // when the record names neither (or an entry that is not there).
    std::optional<MyMap_presupposition> preset(const pf::Value& presuppositions) const;

    double x = 0;
    double y = 0;
    std::optional<int> pid;
    std::optional<MyMap_presupposition> selfInfo;
    std::optional<std::string> name;
    std::optional<pf::gpu::Matrix> mt;
};
