// Text layout and glyph drawing with SDL2_ttf.
#include "platform/gpu/TextLayout.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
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

TTF_Font* openFace(const std::filesystem::path& file, int face, int pixelSize, int style) {
    // Open fonts live as long as the process (glyph caches are worth
    // keeping); the cache is never destroyed, so they stay reachable.
    static auto* const cache = new std::map<FontKey, TTF_Font*>();
    const FontKey key{file.string(), face, pixelSize, style};
    auto it = cache->find(key);
    if (it != cache->end()) return it->second;
    TTF_Font* f = TTF_OpenFontIndex(file.string().c_str(), pixelSize, face);
    if (f != nullptr) TTF_SetFontStyle(f, style);
    (*cache)[key] = f;
    return f;
}

// A font by name at one size and style, with the faces its missing glyphs
// come from (opened when a glyph first needs them).
class FontSet {
public:
    FontSet(const std::string& name, int pixelSize, bool bold, bool italic)
        : name_(name), size_(pixelSize), style_((bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0)) {
        if (TTF_WasInit() == 0 && TTF_Init() != 0) return;
        int face = 0;
        file_ = FontLibrary::fileFor(name, face);
        if (!file_.empty()) primary_ = openFace(file_, face, size_, style_);
    }

    TTF_Font* primary() const { return primary_; }
    // The same font at another pixel size.
    FontSet resized(int pixelSize) const {
        return FontSet(name_, pixelSize, (style_ & TTF_STYLE_BOLD) != 0, (style_ & TTF_STYLE_ITALIC) != 0);
    }
    int pixelSize() const { return size_; }

    // The face that draws `cp`: the primary one when it has a sound glyph,
    // else the first fallback with one (spaces and other inkless glyphs
    // stay with the face that maps them).
    TTF_Font* fontFor(std::uint32_t cp) {
        if (primary_ == nullptr || cp < 0x80) return primary_;
        static auto* const chosen = new std::map<std::pair<TTF_Font*, std::uint32_t>, TTF_Font*>();
        const auto key = std::make_pair(primary_, cp);
        if (auto it = chosen->find(key); it != chosen->end()) return it->second;
        TTF_Font* f = choose(cp);
        (*chosen)[key] = f;
        return f;
    }

    // How far below the line's top a glyph surface of `f` starts, so that
    // every face shares the primary face's baseline.
    int drop(TTF_Font* f) const { return f == primary_ ? 0 : TTF_FontAscent(primary_) - TTF_FontAscent(f); }

private:
    struct Open {
        std::filesystem::path file;
        TTF_Font* font;
    };

    static bool maps(const Open& o, std::uint32_t cp) {
        return TTF_GlyphIsProvided32(o.font, cp) != 0 && !FontLibrary::drawsBadly(o.file, cp);
    }

    static bool inked(const Open& o, std::uint32_t cp) {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        return TTF_GlyphMetrics32(o.font, cp, &minx, &maxx, &miny, &maxy, &advance) == 0 && maxx > minx && maxy > miny;
    }

    TTF_Font* choose(std::uint32_t cp) {
        if ((style_ & TTF_STYLE_BOLD) != 0 && FontLibrary::needsDesignedBold(cp)) {
            // The designed bold face, not emboldened again.
            std::error_code ec;
            if (std::filesystem::exists(FontLibrary::kBoldFallbackFontFile, ec))
                if (TTF_Font* font = openFace(FontLibrary::kBoldFallbackFontFile, 0, size_, style_ & ~TTF_STYLE_BOLD)) {
                    const Open o{FontLibrary::kBoldFallbackFontFile, font};
                    if (maps(o, cp) && inked(o, cp)) return font;
                }
        }
        const Open primary{file_, primary_};
        if (maps(primary, cp) && inked(primary, cp)) return primary_;
        for (const auto& f : FontLibrary::fallbacksFor(name_))
            if (TTF_Font* font = openFace(f.file, f.index, size_, style_)) {
                const Open o{f.file, font};
                if (maps(o, cp) && inked(o, cp)) return font;
            }
        return primary_;
    }

    std::string name_;
    int size_;
    int style_;
    std::filesystem::path file_;
    TTF_Font* primary_ = nullptr;
};

std::size_t charLength(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xE) return 3;
    if ((c >> 3) == 0x1E) return 4;
    return 1;
}

std::uint32_t codepointAt(std::string_view s, std::size_t i, std::size_t len) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    if (len == 1) return b(0);
    if (len == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    if (len == 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

// ü and Ü with a tone mark (ǖ ǘ ǚ ǜ, Ǖ Ǘ Ǚ Ǜ) are drawn in two pieces: the
// plain letter, then its mark (the spacing tone mark ˉ ˊ ˇ ˋ) set above the
// dots with clear rows between. The fonts' own precomposed glyphs stack
// the mark on the dots so tightly that, once smoothed, mark and dots run
// together (a caron over a bar).
struct Composed {
    std::uint32_t letter;
    std::uint32_t mark;
};

std::optional<Composed> composedOf(std::uint32_t cp) {
    static constexpr std::uint32_t kMarks[4] = {0x2C9, 0x2CA, 0x2C7, 0x2CB};
    if (cp < 0x1D5 || cp > 0x1DC) return std::nullopt;
    const std::uint32_t k = cp - 0x1D5;
    return Composed{k % 2 == 0 ? 0xDCu : 0xFCu, kMarks[k / 2]};
}

// The rows and columns of a glyph surface with ink (a quarter of coverage
// or more is too faint to count); empty for an inkless one.
struct InkBox {
    int top = 0, bottom = -1, left = 0, right = -1;
    bool empty() const { return bottom < top; }
};

InkBox inkOf(SDL_Surface* s) {
    InkBox box{s->h, -1, s->w, -1};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba == nullptr) return InkBox{};
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x)
            if (row[x * 4 + 3] >= 32) {
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
            }
    }
    SDL_FreeSurface(rgba);
    return box;
}

// A stretch of text drawn from one face; a composed letter is a run of its
// own, drawn from the face of its plain letter.
struct Run {
    TTF_Font* font;
    std::size_t begin, end;
    std::optional<Composed> composed;
};

// The text cut where the drawing face changes; one run when the primary
// face has every glyph.
std::vector<Run> runsOf(FontSet& fonts, std::string_view s) {
    std::vector<Run> out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = std::min(charLength(static_cast<unsigned char>(s[i])), s.size() - i);
        const std::uint32_t cp = codepointAt(s, i, len);
        if (const auto composed = composedOf(cp)) {
            out.push_back(Run{fonts.fontFor(composed->letter), i, i + len, composed});
            i += len;
            continue;
        }
        TTF_Font* f = fonts.fontFor(cp);
        if (out.empty() || out.back().font != f || out.back().composed) out.push_back(Run{f, i, i, std::nullopt});
        i += len;
        out.back().end = i;
    }
    return out;
}

int advanceOf(TTF_Font* font, std::uint32_t cp) {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    return TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) == 0 ? advance : 0;
}

int runWidth(const Run& run, std::string_view s) {
    if (run.composed) return advanceOf(run.font, run.composed->letter);
    const std::string part(s.substr(run.begin, run.end - run.begin));
    int w = 0, h = 0;
    return TTF_SizeUTF8(run.font, part.c_str(), &w, &h) == 0 ? w : 0;
}

struct Measurer {
    FontSet& fonts;
    double spacingPx;
    double width(std::string_view text) const {
        if (text.empty()) return 0;
        int w = 0;
        for (const Run& run : runsOf(fonts, text)) w += runWidth(run, text);
        std::size_t chars = 0;
        for (std::size_t i = 0; i < text.size(); i += charLength(static_cast<unsigned char>(text[i]))) ++chars;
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

// Where a composed letter's mark goes, from the pen at a line's top: its
// surface's offset, and the top row of its ink (negative above the line).
struct MarkPlace {
    TTF_Font* letterFont = nullptr;
    TTF_Font* markFont = nullptr;
    int dx = 0, dy = 0, inkTop = 0;
    bool drawn = false;
};

MarkPlace placeMark(FontSet& fonts, const Composed& c) {
    MarkPlace p;
    p.letterFont = fonts.fontFor(c.letter);
    p.markFont = fonts.fontFor(c.mark);
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* letter = TTF_RenderGlyph32_Blended(p.letterFont, c.letter, white);
    SDL_Surface* mark = TTF_RenderGlyph32_Blended(p.markFont, c.mark, white);
    if (letter != nullptr && mark != nullptr) {
        const InkBox l = inkOf(letter);
        InkBox m = inkOf(mark);
        // A sixteenth of the line's height stays clear between the dots and
        // the mark, two rows at the least.
        const int gap = std::max(2, static_cast<int>(std::lround(TTF_FontHeight(p.letterFont) * 0.06)));
        const int room = fonts.drop(p.letterFont) + l.top - gap;
        if (!l.empty() && !m.empty() && m.bottom - m.top + 1 > room) {
            // The mark shrinks (to seven tenths at the most) to stay within
            // the line above the dots, as the letters beside it do.
            const double s = std::max(0.7, static_cast<double>(room) / (m.bottom - m.top + 1));
            FontSet smaller = fonts.resized(std::max(1, static_cast<int>(std::lround(fonts.pixelSize() * s))));
            if (TTF_Font* f = smaller.primary() ? smaller.fontFor(c.mark) : nullptr) {
                if (SDL_Surface* again = TTF_RenderGlyph32_Blended(f, c.mark, white)) {
                    const InkBox shrunk = inkOf(again);
                    if (!shrunk.empty()) {
                        SDL_FreeSurface(mark);
                        mark = again;
                        m = shrunk;
                        p.markFont = f;
                    } else {
                        SDL_FreeSurface(again);
                    }
                }
            }
        }
        if (!l.empty() && !m.empty()) {
            const int markBottom = fonts.drop(p.letterFont) + l.top - gap - 1;
            p.dy = markBottom - m.bottom;
            p.dx = (l.left + l.right) / 2 - (m.left + m.right) / 2;
            p.inkTop = p.dy + m.top;
            p.dy -= fonts.drop(p.markFont);
            p.drawn = true;
        }
    }
    if (letter != nullptr) SDL_FreeSurface(letter);
    if (mark != nullptr) SDL_FreeSurface(mark);
    return p;
}

void blitGlyph(BitmapData& bmp, TTF_Font* font, std::uint32_t cp, int x, int y) {
    const SDL_Color white{255, 255, 255, 255};
    if (SDL_Surface* s = TTF_RenderGlyph32_Blended(font, cp, white)) {
        blitGlyphs(bmp, s, x, y);
        SDL_FreeSurface(s);
    }
}

// A composed letter with the pen at (x, lineTop).
void drawComposed(BitmapData& bmp, FontSet& fonts, const Composed& c, int x, int lineTop) {
    const MarkPlace p = placeMark(fonts, c);
    blitGlyph(bmp, p.letterFont, c.letter, x, lineTop + fonts.drop(p.letterFont));
    if (p.drawn) blitGlyph(bmp, p.markFont, c.mark, x + p.dx, lineTop + fonts.drop(p.markFont) + p.dy);
}

// How many rows the marks of the composed letters of `line` rise above its top.
int markRise(FontSet& fonts, std::string_view line) {
    int rise = 0;
    for (std::size_t k = 0; k < line.size();) {
        const std::size_t len = std::min(charLength(static_cast<unsigned char>(line[k])), line.size() - k);
        if (const auto c = composedOf(codepointAt(line, k, len))) {
            const MarkPlace p = placeMark(fonts, *c);
            if (p.drawn) rise = std::max(rise, -p.inkTop);
        }
        k += len;
    }
    return rise;
}

}  // namespace

TextLayout::Result TextLayout::layout(const std::string& text, const TextFormat& format, double boxWidth,
                                      double boxHeight, bool wordWrap, bool autoScale, double scale) {
    Result r;
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    double size = std::isfinite(format.size) && format.size > 0 ? format.size : 12;
    const double innerW = boxWidth > 0 ? std::max(0.0, boxWidth - 2 * kGutter) : 0;
    const double innerH = boxHeight > 0 ? std::max(0.0, boxHeight - 2 * kGutter) : 0;

    std::optional<FontSet> fonts;
    std::vector<std::string> lines;
    std::vector<double> widths;
    double lineSkip = 0, textW = 0, textH = 0;
    for (;;) {
        const int px = std::clamp(static_cast<int>(std::lround(size * scale)), 1, kMaxPixelSize);
        fonts.emplace(format.font, px, format.bold, format.italic);
        if (fonts->primary() == nullptr) return r;
        const Measurer m{*fonts, format.letterSpacing * scale};
        lines = breakLines(text, m, innerW * scale, wordWrap);
        widths.clear();
        textW = 0;
        for (const auto& l : lines) {
            widths.push_back(m.width(l) / scale);
            textW = std::max(textW, widths.back());
        }
        lineSkip = TTF_FontLineSkip(fonts->primary()) / scale;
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
    // A tone mark over ü on the first line may rise above the line: the
    // bitmap and the bounds grow upwards to hold it, the text stays put.
    const int rise = markRise(*fonts, lines.front());
    r.textBounds.y -= rise / scale;
    r.textBounds.height += rise / scale;
    const int bw = std::max(1, static_cast<int>(std::ceil(r.textBounds.width * scale)) + 1);
    const int bh = std::max(1, static_cast<int>(std::ceil(r.textBounds.height * scale)) + 1);
    auto bmp = std::make_shared<BitmapData>(bw, bh, 0x00FFFFFF);
    if (bmp->isEmpty()) return r;
    const SDL_Color white{255, 255, 255, 255};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const int dx = static_cast<int>(std::lround((xs[i] - left) * scale));
        const int dy = rise + static_cast<int>(std::lround(i * (lineSkip + format.leading) * scale));
        const std::string& l = lines[i];
        if (format.letterSpacing == 0) {
            int x = dx;
            for (const Run& run : runsOf(*fonts, l)) {
                if (run.composed) {
                    drawComposed(*bmp, *fonts, *run.composed, x, dy);
                    x += runWidth(run, l);
                    continue;
                }
                const std::string part = l.substr(run.begin, run.end - run.begin);
                SDL_Surface* s = TTF_RenderUTF8_Blended(run.font, part.c_str(), white);
                if (s != nullptr) {
                    blitGlyphs(*bmp, s, x, dy + fonts->drop(run.font));
                    SDL_FreeSurface(s);
                }
                x += runWidth(run, l);
            }
            continue;
        }
        double x = dx;
        for (std::size_t k = 0; k < l.size();) {
            const std::size_t len = std::min(charLength(static_cast<unsigned char>(l[k])), l.size() - k);
            const std::uint32_t cp = codepointAt(l, k, len);
            if (const auto composed = composedOf(cp)) {
                drawComposed(*bmp, *fonts, *composed, static_cast<int>(std::lround(x)), dy);
                x += advanceOf(fonts->fontFor(composed->letter), composed->letter) + format.letterSpacing * scale;
                k += len;
                continue;
            }
            TTF_Font* font = fonts->fontFor(cp);
            int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
            if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) {
                SDL_Surface* s = TTF_RenderGlyph32_Blended(font, cp, white);
                if (s != nullptr) {
                    blitGlyphs(*bmp, s, static_cast<int>(std::lround(x)), dy + fonts->drop(font));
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
