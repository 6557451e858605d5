// The skeleton display: pose, then one mesh of all attachments.
#include "platform/media/SkeletonDisplay.h"

#include "platform/gpu/Texture.h"

namespace pf::media {

// Poses a skeleton from its animation state and flattens the slots' attachments into one indexed
// triangle mesh. Each advance moves the state, resets the bones, applies the state, computes world
// transforms and then calls updateMesh, which refills the vertex and index buffers from scratch.
// The constructor also calls updateMesh, so the mesh is filled from the new skeleton before the
// first advance. Code that changes the skeleton directly has to call updateMesh itself to see the
// result.
SkeletonDisplay::SkeletonDisplay(std::shared_ptr<const SkeletonData> data, std::shared_ptr<AnimationStateData> stateData)
    : Mesh({}, {}),
      skeleton_(data),
      state_(stateData ? std::move(stateData) : std::make_shared<AnimationStateData>(data)) {
    updateMesh();
}

void SkeletonDisplay::advance(double seconds) {
    state_.update(seconds * timeScale_);
    // Bones go back to setup first so that a bone the state does not touch keeps nothing from the
    // last frame. Only bones are reset here, not slots. World transforms must follow apply,
    // because updateMesh takes its vertices from them.
    skeleton_.setBonesToSetupPose();
    state_.apply(skeleton_);
    skeleton_.updateWorldTransform();
    updateMesh();
}

void SkeletonDisplay::updateMesh() {
    std::vector<pf::gpu::Vertex>& vs = mutableVertices();
    std::vector<std::uint16_t>& is = mutableIndices();
    vs.clear();
    is.clear();
    std::shared_ptr<pf::gpu::Texture> page;
    for (const Slot& slot : skeleton_.slots()) {
        const Attachment* a = slot.attachment();
        if (!a || !a->region || !a->region->page) continue;
        // The first slot with a usable region picks the page, so the choice is made afresh on each
        // rebuild and depends on slot order.
        if (!page) page = a->region->page;
        if (a->region->page != page) continue;
        const double pw = page->width(), ph = page->height();
        if (!(pw > 0 && ph > 0)) continue;
        const pf::gpu::Rectangle& r = a->region->rect;
        const std::size_t base = vs.size();
        // Indices are 16 bits wide. With base 65532, four more vertices give 65536 and the loop
        // stops, dropping this slot and all later ones. The length counts floats, two per vertex.
        if (base + static_cast<std::size_t>(a->worldVerticesLength() / 2) > 65535) break;
        if (a->kind == Attachment::Kind::Region) {
            Skeleton::computeWorldVertices(*a, slot.bone(), worldVertices_, 0, 2);
            // Corners in page pixels, in the order of the four world vertices. A rect at x 64,
            // width 16 on a page 256 wide gives u from 0.25 to 0.3125.
            const double uv[4][2] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
            for (int i = 0; i < 4; ++i) {
                pf::gpu::Vertex v;
                v.x = worldVertices_[static_cast<std::size_t>(i * 2)];
                v.y = worldVertices_[static_cast<std::size_t>(i * 2 + 1)];
                v.u = static_cast<float>(uv[i][0] / pw);
                v.v = static_cast<float>(uv[i][1] / ph);
                vs.push_back(v);
            }
            // Two triangles share the diagonal 0-2; with base 8 they are 8, 9, 10 and 8, 10, 11.
            for (int i : {0, 1, 2, 0, 2, 3}) is.push_back(static_cast<std::uint16_t>(base + static_cast<std::size_t>(i)));
        } else {
            const int n = a->worldVerticesLength();
            Skeleton::computeWorldVertices(*a, slot, 0, n, worldVertices_, 0, 2);
            for (int i = 0; i < n / 2; ++i) {
                pf::gpu::Vertex v;
                v.x = worldVertices_[static_cast<std::size_t>(i * 2)];
                v.y = worldVertices_[static_cast<std::size_t>(i * 2 + 1)];
                // Mesh uvs are fractions of the region, not of the page: 0.5 in a region at x 64,
                // width 16 is pixel 72, so u is 0.28125 on a page 256 wide.
                v.u = static_cast<float>((r.x + a->uvs[static_cast<std::size_t>(i * 2)] * r.width) / pw);
                v.v = static_cast<float>((r.y + a->uvs[static_cast<std::size_t>(i * 2 + 1)] * r.height) / ph);
                vs.push_back(v);
            }
            // Triangles count from the attachment's own first vertex, so they are shifted by the
            // vertices already in the mesh.
            for (std::uint16_t t : a->triangles) is.push_back(static_cast<std::uint16_t>(base + t));
        }
    }
    setTexture(page);
    vertexDataChanged();
}

}  // namespace pf::media
