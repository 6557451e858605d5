// Members of texts, arrays and numbers, and the default API of class sources.
#include "script/ScriptBuiltins.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "core/tools/ClassValue.h"
#include "core/tools/Utf16.h"
#include "core/tools/UriEncoding.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/ScriptError.h"
#include "platform/runtime/Runtime.h"
#include "script/Log.h"
#include "script/Script.h"
#include "script/ScriptHost.h"

namespace parser {

namespace {

using pf::Value;

// Turns a script index into a position from 0 to size, counting a negative one from the end. With
// size 5, -2 gives 3, -9 gives 0 and 9 gives 5; a fraction is cut off. NaN is handled first,
// because converting it to an integer type is undefined.
std::size_t clampIndex(double i, std::size_t size) {
    if (std::isnan(i)) return 0;
    if (i < 0) i = std::max(0.0, static_cast<double>(size) + i);
    return static_cast<std::size_t>(std::min(i, static_cast<double>(size)));
}

// An argument passed as undefined counts as left out. The result can still be NaN when the
// argument itself converts to NaN, whatever the fallback.
double argNumber(std::span<const Value> args, std::size_t i, double fallback) {
    return i < args.size() && !args[i].isUndefined() ? args[i].toNumber() : fallback;
}

// Marked noreturn so that the value-returning methods below can end with this call.
[[noreturn]] void noMethod(const Value& base, const std::string& name) {
    throw pf::ScriptError(base.toString() + "不存在" + name + "方法");
}

// Positions in the language are UTF-16 units, while texts are stored as UTF-8, so the text is
// converted once here: "好a" has 4 bytes but n is 2. Methods that need no positions, such as
// replace and concat, work on the UTF-8 text directly.
Value textMethod(const std::string& text, const std::string& name, std::span<const Value> args) {
    const std::u16string units = Utf16::fromUtf8(text);
    const std::size_t n = units.size();
    // `from` must not exceed n, or substr throws; the callers clamp or test it first. An end at or
    // before the start gives an empty text.
    auto sub = [&](std::size_t from, std::size_t to) {
        return Value(Utf16::toUtf8(std::u16string_view(units).substr(from, to > from ? to - from : 0)));
    };
    // A missing needle is searched for as the text "undefined". The result is a unit position, or
    // -1 when nothing is found.
    auto find = [&](bool last) {
        std::u16string needle = Utf16::fromUtf8(args.empty() ? "undefined" : args[0].toString());
        std::size_t at = last ? units.rfind(needle) : units.find(needle, clampIndex(argNumber(args, 1, 0), n));
        return Value(at == std::u16string::npos ? -1 : static_cast<double>(at));
    };
    if (name == "charAt") {
        std::size_t i = static_cast<std::size_t>(argNumber(args, 0, 0));
        return i < n ? sub(i, i + 1) : Value("");
    }
    // The range is tested on the double before it becomes an index. NaN fails the first
    // comparison, so it gives NaN just like a position outside the text.
    if (name == "charCodeAt") {
        double i = argNumber(args, 0, 0);
        return i >= 0 && i < static_cast<double>(n) ? Value(static_cast<int>(units[static_cast<std::size_t>(i)]))
                                                    : Value(std::nan(""));
    }
    if (name == "indexOf") return find(false);
    if (name == "lastIndexOf") return find(true);
    // The second argument is a length, limited to what remains after the start. For "abcdef",
    // substr(-3, 2) starts at 3 and gives "de".
    if (name == "substr") {
        std::size_t from = clampIndex(argNumber(args, 0, 0), n);
        double len = argNumber(args, 1, static_cast<double>(n));
        return sub(from, from + static_cast<std::size_t>(std::clamp(len, 0.0, static_cast<double>(n - from))));
    }
    // Unlike slice, negative positions and NaN become 0, and reversed ends are swapped: for
    // "abcdef", substring(4, 1) gives "bcd".
    if (name == "substring") {
        auto at = [&](std::size_t i, double fallback) {
            double v = argNumber(args, i, fallback);
            return static_cast<std::size_t>(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, static_cast<double>(n)));
        };
        std::size_t a = at(0, 0), b = at(1, static_cast<double>(n));
        return sub(std::min(a, b), std::max(a, b));
    }
    // Both ends may count from the back, and reversed ends give an empty text: for "abcdef",
    // slice(-3, -1) takes units 3 to 5 and gives "de".
    if (name == "slice")
        return sub(clampIndex(argNumber(args, 0, 0), n), clampIndex(argNumber(args, 1, static_cast<double>(n)), n));
    // Changes ASCII letters and leaves bytes from 0x80 up alone, since altering single bytes would
    // break multi-byte characters.
    if (name == "toUpperCase" || name == "toLowerCase") {
        std::string out = text;
        const bool upper = name == "toUpperCase";
        for (char& c : out) {
            unsigned char u = static_cast<unsigned char>(c);
            if (u < 0x80) c = static_cast<char>(upper ? std::toupper(u) : std::tolower(u));
        }
        return Value(out);
    }
    // No separator gives a list holding the whole text, and an empty one gives an element per
    // UTF-16 unit. The empty case needs its own branch: the search below would find it at `from`
    // each time and not move on. "a,b," split at "," gives "a", "b" and an empty text.
    if (name == "split") {
        auto list = std::make_shared<pf::Array>();
        std::string sep = args.empty() ? std::string() : args[0].toString();
        if (args.empty()) {
            list->push(Value(text));
        } else if (sep.empty()) {
            for (char16_t u : units) list->push(Value(Utf16::fromUnit(u)));
        } else {
            std::size_t from = 0;
            while (true) {
                std::size_t at = text.find(sep, from);
                list->push(Value(text.substr(from, at == std::string::npos ? std::string::npos : at - from)));
                if (at == std::string::npos) break;
                from = at + sep.size();
            }
        }
        return Value(list);
    }
    // Replaces the first match only, and both arguments are plain texts: "a-b-c" with "-" and "+"
    // becomes "a+b-c".
    if (name == "replace") {
        std::string pattern = args.empty() ? "undefined" : args[0].toString();
        std::string with = args.size() > 1 ? args[1].toString() : "undefined";
        std::size_t at = text.find(pattern);
        if (at == std::string::npos) return Value(text);
        return Value(text.substr(0, at) + with + text.substr(at + pattern.size()));
    }
    if (name == "concat") {
        std::string out = text;
        for (const Value& a : args) out += a.toString();
        return Value(out);
    }
    if (name == "toString" || name == "valueOf") return Value(text);
    noMethod(Value(text), name);
}

// `a` is the array inside `base`, and `items` refers to its own storage, so changes are seen by
// everyone who holds the array. n is the length before the call changes anything.
Value arrayMethod(const Value& base, pf::Array& a, const std::string& name, std::span<const Value> args) {
    auto& items = a.items();
    const std::size_t n = items.size();
    if (name == "push") {
        for (const Value& v : args) a.push(v);
        return Value(static_cast<double>(a.length()));
    }
    if (name == "pop") return a.pop();
    if (name == "shift") {
        // front() and erase() need an element, so an empty array answers undefined before they are
        // reached.
        if (items.empty()) return Value();
        Value v = items.front();
        items.erase(items.begin());
        return v;
    }
    if (name == "unshift") {
        items.insert(items.begin(), args.begin(), args.end());
        return Value(static_cast<double>(items.size()));
    }
    if (name == "join") return Value(a.join(args.empty() || args[0].isUndefined() ? "," : args[0].toString()));
    if (name == "toString") return Value(a.join(","));
    if (name == "indexOf" || name == "lastIndexOf") {
        Value needle = args.empty() ? Value() : args[0];
        for (std::size_t k = 0; k < n; ++k) {
            // One loop serves both directions: for four elements indexOf visits 0, 1, 2, 3 and
            // lastIndexOf visits 3, 2, 1, 0.
            std::size_t i = name == "indexOf" ? k : n - 1 - k;
            if (strictEquals(items[i], needle)) return Value(static_cast<double>(i));
        }
        return Value(-1);
    }
    if (name == "slice") {
        std::size_t from = clampIndex(argNumber(args, 0, 0), n);
        std::size_t to = clampIndex(argNumber(args, 1, static_cast<double>(n)), n);
        std::vector<Value> out;
        if (to > from) out.assign(items.begin() + static_cast<std::ptrdiff_t>(from), items.begin() + static_cast<std::ptrdiff_t>(to));
        return Value::array(std::move(out));
    }
    // Without a count everything from the start position on is removed. The count is limited to
    // the elements left, so the ranges below stay inside the vector. [1,2,3,4,5].splice(1, 2, 9)
    // returns [2,3] and leaves [1,9,4,5].
    if (name == "splice") {
        std::size_t from = clampIndex(argNumber(args, 0, 0), n);
        std::size_t count = static_cast<std::size_t>(std::clamp(argNumber(args, 1, static_cast<double>(n - from)), 0.0, static_cast<double>(n - from)));
        // The removed elements must be copied out before the erase, as they are the result.
        std::vector<Value> removed(items.begin() + static_cast<std::ptrdiff_t>(from), items.begin() + static_cast<std::ptrdiff_t>(from + count));
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(from), items.begin() + static_cast<std::ptrdiff_t>(from + count));
        if (args.size() > 2) items.insert(items.begin() + static_cast<std::ptrdiff_t>(from), args.begin() + 2, args.end());
        return Value::array(std::move(removed));
    }
    // Works on a copy, so the array itself stays unchanged. Array arguments are opened one level
    // deep: [1].concat([2,[3]], 4) gives [1,2,[3],4].
    if (name == "concat") {
        std::vector<Value> out = items;
        for (const Value& v : args) {
            if (auto other = v.asArray())
                out.insert(out.end(), other->items().begin(), other->items().end());
            else
                out.push_back(v);
        }
        return Value::array(std::move(out));
    }
    // Reverses in place and returns the same array, not a copy.
    if (name == "reverse") {
        std::reverse(items.begin(), items.end());
        return base;
    }
    // A function stored on the array under this name is tried last, so it cannot replace one of
    // the methods above.
    Value named = base.get(std::string_view(name));
    if (named.isFunction()) return named.call(args);
    noMethod(base, name);
}

Value numberMethod(const Value& base, const std::string& name, std::span<const Value> args) {
    double v = base.toNumber();
    if (name == "toString") {
        int radix = static_cast<int>(argNumber(args, 0, 10));
        // Other bases are written for finite whole numbers only; a fraction, NaN, an infinity or a
        // base outside 2 to 36 falls back to the decimal text.
        if (radix == 10 || radix < 2 || radix > 36 || std::isnan(v) || std::isinf(v) || v != std::floor(v))
            return Value(pf::numberToString(v));
        bool negative = v < 0;
        double rest = std::fabs(v);
        std::string digits;
        // Digits come out lowest first and are put in front. 255 in base 16 gives 15, then 15,
        // hence "ff". The do loop runs at least once, so 0 yields "0".
        do {
            int d = static_cast<int>(std::fmod(rest, radix));
            digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[d]);
            rest = std::floor(rest / radix);
        } while (rest > 0);
        return Value((negative ? "-" : "") + digits);
    }
    if (name == "toFixed") {
        // Left out, the number of places is 0; otherwise it is held between 0 and 20. With 2
        // places, 3.14159 gives "3.14".
        int places = std::clamp(static_cast<int>(argNumber(args, 0, 0)), 0, 20);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", places, v);
        return Value(std::string(buf));
    }
    if (name == "valueOf") return base;
    noMethod(base, name);
}

// Decodes byte by byte, so the escapes of one multi-byte character join up again in `out`.
// keepReserved is the difference between decodeURI and decodeURIComponent: "%2F" stays as it is
// for the first and becomes "/" for the second.
std::string percentDecode(const std::string& text, bool keepReserved) {
    static const std::string reserved = ";/?:@&=+$,#";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        auto hex = [](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        // Two more characters must follow the percent sign: "%4" throws, while "%41" passes and
        // gives "A".
        if (i + 2 >= text.size()) throw pf::ScriptError("URIError: 无效的URI=" + text);
        int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
        if (hi < 0 || lo < 0) throw pf::ScriptError("URIError: 无效的URI=" + text);
        char c = static_cast<char>(hi * 16 + lo);
        if (keepReserved && reserved.find(c) != std::string::npos)
            out += text.substr(i, 3);
        else
            out += c;
        // Together with the loop's own step this passes over all three characters of the escape.
        i += 2;
    }
    return out;
}

// Reads blanks, a sign, an optional 0x and then digits up to the first character that does not fit
// the base. "12px" gives 12, "0x1F" gives 31, and a text without digits gives NaN.
Value parseIntOf(std::span<const Value> args) {
    std::string s = args.empty() ? "" : args[0].toString();
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    int radix = static_cast<int>(argNumber(args, 1, 0));
    // The prefix counts when no base or base 16 is given. With base 10, "0x1F" stops at the x and
    // gives 0.
    if ((radix == 0 || radix == 16) && i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        i += 2;
        radix = 16;
    }
    if (radix == 0) radix = 10;
    if (radix < 2 || radix > 36) return Value(std::nan(""));
    double v = 0;
    bool any = false;
    for (; i < s.size(); ++i) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
        // 99 is above every allowed base, so any other character ends the number in the next line.
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : 99;
        if (d >= radix) break;
        // Adding up in a double means that a long run of digits loses precision instead of
        // wrapping around.
        v = v * radix + d;
        any = true;
    }
    if (!any) return Value(std::nan(""));
    return Value(negative ? -v : v);
}

// Finds the longest leading part that looks like a decimal number and hands just that to
// stringToNumber. "1.2.3" stops at the second dot and gives 1.2.
Value parseFloatOf(std::span<const Value> args) {
    std::string s = args.empty() ? "" : args[0].toString();
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    std::size_t start = i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    if (s.compare(i, 8, "Infinity") == 0) return Value(s[start] == '-' ? -INFINITY : INFINITY);
    bool dot = false, digits = false;
    for (; i < s.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(s[i]))) {
            digits = true;
        } else if (s[i] == '.' && !dot) {
            dot = true;
        } else if ((s[i] == 'e' || s[i] == 'E') && digits) {
            // An exponent is taken only if a digit follows the e and its optional sign. For "3em",
            // i stays on the e and the result is 3; for "3e5x" it moves behind the 5.
            std::size_t j = i + 1;
            if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
            if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
                i = j;
                while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
            }
            break;
        } else {
            break;
        }
    }
    // A sign or a dot alone is not a number.
    if (!digits) return Value(std::nan(""));
    return Value(pf::stringToNumber(s.substr(start, i - start)));
}

// Accepts any byte from 0x80 up, so names in other scripts pass without being decoded. Digits, "-"
// and "." may follow but not lead: "a-1" is a name, "1a" is not. An empty text is refused before
// s[0] is read.
bool isXmlName(const std::string& s) {
    if (s.empty()) return false;
    auto start = [](unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; };
    if (!start(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(), [&](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        return start(u) || std::isdigit(u) || c == '-' || c == '.';
    });
}

// Starts no timer and returns undefined when the first argument is not a function. The function
// and the extra arguments are copied into the callback, because `args` is a view that need not
// outlive this call.
Value timer(std::span<const Value> args, bool repeat) {
    if (args.empty() || !args[0].isFunction()) return Value();
    pf::Fn fn = *args[0].asFunction();
    double delay = argNumber(args, 1, 0);
    // With two arguments or fewer both ends are args.end(), since begin() + 2 could lie past the
    // end.
    std::vector<Value> extra(args.size() > 2 ? args.begin() + 2 : args.end(), args.end());
    auto run = [fn, extra] {
        // An error thrown by the script's function is logged here and does not reach the runtime
        // that fires the timer.
        try {
            fn.call(extra);
        } catch (const std::exception& e) {
            Log::debug(e.what());
        }
    };
    pf::Runtime& rt = pf::Runtime::instance();
    pf::TimerId id = repeat ? rt.setInterval(delay, run) : rt.setTimeout(delay, run);
    return Value(static_cast<double>(static_cast<std::uint64_t>(id)));
}

// The registry is shared by the whole process while installDefaultApi runs on every init, so the
// flag lets the classes be added just once.
void registerClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& reg = pf::ClassRegistry::instance();
    auto constant = [](double v) { return pf::StaticMember{[v] { return Value(v); }, nullptr, pf::Fn()}; };
    // MIN_VALUE is the smallest positive double, not the most negative one; for int below, it is
    // the most negative value.
    reg.add("Number")
        .factory([](std::span<const Value> a) { return a.empty() ? Value(0) : Value(a[0].toNumber()); })
        .staticMember("MAX_VALUE", constant(std::numeric_limits<double>::max()))
        .staticMember("MIN_VALUE", constant(std::numeric_limits<double>::denorm_min()))
        .staticMember("NaN", constant(std::nan("")))
        .staticMember("POSITIVE_INFINITY", constant(INFINITY))
        .staticMember("NEGATIVE_INFINITY", constant(-INFINITY));
    ClassValue::setInstanceTest("Number", [](const Value& v) { return v.isNumber(); });
    reg.add("int")
        .factory([](std::span<const Value> a) { return a.empty() ? Value(0) : Value(a[0].toInt32()); })
        .staticMember("MAX_VALUE", constant(2147483647.0))
        .staticMember("MIN_VALUE", constant(-2147483648.0));
    // Goes by the value, so 3.5 passes the test for Number but not the one for int.
    ClassValue::setInstanceTest("int", [](const Value& v) { return v.isNumber() && v.isIntegral(); });
    reg.add("String")
        .factory([](std::span<const Value> a) { return a.empty() ? Value("") : Value(a[0].toString()); })
        .staticMethod("fromCharCode", pf::Fn::variadic([](std::span<const Value> a) {
            // All units are gathered before the conversion, so a surrogate pair passed as two
            // arguments becomes one character. Each argument is cut to 16 bits: 65601 gives 65,
            // the letter "A".
            std::u16string units;
            for (const Value& v : a) units += static_cast<char16_t>(v.toUint32() & 0xFFFF);
            return Value(Utf16::toUtf8(units));
        }));
    ClassValue::setInstanceTest("String", [](const Value& v) { return v.isString(); });
    auto& math = reg.add("Math");
    using F1 = double (*)(double);
    // The lambdas capture nothing and so convert to plain function pointers that fit one table.
    // round sends halves upward, unlike std::round: 2.5 gives 3 and -2.5 gives -2.
    const std::pair<const char*, F1> unary[] = {
        {"floor", [](double x) { return std::floor(x); }}, {"ceil", [](double x) { return std::ceil(x); }},
        {"round", [](double x) { return std::floor(x + 0.5); }}, {"abs", [](double x) { return std::fabs(x); }},
        {"sqrt", [](double x) { return std::sqrt(x); }},   {"sin", [](double x) { return std::sin(x); }},
        {"cos", [](double x) { return std::cos(x); }},     {"tan", [](double x) { return std::tan(x); }},
        {"asin", [](double x) { return std::asin(x); }},   {"acos", [](double x) { return std::acos(x); }},
        {"atan", [](double x) { return std::atan(x); }},   {"exp", [](double x) { return std::exp(x); }},
        {"log", [](double x) { return std::log(x); }},
    };
    for (const auto& entry : unary) {
        F1 f = entry.second;
        // f is captured by value because the table is gone once this function returns. A missing
        // argument counts as NaN.
        math.staticMethod(entry.first, pf::Fn([f](std::span<const Value> a) { return Value(f(argNumber(a, 0, std::nan("")))); }, 1));
    }
    math.staticMethod("pow", pf::Fn([](std::span<const Value> a) {
        return Value(std::pow(argNumber(a, 0, std::nan("")), argNumber(a, 1, std::nan(""))));
    }, 2));
    math.staticMethod("atan2", pf::Fn([](std::span<const Value> a) {
        return Value(std::atan2(argNumber(a, 0, std::nan("")), argNumber(a, 1, std::nan(""))));
    }, 2));
    // Without arguments the result is -Infinity. NaN is tested for explicitly, as std::max could
    // drop it; once m is NaN it stays so.
    math.staticMethod("max", pf::Fn::variadic([](std::span<const Value> a) {
        double m = -INFINITY;
        for (const Value& v : a) m = std::isnan(v.toNumber()) || std::isnan(m) ? std::nan("") : std::max(m, v.toNumber());
        return Value(m);
    }));
    // The mirror of max: Infinity without arguments, and NaN as soon as one argument is NaN.
    math.staticMethod("min", pf::Fn::variadic([](std::span<const Value> a) {
        double m = INFINITY;
        for (const Value& v : a) m = std::isnan(v.toNumber()) || std::isnan(m) ? std::nan("") : std::min(m, v.toNumber());
        return Value(m);
    }));
    math.staticMethod("random", pf::Fn([](std::span<const Value>) {
        // Static, so the generator is seeded at the first call and carries its state on to later
        // ones.
        static std::mt19937_64 engine{std::random_device{}()};
        return Value(std::uniform_real_distribution<double>(0.0, 1.0)(engine));
    }, 0));
    math.staticMember("PI", constant(M_PI)).staticMember("E", constant(M_E));
}

}  // namespace

// Texts are counted in UTF-16 units to match the positions used by textMethod, not in the bytes
// they are stored in.
Value builtinLength(const Value& v) {
    if (v.isString()) return Value(static_cast<double>(Utf16::fromUtf8(*v.asText()).size()));
    return Value(static_cast<double>(v.length()));
}

// `text` must be a string, as its text is read without a test. The negated comparison also catches
// NaN. A fraction or a position outside the text gives undefined, whereas the method charAt cuts
// off fractions and answers past the end with an empty text.
Value builtinCharAt(const Value& text, const Value& index) {
    std::u16string units = Utf16::fromUtf8(*text.asText());
    double i = index.toNumber();
    if (!(i >= 0) || i >= static_cast<double>(units.size()) || i != std::floor(i)) return Value();
    return Value(Utf16::fromUnit(units[static_cast<std::size_t>(i)]));
}

// Chooses by the kind of the value. Host objects resolve the name themselves; objects and
// dictionaries call a function stored under it. Undefined, null and Booleans have no methods and
// end in the error.
Value callValueMethod(const Value& base, const std::string& name, std::span<const Value> args) {
    switch (base.kind()) {
        case pf::Kind::Host: return base.asHost()->callMethod(name, args);
        case pf::Kind::String: return textMethod(std::string(*base.asText()), name, args);
        case pf::Kind::Array: return arrayMethod(base, *base.asArray(), name, args);
        case pf::Kind::Int:
        case pf::Kind::Number: return numberMethod(base, name, args);
        case pf::Kind::Object:
        case pf::Kind::Dictionary: {
            Value fn = base.get(std::string_view(name));
            if (fn.isFunction()) return fn.call(args);
            noMethod(base, name);
        }
        case pf::Kind::Function:
            // The first argument, the "this" of the call, is dropped. f.call(null, 1, 2) passes 1
            // and 2; f.apply(null, [1, 2]) does the same, and apply without an array in second
            // place calls f with no arguments.
            if (name == "call" || name == "apply") {
                if (name == "call") return base.call(args.empty() ? args : args.subspan(1));
                auto list = args.size() > 1 ? args[1].asArray() : nullptr;
                return list ? base.call(list->items()) : base.call();
            }
            noMethod(base, name);
        default: noMethod(base, name);
    }
}

// Answers two names and gives undefined for any other. The method list is a new object on each
// read, with the value true under every method name, so changing it does not affect the class.
Value ParsedClassValue::getProperty(std::string_view name) const {
    if (name == "name") return Value(cls_->name);
    if (name != "motheds") return Value();
    Value methods = Value::object();
    for (const auto& [key, node] : cls_->motheds) methods.set(std::string_view(key), Value(true));
    return methods;
}

// registerClasses must come first: the results of reg.find below are dereferenced without a test.
// Each entry goes through addAPI and so raises defaultsVersion.
void installDefaultApi() {
    registerClasses();
    auto& reg = pf::ClassRegistry::instance();
    auto fn = [](auto body, int params) { return Value(pf::Fn(body, params)); };
    Script::addAPI("Number", ClassValue::of(*reg.find("Number")));
    Script::addAPI("int", ClassValue::of(*reg.find("int")));
    Script::addAPI("String", ClassValue::of(*reg.find("String")));
    // The optional second argument is passed to the log as an integer, 0 when left out.
    Script::addAPI("trace", fn([](std::span<const Value> a) {
        Log::debug(a.empty() ? "undefined" : a[0].toString(), a.size() > 1 ? a[1].toInt32() : 0);
        return Value();
    }, 2));
    Script::addAPI("Math", ClassValue::of(*reg.find("Math")));
    Script::addAPI("isNaN", fn([](std::span<const Value> a) { return Value(std::isnan(argNumber(a, 0, std::nan("")))); }, 1));
    Script::addAPI("isXMLName", fn([](std::span<const Value> a) { return Value(!a.empty() && isXmlName(a[0].toString())); }, 1));
    Script::addAPI("decodeURI", fn([](std::span<const Value> a) { return Value(percentDecode(a.empty() ? "undefined" : a[0].toString(), true)); }, 1));
    Script::addAPI("decodeURIComponent", fn([](std::span<const Value> a) { return Value(percentDecode(a.empty() ? "undefined" : a[0].toString(), false)); }, 1));
    Script::addAPI("encodeURI", fn([](std::span<const Value> a) { return Value(UriEncoding::uri(a.empty() ? "undefined" : a[0].toString())); }, 1));
    Script::addAPI("encodeURIComponent", fn([](std::span<const Value> a) { return Value(UriEncoding::component(a.empty() ? "undefined" : a[0].toString())); }, 1));
    // The two timers are variadic because everything after the delay is passed on to the callback.
    Script::addAPI("setTimeout", Value(pf::Fn::variadic([](std::span<const Value> a) { return timer(a, false); })));
    Script::addAPI("setInterval", Value(pf::Fn::variadic([](std::span<const Value> a) { return timer(a, true); })));
    Script::addAPI("parseInt", fn([](std::span<const Value> a) { return parseIntOf(a); }, 2));
    Script::addAPI("parseFloat", fn([](std::span<const Value> a) { return parseFloatOf(a); }, 1));
    // Turns the undefined that getDef gives for an unknown or unlisted class into a script error,
    // so the caller gets a class or an exception.
    Script::addAPI("getDefinitionByName", fn([](std::span<const Value> a) {
        std::string name = a.empty() ? "" : a[0].toString();
        Value cls = Script::getDef(name);
        if (cls.isNullish()) throw pf::ScriptError("getDefinitionByName找不到类=" + name);
        return cls;
    }, 1));
}

}  // namespace parser
