// Tool_ArrayUtils: array copies, equality, random picks and order, compare
// functions, the name order, and the "Array" pool factory.
#include "core/tools/Tool_ArrayUtils.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/tools/MathRandom.h"
#include "core/tools/MyPools.h"
#include "core/tools/ScriptArgs.h"
#include "core/tools/Tool_ObjUtils.h"
#include "core/tools/Utf16.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/TextEncoding.h"

namespace {

// Units above this code sort as Chinese characters, after everything else.
constexpr char16_t kChineseFrom = 10000;

// The place of one unit in the name order: its class (0 Latin letters,
// digits and signs; 1 characters with a GB2312 code; 2 wide characters
// without one), then its key within the class.
std::uint32_t nameRank(char16_t u) {
    // The limit itself belongs to this class. Capitals fold to small letters, so 'B' (66) ranks as
    // 98, the same as 'b'; these ranks stay far below 1 << 24, where the next class begins.
    if (u <= kChineseFrom) {
        std::uint32_t folded = u >= u'A' && u <= u'Z' ? u + 32u : u;
        return folded;
    }
    // Each wide character is encoded once and its rank then kept for the life of the process, as a
    // sort asks for the same characters repeatedly.
    static std::unordered_map<char16_t, std::uint32_t> gbKeys;
    if (auto it = gbKeys.find(u); it != gbKeys.end()) return it->second;
    std::vector<std::uint8_t> bytes = pf::TextEncoding::encode(Utf16::fromUnit(u), "gb2312");
    // The class sits above the low 24 bits so that it outweighs any key: bytes 0xB0 0xA1 give
    // 0x100B0A1, while a character without a two-byte code gives 0x2000000 plus its own unit.
    std::uint32_t rank = bytes.size() == 2 && bytes[0] >= 0x81 ? (1u << 24) | (bytes[0] << 8) | bytes[1]
                                                               : (2u << 24) | u;
    gbKeys.emplace(u, rank);
    return rank;
}

// The first differing rank decides; if one text is the start of the other, the shorter comes
// first, so "ab" precedes "abc". Texts that differ only in letter case give 0.
int compareUnits(const std::u16string& a, const std::u16string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t ra = nameRank(a[i]), rb = nameRank(b[i]);
        if (ra != rb) return ra < rb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

pf::Value Tool_ArrayUtils::copyArr(const pf::Value& array) {
    if (!array.isArray()) return pf::Value::null();
    return Tool_ObjUtils::CopyF(array);
}

// Both values must be arrays, so two equal numbers or two nulls give false here.
bool Tool_ArrayUtils::isEqual(const pf::Value& a, const pf::Value& b) {
    auto x = a.asArray(), y = b.asArray();
    if (!x || !y || x->length() != y->length()) return false;
    for (std::size_t i = 0; i < x->length(); ++i)
        if (!Tool_ObjUtils::isEqual(x->get(i), y->get(i))) return false;
    return true;
}

pf::Value Tool_ArrayUtils::getRandomOneFromArray(const pf::Value& array) {
    auto a = array.asArray();
    if (!a || a->length() == 0) return pf::Value::null();
    return a->get(MathRandom::index(a->length()));
}

pf::Value Tool_ArrayUtils::getRadomOneFromArray(const pf::Value& array) { return getRandomOneFromArray(array); }

void Tool_ArrayUtils::onRadomSort(const pf::Value& array) {
    auto a = array.asArray();
    if (!a) return;
    // The values are taken out and put back into the same array, so everyone who holds it sees the
    // new order. Each round draws one of those left, giving every remaining value the same chance.
    std::vector<pf::Value> rest = std::move(a->items());
    a->items().clear();
    while (!rest.empty()) {
        std::size_t i = MathRandom::index(rest.size());
        a->push(std::move(rest[i]));
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Both sides are compared as numbers, so "2" comes before "10". Equal values give 1 rather than 0,
// and a caller that tests for a result below 0 sees neither as first.
int Tool_ArrayUtils::onNumber_SmallToBig(const pf::Value& a, const pf::Value& b) {
    return a.toNumber() < b.toNumber() ? -1 : 1;
}

int Tool_ArrayUtils::onNumber_BigToSmall(const pf::Value& a, const pf::Value& b) {
    return a.toNumber() > b.toNumber() ? -1 : 1;
}

bool Tool_ArrayUtils::onSerchAndRemove(const pf::Value& array, const pf::Value& value) {
    auto a = array.asArray();
    if (!a) return false;
    auto& items = a->items();
    // Only the first strictly equal element is removed; later matches stay, and the rest keep
    // their order.
    auto it = std::find_if(items.begin(), items.end(), [&](const pf::Value& v) { return strictEquals(v, value); });
    if (it == items.end()) return false;
    items.erase(it);
    return true;
}

void Tool_ArrayUtils::onRemoveLoopNumber(const pf::Value& array) {
    auto a = array.asArray();
    if (!a) return;
    std::vector<double> seen;
    std::vector<pf::Value> kept;
    for (auto& v : a->items()) {
        // Only numbers are checked for repeats, and the first of each stays: 1, "1", 2, 1 becomes
        // 1, "1", 2. NaN equals nothing, so every NaN is kept.
        if (v.isNumber()) {
            double n = v.toNumber();
            if (std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
            seen.push_back(n);
        }
        kept.push_back(std::move(v));
    }
    a->items() = std::move(kept);
}

int Tool_ArrayUtils::compareNames(const pf::Value& a, const pf::Value& b) {
    return compareUnits(Utf16::fromUtf8(a.toString()), Utf16::fromUtf8(b.toString()));
}

pf::Value Tool_ArrayUtils::on按名字排序(const pf::Value& array) {
    auto a = array.asArray();
    if (!a) return array;
    // Each name is converted once, before the sort, instead of at every comparison.
    std::vector<std::pair<std::u16string, pf::Value>> keyed;
    keyed.reserve(a->length());
    // The key is complete before the value moves, because std::move is only a cast and the move
    // itself happens inside emplace_back.
    for (auto& v : a->items()) keyed.emplace_back(Utf16::fromUtf8(v.toString()), std::move(v));
    // Stability matters because "A" and "a" compare equal and must keep the order they came in.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& x, const auto& y) { return compareUnits(x.first, y.first) < 0; });
    auto& items = a->items();
    items.clear();
    for (auto& [key, v] : keyed) items.push_back(std::move(v));
    return array;
}

pf::Value Tool_ArrayUtils::getNewArrayFromPool(std::span<const pf::Value> items) {
    pf::Value array;
    auto pools = MyPools::getInstance();
    if (pools->hasPool("Array")) array = pools->getFromPool("Array");
    // This covers both a missing pool and an empty one, which gives null.
    if (!array.isArray()) array = pf::Value::array();
    auto a = array.asArray();
    // Writing from index 0 counts on a pooled array being empty, which returnArrayToPool sees to;
    // leftovers past the new items would otherwise remain.
    for (std::size_t i = 0; i < items.size(); ++i) a->set(i, items[i]);
    return array;
}

void Tool_ArrayUtils::returnArrayToPool(const pf::Value& array) {
    auto a = array.asArray();
    // An array that isShared reports as shared is left untouched, since emptying it would take the
    // elements from its other holders.
    if (!a || Tool_ObjUtils::isShared(array)) return;
    auto pools = MyPools::getInstance();
    if (!pools->hasPool("Array")) return;
    // Emptying comes before the hand-back, so a waiting array does not keep its old elements, and
    // a full pool passes on an array without them.
    a->setLength(0);
    pools->returnToPool("Array", array);
}

// ----- by name, for scripts -----

void Tool_ArrayUtils::registerClass(pf::ModuleClasses& module) {
    auto& r = module.add("com.MyClass.Tools.Tool_ArrayUtils");
    using S = ScriptArgs;
    S::method(r, "copyArr", [](const S& a) { return copyArr(a.value(0)); });
    // A missing argument arrives as null, which is no array, so a call with fewer than two
    // arguments gives false.
    S::method(r, "isEqual", [](const S& a) { return isEqual(a.value(0), a.value(1)); });
    S::method(r, "getRandomOneFromArray", [](const S& a) { return getRandomOneFromArray(a.value(0)); });
    S::method(r, "getRadomOneFromArray", [](const S& a) { return getRadomOneFromArray(a.value(0)); });
    S::action(r, "onRadomSort", [](const S& a) { onRadomSort(a.value(0)); });
    S::method(r, "onNumber_SmallToBig", [](const S& a) { return onNumber_SmallToBig(a.value(0), a.value(1)); });
    S::method(r, "onNumber_BigToSmall", [](const S& a) { return onNumber_BigToSmall(a.value(0), a.value(1)); });
    S::method(r, "onSerchAndRemove", [](const S& a) { return onSerchAndRemove(a.value(0), a.value(1)); });
    S::action(r, "onRemoveLoopNumber", [](const S& a) { onRemoveLoopNumber(a.value(0)); });
    S::method(r, "on按名字排序", [](const S& a) { return on按名字排序(a.value(0)); });
    // The whole argument list becomes the elements, so an undefined argument is passed on as it is
    // instead of turning into null.
    S::method(r, "getNewArrayFromPool", [](const S& a) { return getNewArrayFromPool(a.rest(0)); });
    S::action(r, "returnArrayToPool", [](const S& a) { returnArrayToPool(a.value(0)); });
}
