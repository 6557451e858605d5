// Percent-encoding over the UTF-8 bytes.
#include "core/tools/UriEncoding.h"

namespace {

// Percent-encodes a text byte by byte in one shared loop, and the two public forms differ just in
// which extra marks that loop leaves alone.
bool isUnreserved(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string encode(std::string_view text, std::string_view alsoKept) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // A plain char may be negative from 0x80 on, which would spoil the table index below.
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c) || alsoKept.find(ch) != std::string_view::npos) {
            out.push_back(ch);
            continue;
        }
        out.push_back('%');
        // High half first: byte 0xE4 becomes "%E4".
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0x0F]);
    }
    return out;
}

}  // namespace

std::string UriEncoding::component(std::string_view text) { return encode(text, {}); }

std::string UriEncoding::uri(std::string_view text) { return encode(text, ";,/?:@&=+$#"); }
