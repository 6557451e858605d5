#pragma once
// MeshStyleValue: a mesh style as a dynamic value, what the style classes
// reached by name make and what `Tool_ObjUtils.changeMeshStyle` takes from a
// script (a class whose instances are these, or a function giving one).
#include <memory>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/MeshStyle.h"

namespace pf::gpu {

class MeshStyleValue : public pf::Host {
public:
    explicit MeshStyleValue(std::shared_ptr<MeshStyle> style) : style_(std::move(style)) {}

    static pf::Value wrap(std::shared_ptr<MeshStyle> style);
    // The style a value holds; null for any other value.
    static std::shared_ptr<MeshStyle> of(const pf::Value& value);

    std::string_view className() const override { return "MeshStyle"; }
    // An alpha-threshold style's `threshold`, read and written.
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;

private:
    std::shared_ptr<MeshStyle> style_;
};

}  // namespace pf::gpu
