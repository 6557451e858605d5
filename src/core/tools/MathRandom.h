#pragma once
// MathRandom: the uniform random reals in [0, 1) behind the random picks and
// shuffles of the helpers. One generator for the process; tests seed it to
// make a pick repeatable.
#include <cstddef>
#include <cstdint>

class MathRandom {
public:
    static double next();
    // An index below `size` (0 for an empty range): the integer part of
    // next() times the size.
    static std::size_t index(std::size_t size);
    static void seed(std::uint64_t value);
};
