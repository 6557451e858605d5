// TextureValue: textures inside dynamic values.
#include "platform/gpu/TextureValue.h"

#include "platform/dyn/ScriptError.h"

pf::Value TextureValue::wrap(std::shared_ptr<pf::gpu::Texture> texture) {
    if (!texture) return pf::Value::null();
    return pf::Value(std::make_shared<TextureValue>(std::move(texture)));
}

std::shared_ptr<pf::gpu::Texture> TextureValue::of(const pf::Value& value) {
    std::shared_ptr<TextureValue> host = value.asHost<TextureValue>();
    return host ? host->texture_ : nullptr;
}

bool TextureValue::hasProperty(std::string_view name) const {
    return name == "width" || name == "height" || name == "scale" || name == "nativeWidth" || name == "nativeHeight";
}

pf::Value TextureValue::getProperty(std::string_view name) const {
    if (!texture_) return pf::Value();
    if (name == "width") return pf::Value(texture_->width());
    if (name == "height") return pf::Value(texture_->height());
    if (name == "scale") return pf::Value(texture_->scale());
    if (name == "nativeWidth") return pf::Value(texture_->nativeWidth());
    if (name == "nativeHeight") return pf::Value(texture_->nativeHeight());
    return pf::Value();
}

pf::Value TextureValue::callMethod(std::string_view name, std::span<const pf::Value> args) {
    if (name == "dispose") {
        if (texture_) texture_->dispose();
        return pf::Value();
    }
    return pf::Host::callMethod(name, args);
}
