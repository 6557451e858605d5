// Tool_DictionUtils: dictionaries from objects, copies, equality and keys.
#include "core/tools/Tool_DictionUtils.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/tools/ScriptArgs.h"
#include "core/tools/Tool_ArrayUtils.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/Dictionary.h"
#include "platform/dyn/Object.h"

namespace {

// Gates the conversions, copies and equality before entriesOf runs, because entriesOf gives an
// empty list for any other value and could not tell a null from an empty dictionary.
bool isKeyed(const pf::Value& v) { return v.isObject() || v.isDictionary(); }

// Collects the pairs into a list of its own, so callers loop over that list and not over the live
// container. Object keys are wrapped as values, which lets both kinds of container go through the
// same loops.
std::vector<std::pair<pf::Value, pf::Value>> entriesOf(const pf::Value& v) {
    std::vector<std::pair<pf::Value, pf::Value>> out;
    if (auto o = v.asObject())
        for (const auto& [k, item] : *o) out.emplace_back(pf::Value(k), item);
    else if (auto d = v.asDictionary())
        for (const auto& [k, item] : *d) out.emplace_back(k, item);
    return out;
}

// Repeated objects (cycles included) become one dictionary.
pf::Value toDictionary(const pf::Value& object, std::unordered_map<const void*, pf::Value>& memo) {
    if (auto it = memo.find(object.identity()); it != memo.end()) return it->second;
    pf::Value dic = pf::Value::dictionary();
    // Must come before the loop: an object that holds itself then finds this dictionary in the
    // memo and the recursion ends. Filled in afterwards, such a cycle would recurse without end.
    memo.emplace(object.identity(), dic);
    for (const auto& [k, item] : entriesOf(object)) {
        bool plain = Tool_Function::qualifiedClassName(item) == "Object";
        dic.set(k, plain ? toDictionary(item, memo) : item);
    }
    return dic;
}

// Anything without keys gives null, not an empty dictionary. copyDic asks for copied keys and full
// values, copyDic_simple for the same keys and shallow values.
pf::Value copyEntries(const pf::Value& source, bool keysToo, bool shallowValues) {
    if (!isKeyed(source)) return pf::Value::null();
    pf::Value dic = pf::Value::dictionary();
    for (const auto& [k, item] : entriesOf(source))
        dic.set(keysToo ? Tool_ObjUtils::CopyF(k) : k, Tool_ObjUtils::CopyF(item, shallowValues));
    return dic;
}

}  // namespace

pf::Value Tool_DictionUtils::生成Dic_FromObj(const pf::Value& object) {
    if (!isKeyed(object)) return pf::Value::null();
    std::unordered_map<const void*, pf::Value> memo;
    return toDictionary(object, memo);
}

pf::Value Tool_DictionUtils::copyDic(const pf::Value& dictionary) { return copyEntries(dictionary, true, false); }

pf::Value Tool_DictionUtils::copyDic_simple(const pf::Value& dictionary) {
    return copyEntries(dictionary, false, true);
}

bool Tool_DictionUtils::isEqual(const pf::Value& a, const pf::Value& b) {
    if (!isKeyed(a) || !isKeyed(b)) return false;
    // This pass compares values but cannot see keys that only b has. With a = {x:1} and b = {x:1,
    // y:2} it finds no difference; the second pass then misses y in a and gives false.
    for (const auto& [k, item] : entriesOf(a))
        if (!Tool_ObjUtils::isEqual(item, b.get(k))) return false;
    for (const auto& [k, item] : entriesOf(b))
        if (!a.has(k)) return false;
    return true;
}

pf::Value Tool_DictionUtils::getKey排序(const pf::Value& dictionary) {
    std::vector<pf::Value> keys;
    for (const auto& [k, item] : entriesOf(dictionary)) keys.push_back(k);
    // Needs a stable sort: compareNames gives 0 for names that differ only in case, and those keep
    // the order in which entriesOf listed them.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const pf::Value& x, const pf::Value& y) { return Tool_ArrayUtils::compareNames(x, y) < 0; });
    return pf::Value::array(std::move(keys));
}

// ----- by name, for scripts -----

void Tool_DictionUtils::registerClass(pf::ModuleClasses& module) {
    auto& r = module.add("com.MyClass.Tools.Tool_DictionUtils");
    using S = ScriptArgs;
    S::method(r, "生成Dic_FromObj", [](const S& a) { return 生成Dic_FromObj(a.value(0)); });
    S::method(r, "copyDic", [](const S& a) { return copyDic(a.value(0)); });
    S::method(r, "copyDic_simple", [](const S& a) { return copyDic_simple(a.value(0)); });
    S::method(r, "isEqual", [](const S& a) { return isEqual(a.value(0), a.value(1)); });
    S::method(r, "getKey排序", [](const S& a) { return getKey排序(a.value(0)); });
}
