#pragma once
// A linked GLSL ES shader program of the renderer, with its uniforms looked
// up by name (and cached). Every program shares the vertex layout of the
// renderer: attribute 0 "aPosition" (vec2), 1 "aTexCoords" (vec2) and
// 2 "aColor" (vec4, straight colour and alpha).
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pf::gpu {

class Program {
public:
    // The vertex stage of every mesh: positions are already in the render
    // target's points; uProjection holds (scale x, scale y, offset x,
    // offset y) to clip space. vColor leaves premultiplied.
    static const char* standardVertexShader();

    // Null with `error` set when compiling or linking fails.
    static std::unique_ptr<Program> create(std::string_view vertexSource, std::string_view fragmentSource,
                                           std::string& error);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void use() const;
    // Forgets the GL name without deleting it: its context is already gone.
    void abandon() { id_ = 0; }
    // Unknown names are ignored (the shader may have optimised them away).
    void setFloat(std::string_view name, float v);
    void setVec2(std::string_view name, float x, float y);
    void setVec4(std::string_view name, float x, float y, float z, float w);
    void setVec4Array(std::string_view name, std::span<const float> values);
    void setFloatArray(std::string_view name, std::span<const float> values);
    void setSampler(std::string_view name, int unit);

private:
    Program() = default;
    int location(std::string_view name);

    unsigned id_ = 0;
    std::unordered_map<std::string, int> locations_;
};

}  // namespace pf::gpu
