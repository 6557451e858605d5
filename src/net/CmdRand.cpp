// The sequence-value generator.
#include "net/CmdRand.h"

#include "platform/dyn/Value.h"

namespace {

// Steps a 32-bit state and derives the next sequence value from it, in the way randomType selects.
// setSeed must come first, since a state of 0 makes next return 0 at once. The built-in steps
// repeat until the derived value is neither 0 nor the previous state.
std::uint32_t xorshift(std::uint32_t x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

constexpr std::uint32_t kLcgMultiplier = 1664525u;
constexpr std::uint32_t kLcgIncrement = 1013904223u;

// The repeat conditions below end within a handful of steps for the built-in
// kinds; this bounds a step that could not meet them at all.
constexpr int kMaxTries = 64;

}  // namespace

int CmdRand::randomType = 0;
pf::Fn CmdRand::funRandom;

CmdRand& CmdRand::getInstance() {
    static CmdRand instance;
    return instance;
}

void CmdRand::setSeed(std::int32_t n) {
    // The cast keeps the bit pattern: -1 becomes 0xFFFFFFFF.
    state_ = static_cast<std::uint32_t>(n);
    lastSeed = seed = n;
}

std::int32_t CmdRand::next() {
    if (state_ == 0) return 0;
    const std::uint32_t previous = state_;
    std::uint32_t derived = 0;
    if (randomType == 0) {
        std::uint32_t s = previous;
        for (int i = 0; i < kMaxTries; ++i) {
            s = xorshift(s);
            if (s != 0 && s != previous) break;
        }
        state_ = derived = s;
    } else if (randomType == 1) {
        std::uint32_t s = previous;
        for (int i = 0; i < kMaxTries; ++i) {
            s = s * kLcgMultiplier + kLcgIncrement;
            // A state of 0x00030001 gives 0x00030002. The fold is 0 for a zero state alone, so the
            // test below also rejects a state of 0.
            derived = s ^ (s >> 16);
            if (derived != 0 && derived != previous) break;
        }
        state_ = s;
    } else {
        const pf::Value answer = funRandom ? funRandom(static_cast<std::int32_t>(previous)) : pf::Value();
        derived = answer.at(0).toUint32();
        state_ = answer.at(1).toUint32();
    }
    lastSeed = static_cast<std::int32_t>(previous);
    seed = static_cast<std::int32_t>(derived);
    return seed;
}
