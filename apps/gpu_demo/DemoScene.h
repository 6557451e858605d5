#pragma once
// The test scene of the GPU demo: one of each thing the GPU layer draws
// (gradient quad, atlas images with tints, a rotated sprite, CJK text, a
// glow, a blur, a masked picture, a nine-slice panel, a render texture)
// with a few tweens so that frames differ.
#include <memory>

#include "platform/gpu/Sprite.h"

namespace pf::gpu {
class Juggler;
}

class DemoScene : public pf::gpu::Sprite {
public:
    // Builds the scene for a stage of the given size; tweens go on the clock.
    DemoScene(double width, double height, pf::gpu::Juggler& juggler);
};
