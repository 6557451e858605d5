// Reads arbitrary bytes as an asset bundle's description (a zlib stream of
// JSON), both as a new bundle and merged into one, and makes every sprite
// and clip it lists. There is no texture store, so images come out null
// and no GPU is needed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "bundle/swf/Swf.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        Swf::init(std::make_shared<pf::gpu::Sprite>());
        return true;
    }();
    (void)ready;
    const pf::ByteArray bytes(std::span<const std::uint8_t>(data, size));
    auto swf = Swf::create(bytes, nullptr, {});
    if (!swf) return 0;
    for (const char* section : {"spr", "mc"}) {
        const pf::Value links = swf->swfData()[section];
        if (!links.isObject()) continue;
        for (const auto& [link, record] : *links.asObject()) {
            if (auto made = swf->createDisplayObject(link)) made->dispose();
        }
    }
    (void)swf->mergerSwfDataBytes(bytes);
    swf->dispose(false);
    return 0;
}
