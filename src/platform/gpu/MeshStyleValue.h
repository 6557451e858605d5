#pragma once
// MeshStyleValue: a mesh style as a dynamic value, what the style classes
// reached by name make and what `Tool_ObjUtils.changeMeshStyle` takes from a
// script (a class whose instances are these, or a function giving one).
#include <memory>

#include "platform/dyn/HeldHost.h"
#include "platform/gpu/MeshStyle.h"

namespace pf::gpu {

class MeshStyleValue : public HeldHost<MeshStyleValue, MeshStyle> {
public:
    using HeldHost::HeldHost;

    std::string_view className() const override { return "MeshStyle"; }
    // An alpha-threshold style's `threshold`, read and written.
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
};

}  // namespace pf::gpu
