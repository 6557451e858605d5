#pragma once
// CmdRand: the sequence values at the head of every frame to the game server.
// Until a start value is set (setSeed) every value is 0, which is what this
// system sends: nothing here sets one. Once seeded, each next() advances a
// 32-bit state by the step `randomType` chooses and returns the new value;
// the server runs the same generator to check the frames it receives.
//
//   0  xorshift32 (shifts 13, 17, 5): runs through every non-zero state
//   1  a linear congruential step (Numerical Recipes' constants) whose
//      derived value is the state's high half folded onto its low half
//   *  `funRandom`, given the state, returns [derived value, new state]
#include <cstdint>

#include "platform/dyn/Fn.h"

class CmdRand {
public:
    static CmdRand& getInstance();

    static int randomType;
    static pf::Fn funRandom;

    // A start value of 0 switches the generator off again.
    void setSeed(std::int32_t n);
    std::int32_t next();

    // The state before the last step, and the last value given.
    std::int32_t lastSeed = 0;
    std::int32_t seed = 0;

private:
    CmdRand() = default;

    std::uint32_t state_ = 0;
};
