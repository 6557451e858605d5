// The ordered map under objects and dictionaries: the same answers whether
// a map is small (searched in order) or large (hash-indexed), across growth,
// erasing, clearing and copying.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dyn/Dictionary.h"
#include "platform/dyn/OrderedMap.h"

namespace pf {
namespace {

using TextMap = OrderedMap<std::string, int>;

std::vector<std::string> keysOf(const TextMap& m) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : m) keys.push_back(k);
    return keys;
}

// Checks every lookup against the expected contents, in order.
void expectHolds(const TextMap& m, const std::vector<std::pair<std::string, int>>& want) {
    ASSERT_EQ(m.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(m.at(i).first, want[i].first);
        const int* v = m.find(std::string_view(want[i].first));
        ASSERT_NE(v, nullptr) << want[i].first;
        EXPECT_EQ(*v, want[i].second);
    }
    EXPECT_FALSE(m.contains(std::string_view("absent")));
}

TEST(OrderedMap, answersTheSameBelowAndAboveTheIndexThreshold) {
    for (const std::size_t count : {std::size_t{3}, TextMap::kIndexFrom, TextMap::kIndexFrom + 1, std::size_t{500}}) {
        SCOPED_TRACE(count);
        TextMap m;
        std::vector<std::pair<std::string, int>> want;
        for (std::size_t i = 0; i < count; ++i) {
            m.set("k" + std::to_string(i), static_cast<int>(i));
            want.emplace_back("k" + std::to_string(i), static_cast<int>(i));
        }
        // Setting a key again keeps its place; a literal and a view find it.
        m.set("k0", -1);
        want[0].second = -1;
        expectHolds(m, want);
        EXPECT_EQ(*m.find("k0"), -1);

        // Erasing from the middle and the front keeps the rest in order and findable.
        ASSERT_TRUE(m.erase(std::string_view("k1")));
        want.erase(want.begin() + 1);
        ASSERT_TRUE(m.erase("k0"));
        want.erase(want.begin());
        EXPECT_FALSE(m.erase("k0"));
        expectHolds(m, want);

        // A copy answers alone; the original goes on after clear.
        TextMap copy = m;
        m.clear();
        EXPECT_TRUE(m.empty());
        EXPECT_EQ(m.find("k2"), nullptr);
        expectHolds(copy, want);
        m.set("again", 1);
        EXPECT_EQ(keysOf(m), std::vector<std::string>{"again"});
    }
}

TEST(OrderedMap, largeDictionariesKeepValueKeySemantics) {
    Dictionary d;
    Value shared = Value::object();
    for (int i = 0; i < 100; ++i) d.set(Value(i), Value(i));
    d.set(shared, Value("ref"));
    d.set(Value("5"), Value("text five"));
    d.set(Value(5.0), Value("five"));  // 5 and 5.0 are one key
    EXPECT_EQ(d.size(), 102u);
    EXPECT_EQ(d.get(Value(5)), Value("five"));
    EXPECT_EQ(d.get(Value("5")), Value("text five"));
    EXPECT_EQ(d.get(shared), Value("ref"));
    EXPECT_TRUE(d.get(Value::object()).isUndefined());
    EXPECT_EQ(d.entries().at(5).first, Value(5));
}

}  // namespace
}  // namespace pf
