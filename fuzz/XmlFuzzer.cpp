// Feeds arbitrary text to the XML readers the app gives outside documents
// to: the texture-atlas description (without a texture, so no GPU is
// needed) and the particle-system description. XML values decoded from
// AMF 3 keep their text and end up here too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dyn/XmlDocument.h"
#include "platform/gpu/TextureAtlas.h"
#include "platform/media/ParticleConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const pf::XmlDocument document(std::string(reinterpret_cast<const char*>(data), size));
    pf::gpu::TextureAtlas atlas(nullptr);
    if (atlas.parseXml(document.text())) {
        for (const auto& name : atlas.getNames()) (void)atlas.getRegion(name);
    }
    (void)pf::media::ParticleConfig::parse(document.text());
    return 0;
}
