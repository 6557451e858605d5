// Util's option strings: "key:value;flag;..." texts of movie data and table
// rows, their "配置:" indirection through the lasting-effect table, key
// cycling and the one-line method documentation.
#include <map>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

namespace {

// size() counts bytes, not characters, and so does substr, so cutting by this size lands right
// behind the colon.
constexpr std::string_view kPeizhiPrefix = "配置:";
constexpr std::string_view kPeizhiTable = "/chixuxiaoguocanshu.jobj";

std::string trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return std::string(s);
}

// Empty parts are kept and at least one element comes back, so callers may read index 0 without a
// test: "a;;b" split at ";" gives "a", "" and "b".
std::vector<std::string> split(std::string_view s, std::string_view sep) {
    std::vector<std::string> out;
    if (sep.empty()) {
        out.emplace_back(s);
        return out;
    }
    std::size_t at = 0;
    while (true) {
        std::size_t next = s.find(sep, at);
        if (next == std::string_view::npos) {
            out.emplace_back(s.substr(at));
            return out;
        }
        out.emplace_back(s.substr(at, next - at));
        at = next + sep.size();
    }
}

std::string join(const std::vector<std::string>& parts, std::size_t from, std::string_view sep) {
    std::string out;
    for (std::size_t i = from; i < parts.size(); ++i) {
        if (i > from) out += sep;
        out += parts[i];
    }
    return out;
}

// First word (split at " ") and the rest joined again.
std::pair<std::string, std::string> firstWord(std::string_view s) {
    std::vector<std::string> words = split(s, " ");
    return {trim(words[0]), join(words, 1, " ")};
}

}  // namespace

pf::Value Util::formatParams(const pf::Value& str, std::string_view d_s) {
    if (str.isNullish()) return pf::Value::null();
    return formatParams(std::string_view(str.toString()), d_s);
}

// "a:1;b;a:2" split at ";" gives a "1" and b null. The first colon divides an entry, so "p:1:2"
// gives p the value "1:2"; an entry that starts with a colon is taken whole as a flag. Keys are
// trimmed, values stay as written.
pf::Value Util::formatParams(std::string_view input, std::string_view d_s) {
    std::string str(input);
    // The indirection goes one level deep: the stored text is split as it is, even if it starts
    // with the prefix again.
    if (str.starts_with(kPeizhiPrefix)) {
        std::optional<std::string> stored = getPeizhi(str);
        if (!stored) return pf::Value::null();
        str = *stored;
    }
    pf::Value result = pf::Value::object();
    std::vector<std::string> entries = split(str, d_s);
    // Last to first, so that the first of repeated keys is written last.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const std::string& entry = *it;
        std::size_t colon = entry.find(':');
        if (colon != std::string::npos && colon > 0)
            result.set(pf::Value(trim(std::string_view(entry).substr(0, colon))), pf::Value(entry.substr(colon + 1)));
        else
            result.set(pf::Value(trim(entry)), pf::Value::null());
    }
    return result;
}

// Cuts the prefix off by its length without testing for it, which formatParams does beforehand.
// The text is the val of the first row listed under the key in Sheet1; a missing row or a failed
// read is logged and gives nullopt.
std::optional<std::string> Util::getPeizhi(std::string_view dape) {
    std::string trimmed = trim(dape);
    // The row key is what follows the three characters of "配置:".
    std::string key = trimmed.size() >= kPeizhiPrefix.size() ? trimmed.substr(kPeizhiPrefix.size()) : std::string();
    try {
        pf::Value table = KAssetManager::getInstance().readJson("/res/" + vmDir + std::string(kPeizhiTable));
        pf::Value row = table.get("Sheet1").get(std::string_view(key)).get(pf::Value(0));
        if (row.isObject() && row.has("val")) return row.get("val").toString();
    } catch (...) {
    }
    Log::debug("没有找到配置的持续效果参数:" + trimmed, Log::ERROR);
    return std::nullopt;
}

// Hands out the keys of o that start with strValue, one per call and then round again: keys hit1,
// hit2 and x with "hit" give hit1, hit2, hit1. An empty prefix matches every key. The cursors are
// static, so callers that use the same object and prefix share one position.
pf::Value Util::checkParameterObj(const pf::Value& o, const pf::Value& strValue) {
    struct Cursor {
        std::vector<std::string> arr;
        std::size_t i = 0;
    };
    struct Holder {
        pf::Value object;  // kept, so its identity is not reused
        std::map<std::string, Cursor> byPrefix;
    };
    static std::map<const void*, Holder> cpd;
    if (o.isNullish() || !o.asObject()) return pf::Value::null();
    std::string str = strValue.isNullish() ? std::string() : trim(strValue.toString());
    Holder& holder = cpd[o.identity()];
    holder.object = o;
    auto found = holder.byPrefix.find(str);
    if (found == holder.byPrefix.end()) {
        // The keys are gathered once per object and prefix, so a key added to o later does not
        // join the cycle. A search without a match is not stored, and the next call tries again.
        Cursor cursor;
        for (const auto& [key, value] : *o.asObject())
            if (key.starts_with(str)) cursor.arr.push_back(key);
        if (cursor.arr.empty()) return pf::Value::null();
        found = holder.byPrefix.emplace(str, std::move(cursor)).first;
    }
    Cursor& c = found->second;
    // After the last key was handed out i stands one past the end, so the wrap has to come before
    // the read.
    if (c.i >= c.arr.size()) c.i = 0;
    return pf::Value(c.arr[c.i++]);
}

// "move walks (x:int=1 step,y):int result;" gives name move, desc walks, the parameters x (type
// int, def_optional 1, desc step) and y, ret int and retDesc result. Without a "(", or with
// nothing before it, the result is null.
pf::Value Util::parseClassDocStr(std::string_view str) {
    std::size_t p = str.find('(');
    if (p == std::string_view::npos || p == 0) return pf::Value::null();
    pf::Value result = pf::Value::object();
    std::vector<std::string> head = split(trim(str.substr(0, p)), " ");
    result.set("name", pf::Value(head[0]));
    if (head.size() > 1) result.set("desc", pf::Value(join(head, 1, " ")));

    std::string rest(str.substr(p + 1));
    std::size_t q = rest.find(')');
    // An empty "()" puts q at 0 and leaves parameterArr unset.
    if (q != std::string::npos && q > 0) {
        std::vector<std::string> params = split(trim(std::string_view(rest).substr(0, q)), ",");
        std::vector<pf::Value> list;
        // Walking backwards and inserting at the front keeps the parameters in the order of the
        // text.
        for (auto it = params.rbegin(); it != params.rend(); ++it) {
            std::optional<std::string> name, type, def, desc;
            std::vector<std::string> parts = split(*it, ":");
            std::string s;
            if (parts.size() >= 2) {
                name = trim(parts[0]);
                s = join(parts, 1, ":");
            } else {
                s = *it;
            }
            std::size_t eq = s.find('=');
            if (eq != std::string::npos && eq > 0) {
                // Left of "=" stands the type if a colon already gave the name, otherwise the
                // name: "x:int=1" has type int, "x=1" has name x and a null type. The right side
                // is joined again, so "f=a=b" keeps the default "a=b".
                std::vector<std::string> sides = split(s, "=");
                if (!name)
                    name = trim(sides[0]);
                else
                    type = trim(sides[0]);
                s = trim(join(sides, 1, "="));
                auto [word, others] = firstWord(s);
                def = word;
                s = others;
            } else if (name) {
                auto [word, others] = firstWord(s);
                type = word;
                s = others;
            }
            if (!name) {
                auto [word, others] = firstWord(trim(s));
                name = word;
                s = others;
            }
            if (!trim(s).empty()) desc = trim(s);
            auto orNull = [](const std::optional<std::string>& v) { return v ? pf::Value(*v) : pf::Value::null(); };
            list.insert(list.begin(), pf::Value::object({{"name", orNull(name)},
                                                         {"type", orNull(type)},
                                                         {"def_optional", orNull(def)},
                                                         {"desc", orNull(desc)}}));
        }
        if (!list.empty()) result.set("parameterArr", pf::Value::array(std::move(list)));
    }
    std::string tail = q == std::string::npos ? rest : rest.substr(q + 1);
    std::vector<std::string> typed = split(tail, ":");
    if (typed.size() >= 2) {
        std::vector<std::string> words = split(join(typed, 1, ":"), " ");
        // Cuts a ";" that directly follows the type. Without one, find gives npos and substr takes
        // the whole word.
        std::string ret = words[0].substr(0, words[0].find(';'));
        result.set("ret", pf::Value(trim(ret)));
        tail = join(words, 1, " ");
    } else {
        result.set("ret", pf::Value("void"));
    }
    // What follows the last ";" is dropped, and retDesc is set just when some text remains before
    // it.
    std::size_t semi = tail.rfind(';');
    if (semi != std::string::npos) tail = tail.substr(0, semi);
    tail = trim(tail);
    if (!tail.empty()) result.set("retDesc", pf::Value(tail));
    return result;
}
