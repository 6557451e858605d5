#pragma once
// SwfImage: the image a bundle makes from an "img" or "s9" entry, with the
// bundle identity screens read (class link, bundle name, metadata). Not
// touchable when made: controls switch that on when they bind it.
#include <memory>
#include <string>

#include "platform/dyn/Value.h"
#include "platform/gpu/Image.h"

class SwfImage : public pf::gpu::Image {
public:
    explicit SwfImage(std::shared_ptr<pf::gpu::Texture> texture);

    std::string classLink;
    std::string swfName;
    pf::Value metaData;

    std::string_view className() const override { return "SwfImage"; }
};
