#pragma once
// Tool_BitmapData: pixel-data helpers: trimming transparent margins, PNG
// bytes and their Base64 text, and scaled copies (the resource manager
// scales atlas pictures with it before making textures).
#include <memory>
#include <string>

#include "platform/dyn/ByteArray.h"

namespace pf::gpu {
class BitmapData;
}

class Tool_BitmapData {
public:
    // The visible part in a picture one pixel wider and higher (the extra
    // column and row transparent); 1 × 1 for a fully transparent picture;
    // null without a picture.
    static std::shared_ptr<pf::gpu::BitmapData> on裁剪边缘透明(const std::shared_ptr<pf::gpu::BitmapData>& source);
    // PNG bytes positioned at 0; null without a picture or when encoding fails.
    static std::shared_ptr<pf::ByteArray> on变为ByteArray(const std::shared_ptr<pf::gpu::BitmapData>& source);
    static std::string encodeBase64(const std::shared_ptr<pf::gpu::BitmapData>& source);
    // Decoding pictures goes through the loaders; this answers null always.
    static std::shared_ptr<pf::gpu::BitmapData> on生成BD_FromBytes(const pf::ByteArray& bytes);
    // Width and height times the factor, cut to integers, nearest pixel.
    static std::shared_ptr<pf::gpu::BitmapData> on生成NewBD_FromBDScale(const std::shared_ptr<pf::gpu::BitmapData>& source,
                                                                     double factor);
};
