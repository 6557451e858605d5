// Filters with caller-supplied fragment programs.
#include "platform/gpu/ShaderFilter.h"

#include <functional>

#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Program.h"

namespace pf::gpu {

// Runs a caller's fragment program over a picture as a single pass. The key is a hash of the
// source text, so filters with equal source ask for their program under one key; source_ is
// declared before key_ and so is filled before the hash reads it. Uniforms gather in a map, and
// process hands them all over on each pass.
ShaderFilter::ShaderFilter(std::string fragmentSource)
    : source_(std::move(fragmentSource)), key_("custom:" + std::to_string(std::hash<std::string>{}(source_))) {}

void ShaderFilter::setUniform(const std::string& name, float x, float y, float z, float w) {
    uniforms_[name] = {x, y, z, w};
    propertiesChanged();
}

std::array<float, 4> ShaderFilter::uniform(const std::string& name) const {
    auto it = uniforms_.find(name);
    return it == uniforms_.end() ? std::array<float, 4>{0, 0, 0, 0} : it->second;
}

void ShaderFilter::setExtraPadding(double points) {
    // The test is false for NaN as well, so NaN and negatives both become 0.
    extraPadding_ = points > 0 ? points : 0;
    propertiesChanged();
}

ConcreteTexture* ShaderFilter::process(ConcreteTexture& input) {
    Program* program = passProgram(key_, source_);
    if (program == nullptr) return nullptr;
    ConcreteTexture* out = acquireTexture();
    runPass(program, input, *out, [this](Program& p) {
        for (const auto& [name, v] : uniforms_) {
            // The map keeps no record of the type the shader declares, so each name is set both
            // ways.
            p.setVec4(name, v[0], v[1], v[2], v[3]);
            p.setFloat(name, v[0]);
        }
    });
    return out;
}

}  // namespace pf::gpu
