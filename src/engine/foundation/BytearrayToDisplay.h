#pragma once
// BytearrayToDisplay: bytes already in memory turned into a picture, answered
// 10 ms after the decoding. Script type 0 is a picture (PNG, JPEG) with no
// time limit; this host has no platform movie libraries, so any other type
// answers null.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace pf::gpu {
class BitmapData;
}

class BytearrayToDisplay {
public:
    BytearrayToDisplay() = delete;

    static constexpr double kAnswerDelayMs = 10;

    using FinFun = std::function<void(std::shared_ptr<pf::gpu::BitmapData> loader)>;

    // Returns the decode's id (0 when nothing was started: no bytes).
    static std::uint64_t loadBinaryData(std::span<const std::uint8_t> data, FinFun finFun, int loadScriptType = 0);
    // Abandons one decode: its callback never runs.
    static void cancel(std::uint64_t id);
    // Abandons every pending decode of the program.
    static void cancelLoad();
    static std::size_t pendingDecodes();
};
