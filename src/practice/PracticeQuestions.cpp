/*
 * Draws each question so that its numbers fit the kind. Where a kind has a sum or minuend s, s is
 * drawn first and then split, so no part comes out negative and the carrying kinds do carry. draw
 * picks the branch by kind name, parts, noCarry and carry take the random numbers, and vertical
 * and digits turn results into text and typed digits. The draws come in a fixed order, so moving
 * one changes the questions a given seed gives.
 */
#include "practice/PracticeQuestions.h"

#include <cmath>

namespace {

using Random = PracticeQuestions::Random;

int floorOf(double v) { return static_cast<int>(std::floor(v)); }

std::pair<int, int> bounds(int range) {
    // Keeps the index inside kRanges and off its empty entry 0.
    if (range < 1 || range > 4) range = 1;
    return PracticeQuestions::kRanges[static_cast<std::size_t>(range)];
}

// The bounds of the carrying kinds: a lower bound of 1 becomes 10 and an
// upper bound of 10 becomes 20.
std::pair<int, int> carryBounds(int range) {
    // carry needs a tens digit of at least 1: with s below 10 its t could come out as -1. Range 1
    // therefore becomes 10 to 19, while the other ranges pass unchanged.
    auto [lower, upper] = bounds(range);
    if (lower == 1) lower = 10;
    if (upper == 10) upper = 20;
    return {lower, upper};
}

std::string shapeName(int shape) {
    std::string link = PracticeQuestions::kShapes[static_cast<std::size_t>(shape)];
    return link.substr(4);  // after "img_"
}

std::string str(int n) { return std::to_string(n); }

// s, a = floor(r2 * s) and b = s - a.
void parts(PracticeQuestion& q, int range, const Random& random) {
    const auto [lower, upper] = bounds(range);
    q.s = PracticeQuestions::inRange(random(), lower, upper);
    // a runs from 0 to s - 1, so b is at least 1. With s = 7 and a draw of 0.5, a is 3 and b is 4.
    q.a = floorOf(random() * q.s);
    q.b = q.s - q.a;
}

void vertical(PracticeQuestion& q, int upper, int lower, int result, char sign) {
    q.upper = upper;
    q.lower = lower;
    q.result = result;
    q.text = str(upper) + sign + str(lower) + "=";
    q.answer = PracticeQuestions::digits(result);
}

// 不进位加法 and 不退位减法: s, u1 = floor(r2 * (s mod 10)), t1 = floor(r3 * s / 10).
void noCarry(PracticeQuestion& q, int range, const Random& random) {
    const auto [lower, upper] = bounds(range);
    q.s = PracticeQuestions::inRange(random(), lower, upper);
    // u stays at or below the units of s and t at or below its tens, so neither column of the
    // split carries or borrows.
    q.u = floorOf(random() * (q.s % 10));
    q.t = floorOf(random() * q.s / 10.0);
}

}  // namespace

PracticeRandom PracticeRandom::fromDevice() {
    std::random_device device;
    // The cast must come before the shift, since a 32-bit value cannot be shifted by 32.
    const std::uint64_t seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    return PracticeRandom(seed);
}

const std::vector<std::string>& PracticeQuestions::kinds() {
    // draw compares against these same spellings, so a name changed here must change there too.
    static const std::vector<std::string> all = {"加法",     "减法",       "数物对应",   "分解组合",
                                                 "好朋友数", "凑十法",     "平十法",     "破十法",
                                                 "不进位加法", "进位加法", "不退位减法", "退位减法"};
    return all;
}

std::vector<int> PracticeQuestions::digits(int n) {
    if (n >= 10) return {n / 10, n % 10};
    return {n};
}

int PracticeQuestions::inRange(double r, int lower, int upper) { return floorOf(r * (upper - lower) + lower); }

PracticeQuestions::Carry PracticeQuestions::carry(int lower, int upper, const Random& random) {
    const double r1 = random();
    int s = inRange(r1, lower, upper);
    // Units of 9 would leave no larger digit for u. Taking off 1 to 8 keeps the tens, and reusing
    // r1 keeps the count at three draws.
    if (s % 10 == 9) s -= floorOf(r1 * 8 + 1);
    const int units = s % 10;
    // u lies above the units of s, which forces the carry: units 5 give 6 to 8, and units 8 give
    // 9.
    const int u = floorOf(random() * (8 - units) + units + 1);
    // t stops two below the tens of s, or is 0 when the tens digit is 1, so the other number stays
    // positive.
    const int t = floorOf(random() * (s / 10 - 1));
    return {s, u, t};
}

std::optional<PracticeQuestion> PracticeQuestions::draw(std::string_view kind, int range, const Random& random) {
    PracticeQuestion q;
    q.kind = std::string(kind);
    if (kind == "加法") {
        parts(q, range, random);
        q.text = str(q.a) + "+" + str(q.b) + "=";
        q.answer = digits(q.s);
    } else if (kind == "减法") {
        parts(q, range, random);
        q.text = str(q.s) + "-" + str(q.b) + "=";
        q.answer = digits(q.a);
    } else if (kind == "数物对应") {
        const auto [lower, upper] = bounds(range);
        q.n = inRange(random(), lower, upper);
        q.shape = floorOf(random() * 3);
        q.text = str(q.n) + "个" + shapeName(q.shape);
        // No range contains 10, so this splits just as digits does.
        q.answer = q.n > 10 ? std::vector<int>{q.n / 10, q.n % 10} : std::vector<int>{q.n};
    } else if (kind == "分解组合") {
        parts(q, range, random);
        q.text = str(q.s) + "=" + str(q.a) + "+?";
        q.answer = digits(q.b);
    } else if (kind == "好朋友数") {
        // k is 1 to 8; k = 3 shows "7+?=10".
        q.k = floorOf(random() * 8 + 1);
        q.text = str(10 - q.k) + "+?=10";
        q.answer = {q.k};
    } else if (kind == "不进位加法") {
        noCarry(q, range, random);
        // With s = 47, t = 2 and u = 3 this gives 23 over 24.
        const int upperNumber = 10 * q.t + q.u;
        const int lowerNumber = 10 * (q.s / 10 - q.t) + (q.s % 10 - q.u);
        vertical(q, upperNumber, lowerNumber, q.s, '+');
    } else if (kind == "进位加法") {
        const auto [lower, upper] = carryBounds(range);
        const Carry c = carry(lower, upper, random);
        q.s = c.s, q.u = c.u, q.t = c.t;
        vertical(q, 10 * c.t + c.u, c.s - 10 * c.t - c.u, c.s, '+');
    } else if (kind == "不退位减法") {
        noCarry(q, range, random);
        const int d = 10 * q.t + q.u;
        vertical(q, q.s, q.s - d, d, '-');
    } else if (kind == "退位减法") {
        const auto [lower, upper] = carryBounds(range);
        const Carry c = carry(lower, upper, random);
        q.s = c.s, q.u = c.u, q.t = c.t;
        // With s = 35, t = 1 and u = 7, d is 17 and the question is 35-18, where 8 is more than 5
        // and borrows.
        const int d = 10 * c.t + c.u;
        vertical(q, c.s, c.s - d, d, '-');
    } else if (kind == "凑十法") {
        const Carry c = carry(11, 19, random);
        q.s = c.s, q.u = c.u, q.v = c.s - c.u;
        q.text = str(q.u) + "+" + str(q.v) + "=";
        // For 7+6, s is 13: 7 splits into 3 and 4, the 4 fills 6 up to 10, and the digits are 3,
        // 4, 6, 3, 1, 0.
        q.answer = {q.s - 10, 10 - q.v, q.v, q.s - 10, 1, 0};
    } else if (kind == "平十法" || kind == "破十法") {
        const Carry c = carry(11, 19, random);
        q.s = c.s, q.u = c.u;
        q.text = str(q.s) + "-" + str(q.u) + "=";
        const int units = q.s % 10;
        // For 13-7 the first form splits 7 into 3 and 4 to pass through 10; the second splits 13
        // into 3 and 10 and takes 7 from the 10, leaving 3.
        if (kind == "平十法") q.answer = {1, units, units, q.u - units, 1, 0, q.u - units};
        else q.answer = {units, 1, 0, q.u, units, 10 - q.u};
    } else {
        return std::nullopt;
    }
    return q;
}
