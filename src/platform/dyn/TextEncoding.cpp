// UTF-8 repair and code-page conversion through glibc's iconv.
#include "platform/dyn/TextEncoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace pf {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
// Longer names are no charset names; refusing them keeps odd input away from
// the converter's name parser.
constexpr std::size_t kMaxCharsetName = 40;

// The length of the well-formed UTF-8 sequence at `at`, or 0 with `bad` set to
// the number of bytes that form its maximal ill-formed part (at least 1).
std::size_t sequenceAt(std::span<const std::uint8_t> s, std::size_t at, std::size_t& bad) {
    std::uint8_t b = s[at];
    if (b < 0x80) return 1;
    std::size_t need = 0;
    // `lo` and `hi` bound the next continuation byte; some lead bytes narrow them for the first
    // one only.
    std::uint8_t lo = 0x80, hi = 0xBF;
    // C0 and C1 are left out because they could only begin two-byte forms of ASCII.
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
    } else if (b == 0xE0) {
        // A second byte below A0 would spell a code point under U+0800, which has a shorter form.
        need = 2, lo = 0xA0;
    } else if (b == 0xED) {
        need = 2, hi = 0x9F;  // no surrogates
    } else if (b >= 0xE1 && b <= 0xEF) {
        need = 2;
    } else if (b == 0xF0) {
        // Likewise, below 90 the code point would be under U+10000 and fit in three bytes.
        need = 3, lo = 0x90;
    } else if (b >= 0xF1 && b <= 0xF3) {
        need = 3;
    } else if (b == 0xF4) {
        need = 3, hi = 0x8F;  // nothing above U+10FFFF
    } else {
        bad = 1;
        return 0;
    }
    std::size_t j = at + 1;
    for (std::size_t k = 0; k < need; ++k, ++j) {
        if (j >= s.size() || s[j] < lo || s[j] > hi) {
            // The byte that broke the sequence is not counted, so the caller looks at it again as
            // a possible start. For E4 B8 41 `bad` is 2, and the 41 survives as "A".
            bad = j - at;
            return 0;
        }
        // From the second continuation byte on, the full range applies again.
        lo = 0x80, hi = 0xBF;
    }
    return need + 1;
}

std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The converter's name for a charset, or empty for UTF-8.
std::string converterName(std::string_view charset) {
    std::string name = asciiLower(charset);
    // Empty and overlong names also come back empty, which sends the callers down their UTF-8
    // path.
    if (name == "utf-8" || name == "utf8" || name.empty() || name.size() > kMaxCharsetName) return {};
    // GBK contains the whole of GB2312, so text labelled with the older name still converts, and
    // so do GBK characters found under that label.
    if (name == "gb2312" || name == "cn-gb" || name == "gbk" || name == "cp936" || name == "x-gbk" ||
        name == "euc-cn")
        return "GBK";
    if (name == "gb18030") return "GB18030";
    // The slash is not in this set, so a name carrying an iconv suffix such as "//IGNORE" is
    // refused and cannot change how bad characters are reported to `run`.
    bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':';
    });
    return plain ? std::string(charset) : std::string();
}

// Owns one iconv descriptor and closes it once, hence no copying. Check ok() before calling run: a
// failed open leaves a descriptor that iconv must not be given.
class Converter {
public:
    Converter(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all input; `onBad` is told how many input bytes a character the
    // target cannot take, or a malformed one, spans, and appends its stand-in.
    template <class OnBad>
    void run(std::span<const std::uint8_t> input, std::string& out, OnBad onBad) {
        // iconv takes a non-const input pointer but does not write through it.
        char* in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(input.data()));
        std::size_t inLeft = input.size();
        char chunk[4096];
        while (true) {
            char* o = chunk;
            std::size_t oLeft = sizeof chunk;
            // With no input left, the call passes null input, which only asks for a pending shift
            // sequence; this also covers input that was empty from the start.
            std::size_t r = inLeft ? iconv(cd_, &in, &inLeft, &o, &oLeft) : iconv(cd_, nullptr, nullptr, &o, &oLeft);
            // Saved at once, because the append below may allocate and change errno.
            int err = errno;
            out.append(chunk, static_cast<std::size_t>(o - chunk));
            if (r != static_cast<std::size_t>(-1)) {
                if (inLeft == 0) {
                    // Flush any shift state, then done.
                    o = chunk, oLeft = sizeof chunk;
                    iconv(cd_, nullptr, nullptr, &o, &oLeft);
                    out.append(chunk, static_cast<std::size_t>(o - chunk));
                    return;
                }
                continue;
            }
            // The output chunk was full. It has just been emptied into `out`, and `in` stands at
            // the first unconverted byte, so the next pass goes on from there.
            if (err == E2BIG) continue;
            std::size_t done = input.size() - inLeft;
            std::size_t skip = onBad(done, err == EINVAL, out);
            // At least one byte is skipped so that the loop advances, and at most what is left so
            // that `inLeft` cannot wrap below zero.
            skip = std::min(std::max<std::size_t>(skip, 1), inLeft);
            in += skip, inLeft -= skip;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            if (inLeft == 0) return;
        }
    }

private:
    iconv_t cd_;
};

}  // namespace

bool TextEncoding::isValidUtf8(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0, bad = 0;
    while (i < bytes.size()) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        std::size_t n = sequenceAt(bytes, i, bad);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string TextEncoding::utf8FromBytes(std::span<const std::uint8_t> bytes) {
    if (isValidUtf8(bytes)) return std::string(bytes.begin(), bytes.end());
    std::string out;
    // Only an estimate: one bad byte grows to the three bytes of U+FFFD.
    out.reserve(bytes.size() + 8);
    std::size_t i = 0, bad = 0;
    while (i < bytes.size()) {
        std::size_t n = sequenceAt(bytes, i, bad);
        if (n == 0) {
            out.append(kReplacement);
            // `bad` is at least 1 whenever the length is 0, so the loop moves on.
            i += bad;
            continue;
        }
        out.append(reinterpret_cast<const char*>(bytes.data() + i), n);
        i += n;
    }
    return out;
}

std::string TextEncoding::decode(std::span<const std::uint8_t> bytes, std::string_view charset) {
    std::string name = converterName(charset);
    if (name.empty()) return utf8FromBytes(bytes);
    Converter conv("UTF-8", name);
    if (!conv.ok()) return utf8FromBytes(bytes);
    std::string out;
    // A two-byte GBK character commonly takes three bytes in UTF-8.
    out.reserve(bytes.size() * 3 / 2);
    conv.run(bytes, out, [](std::size_t, bool, std::string& o) {
        o.append(kReplacement);
        // Only one byte is given up, so the byte after a broken lead byte gets its own chance to
        // be read.
        return std::size_t{1};
    });
    return out;
}

std::vector<std::uint8_t> TextEncoding::encode(std::string_view text, std::string_view charset) {
    auto raw = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    std::string name = converterName(charset);
    std::optional<Converter> conv;
    if (!name.empty()) conv.emplace(name, "UTF-8");
    // Without a converter the bytes go out exactly as they came, unrepaired.
    if (!conv || !conv->ok()) return std::vector<std::uint8_t>(raw.begin(), raw.end());
    // Repairing first means the converter stops only at characters the target lacks, not at
    // malformed input.
    std::string valid = utf8FromBytes(raw);
    auto input = std::span(reinterpret_cast<const std::uint8_t*>(valid.data()), valid.size());
    std::string out;
    out.reserve(valid.size());
    conv->run(input, out, [&input](std::size_t at, bool, std::string& o) {
        o.push_back('?');
        std::size_t bad = 0;
        // Skips the whole character, so a four-byte emoji that GBK lacks gives one "?" and not
        // four.
        std::size_t n = sequenceAt(input, at, bad);
        return n ? n : bad;
    });
    return std::vector<std::uint8_t>(out.begin(), out.end());
}

void TextEncoding::appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+4E2D splits into 4, 38 and 2D (hex) and comes out as E4 B8 AD.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace pf
