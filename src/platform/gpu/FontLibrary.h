#pragma once
// The fonts that text fields draw with, by name: the CJK font of the system
// (WenQuanYi Micro Hei from fonts-wqy-microhei) under "wqy-microhei" and as
// the fallback for every unknown name, plus fonts registered from files
// (the app's packaged fonts). Glyphs come from SDL2_ttf. A glyph a font
// lacks, or holds only as an empty or broken outline (WenQuanYi Micro Hei's
// third-tone marks ǎ ǐ ǒ ǔ and its marked ü), is drawn from its fallbacks:
// the other faces of the same file, then DejaVu Sans (fonts-dejavu-core).
// Bold text is the font emboldened by SDL2_ttf, which thickens every stroke
// outwards; the two dots of ü (and of its tone-marked forms) then run into
// one bar and ü reads as ū. Bold ü comes from the designed bold face
// DejaVu Sans Bold instead, whose dots stay two and apart at every size
// (the text layout sets the tone marks of ǖ ǘ ǚ ǜ over that ü itself).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pf::gpu {

class FontLibrary {
public:
    static constexpr std::string_view kDefaultFont = "wqy-microhei";
    static constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    static constexpr const char* kFallbackFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldFallbackFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    struct Face {
        std::filesystem::path file;
        int index = 0;
    };

    // False when the file is missing or not a font.
    static bool registerFont(std::string name, const std::filesystem::path& file, int faceIndex = 0);
    static bool hasFont(std::string_view name);
    static std::vector<std::string> fontNames();

    // The file and face a name draws with (the default for unknown names);
    // an empty path when not even the default font is installed.
    static std::filesystem::path fileFor(std::string_view name, int& faceIndex);

    // The faces to look in, in order, for a glyph the face of `name` lacks:
    // the other faces of its file, then the fallback font (those that exist).
    static std::vector<Face> fallbacksFor(std::string_view name);

    // True for the code points whose glyphs a font file maps but draws
    // wrongly (WenQuanYi Micro Hei's ǖ is a bare macron).
    static bool drawsBadly(const std::filesystem::path& file, std::uint32_t cp);

    // True for the code points whose dots an emboldened face runs together:
    // ü and Ü. Bold text draws them from `kBoldFallbackFontFile` when it is
    // installed.
    static bool needsDesignedBold(std::uint32_t cp);
};

}  // namespace pf::gpu
