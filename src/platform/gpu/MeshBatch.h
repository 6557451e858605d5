#pragma once
// Many meshes baked into one: each added mesh's vertices are transformed
// into the batch's space and its alpha multiplied in, so the whole batch
// draws in one call however many meshes it holds. All meshes of a batch
// share one root texture, smoothing and style; a mesh that does not fit is
// refused. The engine builds particle layers and quad batches on it.
#include <optional>

#include "platform/gpu/Mesh.h"

namespace pf::gpu {

class MeshBatch : public Mesh {
public:
    MeshBatch();
    ~MeshBatch() override;

    // Adds the mesh with the given transformation (none: the mesh's own) and
    // an alpha factor. False, and nothing added, when it cannot batch with
    // what the batch holds or the batch would pass 65535 vertices.
    bool addMesh(const Mesh& mesh, const std::optional<Matrix>& matrix = std::nullopt, double alpha = 1.0);
    bool canAddMesh(const Mesh& mesh) const;
    // Empties the batch (it keeps no texture either).
    void clear();
    int numMeshes() const { return numMeshes_; }

    std::string_view className() const override { return "MeshBatch"; }

private:
    int numMeshes_ = 0;
};

}  // namespace pf::gpu
