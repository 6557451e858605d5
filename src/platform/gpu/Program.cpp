// Shader compilation and uniforms.
#include "platform/gpu/Program.h"

#include <GLES2/gl2.h>

#include <vector>

namespace pf::gpu {

namespace {

// Returns the shader's name, or 0 with the driver's log in error, prefixed with the stage that
// failed. The length is passed explicitly because a string_view need not end in a null character.
GLuint compile(GLenum type, std::string_view source, std::string& error) {
    GLuint shader = glCreateShader(type);
    const char* src = source.data();
    const GLint len = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &src, &len);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint logLen = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLen);
    // At least one zeroed character is kept, so the buffer still reads as an empty string when the
    // driver gives no log.
    std::vector<char> log(static_cast<std::size_t>(logLen > 1 ? logLen : 1));
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
    glDeleteShader(shader);
    return 0;
}

}  // namespace

// uProjection holds the scale in xy and the offset in zw, which take target points to clip space:
// with a scale of 0.01 and an offset of -1, x = 150 lands at 0.5.
const char* Program::standardVertexShader() {
    return R"(
attribute vec2 aPosition;
attribute vec2 aTexCoords;
attribute vec4 aColor;
uniform vec4 uProjection;
varying vec2 vTexCoords;
varying vec4 vColor;
void main() {
    gl_Position = vec4(aPosition * uProjection.xy + uProjection.zw, 0.0, 1.0);
    vTexCoords = aTexCoords;
    vColor = vec4(aColor.rgb * aColor.a, aColor.a);
}
)";
}

// Compiles both stages and links them. On any failure it returns null, fills error and deletes the
// GL objects made so far; on success the returned Program owns the GL name.
std::unique_ptr<Program> Program::create(std::string_view vertexSource, std::string_view fragmentSource,
                                         std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, error);
    if (vs == 0) return nullptr;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return nullptr;
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    // Attribute locations take effect only at linking, so they are bound before it. Fixed slots
    // let one vertex layout serve every program made here.
    glBindAttribLocation(id, 0, "aPosition");
    glBindAttribLocation(id, 1, "aTexCoords");
    glBindAttribLocation(id, 2, "aColor");
    glLinkProgram(id);
    // Deleting an attached shader only marks it; GL frees it once the program itself is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint logLen = 0;
        glGetProgramiv(id, GL_INFO_LOG_LENGTH, &logLen);
        std::vector<char> log(static_cast<std::size_t>(logLen > 1 ? logLen : 1));
        glGetProgramInfoLog(id, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string("link: ") + log.data();
        glDeleteProgram(id);
        return nullptr;
    }
    std::unique_ptr<Program> p(new Program());
    p->id_ = id;
    return p;
}

Program::~Program() {
    // Programs live in the painter, which drops them before its context goes.
    if (id_ != 0) glDeleteProgram(id_);
}

void Program::use() const { glUseProgram(id_); }

// Looks a uniform up once and remembers the answer, including -1 for a name the linked program
// lacks, so absent uniforms are not asked for again. The name is copied to a string because GL
// needs a null-terminated one.
int Program::location(std::string_view name) {
    auto it = locations_.find(std::string(name));
    if (it != locations_.end()) return it->second;
    const int loc = glGetUniformLocation(id_, std::string(name).c_str());
    locations_.emplace(std::string(name), loc);
    return loc;
}

// This and the other setters write to the program currently in use, so use() must come first. A
// uniform that is absent, perhaps because the linker dropped it as unused, is silently skipped.
void Program::setFloat(std::string_view name, float v) {
    if (int l = location(name); l >= 0) glUniform1f(l, v);
}
void Program::setVec2(std::string_view name, float x, float y) {
    if (int l = location(name); l >= 0) glUniform2f(l, x, y);
}
void Program::setVec4(std::string_view name, float x, float y, float z, float w) {
    if (int l = location(name); l >= 0) glUniform4f(l, x, y, z, w);
}
// The count is in vectors, not floats: 20 values set 5 vec4 elements, and a remainder of fewer
// than four is ignored.
void Program::setVec4Array(std::string_view name, std::span<const float> values) {
    if (int l = location(name); l >= 0) glUniform4fv(l, static_cast<GLsizei>(values.size() / 4), values.data());
}
void Program::setFloatArray(std::string_view name, std::span<const float> values) {
    if (int l = location(name); l >= 0) glUniform1fv(l, static_cast<GLsizei>(values.size()), values.data());
}
// Takes the index of the texture unit, such as 0 for GL_TEXTURE0, not a texture's GL name.
void Program::setSampler(std::string_view name, int unit) {
    if (int l = location(name); l >= 0) glUniform1i(l, unit);
}

}  // namespace pf::gpu
