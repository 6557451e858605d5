// Reads arbitrary bytes as an engine movie library (".kmc": one AMF 3
// value, a text value being JSON) and runs the post-processing a loaded
// library gets: effect dependencies, dependencies queued on a private asset
// manager (never read), the movement library (no file hook: it fails) and
// the expansion of every symbol. The library is released afterwards.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>

#include "engine/foundation/KAssetManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<pf::Value> lib = KAssetManager::decodeLibrary(std::span<const std::uint8_t>(data, size));
    if (!lib) return 0;
    KAssetManager manager;
    try {
        manager.kmcNext(*lib, 1);
        manager.getMCObject(*lib);
    } catch (const std::exception&) {
    }
    KAssetManager::releaseTree(*lib);
    return 0;
}
