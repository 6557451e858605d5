#pragma once
// A display object made of triangles: vertices with positions, texture
// coordinates, colours and alpha, and a list of indices (three per
// triangle). Quads, images and batches are meshes; so is anything a caller
// builds from triangles. The painter batches consecutive meshes that share
// texture, smoothing, blend mode, style and clip into one draw call.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/DisplayObject.h"
#include "platform/gpu/MeshStyle.h"
#include "platform/gpu/TextureSmoothing.h"
#include "platform/gpu/Vertex.h"

namespace pf::gpu {

class Texture;

class Mesh : public DisplayObject {
public:
    Mesh(std::vector<Vertex> vertices, std::vector<std::uint16_t> indices);
    ~Mesh() override;

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<std::uint16_t>& indices() const { return indices_; }
    int numVertices() const { return static_cast<int>(vertices_.size()); }
    void setVertexPosition(int index, double x, double y);
    void setTexCoords(int index, double u, double v);
    std::uint32_t vertexColor(int index) const;
    void setVertexColor(int index, std::uint32_t rgb);
    double vertexAlpha(int index) const;
    void setVertexAlpha(int index, double alpha);

    // The colour of the first vertex; setting it colours every vertex (the
    // tint of a textured mesh; white shows the texture as it is).
    virtual std::uint32_t color() const;
    virtual void setColor(std::uint32_t rgb);

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    virtual void setTexture(std::shared_ptr<Texture> texture);
    TextureSmoothing textureSmoothing() const { return smoothing_; }
    void setTextureSmoothing(TextureSmoothing s);
    bool textureRepeat() const { return repeat_; }
    void setTextureRepeat(bool r);
    const std::shared_ptr<MeshStyle>& style() const { return style_; }
    void setStyle(std::shared_ptr<MeshStyle> style);

    Rectangle getBounds(const DisplayObject* targetSpace) const override;
    // Inside one of the triangles.
    bool containsShapePoint(const Point& local) const override;
    void render(Painter& painter) override;

    std::string_view className() const override { return "Mesh"; }

protected:
    std::vector<Vertex>& mutableVertices() { return vertices_; }
    std::vector<std::uint16_t>& mutableIndices() { return indices_; }
    // Subclasses call this after changing vertices directly.
    void vertexDataChanged() { setRequiresRedraw(); }

private:
    std::vector<Vertex> vertices_;
    std::vector<std::uint16_t> indices_;
    std::shared_ptr<Texture> texture_;
    std::shared_ptr<MeshStyle> style_;
    TextureSmoothing smoothing_ = TextureSmoothing::Bilinear;
    bool repeat_ = false;
};

}  // namespace pf::gpu
