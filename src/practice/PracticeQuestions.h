#pragma once
// PracticeQuestions: the twelve kinds of generated question of the
// arithmetic practice, as numbers. `draw` takes the random draws a kind
// needs (each uniform in [0, 1), in the kind's order) and gives the numbers
// the question shows and the digits the child types, tens first. The quiz
// (CustomerGame_Answer) lays the numbers out on the kind's question sprite.
//
// Ranges: entry 1 to 4 of `kRanges`, lower bound included, upper excluded
// (1 to 9, 11 to 19, 20 to 49, 50 to 98). The kinds of the 巧算 group do not
// use the range.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Uniform draws in [0, 1) from a 64-bit seed (53 random bits a draw), the
// same sequence on every platform for the same seed.
class PracticeRandom {
public:
    explicit PracticeRandom(std::uint64_t seed) : engine_(seed) {}
    // A source seeded from the device's entropy.
    static PracticeRandom fromDevice();
    double operator()() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

private:
    std::mt19937_64 engine_;
};

struct PracticeQuestion {
    std::string kind;
    // 加法, 减法, 分解组合: the sum s and its parts a + b = s.
    // 数物对应: n objects of shape `shape` (an entry of kShapes).
    // 好朋友数: 10 - k shown, k expected.
    // 凑十法: u + v shown (sum s). 平十法, 破十法: s - u shown.
    // 竖式: `upper` over `lower`, the result `result` (s, u and t: the draws).
    int s = 0, a = 0, b = 0, n = 0, shape = 0, k = 0, u = 0, v = 0, t = 0;
    int upper = 0, lower = 0, result = 0;
    // The question as a line of text ("7+5=", "13-5=", "5个圆", ...).
    std::string text;
    // The digits to type, in typing order.
    std::vector<int> answer;
};

class PracticeQuestions {
public:
    using Random = std::function<double()>;
    // The ranges by number; entry 0 is empty.
    static constexpr std::array<std::pair<int, int>, 5> kRanges = {
        {{0, 0}, {1, 10}, {11, 20}, {20, 50}, {50, 99}}};
    // The object pictures of 数物对应.
    static constexpr std::array<const char*, 3> kShapes = {"img_圆", "img_正方形", "img_三角形"};
    // The twelve kind names, in menu order.
    static const std::vector<std::string>& kinds();

    // The question of kind `kind` in range `range` (1 to 4); none for a
    // name that is not a kind. A range out of 1 to 4 counts as range 1.
    static std::optional<PracticeQuestion> draw(std::string_view kind, int range, const Random& random);

    // The digits of a number, tens first: one digit below 10, two from 10.
    static std::vector<int> digits(int n);
    // A number of the range with draw r: floor(r * (upper - lower) + lower).
    static int inRange(double r, int lower, int upper);

    struct Carry {
        int s, u, t;
    };
    // The carry draw of 进位加法, 退位减法, 凑十法, 平十法 and 破十法 with bounds
    // [lower, upper): three draws.
    static Carry carry(int lower, int upper, const Random& random);
};
