#pragma once
// How a mesh is coloured on the GPU: the fragment program and its uniforms.
// The standard style multiplies the texture (if any) by the vertex colour.
// Styles bring their own fragment code (GLSL ES 1.00) with these inputs:
//
//     varying vec2 vTexCoords;   texture coordinates of the root texture
//     varying vec4 vColor;       vertex colour × alpha, premultiplied
//     uniform sampler2D uTexture;
//
// Consecutive meshes are drawn in one call only when their styles can batch
// (same program, same uniform values), besides sharing texture, blend mode
// and clip.
#include <memory>
#include <string>

namespace pf::gpu {

class Program;

class MeshStyle {
public:
    virtual ~MeshStyle();

    virtual std::string fragmentShader(bool textured) const;
    // Styles with equal keys share one compiled program.
    virtual std::string programKey(bool textured) const;
    // Sets the style's uniforms right before a batch is drawn.
    virtual void setUniforms(Program& program) const;
    virtual bool canBatchWith(const MeshStyle& other) const;

    // The shared standard style.
    static const std::shared_ptr<MeshStyle>& standard();
};

}  // namespace pf::gpu
