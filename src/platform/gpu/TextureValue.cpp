// TextureValue: textures inside dynamic values.
#include "platform/gpu/TextureValue.h"

#include "platform/dyn/ScriptError.h"

// Lets scripts read a held texture's sizes and scale and dispose of it. The names here and in
// getProperty must be kept in step. With no texture held, the properties still count as present
// but read as an empty value.
bool TextureValue::hasProperty(std::string_view name) const {
    return name == "width" || name == "height" || name == "scale" || name == "nativeWidth" || name == "nativeHeight";
}

pf::Value TextureValue::getProperty(std::string_view name) const {
    if (!held_) return pf::Value();
    if (name == "width") return pf::Value(held_->width());
    if (name == "height") return pf::Value(held_->height());
    if (name == "scale") return pf::Value(held_->scale());
    if (name == "nativeWidth") return pf::Value(held_->nativeWidth());
    if (name == "nativeHeight") return pf::Value(held_->nativeHeight());
    return pf::Value();
}

pf::Value TextureValue::callMethod(std::string_view name, std::span<const pf::Value> args) {
    if (name == "dispose") {
        // The texture stays held after this, and copies of the value share it.
        if (held_) held_->dispose();
        return pf::Value();
    }
    return pf::Host::callMethod(name, args);
}
