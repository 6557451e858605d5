// Reading the engine's rich-text markup.
#include "engine/text/RichMarkup.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "engine/foundation/KAssetManager.h"
#include "platform/dyn/NumberConversion.h"

namespace rich {

namespace {

// Reads markup strings into an XML tree and converts the text values found in it: numbers, percent
// sizes and image paths. Text is tried as markup first and, if that fails, once more with its
// angle brackets escaped; a second failure throws. The node handed back is a handle into the tree,
// so it is usable only while the document beside it is kept. The value conversions answer unusable
// input with an empty optional instead of throwing.
bool parse(pugi::xml_document& doc, const std::string& text) {
    return doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
}

}  // namespace

Document read(std::string_view text) {
    auto doc = std::make_shared<pugi::xml_document>();
    if (!parse(*doc, "<div>" + std::string(text) + "</div>")) {
        std::string escaped;
        // Only angle brackets are replaced: "a < b" becomes "a &lt; b", while "&" stays, so
        // entities already in the text are still decoded on the second reading.
        for (char c : text) {
            if (c == '<') escaped += "&lt;";
            else if (c == '>') escaped += "&gt;";
            else escaped += c;
        }
        doc->reset();
        if (!parse(*doc, "<div>" + escaped + "</div>")) throw std::runtime_error("rich text does not read");
    }
    return {doc, doc->first_child()};
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string trim(std::string_view s) {
    const auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t b = 0, e = s.size();
    while (b < e && ws(s[b])) ++b;
    while (e > b && ws(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

std::optional<double> numberOf(std::string_view value) {
    // Blank text is turned away before the conversion, so it can't come out as a number.
    if (trim(value).empty()) return std::nullopt;
    const double n = pf::stringToNumber(value);
    if (std::isnan(n)) return std::nullopt;
    return n;
}

std::optional<double> sizeOf(std::string_view value, double ref) {
    // With a ref of 300, "50%" gives 150; a lone "%" leaves blank text and gives nothing.
    if (!value.empty() && value.back() == '%') {
        auto n = numberOf(value.substr(0, value.size() - 1));
        if (!n) return std::nullopt;
        return *n / 100 * ref;
    }
    return numberOf(value);
}

double half(double v) { return double(pf::toInt32(v) >> 1); }

void logError(const std::string& text) {
    if (KAssetManager* am = KAssetManager::instance()) am->log(text, -1);
}

std::string shortNumber(double n) { return pf::numberToString(n); }

std::optional<ImageSource> imageSource(std::string_view src, const std::string& resPath) {
    std::string s(src);
    for (auto& c : s)
        if (c == '\\') c = '/';
    if (s.find('\0') != std::string::npos || s.find(':') != std::string::npos) return std::nullopt;
    const auto slash = s.rfind('/');
    ImageSource out;
    out.fileName = slash == std::string::npos ? s : s.substr(slash + 1);
    std::string folder = slash == std::string::npos ? std::string() : s.substr(0, slash);
    if (out.fileName.empty() || out.fileName == "." || out.fileName == "..") return std::nullopt;
    std::size_t start = 0;
    // Whole segments are compared, so a folder named "a..b" passes while "a/../b" is refused. The
    // resource path is held to a stricter test below: ".." anywhere in it refuses the image.
    while (start <= folder.size()) {
        const auto next = folder.find('/', start);
        const std::string seg = folder.substr(start, next == std::string::npos ? std::string::npos : next - start);
        if (seg == "..") return std::nullopt;
        if (next == std::string::npos) break;
        start = next + 1;
    }
    if (resPath.find("..") != std::string::npos) return std::nullopt;
    if (!folder.empty() && folder[0] == '/') out.folder = folder.substr(1);
    else if (!resPath.empty()) out.folder = "res/" + resPath + "/" + folder;
    else out.folder = folder;
    return out;
}

}  // namespace rich
