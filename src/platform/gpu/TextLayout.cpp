// Text layout and glyph drawing with SDL2_ttf.
#include "platform/gpu/TextLayout.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <tuple>

#include "platform/gpu/BitmapData.h"
#include "platform/gpu/FontLibrary.h"
#include "platform/gpu/TextLineBreaker.h"

namespace pf::gpu {

namespace {

// Pixel sizes beyond this are not rendered: nothing on a screen needs them,
// and SDL2_ttf's surfaces grow with the square of the size.
constexpr int kMaxPixelSize = 512;

using FontKey = std::tuple<std::string, int, int, int>;

TTF_Font* openFont(const std::string& name, int pixelSize, bool bold, bool italic) {
    // Open fonts live as long as the process (glyph caches are worth
    // keeping); the cache is never destroyed, so they stay reachable.
    static auto* const cache = new std::map<FontKey, TTF_Font*>();
    if (TTF_WasInit() == 0 && TTF_Init() != 0) return nullptr;
    int face = 0;
    const std::filesystem::path file = FontLibrary::fileFor(name, face);
    if (file.empty()) return nullptr;
    const int style = (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0);
    const FontKey key{file.string(), face, pixelSize, style};
    auto it = cache->find(key);
    if (it != cache->end()) return it->second;
    TTF_Font* f = TTF_OpenFontIndex(file.string().c_str(), pixelSize, face);
    if (f != nullptr) TTF_SetFontStyle(f, style);
    (*cache)[key] = f;
    return f;
}

std::size_t charLength(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xE) return 3;
    if ((c >> 3) == 0x1E) return 4;
    return 1;
}

std::uint32_t codepointAt(const std::string& s, std::size_t i, std::size_t len) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    if (len == 1) return b(0);
    if (len == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    if (len == 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

struct Measurer {
    TTF_Font* font;
    double spacingPx;
    double width(std::string_view text) const {
        if (text.empty()) return 0;
        const std::string s(text);
        int w = 0, h = 0;
        if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
        std::size_t chars = 0;
        for (std::size_t i = 0; i < s.size(); i += charLength(static_cast<unsigned char>(s[i]))) ++chars;
        return w + spacingPx * double(chars > 0 ? chars - 1 : 0);
    }
};

// Each paragraph (text between line breaks) on its lines; a paragraph that
// is not wrapped, or has no width to wrap to, is one line.
std::vector<std::string> breakLines(const std::string& text, const Measurer& m, double maxWidthPx, bool wrap) {
    const double wrapWidth = wrap ? maxWidthPx : 0;
    const auto measure = [&](std::size_t, std::string_view s) { return m.width(s); };
    std::vector<std::string> out;
    const std::string_view all(text);
    for (std::size_t start = 0;;) {
        const std::size_t stop = all.find_first_of("\r\n", start);
        const std::string_view paragraph = all.substr(start, stop == std::string_view::npos ? stop : stop - start);
        for (const auto& spans : TextLineBreaker::breakLines({paragraph}, wrapWidth, measure)) {
            std::string line;
            for (const auto& span : spans) line += paragraph.substr(span.begin, span.end - span.begin);
            out.push_back(std::move(line));
        }
        if (stop == std::string_view::npos) break;
        start = stop + 1;
    }
    return out;
}

void blitGlyphs(BitmapData& bmp, SDL_Surface* s, int dx, int dy) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba == nullptr) return;
    auto& px = bmp.pixels();
    for (int y = 0; y < rgba->h; ++y) {
        const int ty = dy + y;
        if (ty < 0 || ty >= bmp.height()) continue;
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            const int tx = dx + x;
            if (tx < 0 || tx >= bmp.width()) continue;
            const std::uint8_t a = row[x * 4 + 3];
            std::uint8_t* p = &px[(static_cast<std::size_t>(ty) * static_cast<std::size_t>(bmp.width()) + static_cast<std::size_t>(tx)) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = std::max(p[3], a);
        }
    }
    SDL_FreeSurface(rgba);
}

}  // namespace

TextLayout::Result TextLayout::layout(const std::string& text, const TextFormat& format, double boxWidth,
                                      double boxHeight, bool wordWrap, bool autoScale, double scale) {
    Result r;
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    double size = std::isfinite(format.size) && format.size > 0 ? format.size : 12;
    const double innerW = boxWidth > 0 ? std::max(0.0, boxWidth - 2 * kGutter) : 0;
    const double innerH = boxHeight > 0 ? std::max(0.0, boxHeight - 2 * kGutter) : 0;

    TTF_Font* font = nullptr;
    std::vector<std::string> lines;
    std::vector<double> widths;
    double lineSkip = 0, textW = 0, textH = 0;
    for (;;) {
        const int px = std::clamp(static_cast<int>(std::lround(size * scale)), 1, kMaxPixelSize);
        font = openFont(format.font, px, format.bold, format.italic);
        if (font == nullptr) return r;
        const Measurer m{font, format.letterSpacing * scale};
        lines = breakLines(text, m, innerW * scale, wordWrap);
        widths.clear();
        textW = 0;
        for (const auto& l : lines) {
            widths.push_back(m.width(l) / scale);
            textW = std::max(textW, widths.back());
        }
        lineSkip = TTF_FontLineSkip(font) / scale;
        const double leading = format.leading;
        textH = lines.empty() ? 0 : lines.size() * lineSkip + (lines.size() - 1) * leading;
        const bool fits = (innerW <= 0 || textW <= innerW + 0.01) && (innerH <= 0 || textH <= innerH + 0.01);
        if (!autoScale || fits || size <= kMinAutoScaleSize) break;
        size = std::max(kMinAutoScaleSize, size - 1);
    }
    r.fontSize = size;
    r.lines = lines;

    const double boxW = boxWidth > 0 ? boxWidth : textW + 2 * kGutter;
    const double boxH = boxHeight > 0 ? boxHeight : textH + 2 * kGutter;
    double top = kGutter;
    if (format.verticalAlign == "center") top = (boxH - textH) / 2;
    if (format.verticalAlign == "bottom") top = boxH - kGutter - textH;
    std::vector<double> xs;
    double left = INFINITY, right = -INFINITY;
    for (double w : widths) {
        double x = kGutter;
        if (format.horizontalAlign == "center") x = (boxW - w) / 2;
        if (format.horizontalAlign == "right") x = boxW - kGutter - w;
        xs.push_back(x);
        left = std::min(left, x);
        right = std::max(right, x + w);
    }
    if (lines.empty() || textW <= 0) {
        r.textBounds = Rectangle{kGutter, top, 0, 0};
        return r;
    }
    r.textBounds = Rectangle{left, top, right - left, textH};
    const int bw = std::max(1, static_cast<int>(std::ceil(r.textBounds.width * scale)) + 1);
    const int bh = std::max(1, static_cast<int>(std::ceil(r.textBounds.height * scale)) + 1);
    auto bmp = std::make_shared<BitmapData>(bw, bh, 0x00FFFFFF);
    if (bmp->isEmpty()) return r;
    const SDL_Color white{255, 255, 255, 255};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const int dx = static_cast<int>(std::lround((xs[i] - left) * scale));
        const int dy = static_cast<int>(std::lround(i * (lineSkip + format.leading) * scale));
        if (format.letterSpacing == 0) {
            SDL_Surface* s = TTF_RenderUTF8_Blended(font, lines[i].c_str(), white);
            if (s != nullptr) {
                blitGlyphs(*bmp, s, dx, dy);
                SDL_FreeSurface(s);
            }
            continue;
        }
        double x = dx;
        const std::string& l = lines[i];
        for (std::size_t k = 0; k < l.size();) {
            const std::size_t len = std::min(charLength(static_cast<unsigned char>(l[k])), l.size() - k);
            const std::uint32_t cp = codepointAt(l, k, len);
            int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
            if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) {
                SDL_Surface* s = TTF_RenderGlyph32_Blended(font, cp, white);
                if (s != nullptr) {
                    blitGlyphs(*bmp, s, static_cast<int>(std::lround(x)), dy);
                    SDL_FreeSurface(s);
                }
            }
            x += advance + format.letterSpacing * scale;
            k += len;
        }
    }
    r.bitmap = bmp;
    return r;
}

}  // namespace pf::gpu
