// The key rule and the JSON-text masking of log output.
#include "core/LogRedaction.h"

#include <array>
#include <cctype>

namespace {

// Masks secret values in log text without a full JSON parser. redactText walks from one quoted
// string to the next, treats a string followed by a colon as a key, and asks isSecretKey about it.
// For a secret key the helpers find where the value ends, and the mask replaces it; the text in
// between is copied as it stands. Malformed input is tolerated: a secret value that never closes
// is masked to the end of the text.
std::string asciiLower(std::string_view s) {
    std::string out(s);
    // The cast matters because tolower is undefined for negative char values, which UTF-8 bytes
    // can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Matched anywhere in the lowered key, so Latin entries must be written in lower case.
constexpr std::array<std::string_view, 7> kSecretParts = {
    "密码", "验证码", "password", "passwd", "手机", "phone", "mobile",
};
// Matched against the whole key: as a part, "sig" would also catch "design".
constexpr std::array<std::string_view, 4> kSecretNames = {"pwd", "loginpass", "sig", "token"};

// The index just past the closing quote of the JSON string opening at `open`;
// npos for an unterminated string.
std::size_t endOfString(std::string_view text, std::size_t open) {
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string: in "a\"b" the quote at index 3 is skipped and the result is 6.
        if (text[i] == '\\') {
            ++i;
            continue;
        }
        if (text[i] == '"') return i + 1;
    }
    return std::string_view::npos;
}

std::size_t skipBlanks(std::string_view text, std::size_t i) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    return i;
}

// The index just past a JSON value that is not a string: a number, a word,
// or (masked whole) an array or object.
std::size_t endOfBareValue(std::string_view text, std::size_t i) {
    if (i < text.size() && (text[i] == '{' || text[i] == '[')) {
        int depth = 0;
        for (; i < text.size(); ++i) {
            char c = text[i];
            // Strings inside the value are jumped over, so a bracket within one does not change
            // the depth. The step back to end - 1 makes up for the loop's own increment.
            if (c == '"') {
                std::size_t end = endOfString(text, i);
                if (end == std::string_view::npos) return text.size();
                i = end - 1;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return i + 1;
            }
        }
        return text.size();
    }
    while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' && text[i] != ' ' &&
           text[i] != '\r' && text[i] != '\n' && text[i] != '\t')
        ++i;
    return i;
}

}  // namespace

bool LogRedaction::isSecretKey(std::string_view key) {
    const std::string lower = asciiLower(key);
    for (auto part : kSecretParts)
        if (lower.find(part) != std::string::npos) return true;
    for (auto name : kSecretNames)
        if (lower == name) return true;
    return false;
}

std::string LogRedaction::redactText(std::string_view text) {
    if (text.find('"') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    std::size_t i = 0;
    while ((i = text.find('"', i)) != std::string_view::npos) {
        const std::size_t keyEnd = endOfString(text, i);
        if (keyEnd == std::string_view::npos) break;
        // The length leaves out both quotes: for "pwd" at index 0, keyEnd is 5 and the key has 3
        // characters.
        const std::string_view key = text.substr(i + 1, keyEnd - i - 2);
        const std::size_t colon = skipBlanks(text, keyEnd);
        // Only this string is passed over, so objects nested under an ordinary key are still
        // searched.
        if (colon >= text.size() || text[colon] != ':' || !isSecretKey(key)) {
            i = keyEnd;
            continue;
        }
        const std::size_t valueStart = skipBlanks(text, colon + 1);
        std::size_t valueEnd;
        if (valueStart < text.size() && text[valueStart] == '"') {
            valueEnd = endOfString(text, valueStart);
            if (valueEnd == std::string_view::npos) valueEnd = text.size();
        } else {
            valueEnd = endOfBareValue(text, valueStart);
        }
        // The mask is written with quotes even for a number, which keeps the JSON form. In
        // {"pwd":123,"a":1} the value spans 7 to 10, and the result is {"pwd":"******","a":1}.
        out.append(text.substr(copied, valueStart - copied));
        out.push_back('"');
        out.append(kMask);
        out.push_back('"');
        // Both positions move past the value, so nothing inside it is copied or searched for keys.
        copied = i = valueEnd;
    }
    out.append(text.substr(copied));
    return out;
}
