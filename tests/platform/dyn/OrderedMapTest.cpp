// The ordered map under objects and dictionaries: the same answers whether
// a map is small (searched in order) or large (hash-indexed), across growth,
// erasing, clearing and copying; and erasing many keys stays linear. An
// object read with a known count of members keeps its entries in its own
// block until it outgrows it or is moved.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/dyn/Dictionary.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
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

// A hash that counts its calls and, when asked, sends many keys to few
// homes, so that probe runs grow long and erasing has to mend them.
struct CountingHash {
    using is_transparent = void;
    static inline std::size_t calls = 0;
    static inline std::size_t homes = 0;  // 0: spread the keys
    std::size_t operator()(std::string_view s) const noexcept {
        ++calls;
        const std::size_t h = std::hash<std::string_view>{}(s);
        return homes ? h % homes : h;
    }
};
using CountedMap = OrderedMap<std::string, int, CountingHash>;

TEST(OrderedMap, erasingInAnyOrderKeepsEveryOtherKeyFindableAcrossCollidingRuns) {
    for (const std::size_t homes : {std::size_t{0}, std::size_t{3}, std::size_t{40}}) {
        SCOPED_TRACE(homes);
        CountingHash::homes = homes;
        CountedMap m;
        std::vector<std::string> keys;
        for (int i = 0; i < 300; ++i) {
            keys.push_back("id" + std::to_string(i));
            m.set(keys.back(), i);
        }
        std::mt19937 random(7);
        std::shuffle(keys.begin(), keys.end(), random);
        std::set<std::string> left(keys.begin(), keys.end());
        for (const auto& key : keys) {
            ASSERT_TRUE(m.erase(key)) << key;
            left.erase(key);
            EXPECT_FALSE(m.contains(std::string_view(key)));
            ASSERT_EQ(m.size(), left.size());
            std::size_t i = 0;
            for (const auto& [k, v] : m) {
                const int* found = m.find(std::string_view(k));
                ASSERT_NE(found, nullptr) << k << " after erasing " << key;
                EXPECT_EQ(*found, v);
                EXPECT_EQ(&m.at(i++).second, found) << "the index points at the entry's new place";
            }
        }
        EXPECT_TRUE(m.empty());
    }
    CountingHash::homes = 0;
}

TEST(OrderedMap, erasingManyKeysHashesEachKeyAFewTimesNotOncePerErase) {
    auto filled = [](int keys) {
        CountedMap m;
        for (int i = 0; i < keys; ++i) m.set("id" + std::to_string(i), i);
        return m;
    };
    // One by one: the index is mended in place, never rebuilt from every key.
    constexpr int kFew = 2000;
    CountedMap one = filled(kFew);
    CountingHash::calls = 0;
    for (int i = 0; i < kFew; i += 2) ASSERT_TRUE(one.erase("id" + std::to_string(i)));
    EXPECT_LT(CountingHash::calls, std::size_t{kFew} * 4);
    EXPECT_EQ(one.size(), std::size_t{kFew} / 2);
    EXPECT_EQ(*one.find("id1"), 1);

    // All at once: one pass, one index.
    constexpr int kMany = 20000;
    CountedMap all = filled(kMany);
    CountingHash::calls = 0;
    EXPECT_EQ(all.eraseIf([](const std::string& k) { return k.back() % 2 == 0; }), std::size_t{kMany} / 2);
    EXPECT_LT(CountingHash::calls, std::size_t{kMany} * 2);
    std::vector<std::string> order;
    for (const auto& [k, v] : all) order.push_back(k);
    ASSERT_EQ(order.size(), std::size_t{kMany} / 2);
    EXPECT_EQ(order.front(), "id1");
    EXPECT_EQ(order.back(), "id" + std::to_string(kMany - 1));
    for (const auto& k : order) EXPECT_EQ(*all.find(std::string_view(k)), std::stoi(k.substr(2)));
    EXPECT_EQ(all.eraseIf([](const std::string&) { return false; }), 0u);
}

// True when the object's entries lie in the block that holds the object.
bool entriesInOwnBlock(const Object& o) {
    const auto* self = reinterpret_cast<const unsigned char*>(&o);
    const auto* first = reinterpret_cast<const unsigned char*>(&o.props().at(0));
    return first >= self + sizeof(Object) && first < self + sizeof(Object) + alignof(Object::Props::Entry);
}

std::vector<std::string> keysOf(const Object& o) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : o) keys.push_back(k);
    return keys;
}

TEST(OrderedMap, anObjectReadWithItsCountKeepsItsEntriesInItsOwnBlockUntilItOutgrowsIt) {
    const auto read = [] {
        Value v = Json::parseOrNull(R"({"a": 1, "b": "two", "c": [3], "d": {"e": 4}, "f": "a text longer than fifteen"})");
        return v.asObject();
    };
    const std::vector<std::string> keys = {"a", "b", "c", "d", "f"};

    // Read: the JSON reader and Value::object make the object with room.
    std::shared_ptr<Object> o = read();
    ASSERT_TRUE(o);
    EXPECT_TRUE(entriesInOwnBlock(*o));
    EXPECT_TRUE(entriesInOwnBlock(*Value::object({{"x", 1}, {"y", 2}}).asObject()));
    EXPECT_EQ(keysOf(*o), keys);
    EXPECT_EQ(o->get("b").toString(), "two");
    EXPECT_EQ(o->get("d").get("e").toInt32(), 4);

    // Copied: the copy has storage of its own and goes its own way.
    Object copy = *o;
    EXPECT_FALSE(entriesInOwnBlock(copy));
    copy.set("a", Value(10));
    EXPECT_EQ(o->get("a").toInt32(), 1);
    EXPECT_EQ(copy.get("a").toInt32(), 10);

    // Erased in the middle, then set again: order kept, still in the block.
    EXPECT_TRUE(o->remove("c"));
    EXPECT_EQ(keysOf(*o), (std::vector<std::string>{"a", "b", "d", "f"}));
    o->set("c", Value(30));
    EXPECT_TRUE(entriesInOwnBlock(*o));
    EXPECT_EQ(keysOf(*o), (std::vector<std::string>{"a", "b", "d", "f", "c"}));

    // Grown past its room and past the indexed size: every key found.
    for (int i = 0; i < 20; ++i) o->set("k" + std::to_string(i), Value(i));
    EXPECT_FALSE(entriesInOwnBlock(*o));
    ASSERT_EQ(o->size(), 25u);
    EXPECT_EQ(o->props().at(4).first, "c");
    EXPECT_EQ(o->get("k19").toInt32(), 19);
    EXPECT_EQ(o->get("f").toString(), "a text longer than fifteen");

    // Moved out, the block then freed: the moved entries live on, and the
    // object left behind is empty and still usable.
    std::shared_ptr<Object> fresh = read();
    Object moved = std::move(*fresh);
    EXPECT_FALSE(entriesInOwnBlock(moved));
    EXPECT_TRUE(fresh->empty());
    fresh->set("z", Value(1));
    EXPECT_EQ(fresh->get("z").toInt32(), 1);
    std::weak_ptr<Object> gone = fresh;
    fresh.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(keysOf(moved), keys);
    EXPECT_EQ(moved.get("c").at(0).toInt32(), 3);

    // Moved onto an object in its own block (whose room is then left
    // unused), and out of one onto an object with storage of its own.
    std::shared_ptr<Object> target = read();
    *target = std::move(moved);
    EXPECT_EQ(keysOf(*target), keys);
    std::shared_ptr<Object> source = read();
    copy = std::move(*source);
    source.reset();
    EXPECT_EQ(keysOf(copy), keys);
    EXPECT_EQ(copy.get("f").toString(), "a text longer than fifteen");

    // Freed while a weak holder keeps the block: the members go at once.
    std::shared_ptr<Object> held = read();
    std::weak_ptr<Object> member = held->get("d").asObject();
    std::weak_ptr<Object> block = held;
    held.reset();
    EXPECT_TRUE(member.expired());
    EXPECT_TRUE(block.expired());
}

}  // namespace
}  // namespace pf
