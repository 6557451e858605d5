// SwfImage: bundle images.
#include "bundle/swf/SwfImage.h"

// Switches touch off at construction, after handing over the texture.
SwfImage::SwfImage(std::shared_ptr<pf::gpu::Texture> texture) : Image(std::move(texture)) {
    setTouchable(false);
}
