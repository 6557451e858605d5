#pragma once
// TextureValue: a GPU texture as a dynamic value. A movie library's texture
// table, its image entries and its skeleton pages keep their textures as
// values of this host, so the data the engine's asset manager loads stays one
// tree of pf::Value, and scripts get and hand over textures in this form
// (the resource manager's texture getters, the image helpers). Copies of the
// value share the texture.
#include <memory>

#include "platform/dyn/HeldHost.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Texture.h"

class TextureValue : public pf::HeldHost<TextureValue, pf::gpu::Texture> {
public:
    using HeldHost::HeldHost;

    const std::shared_ptr<pf::gpu::Texture>& texture() const { return held_; }

    std::string_view className() const override { return "Texture"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;
};
