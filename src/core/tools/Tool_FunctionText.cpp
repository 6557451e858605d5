// Tool_Function's text forms: the "&"-tagged value text, bitmaps as Base64
// text and back, and a JSON reader that never raises.
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Config.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Dictionary.h"
#include "platform/dyn/Json.h"
#include "platform/gpu/BitmapData.h"

namespace {

// Nesting beyond this is no value the app writes; it would only run the
// reader's stack down.
constexpr int kMaxTaggedDepth = 512;
constexpr std::string_view kFullWidthAmpersand = "＆";
constexpr std::size_t kSizeFieldBytes = 4;
constexpr std::size_t kPixelBytes = 4;

class TaggedTextReader {
public:
    TaggedTextReader(std::string_view text, bool plainObjects, bool keepUtf)
        : plainObjects_(plainObjects), keepUtf_(keepUtf) {
        std::size_t from = 0;
        for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', from)) {
            tokens_.push_back(text.substr(from, at - from));
            from = at + 1;
        }
        tokens_.push_back(text.substr(from));
    }

    // The first value; null when the text nests too deeply.
    pf::Value read() {
        pf::Value value = next(0);
        return tooDeep_ ? pf::Value::null() : value;
    }

private:
    // Tokens that have run out read as unset.
    pf::Value token() {
        if (at_ >= tokens_.size()) return pf::Value();
        return pf::Value(tokens_[at_++]);
    }

    std::size_t tokensLeft() const { return tokens_.size() - std::min(at_, tokens_.size()); }

    // A count is itself a tagged value. Every value takes at least one
    // token, so a count above the tokens left only comes from a broken text;
    // it is cut there rather than filling memory with unset elements.
    std::size_t count(int depth) {
        const std::int32_t n = next(depth).toInt32();
        return n <= 0 ? 0 : std::min(static_cast<std::size_t>(n), tokensLeft());
    }

    pf::Value next(int depth) {
        if (depth > kMaxTaggedDepth) {
            tooDeep_ = true;
            return pf::Value();
        }
        if (at_ >= tokens_.size()) return pf::Value();
        const std::string_view tag = tokens_[at_++];
        if (tag == "int") return pf::Value(token().toInt32());
        if (tag == "double") return pf::Value(token().toNumber());
        if (tag == "utf") return utf(token());
        if (tag == "bool") {
            const pf::Value t = token();
            return pf::Value(t.isString() && *t.asText() == "1");
        }
        if (tag == "null") return pf::Value::null();
        if (tag == "array") {
            auto items = std::vector<pf::Value>();
            for (std::size_t i = count(depth + 1); i > 0 && !tooDeep_; --i) items.push_back(next(depth + 1));
            return pf::Value::array(std::move(items));
        }
        if (tag == "dict") {
            pf::Value result = plainObjects_ ? pf::Value::object() : pf::Value::dictionary();
            for (std::size_t i = count(depth + 1); i > 0 && !tooDeep_; --i) {
                const pf::Value key = next(depth + 1);
                result.set(key, next(depth + 1));
            }
            return result;
        }
        if (tag == "bytes") return pf::Value(next(depth + 1).toString());
        return pf::Value();
    }

    pf::Value utf(const pf::Value& t) const {
        if (keepUtf_ || !t.isString()) return t;
        std::string text;
        const std::string_view raw = *t.asText();
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw.compare(i, kFullWidthAmpersand.size(), kFullWidthAmpersand) == 0) {
                text += '&';
                i += kFullWidthAmpersand.size() - 1;
            } else {
                text += raw[i] == '$' ? '&' : raw[i];
            }
        }
        return pf::Value(std::move(text));
    }

    std::vector<std::string_view> tokens_;
    std::size_t at_ = 0;
    bool plainObjects_;
    bool keepUtf_;
    bool tooDeep_ = false;
};

void putUint32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

std::uint32_t getUint32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

std::string base64(const std::vector<std::uint8_t>& bytes) {
    std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(n));
    return text;
}

// Standard alphabet with "=" padding, nothing else (no blanks, no line
// breaks); empty on anything else.
std::optional<std::vector<std::uint8_t>> unbase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
    if (text.substr(0, text.size() - padding).find('=') != std::string_view::npos) return std::nullopt;
    const bool alphabet = std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
               c == '=';
    });
    if (!alphabet) return std::nullopt;
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(n) - padding);
    return bytes;
}

}  // namespace

pf::Value Tool_Function::decodeTaggedText(std::string_view text, bool plainObjects, bool keepUtf) {
    if (text.find('&') == std::string_view::npos) return pf::Value::null();
    return TaggedTextReader(text, plainObjects, keepUtf).read();
}

pf::Value Tool_Function::onDecodeStringToAS(const pf::Value& text) {
    if (!text.isString()) return pf::Value::null();
    return decodeTaggedText(*text.asText(), false, false);
}

std::string Tool_Function::on生成StrByBitmapData(const pf::gpu::BitmapData& bitmap) {
    const int w = std::max(bitmap.width(), 0);
    const int h = std::max(bitmap.height(), 0);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(2 * kSizeFieldBytes + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * kPixelBytes);
    putUint32(bytes, static_cast<std::uint32_t>(w));
    putUint32(bytes, static_cast<std::uint32_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) putUint32(bytes, bitmap.getPixel32(x, y));
    return base64(bytes);
}

std::shared_ptr<pf::gpu::BitmapData> Tool_Function::on生成BitmapData_From_Str(std::string_view text) {
    const auto bytes = unbase64(text);
    if (!bytes || bytes->size() < 2 * kSizeFieldBytes) return nullptr;
    const auto w = static_cast<std::int32_t>(getUint32(bytes->data()));
    const auto h = static_cast<std::int32_t>(getUint32(bytes->data() + kSizeFieldBytes));
    if (w <= 0 || h <= 0) return nullptr;
    // Checked before anything is allocated, so a size field cannot ask for
    // more memory than the text itself carries.
    const std::uint64_t pixelBytes = std::uint64_t(w) * std::uint64_t(h) * kPixelBytes;
    if (bytes->size() - 2 * kSizeFieldBytes < pixelBytes) return nullptr;
    auto bitmap = std::make_shared<pf::gpu::BitmapData>(w, h, 0x00000000u);
    const std::uint8_t* p = bytes->data() + 2 * kSizeFieldBytes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += kPixelBytes) bitmap->setPixel32(x, y, getUint32(p));
    return bitmap;
}

pf::Value Tool_Function::onJSONParse(const std::string& text) {
    auto value = pf::Json::parse(text);
    if (value) return *value;
    Config::Log("解析JSON失败！");
    return pf::Value();
}
