#pragma once
// One vertex of a mesh: position in the mesh's space, texture coordinates in
// the mesh texture's own 0..1 range, a 24-bit colour and an alpha.
#include <cstdint>

namespace pf::gpu {

struct Vertex {
    float x = 0;
    float y = 0;
    float u = 0;
    float v = 0;
    std::uint32_t color = 0xFFFFFF;
    float alpha = 1;
};

}  // namespace pf::gpu
