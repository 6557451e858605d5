// Reading the classic text fields' HTML subset into runs.
#include "platform/classic/HtmlText.h"
#include "platform/dyn/TextEncoding.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

namespace pf::classic {

namespace {

// Font sizes from markup stay within what a text field can draw.
constexpr double kMinFontSize = 1;
constexpr double kMaxFontSize = 500;

std::string lower(std::string_view s) {
    std::string r(s);
    // The cast matters: tolower is undefined for negative values, which bytes above 127 have where
    // char is signed.
    for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

void appendUtf8(std::string& out, std::uint32_t cp) {
    // Zero, surrogate halves and values past the Unicode range add nothing. decodeEntity still
    // consumes the entity, so "&#0;" vanishes from the text.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
    TextEncoding::appendUtf8(out, cp);
}

// Decodes "&...;" at `i` (pointing at '&'); false when it is no entity
// this reader knows, so the '&' stays text.
bool decodeEntity(std::string_view s, std::size_t& i, std::string& out) {
    const std::size_t semi = s.find(';', i);
    // The distance limit keeps a plain '&' from pairing with a semicolon much later in the
    // sentence.
    if (semi == std::string_view::npos || semi - i > 10) return false;
    const std::string_view name = s.substr(i + 1, semi - i - 1);
    static const std::pair<std::string_view, std::string_view> named[] = {
        {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}};
    for (const auto& [n, v] : named)
        if (name == n) {
            out += v;
            // i moves only on success; on failure it still points at '&', which the caller then
            // copies as text.
            i = semi + 1;
            return true;
        }
    if (name.size() >= 2 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        std::uint32_t cp = 0;
        const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
        // All digits must be used up: "&#x41;" gives "A", while "&#12a;" and "&#;" stay text.
        if (ec != std::errc{} || p != digits.data() + digits.size()) return false;
        appendUtf8(out, cp);
        i = semi + 1;
        return true;
    }
    return false;
}

// One tag taken apart. Tag and attribute names are in lower case, so lookups compare exactly;
// values keep their case and have their entities decoded.
struct Tag {
    std::string name;
    bool closing = false;
    bool selfClosing = false;
    std::vector<std::pair<std::string, std::string>> attributes;

    // Null means absent, which differs from an empty value. With duplicates the first one wins.
    // The pointer lives only as long as the tag's attribute list.
    const std::string* attribute(std::string_view n) const {
        for (const auto& [k, v] : attributes)
            if (k == n) return &v;
        return nullptr;
    }
};

// Takes the text between '<' and '>'. Each scan checks the end of the body first, so a cut-off tag
// yields what was read up to there.
Tag parseTag(std::string_view body) {
    Tag tag;
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
    };
    skipSpace();
    if (i < body.size() && body[i] == '/') {
        tag.closing = true;
        ++i;
    }
    const std::size_t nameStart = i;
    while (i < body.size() && !std::isspace(static_cast<unsigned char>(body[i])) && body[i] != '/') ++i;
    tag.name = lower(body.substr(nameStart, i - nameStart));
    while (i < body.size()) {
        skipSpace();
        if (i >= body.size()) break;
        if (body[i] == '/') {
            tag.selfClosing = true;
            ++i;
            continue;
        }
        // An attribute without '=' is kept with an empty value.
        const std::size_t ks = i;
        while (i < body.size() && body[i] != '=' && !std::isspace(static_cast<unsigned char>(body[i])) &&
               body[i] != '/')
            ++i;
        std::string key = lower(body.substr(ks, i - ks));
        skipSpace();
        std::string value;
        if (i < body.size() && body[i] == '=') {
            ++i;
            skipSpace();
            if (i < body.size() && (body[i] == '"' || body[i] == '\'')) {
                const char q = body[i++];
                const std::size_t vs = i;
                while (i < body.size() && body[i] != q) ++i;
                value = std::string(body.substr(vs, i - vs));
                if (i < body.size()) ++i;
            } else {
                // An unquoted value ends only at white space, so the slashes of a path stay part
                // of it.
                const std::size_t vs = i;
                while (i < body.size() && !std::isspace(static_cast<unsigned char>(body[i]))) ++i;
                value = std::string(body.substr(vs, i - vs));
            }
        }
        if (key.empty()) {
            if (i < body.size()) ++i;  // a stray character: skip it
            continue;
        }
        std::string decoded;
        // Entities are decoded after the value has been cut out, so a "&quot;" inside it cannot
        // end it early. On success decodeEntity has already moved j.
        for (std::size_t j = 0; j < value.size();) {
            if (value[j] == '&' && decodeEntity(value, j, decoded)) continue;
            decoded += value[j++];
        }
        tag.attributes.emplace_back(std::move(key), std::move(decoded));
    }
    return tag;
}

// Accepts "#FF8000", "0xFF8000" and bare "FF8000". Fewer digits are read as a plain number, so
// "#F00" is 0x000F00. Anything else gives no value, and the caller keeps the inherited colour.
std::optional<std::uint32_t> parseColor(std::string_view v) {
    if (!v.empty() && v[0] == '#') v.remove_prefix(1);
    else if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) v.remove_prefix(2);
    if (v.empty() || v.size() > 6) return std::nullopt;
    std::uint32_t c = 0;
    const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), c, 16);
    if (ec != std::errc{} || p != v.data() + v.size()) return std::nullopt;
    return c;
}

// A sign makes the size relative to `current`: from 12, "+2" gives 14, and "-20" gives -8, raised
// to the minimum of 1.
std::optional<double> parseSize(std::string_view v, double current) {
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    if (v.empty()) return std::nullopt;
    const char sign = v.front();
    // from_chars does not accept a leading '+', so the sign is taken off by hand.
    if (sign == '+' || sign == '-') v.remove_prefix(1);
    double n = 0;
    const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc{} || !std::isfinite(n)) return std::nullopt;
    (void)p;  // "12px" reads as 12
    const double size = sign == '+' ? current + n : sign == '-' ? current - n : n;
    return std::clamp(size, kMinFontSize, kMaxFontSize);
}

// Builds the runs from text and tags in document order. The stack holds one format per open tag,
// each with all it inherited, so the top is the format for new text and closing a tag brings back
// the one before it.
class Reader {
public:
    // The nameless base entry is never popped, so current() always has a format to return.
    explicit Reader(const TextFormat& base) { stack_.push_back({"", base}); }

    void text(std::string_view s) {
        for (std::size_t i = 0; i < s.size();) {
            const char c = s[i];
            if (c == '\r' || c == '\n') {
                lineBreak();
                // "\r\n" counts as one break, a lone '\r' or '\n' as one each.
                i += (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
                continue;
            }
            if (c == '&') {
                std::string decoded;
                if (decodeEntity(s, i, decoded)) {
                    append(decoded);
                    continue;
                }
            }
            // Goes byte by byte; the pieces of a multi-byte UTF-8 character join up again because
            // append extends a run of the same format.
            append(std::string_view(&s[i], 1));
            ++i;
        }
    }

    void tag(const Tag& t) {
        if (t.name == "br") {
            lineBreak();
            return;
        }
        if (t.name == "p") {
            // A paragraph starts on a line of its own and ends its line.
            if (t.closing) {
                // The break waits until more text comes, so a closing paragraph leaves no empty
                // line at the end. In "<p>a</p><p>b</p>" the second <p> writes the break and
                // clears the flag, giving "a\nb" with one break.
                pendingBreak_ = true;
                close("p");
            } else {
                if (!atLineStart()) lineBreak();
                open(t);
            }
            return;
        }
        if (t.closing) {
            close(t.name);
            return;
        }
        if (t.name == "font" || t.name == "b" || t.name == "i" || t.name == "u" || t.name == "a" ||
            t.name == "span" || t.name == "textformat") {
            // A self-closing tag has no partner to pop it, so opening it would format all the text
            // that follows.
            if (!t.selfClosing) open(t);
        }
    }

    // Moves the runs out, so this is the reader's last call.
    std::vector<TextRun> finish() { return std::move(runs_); }

private:
    const TextFormat& current() const { return stack_.back().second; }

    void open(const Tag& t) {
        // Starting from a copy of the current format makes nested tags add up: <i> inside <b> is
        // both.
        TextFormat f = current();
        if (t.name == "b") f.bold = true;
        if (t.name == "i") f.italic = true;
        if (t.name == "u") f.underline = true;
        if (t.name == "a") {
            if (const auto* href = t.attribute("href")) f.url = *href;
        }
        if (t.name == "p") {
            if (const auto* a = t.attribute("align")) {
                const std::string al = lower(*a);
                if (al == "left" || al == "center" || al == "right") f.align = al;
            }
        }
        if (t.name == "font") {
            if (const auto* v = t.attribute("size"))
                if (auto s = parseSize(*v, f.size.value_or(12))) f.size = s;
            if (const auto* v = t.attribute("color"))
                if (auto c = parseColor(*v)) f.color = c;
            if (const auto* v = t.attribute("face"); v != nullptr && !v->empty()) f.font = *v;
        }
        // Pushed even if the format did not change, so that the closing tag finds its own entry
        // and not an outer one.
        stack_.push_back({t.name, std::move(f)});
    }

    void close(const std::string& name) {
        // Searches from the innermost tag and stops before the base entry. Tags left open inside
        // are dropped as well: in "<b><i>x</b>y" the y is plain. A closing tag without a match
        // changes nothing.
        for (std::size_t i = stack_.size(); i-- > 1;)
            if (stack_[i].first == name) {
                stack_.resize(i);
                return;
            }
    }

    bool atLineStart() const { return runs_.empty() || runs_.back().isBreak(); }

    void lineBreak() {
        // Any break fulfils the waiting one; left set, the flag would add a second break before
        // the next text.
        pendingBreak_ = false;
        runs_.push_back({"\n", current()});
    }

    void append(std::string_view s) {
        if (pendingBreak_) lineBreak();
        // Text never joins a break run, so each break stays a run of its own, which atLineStart
        // depends on.
        if (!runs_.empty() && !runs_.back().isBreak() && runs_.back().format == current()) {
            runs_.back().text += s;
            return;
        }
        runs_.push_back({std::string(s), current()});
    }

    std::vector<std::pair<std::string, TextFormat>> stack_;
    std::vector<TextRun> runs_;
    bool pendingBreak_ = false;
};

}  // namespace

std::vector<TextRun> HtmlText::parse(std::string_view html, const TextFormat& base) {
    Reader reader(base);
    std::size_t i = 0;
    while (i < html.size()) {
        const std::size_t lt = html.find('<', i);
        if (lt == std::string_view::npos) {
            reader.text(html.substr(i));
            break;
        }
        reader.text(html.substr(i, lt - i));
        const std::size_t gt = html.find('>', lt + 1);
        if (gt == std::string_view::npos) {
            // An unclosed tag: the rest is text, as a browser would show it.
            reader.text(html.substr(lt));
            break;
        }
        const std::string_view body = html.substr(lt + 1, gt - lt - 1);
        // Comments, declarations and empty "<>" are dropped without a trace.
        if (!body.empty() && body[0] != '!' && body[0] != '?') reader.tag(parseTag(body));
        i = gt + 1;
    }
    return reader.finish();
}

std::string HtmlText::plainText(const std::vector<TextRun>& runs) {
    std::string out;
    for (const auto& r : runs) out += r.text;
    return out;
}

}  // namespace pf::classic
