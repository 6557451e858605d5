// Mesh batches.
#include "platform/gpu/MeshBatch.h"

#include <algorithm>

#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Texture.h"

namespace pf::gpu {

namespace {
// Indices are 16 bits wide, so with this limit the highest one, 65534, still fits.
constexpr std::size_t kMaxVertices = 65535;
}

MeshBatch::MeshBatch() : Mesh({}, {}) { setTouchable(false); }

MeshBatch::~MeshBatch() = default;

// An empty batch takes a mesh of whatever texture and style, since addMesh then adopts them. Later
// meshes are compared by root texture, so different parts of one atlas go together.
bool MeshBatch::canAddMesh(const Mesh& mesh) const {
    if (vertices().size() + mesh.vertices().size() > kMaxVertices) return false;
    if (numMeshes_ == 0) return true;
    const ConcreteTexture* mine = texture() ? texture()->root() : nullptr;
    const ConcreteTexture* theirs = mesh.texture() ? mesh.texture()->root() : nullptr;
    return mine == theirs && mesh.textureSmoothing() == textureSmoothing() && style()->canBatchWith(*mesh.style());
}

bool MeshBatch::addMesh(const Mesh& mesh, const std::optional<Matrix>& matrix, double alpha) {
    if (!canAddMesh(mesh)) return false;
    if (numMeshes_ == 0) {
        // The batch holds the root, not the mesh's own texture, because meshes showing other parts
        // of that root may follow.
        setTexture(mesh.texture() ? std::static_pointer_cast<Texture>(mesh.texture()->sharedRoot()) : nullptr);
        setTextureSmoothing(mesh.textureSmoothing());
        setStyle(mesh.style());
    }
    const Matrix m = matrix ? *matrix : mesh.transformationMatrix();
    // Texture coordinates are rewritten for the root to match the texture adopted above.
    const Matrix uv = mesh.texture() ? mesh.texture()->transformationMatrixToRoot() : Matrix{};
    auto& verts = mutableVertices();
    auto& idx = mutableIndices();
    // Taken before the vertices are appended: with 4 already held, the mesh's index 2 becomes 6.
    const auto base = static_cast<std::uint16_t>(verts.size());
    for (const Vertex& v : mesh.vertices()) {
        Vertex out = v;
        const Point p = m.transformPoint(v.x, v.y);
        const Point t = uv.transformPoint(v.u, v.v);
        out.x = float(p.x);
        out.y = float(p.y);
        out.u = float(t.x);
        out.v = float(t.y);
        out.alpha = float(std::clamp(v.alpha * alpha, 0.0, 1.0));
        verts.push_back(out);
    }
    for (std::uint16_t i : mesh.indices()) idx.push_back(static_cast<std::uint16_t>(base + i));
    ++numMeshes_;
    vertexDataChanged();
    return true;
}

// Smoothing and style stay as they were, but with numMeshes_ at 0 the next addMesh replaces them.
void MeshBatch::clear() {
    mutableVertices().clear();
    mutableIndices().clear();
    numMeshes_ = 0;
    setTexture(nullptr);
    vertexDataChanged();
}

}  // namespace pf::gpu
