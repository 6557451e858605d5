// The twelve question kinds as numbers: given draws give the questions worked
// out by hand, seeded sources give the same questions every run, and every
// question drawn over many seeds is valid for its kind.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "practice/PracticeQuestions.h"

namespace {

using Digits = std::vector<int>;

// A source that gives these draws in order.
PracticeQuestions::Random draws(std::vector<double> values) {
    // The position is shared through a pointer, so copies of the returned function go on from one
    // place instead of restarting at the first value. Asking for more draws than were given makes
    // at() throw, which fails the test.
    auto next = std::make_shared<std::size_t>(0);
    return [values, next] { return values.at((*next)++); };
}

struct Given {
    const char* kind;
    int range;
    std::vector<double> draws;
    const char* question;
    Digits answer;
};

// A two-digit answer is two entries, tens first (21 is {2, 1}); the 巧算 kinds list one digit for
// each place of their worked steps.
const Given kGiven[] = {
    {"加法", 1, {0.7, 0.5}, "3+4=", {7}},
    {"加法", 2, {0.0, 0.0}, "0+11=", {1, 1}},  // 0 + s; range 2 starts at 11
    {"减法", 4, {0.99999, 0.0}, "98-98=", {0}},  // s - s; range 4 ends at 98
    {"减法", 3, {0.5, 0.61}, "35-14=", {2, 1}},
    {"数物对应", 2, {0.0, 0.5}, "11个正方形", {1, 1}},
    {"数物对应", 1, {0.5, 0.9}, "5个三角形", {5}},
    {"分解组合", 1, {0.9, 0.5}, "9=4+?", {5}},
    {"好朋友数", 1, {0.0}, "9+?=10", {1}},
    {"好朋友数", 3, {0.99}, "2+?=10", {8}},
    {"不进位加法", 3, {0.5, 0.5, 0.5}, "12+23=", {3, 5}},
    {"不进位加法", 3, {0.0, 0.7, 0.2}, "0+20=", {2, 0}},  // s ends in 0
    {"进位加法", 1, {0.31, 0.5, 0.9}, "6+7=", {1, 3}},  // range 1 draws from 10 to 19
    {"进位加法", 1, {0.95, 0.0, 0.0}, "2+9=", {1, 1}},  // 19 ends in 9: 19 - 8
    {"进位加法", 4, {0.5, 0.5, 0.5}, "37+37=", {7, 4}},
    {"不退位减法", 3, {0.5, 0.5, 0.5}, "35-23=", {1, 2}},
    {"退位减法", 1, {0.31, 0.5, 0.9}, "13-7=", {6}},
    {"退位减法", 4, {0.5, 0.5, 0.5}, "74-37=", {3, 7}},
    {"凑十法", 1, {0.25, 0.9, 0.5}, "8+5=", {3, 5, 5, 3, 1, 0}},
    {"平十法", 1, {0.25, 0.21, 0.5}, "13-5=", {1, 3, 3, 2, 1, 0, 2}},
    {"破十法", 1, {0.25, 0.21, 0.5}, "13-5=", {3, 1, 0, 5, 3, 5}},
    {"平十法", 4, {0.9, 0.3, 0.5}, "18-9=", {1, 8, 8, 1, 1, 0, 1}},  // s = 18 always asks 18 - 9
};

// The ranges the practice menu offers each kind (the 巧算 kinds take range 1).
std::vector<int> rangesOf(const std::string& kind) {
    if (kind == "数物对应" || kind == "分解组合") return {1, 2};
    if (kind == "好朋友数" || kind == "凑十法" || kind == "平十法" || kind == "破十法") return {1};
    return {1, 2, 3, 4};
}

// Any length but two reads the first digit, and an empty answer throws, so invalid() returns for
// an empty answer before it calls this.
int number(const Digits& d) { return d.size() == 2 ? d[0] * 10 + d[1] : d.at(0); }

std::pair<int, int> bounds(int range) { return PracticeQuestions::kRanges.at(static_cast<std::size_t>(range)); }

// What makes a question of its kind valid; empty when it is.
std::string invalid(const PracticeQuestion& q, int range) {
    for (int d : q.answer)
        if (d < 0 || d > 9) return "an answer digit out of 0 to 9";
    if (q.answer.empty()) return "no answer";
    // These are the limits of the range, with upper itself outside it; q.upper and q.lower below
    // are the two numbers of a column sum and are unrelated.
    const auto [lower, upper] = bounds(range);
    const std::string& k = q.kind;
    const auto within = [&](int n) { return n >= lower && n < upper; };
    // The three kinds share the split s = a + b and differ in the part asked for. 35-14 has s =
    // 35, b = 14 and a = 21, so 减法 expects {2, 1}; 9=4+? expects b = 5. a may be 0, b may not.
    if (k == "加法" || k == "减法" || k == "分解组合") {
        if (!within(q.s) || q.a < 0 || q.b < 1 || q.a + q.b != q.s) return "parts";
        const int expected = k == "加法" ? q.s : k == "减法" ? q.a : q.b;
        if (q.answer != PracticeQuestions::digits(expected)) return "answer";
    } else if (k == "数物对应") {
        if (!within(q.n) || q.shape < 0 || q.shape > 2 || number(q.answer) != q.n) return "count";
    } else if (k == "好朋友数") {
        // k is the missing partner, so 2+?=10 has k = 8; a k of 9 is refused.
        if (q.k < 1 || q.k > 8 || q.answer != Digits{q.k}) return "partner";
    } else if (k == "不进位加法" || k == "进位加法") {
        if (q.upper + q.lower != q.result || q.result != q.s || q.upper < 0 || q.lower < 0) return "sum";
        // The units alone decide: 37+37 has 7 + 7 = 14 and carries, 12+23 has 2 + 3 = 5 and does
        // not.
        const bool carries = q.upper % 10 + q.lower % 10 >= 10;
        if (carries != (k == "进位加法")) return "carry";
        if (k == "不进位加法" && (q.upper / 10 + q.lower / 10 > 9 || !within(q.s))) return "tens";
        // Two units digits add up to 18 at most, so a carried sum ends in 0 to 8.
        if (k == "进位加法" && q.s % 10 == 9) return "a sum ending in 9";
        if (number(q.answer) != q.result) return "answer";
    } else if (k == "不退位减法" || k == "退位减法") {
        if (q.upper - q.lower != q.result || q.upper != q.s || q.lower < 0 || q.result < 0) return "difference";
        // 13-7 borrows because 7 > 3; 35-23 does not, as 3 is below 5.
        const bool borrows = q.lower % 10 > q.upper % 10;
        if (borrows != (k == "退位减法")) return "borrow";
        if (number(q.answer) != q.result) return "answer";
    } else if (k == "凑十法") {
        const Digits& a = q.answer;
        if (q.s < 11 || q.s > 18 || q.u + q.v != q.s || q.v < 3 || a.size() != 6) return "sum";
        // For 8+5 the places are 3, 5, 5, 3, 1, 0: 8 splits into 3 and 5, that 5 and the other 5
        // make 10, and the 3 left over is added to the 10.
        if (a[0] + a[1] != q.u || a[1] + a[2] != 10 || a[3] != a[0] || a[4] != 1 || a[5] != 0) return "steps";
    } else if (k == "平十法" || k == "破十法") {
        const Digits& a = q.answer;
        // u must exceed the units of s, otherwise the subtraction needs no borrowing: 13 allows 4
        // to 9, 18 only 9.
        if (q.s < 11 || q.s > 18 || q.u <= q.s % 10 || q.u > 9) return "draw";
        // For 13-5 the places are 1, 3, 3, 2, 1, 0, 2: 5 splits into 3 and 2, and 10 - 2 gives the
        // 8 that 13 - 5 must be.
        if (k == "平十法" && (a.size() != 7 || a[0] * 10 + a[1] != q.s || a[2] + a[3] != q.u || 10 - a[6] != q.s - q.u))
            return "steps";
        // For 13-5 the places are 3, 1, 0, 5, 3, 5: 13 splits into 3 and 10, 5 is taken from the
        // 10, and the 3 and the 5 left add up to 8.
        if (k == "破十法" && (a.size() != 6 || a[3] != q.u || a[4] + a[5] != q.s - q.u)) return "steps";
    } else {
        return "kind";
    }
    return {};
}

}  // namespace

TEST(PracticeQuestionsTest, givenDrawsGiveTheQuestionsWorkedOutByHand) {
    for (const Given& g : kGiven) {
        const auto q = PracticeQuestions::draw(g.kind, g.range, draws(g.draws));
        ASSERT_TRUE(q) << g.kind;
        EXPECT_EQ(q->text, g.question) << g.kind;
        EXPECT_EQ(q->answer, g.answer) << g.kind << " " << g.question;
        EXPECT_EQ(invalid(*q, g.kind == std::string("好朋友数") ? 1 : g.range), "") << g.kind << " " << q->text;
    }
    EXPECT_FALSE(PracticeQuestions::draw("乘法", 1, draws({0.5})));
}

TEST(PracticeQuestionsTest, seededSourcesGiveTheSameQuestionsEveryRun) {
    struct Seeded {
        const char* kind;
        int range;
        std::uint64_t seed;
        const char* question;
        Digits answer;
    };
    const Seeded table[] = {
        {"加法", 2, 1, "1+11=", {1, 2}},
        {"减法", 4, 29, "78-40=", {3, 8}},
        {"数物对应", 2, 2026, "13个正方形", {1, 3}},
        {"分解组合", 1, 7, "7=6+?", {1}},
        {"好朋友数", 1, 42, "3+?=10", {7}},
        {"凑十法", 1, 5, "7+9=", {6, 1, 9, 6, 1, 0}},
        {"平十法", 1, 11, "12-7=", {1, 2, 2, 5, 1, 0, 5}},
        {"破十法", 1, 12, "12-6=", {2, 1, 0, 6, 2, 4}},
        {"不进位加法", 3, 3, "21+15=", {3, 6}},
        {"进位加法", 4, 99, "48+23=", {7, 1}},
        {"不退位减法", 2, 8, "15-1=", {1, 4}},
        {"退位减法", 3, 64, "34-16=", {1, 8}},
    };
    for (const Seeded& s : table) {
        PracticeRandom random(s.seed);
        // std::ref lets the draws advance this generator itself and not a copy of it.
        const auto q = PracticeQuestions::draw(s.kind, s.range, std::ref(random));
        ASSERT_TRUE(q);
        EXPECT_EQ(q->text, s.question) << s.kind << " seed " << s.seed;
        EXPECT_EQ(q->answer, s.answer) << s.kind << " seed " << s.seed;
    }
}

TEST(PracticeQuestionsTest, everyKindDrawsValidQuestionsOverManySeeds) {
    for (const std::string& kind : PracticeQuestions::kinds()) {
        for (int range : rangesOf(kind)) {
            std::set<std::string> seen;
            for (std::uint64_t seed = 1; seed <= 300; ++seed) {
                PracticeRandom random(seed);
                const auto q = PracticeQuestions::draw(kind, range, std::ref(random));
                ASSERT_TRUE(q) << kind;
                ASSERT_EQ(invalid(*q, range), "") << kind << " range " << range << " seed " << seed << ": " << q->text;
                seen.insert(q->text);
            }
            // 好朋友数 has only eight different questions (k from 1 to 8), so the threshold has to
            // stay below eight.
            EXPECT_GT(seen.size(), 5u) << kind << " range " << range << " varies";
        }
    }
}

TEST(PracticeQuestionsTest, rangesKeepTheirBoundsAndTheSourceDrawsBelowOne) {
    EXPECT_EQ(PracticeQuestions::inRange(0.0, 11, 20), 11);
    EXPECT_EQ(PracticeQuestions::inRange(0.9999999, 50, 99), 98);
    EXPECT_EQ(PracticeQuestions::inRange(0.9999999, 1, 10), 9);
    PracticeRandom a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const double x = a();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        ASSERT_EQ(x, b());
        // |= has no short circuit, so c is drawn in each round and stays in step with a and b even
        // after a difference was found.
        differs |= x != c();
    }
    EXPECT_TRUE(differs);
}
