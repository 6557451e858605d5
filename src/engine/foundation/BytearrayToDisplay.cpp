// BytearrayToDisplay: pictures decoded from bytes, answered on a timer.
#include "engine/foundation/BytearrayToDisplay.h"

#include <set>

#include "engine/foundation/Util.h"

#include "platform/gpu/BitmapData.h"
#include "platform/runtime/Runtime.h"

namespace {

// Decodes a picture at once but hands it over from a timer, with the set of pending ids deciding
// whether the answer still counts. Cancelling just removes ids from the set; the timer still fires
// and finds nothing to do.
std::set<std::uint64_t>& loadDataArr() {
    static std::set<std::uint64_t> pending;
    return pending;
}

std::uint64_t nextDecode = 1;

}  // namespace

std::uint64_t BytearrayToDisplay::loadBinaryData(std::span<const std::uint8_t> data, FinFun finFun,
                                                 int loadScriptType) {
    if (data.empty()) return 0;
    std::shared_ptr<pf::gpu::BitmapData> picture = loadScriptType == 0 ? pf::gpu::BitmapData::decode(data) : nullptr;
    // Ids start at 1, which leaves 0 free to mean that nothing was started.
    std::uint64_t id = nextDecode++;
    loadDataArr().insert(id);
    Util::runtime().setTimeout(kAnswerDelayMs, [id, picture, finFun] {
        if (loadDataArr().erase(id) == 0) return;  // abandoned
        if (finFun) finFun(picture);
    });
    return id;
}

void BytearrayToDisplay::cancel(std::uint64_t id) { loadDataArr().erase(id); }

void BytearrayToDisplay::cancelLoad() { loadDataArr().clear(); }

std::size_t BytearrayToDisplay::pendingDecodes() { return loadDataArr().size(); }
