#pragma once
// The fonts that text fields draw with, by name: the CJK font of the system
// (WenQuanYi Micro Hei from fonts-wqy-microhei) under "wqy-microhei" and as
// the fallback for every unknown name, plus fonts registered from files
// (the app's packaged fonts). Glyphs come from SDL2_ttf.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pf::gpu {

class FontLibrary {
public:
    static constexpr std::string_view kDefaultFont = "wqy-microhei";
    static constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

    // False when the file is missing or not a font.
    static bool registerFont(std::string name, const std::filesystem::path& file, int faceIndex = 0);
    static bool hasFont(std::string_view name);
    static std::vector<std::string> fontNames();

    // The file and face a name draws with (the default for unknown names);
    // an empty path when not even the default font is installed.
    static std::filesystem::path fileFor(std::string_view name, int& faceIndex);
};

}  // namespace pf::gpu
