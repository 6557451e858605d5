// The process's random source for the helpers.
#include "core/tools/MathRandom.h"

#include <random>

namespace {

std::mt19937_64& generator() {
    static std::mt19937_64 engine{std::random_device{}()};
    return engine;
}

}  // namespace

// The top 53 bits as a fraction: exactly uniform on the doubles of [0, 1),
// never 1 (std::generate_canonical may round up to it).
double MathRandom::next() { return static_cast<double>(generator()() >> 11) * 0x1p-53; }

std::size_t MathRandom::index(std::size_t size) {
    if (size == 0) return 0;
    auto i = static_cast<std::size_t>(next() * static_cast<double>(size));
    return i < size ? i : size - 1;
}

void MathRandom::seed(std::uint64_t value) { generator().seed(value); }
