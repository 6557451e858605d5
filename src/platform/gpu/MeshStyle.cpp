// The standard mesh style.
#include "platform/gpu/MeshStyle.h"

#include <typeinfo>

namespace pf::gpu {

MeshStyle::~MeshStyle() = default;

// The untextured variant declares no sampler, as the painter binds no texture for such a batch.
std::string MeshStyle::fragmentShader(bool textured) const {
    if (textured)
        return R"(
precision mediump float;
uniform sampler2D uTexture;
varying vec2 vTexCoords;
varying vec4 vColor;
void main() { gl_FragColor = texture2D(uTexture, vTexCoords) * vColor; }
)";
    return R"(
precision mediump float;
varying vec4 vColor;
void main() { gl_FragColor = vColor; }
)";
}

// The dynamic type's name gives each subclass its own key without an override; the suffix keeps
// its textured and untextured programs apart.
std::string MeshStyle::programKey(bool textured) const {
    return std::string(typeid(*this).name()) + (textured ? "+tex" : "");
}

void MeshStyle::setUniforms(Program&) const {}

// Comparing types is enough only for styles without values of their own. A style with uniforms
// must compare those too, because one style's setUniforms serves the whole batch.
bool MeshStyle::canBatchWith(const MeshStyle& other) const { return typeid(*this) == typeid(other); }

const std::shared_ptr<MeshStyle>& MeshStyle::standard() {
    static const std::shared_ptr<MeshStyle> style = std::make_shared<MeshStyle>();
    return style;
}

}  // namespace pf::gpu
