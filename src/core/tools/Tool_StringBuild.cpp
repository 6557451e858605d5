// Tool_StringBuild: text helpers counted in 16-bit units.
#include "core/tools/Tool_StringBuild.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "core/tools/ScriptArgs.h"
#include "core/tools/Utf16.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/NumberConversion.h"

namespace {

using Units = std::u16string;
using UnitsView = std::u16string_view;

// Searches, cuts, filters and builds texts, and registers these helpers for scripts. Helpers that
// deal in positions, widths or single characters turn the UTF-8 input into 16-bit units, work on
// those and convert back at the end. Plain replacing and counting stay on the bytes, because no
// position leaves them. Position arguments arrive as doubles and go through one clamping step
// before they index a text. The registration at the end wraps the helpers so that a missing text
// is answered before a helper runs.
bool isBlank(char16_t u) { return u == u'\n' || u == u'\t' || u == u'\r' || u == u' '; }
bool isDigit(char16_t u) { return u >= u'0' && u <= u'9'; }
bool isLatin(char16_t u) { return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'); }

// A position argument as a unit index in [0, size]: fractions cut, NaN 0.
std::size_t clampIndex(double index, std::size_t size) {
    // NaN must be caught before the cast: it fails both comparisons, and converting it to an
    // integer is undefined. With size 4, 2.9 gives 2, -3 gives 0 and 9 gives 4.
    if (std::isnan(index) || index <= 0) return 0;
    if (index >= static_cast<double>(size)) return size;
    return static_cast<std::size_t>(index);
}

// The texts of a list argument; a single text counts as a list of one.
std::vector<Units> textList(const pf::Value& v) {
    std::vector<Units> out;
    // Null items of an array are skipped and other items are taken by their text form. A value
    // that is neither array nor text gives an empty list, so searches over it find nothing.
    if (auto a = v.asArray()) {
        for (const auto& item : a->items())
            if (!item.isNullish()) out.push_back(Utf16::fromUtf8(item.toString()));
    } else if (v.isString()) {
        out.push_back(Utf16::fromUtf8(*v.asText()));
    }
    return out;
}

// Judges one unit at a time, so `keep` sees the halves of a surrogate pair separately. The order
// of the kept units does not change.
std::string filtered(std::string_view text, bool (*keep)(char16_t)) {
    Units u = Utf16::fromUtf8(text), out;
    for (char16_t c : u)
        if (keep(c)) out += c;
    return Utf16::toUtf8(out);
}

// Moves both ends inward while they stand on blanks. The b < e bound stops a text of blanks at an
// empty result and keeps u[e - 1] in range.
Units trimmed(UnitsView u) {
    std::size_t b = 0, e = u.size();
    while (b < e && isBlank(u[b])) ++b;
    while (e > b && isBlank(u[e - 1])) --e;
    return Units(u.substr(b, e - b));
}

// The pieces of a split; an empty separator splits between characters,
// keeping surrogate pairs whole.
std::vector<Units> split(UnitsView text, UnitsView separator) {
    std::vector<Units> pieces;
    if (separator.empty()) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Takes two units just for a high surrogate followed by a low one. The bound is tested
            // before the next unit is read, so a high surrogate at the end is a piece of its own.
            std::size_t n = Utf16::isHighSurrogate(text[i]) && i + 1 < text.size() && Utf16::isLowSurrogate(text[i + 1]) ? 2 : 1;
            pieces.emplace_back(text.substr(i, n));
            // The loop adds one itself, so this adds the second unit of a pair.
            i += n - 1;
        }
        return pieces;
    }
    std::size_t from = 0;
    while (true) {
        auto at = text.find(separator, from);
        if (at == UnitsView::npos) {
            // The rest after the last separator is a piece even when empty: "a,b," gives "a", "b"
            // and "". An empty text with a non-empty separator therefore gives one empty piece,
            // while with an empty separator it gives none.
            pieces.emplace_back(text.substr(from));
            break;
        }
        pieces.emplace_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    return pieces;
}

}  // namespace

// ----- replacing, cutting and inserting -----

std::string Tool_StringBuild::replaceSTR(std::string_view text, std::string_view find, std::string_view put) {
    // An empty `find` would match at `from` without moving it on, and the loop below would not
    // end.
    if (find.empty()) return std::string(text);
    // UTF-8 is self-synchronising: a byte search finds exactly the character matches.
    std::string out;
    std::size_t from = 0;
    while (true) {
        auto at = text.find(find, from);
        if (at == std::string_view::npos) break;
        out.append(text.substr(from, at - from));
        out.append(put);
        // Continues behind the match in the source text, so `put` is not searched again: replacing
        // "a" by "aa" ends normally. Matches do not overlap, so "aaa" holds "aa" once.
        from = at + find.size();
    }
    out.append(text.substr(from));
    return out;
}

std::string Tool_StringBuild::getNewSTRBySlip(std::string_view text, std::string_view find) {
    return replaceSTR(text, find, "");
}

std::string Tool_StringBuild::insertInto(std::string_view text, std::string_view inserted, double index) {
    Units u = Utf16::fromUtf8(text);
    double at = std::isnan(index) ? 0 : std::trunc(index);
    // In "abcd", -1 becomes 3 and the text goes before "d". An index still below 0 after this,
    // such as -10 + 4, is clamped to the start, and one past the end appends.
    if (at < 0) at += static_cast<double>(u.size());
    std::size_t pos = clampIndex(at, u.size());
    u.insert(pos, Utf16::fromUtf8(inserted));
    return Utf16::toUtf8(u);
}

std::string Tool_StringBuild::onInsertF(std::string_view text, double index, std::string_view inserted) {
    return insertInto(text, inserted, index);
}

std::string Tool_StringBuild::removeStrFromStr(std::string_view text, double index, double length,
                                               std::string_view inserted) {
    Units u = Utf16::fromUtf8(text);
    std::size_t pos = clampIndex(index, u.size());
    // Limited to the units left after `pos`, so a length that is too great removes up to the end,
    // and a negative or NaN length removes nothing. Removing 3 units at 2 from "abcdef" leaves
    // "abf".
    std::size_t count = clampIndex(length, u.size() - pos);
    u.replace(pos, count, Utf16::fromUtf8(inserted));
    return Utf16::toUtf8(u);
}

std::string Tool_StringBuild::rebuild_by_length(std::string_view text, double length, bool 区分中文) {
    Units u = Utf16::fromUtf8(text);
    if (!区分中文) return Utf16::toUtf8(UnitsView(u).substr(0, clampIndex(length, u.size())));
    std::size_t taken = 0;
    double width = 0;
    // The width is tested before a unit is added. For "中中" and length 3 it goes 0, 2, 4, so both
    // characters are kept. A length of NaN, 0 or less takes nothing.
    while (taken < u.size() && width < length) {
        width += u[taken] >= kWideUnit ? 2 : 1;
        ++taken;
    }
    return Utf16::toUtf8(UnitsView(u).substr(0, taken));
}

pf::Value Tool_StringBuild::getArr_By_split(std::string_view text, std::string_view separator,
                                            std::string_view 类型转换) {
    std::vector<pf::Value> items;
    // The pieces own their units, so they remain valid after the converted text and separator,
    // which are temporaries, are gone.
    for (const Units& piece : split(Utf16::fromUtf8(text), Utf16::fromUtf8(separator))) {
        std::string s = Utf16::toUtf8(piece);
        if (类型转换 == "int")
            items.emplace_back(pf::toInt32(pf::stringToNumber(s)));
        else if (类型转换 == "Number")
            items.emplace_back(pf::stringToNumber(s));
        else
            items.emplace_back(std::move(s));
    }
    // The items follow the order of the pieces, including empty ones, so positions in the array
    // match those in the split text.
    return pf::Value::array(std::move(items));
}

// ----- searching and measuring -----

int Tool_StringBuild::getLength(std::string_view text) {
    int width = 0;
    for (char16_t c : Utf16::fromUtf8(text)) width += c >= kWideUnit ? 2 : 1;
    return width;
}

int Tool_StringBuild::haveCharNum(std::string_view text, std::string_view find) {
    if (find.empty()) return 1;
    int pieces = 1;
    // Steps over a whole match each time, as split does, so the two agree on the count: "a,b,c"
    // with "," gives 3.
    for (auto at = text.find(find); at != std::string_view::npos; at = text.find(find, at + find.size())) ++pieces;
    return pieces;
}

std::string Tool_StringBuild::sliceStrWithChar(std::string_view text, std::string_view find, int count) {
    if (find.empty()) return std::string(text);
    int wanted = count < 0 ? 0 : count;
    auto at = text.find(find);
    // `at` is a byte offset and is used just to cut this same text. For "a,b,c", "," and count 1
    // it moves from 1 to 3 and the result is "a,b". A negative count acts as 0 and cuts at the
    // first occurrence.
    for (int seen = 0; at != std::string_view::npos && seen < wanted; ++seen) at = text.find(find, at + find.size());
    return std::string(at == std::string_view::npos ? text : text.substr(0, at));
}

pf::Value Tool_StringBuild::getStringBetweenTwoPlace(std::string_view text, const pf::Value& start,
                                                     const pf::Value& end, const pf::Value& stopChar) {
    const Units u = Utf16::fromUtf8(text);
    double from;
    if (start.isIntegral()) {
        from = start.toNumber();
    } else if (start.isString()) {
        Units s = Utf16::fromUtf8(*start.asText());
        auto at = u.find(s);
        if (at == Units::npos) return pf::Value::null();
        // The start lies behind the found text, so the text itself stays out of the result.
        from = static_cast<double>(at + s.size());
    } else {
        return pf::Value::null();
    }
    // -1 marks a missing end. It stays when the end text is not found and when `end` is neither an
    // integer nor a text.
    double to = -1;
    if (end.isIntegral()) {
        to = end.toNumber();
    } else if (end.isString()) {
        // An occurrence right at the start position is skipped.
        Units e = Utf16::fromUtf8(*end.asText());
        // A negative value must not reach the cast, since converting it to an unsigned type is
        // undefined. In "[a]" between "[" and "]", `from` is 1, the search begins at 2 and finds
        // "]" there, which leaves "a".
        std::size_t searchFrom = from + 1 < 0 ? 0 : static_cast<std::size_t>(from + 1);
        auto at = searchFrom <= u.size() ? u.find(e, searchFrom) : Units::npos;
        if (at != Units::npos) to = static_cast<double>(at);
    }
    // An integer argument of -1 also counts as missing, while other negative integers are clamped
    // to 0 below.
    if (from == -1 || to == -1) return pf::Value::null();

    std::size_t a = clampIndex(from, u.size()), b = clampIndex(to, u.size());
    // Integer places may come in either order. Without the swap, b - a would wrap around as an
    // unsigned value.
    if (a > b) std::swap(a, b);
    const Units between(UnitsView(u).substr(a, b - a));
    // Looks at the text before trimming, so a stop text made of blanks also matches at the edges.
    // The default null gives an empty list and stops nothing.
    for (const Units& stop : textList(stopChar))
        if (between.find(stop) != Units::npos) return pf::Value::null();
    return pf::Value(Utf16::toUtf8(trimmed(between)));
}

int Tool_StringBuild::minIndexBefore(std::string_view text, const pf::Value& finds, double start) {
    const Units u = Utf16::fromUtf8(text);
    const std::size_t limit = clampIndex(std::isnan(start) ? 0 : start, u.size());
    long best = -1;
    for (const Units& f : textList(finds)) {
        // `limit` bounds where a match starts, and the match itself may reach past it. In "a,b;c"
        // with "," and ";" and start 4, the matches are 1 and 3, so the result is 3.
        auto at = u.rfind(f, limit);
        if (at != Units::npos) best = std::max(best, static_cast<long>(at));
    }
    return static_cast<int>(best);
}

int Tool_StringBuild::minIndexBehind(std::string_view text, const pf::Value& finds, double start) {
    const Units u = Utf16::fromUtf8(text);
    // Clamping turns the default -1 into 0, so the whole text is searched.
    const std::size_t from = clampIndex(start, u.size());
    long best = -1;
    for (const Units& f : textList(finds)) {
        auto at = u.find(f, from);
        // best < 0 means nothing found yet. Without that test the initial -1 would be smaller than
        // any position and stay. In "a,b;c" from 0, "," at 1 wins over ";" at 3.
        if (at != Units::npos && (best < 0 || static_cast<long>(at) < best)) best = static_cast<long>(at);
    }
    return static_cast<int>(best);
}

// ----- trimming and filtering -----

std::string Tool_StringBuild::onRemoveEnterSpace(std::string_view text) {
    return Utf16::toUtf8(trimmed(Utf16::fromUtf8(text)));
}

std::string Tool_StringBuild::trim(std::string_view text) { return onRemoveEnterSpace(text); }

std::string Tool_StringBuild::on去除空格回车(std::string_view text) {
    // Unlike trim, this also removes blanks inside the text: " a b " becomes "ab".
    return filtered(text, [](char16_t c) { return !isBlank(c); });
}

std::string Tool_StringBuild::on仅数字英文(std::string_view text) {
    return filtered(text, [](char16_t c) { return isDigit(c) || isLatin(c); });
}

std::string Tool_StringBuild::on仅数字(std::string_view text) { return filtered(text, isDigit); }

std::string Tool_StringBuild::on仅英文(std::string_view text) { return filtered(text, isLatin); }

// ----- tests -----

bool Tool_StringBuild::isNumberStr(std::string_view text) {
    if (text == "0") return true;
    double n = pf::stringToNumber(text);
    // NaN fails both comparisons, so text that is not a number gives false. Zero fails them too,
    // which is why "0" is accepted separately above.
    return n > 0 || n < 0;
}

bool Tool_StringBuild::isMathStr(std::string_view text) {
    return text == "+" || text == "-" || text == "." || text == ",";
}

bool Tool_StringBuild::isEnglishChar(std::string_view text) {
    // Looks at the first byte alone, so "a1" passes. A character beyond ASCII starts with a byte
    // of 0x80 or more, which is no Latin letter.
    return !text.empty() && isLatin(static_cast<char16_t>(static_cast<unsigned char>(text.front())));
}

// ----- building -----

std::string Tool_StringBuild::getHTMLText(std::string_view text, double colour, double size, bool 粗体) {
    // The angle brackets are replaced before the tags are added, or the tags would be turned into
    // visible text as well.
    std::string body = replaceSTR(replaceSTR(text, "<", "&lt;"), ">", "&gt;");
    if (粗体) body = "<b>" + body + "</b>";
    if (size <= 0) size = 20;
    char hex[16];
    // The digits are not padded: 255 gives "ff". 32 bits need at most 8 digits and the closing
    // zero, which fit the buffer.
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(pf::toUint32(colour)));
    return "<FONT SIZE='" + pf::numberToString(size) + "'COLOR='#" + hex + "'>" + body + "</FONT>";
}

std::string Tool_StringBuild::getStringFromCharcodes(std::string_view codes) {
    Units out;
    // Units are collected first and converted together at the end, so two codes can form one
    // character: "55357,56832" gives a single one outside the basic plane. Converted one by one,
    // both halves would be dropped.
    for (const Units& piece : split(Utf16::fromUtf8(codes), u",")) {
        // A code is taken modulo 2^16, as a character code is.
        out += static_cast<char16_t>(pf::toUint32(pf::stringToNumber(Utf16::toUtf8(piece))) & 0xFFFF);
    }
    return Utf16::toUtf8(out);
}

std::string Tool_StringBuild::get中文替换(std::string_view text, bool encode) {
    const Units u = Utf16::fromUtf8(text);
    Units out;
    if (encode) {
        for (char16_t c : u) {
            // Each half of a surrogate pair is above the limit and gets its own marked number.
            // Decoding puts the two units side by side again, and the final conversion joins them.
            if (c >= kWideUnit) {
                out += u"##";
                for (char ch : std::to_string(static_cast<unsigned>(c))) out += static_cast<char16_t>(ch);
                out += u"##";
            } else {
                out += c;
            }
        }
        return Utf16::toUtf8(out);
    }
    std::size_t pos = 0;
    while (pos < u.size()) {
        auto open = u.find(u"##", pos);
        if (open == Units::npos) {
            out.append(u, pos);
            break;
        }
        out.append(u, pos, open - pos);
        // Starts behind the opening mark so that it does not find the same one. In "a##20013##b"
        // the marks are at 1 and 8, the code is the 5 units from 3, and reading goes on at 10.
        auto close = u.find(u"##", open + 2);
        if (close == Units::npos) {
            // Without a closing mark the rest is copied as it stands, including the opening one.
            out.append(u, open);
            break;
        }
        std::string code = Utf16::toUtf8(UnitsView(u).substr(open + 2, close - open - 2));
        out += static_cast<char16_t>(pf::toUint32(pf::stringToNumber(code)) & 0xFFFF);
        pos = close + 2;
    }
    return Utf16::toUtf8(out);
}

std::string Tool_StringBuild::getTypeOfPermission(std::string_view word) {
    static constexpr std::pair<std::string_view, std::string_view> kPermissions[] = {
        {"写存储", "android.permission.WRITE_EXTERNAL_STORAGE"},
        {"读存储", "android.permission.READ_EXTERNAL_STORAGE"},
        {"蓝牙", "android.permission.BLUETOOTH"},
        {"发短信", "android.permission.SEND_SMS"},
        {"网络状态", "android.permission.ACCESS_NETWORK_STATE"},
        {"wifi状态", "android.permission.ACCESS_WIFI_STATE"},
        {"电池状态", "android.permission.BATTERY_STATS"},
        {"手机状态", "android.permission.READ_PHONE_STATE"},
        {"闪光灯", "android.permission.FLASHLIGHT"},
        {"电话薄", "android.permission.READ_CONTACTS"},
        {"震动", "android.permission.VIBRATE"},
        {"新读写", "android.permission.REQUEST_EXTERNAL_STORAGE"},
    };
    for (const auto& [w, permission] : kPermissions)
        if (w == word) return std::string(permission);
    // An unlisted word comes back unchanged, so a full permission name can be passed as well.
    return std::string(word);
}

// ----- by name, for scripts -----

void Tool_StringBuild::registerClass(pf::ModuleClasses& module) {
    auto& r = module.add("com.MyClass.Tools.Tool_StringBuild");
    // A missing text gives null (or false, or 0) instead of a text made from "null".
    auto text = [&r](std::string name, auto body) {
        // The stored function holds its own copy of `body`. The reference to `r` is used just
        // while registering, so it need not outlive this call.
        ScriptArgs::method(r, std::move(name), [body](const ScriptArgs& a) {
            return a.value(0).isNullish() ? pf::Value::null() : pf::Value(body(a, a.text(0)));
        });
    };
    auto test = [&r](std::string name, auto body) {
        ScriptArgs::method(r, std::move(name),
                           [body](const ScriptArgs& a) { return !a.value(0).isNullish() && body(a.text(0)); });
    };
    // An omitted argument or one of another type becomes an empty text, so nothing is inserted on
    // removal and split pieces stay texts.
    auto optionalText = [](const ScriptArgs& a, std::size_t i) {
        return a.value(i).isString() ? a.text(i) : std::string();
    };

    text("replaceSTR", [](const ScriptArgs& a, const std::string& t) { return replaceSTR(t, a.text(1), a.text(2)); });
    text("getNewSTRBySlip", [](const ScriptArgs& a, const std::string& t) { return getNewSTRBySlip(t, a.text(1)); });
    text("insertInto",
         [](const ScriptArgs& a, const std::string& t) { return insertInto(t, a.text(1), a.number(2)); });
    text("onInsertF", [](const ScriptArgs& a, const std::string& t) { return onInsertF(t, a.number(1), a.text(2)); });
    text("removeStrFromStr", [optionalText](const ScriptArgs& a, const std::string& t) {
        return removeStrFromStr(t, a.number(1), a.number(2), optionalText(a, 3));
    });
    text("rebuild_by_length", [](const ScriptArgs& a, const std::string& t) {
        return rebuild_by_length(t, a.number(1), a.flag(2));
    });
    text("getArr_By_split", [optionalText](const ScriptArgs& a, const std::string& t) {
        return getArr_By_split(t, a.text(1), optionalText(a, 2));
    });
    text("getLength", [](const ScriptArgs&, const std::string& t) { return getLength(t); });
    text("haveCharNum", [](const ScriptArgs& a, const std::string& t) { return haveCharNum(t, a.text(1)); });
    text("sliceStrWithChar", [](const ScriptArgs& a, const std::string& t) {
        return sliceStrWithChar(t, a.text(1), static_cast<int>(a.number(2)));
    });
    text("getStringBetweenTwoPlace", [](const ScriptArgs& a, const std::string& t) {
        return getStringBetweenTwoPlace(t, a.value(1), a.value(2), a.value(3));
    });
    text("minIndexBefore",
         [](const ScriptArgs& a, const std::string& t) { return minIndexBefore(t, a.value(1), a.number(2, 99999999)); });
    text("minIndexBehind",
         [](const ScriptArgs& a, const std::string& t) { return minIndexBehind(t, a.value(1), a.number(2, -1)); });
    text("onRemoveEnterSpace", [](const ScriptArgs&, const std::string& t) { return onRemoveEnterSpace(t); });
    text("trim", [](const ScriptArgs&, const std::string& t) { return trim(t); });
    text("on去除空格回车", [](const ScriptArgs&, const std::string& t) { return on去除空格回车(t); });
    text("on仅数字英文", [](const ScriptArgs&, const std::string& t) { return on仅数字英文(t); });
    text("on仅数字", [](const ScriptArgs&, const std::string& t) { return on仅数字(t); });
    text("on仅英文", [](const ScriptArgs&, const std::string& t) { return on仅英文(t); });
    test("isNumberStr", [](const std::string& t) { return isNumberStr(t); });
    test("isMathStr", [](const std::string& t) { return isMathStr(t); });
    test("isEnglishChar", [](const std::string& t) { return isEnglishChar(t); });
    text("getHTMLText", [](const ScriptArgs& a, const std::string& t) {
        // A size left out arrives as -1, which the helper replaces with 20.
        return getHTMLText(t, a.number(1), a.number(2, -1), a.flag(3));
    });
    text("getStringFromCharcodes", [](const ScriptArgs&, const std::string& t) { return getStringFromCharcodes(t); });
    text("get中文替换", [](const ScriptArgs& a, const std::string& t) { return get中文替换(t, a.flag(1, true)); });
    text("getTypeOfPermission", [](const ScriptArgs&, const std::string& t) { return getTypeOfPermission(t); });
}
