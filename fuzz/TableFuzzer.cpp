// Reads arbitrary bytes as an engine table file (".jobj": one AMF 3 value,
// else UTF-8 JSON text) and parses every text of its rows as an option
// string, the way the game layer reads its settings. The table is released
// afterwards.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<pf::Value> table = KAssetManager::decodeTable(std::span<const std::uint8_t>(data, size));
    if (!table) return 0;
    // A bounded walk: shared rows are visited once per reference, at most
    // this many values.
    constexpr std::size_t kMaxValues = 4096;
    std::vector<pf::Value> stack{*table};
    for (std::size_t seen = 0; !stack.empty() && seen < kMaxValues; ++seen) {
        pf::Value v = stack.back();
        stack.pop_back();
        if (v.isString()) {
            pf::Value params = Util::formatParams(std::string_view(v.toString()));
            (void)params;
        } else if (auto a = v.asArray()) {
            for (const pf::Value& item : a->items()) stack.push_back(item);
        } else if (auto o = v.asObject()) {
            for (const auto& [key, item] : *o) stack.push_back(item);
        }
    }
    KAssetManager::releaseTree(*table);
    return 0;
}
