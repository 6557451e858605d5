// The font registry.
#include "platform/gpu/FontLibrary.h"

#include <SDL2/SDL_ttf.h>

#include <map>

namespace pf::gpu {

namespace {

// Maps font names to a file and a face within it, in one table shared by the whole process.
// Registration opens the font once before storing it; lookups fall back to the default font, and
// fallbacksFor lists further faces to try. Two helpers single out characters that need special
// treatment.
struct FontFile {
    std::filesystem::path path;
    int face = 0;
};

// Built on first use, with the default font entered only if its file exists. The transparent
// comparison lets a string_view be looked up without making a string.
std::map<std::string, FontFile, std::less<>>& fonts() {
    static std::map<std::string, FontFile, std::less<>> table = [] {
        std::map<std::string, FontFile, std::less<>> t;
        std::error_code ec;
        if (std::filesystem::exists(FontLibrary::kDefaultFontFile, ec))
            t[std::string(FontLibrary::kDefaultFont)] = FontFile{FontLibrary::kDefaultFontFile, 0};
        return t;
    }();
    return table;
}

}  // namespace

bool FontLibrary::registerFont(std::string name, const std::filesystem::path& file, int faceIndex) {
    if (name.empty()) return false;
    // SDL_ttf is started on demand, since fonts may be registered before anything else has used
    // it.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) return false;
    // Opening it once proves that it is a font.
    TTF_Font* probe = TTF_OpenFontIndex(file.string().c_str(), 12, faceIndex);
    if (probe == nullptr) return false;
    TTF_CloseFont(probe);
    // Registering a known name again replaces its file and face. A failed attempt returns earlier
    // and leaves the table as it was.
    fonts()[std::move(name)] = FontFile{file, faceIndex};
    return true;
}

bool FontLibrary::hasFont(std::string_view name) { return fonts().find(name) != fonts().end(); }

std::vector<std::string> FontLibrary::fontNames() {
    std::vector<std::string> out;
    for (const auto& [name, f] : fonts()) out.push_back(name);
    return out;
}

std::filesystem::path FontLibrary::fileFor(std::string_view name, int& faceIndex) {
    auto it = fonts().find(name);
    if (it == fonts().end()) it = fonts().find(kDefaultFont);
    // Neither the name nor the default font is known: the caller gets an empty path and must check
    // for it.
    if (it == fonts().end()) {
        faceIndex = 0;
        return {};
    }
    faceIndex = it->second.face;
    return it->second.path;
}

std::vector<FontLibrary::Face> FontLibrary::fallbacksFor(std::string_view name) {
    std::vector<Face> out;
    int face = 0;
    const std::filesystem::path file = fileFor(name, face);
    if (!file.empty() && (TTF_WasInit() != 0 || TTF_Init() == 0)) {
        // Opened only to count the faces; a file that does not open adds none, but the fallback
        // file below is still tried.
        if (TTF_Font* probe = TTF_OpenFontIndex(file.string().c_str(), 12, face)) {
            const long faces = TTF_FontFaces(probe);
            TTF_CloseFont(probe);
            // For a file with 3 faces and face 1 in use, this adds 0 and 2, ahead of the separate
            // fallback file.
            for (int i = 0; i < faces; ++i)
                if (i != face) out.push_back(Face{file, i});
        }
    }
    std::error_code ec;
    // Left out when the font already comes from that file.
    if (std::filesystem::exists(kFallbackFontFile, ec) && file != kFallbackFontFile) out.push_back(Face{kFallbackFontFile, 0});
    return out;
}

}  // namespace pf::gpu

namespace pf::gpu {

bool FontLibrary::drawsBadly(const std::filesystem::path& file, std::uint32_t cp) {
    // The small letters with caron, and ü with every tone mark: ǎ ǐ ǒ ǔ ǖ ǘ ǚ ǜ.
    if (file.filename() == std::filesystem::path(kDefaultFontFile).filename())
        return cp >= 0x1CE && cp <= 0x1DC && cp % 2 == 0;
    return false;
}

bool FontLibrary::needsDesignedBold(std::uint32_t cp) {
    // These are ü and Ü without a tone mark.
    return cp == 0xFC || cp == 0xDC;
}

}  // namespace pf::gpu
