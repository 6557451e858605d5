#pragma once
// The controls on a real headless GPU layer: the display start-up and the
// resource manager of the bundle tests, the UI layer's hooks installed, and
// touches fed through the GPU layer's own touch processor, one runtime frame
// per change, at a 1280 × 640 device so that stage points are device pixels.
#include <memory>
#include <string>

#include "platform/gpu/TouchPhase.h"
#include "source/SourceFixture.h"
#include "support/BundleBuilder.h"

namespace pf::gpu {
class Sprite;
}

class UiFixture : public SourceFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The GPU layer's view layer, on its stage.
    pf::gpu::Sprite& view();
    // One touch change, then one frame.
    void touch(pf::gpu::TouchPhase phase, double x, double y, int id = 1);
    void tap(double x, double y);
    // Press at (x0, y0), move through the given x steps (y fixed), release at the last.
    void drag(double x0, double y, std::initializer_list<double> xs);
    // Writes the bundle into the package and loads it through the resource manager.
    void loadBundle(const pf::test::BundleBuilder& bundle);
    // The record of a bundle frame clip of `frames` frames, each showing the
    // image "img_a" at the clip's origin.
    static std::string imageClip(int frames);

public:
    // The placement record of a sprite's child at (x, y), neutral otherwise.
    static std::string place(const std::string& type, const std::string& url, const std::string& name, int x, int y);
};
