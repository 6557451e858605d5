// TextFit: a text set inside the shape it is drawn on.
#include "platform/gpu/TextFit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/gpu/BitmapData.h"
#include "platform/gpu/TextLayout.h"

namespace pf::gpu {

namespace {

// A tenth of the short side keeps the ink clear of the outline by what
// reads as a margin on a card as on a label (less reads as text filling
// its piece); below two pixels the smoothing of the glyphs' edges meets
// the outline's.
constexpr double kMarginShare = 1.0 / 10;
constexpr double kMinMargin = 2;
// Rounding of the ink's place in whole pixels.
constexpr double kEpsilon = 1e-6;

struct CodePoint {
    char32_t value;
    std::size_t begin, end;  // its bytes
};

std::vector<CodePoint> codePoints(std::string_view s) {
    std::vector<CodePoint> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        const std::size_t n = std::min(len, s.size() - i);
        char32_t v = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < n; ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back({v, i, i + n});
        i += n;
    }
    return out;
}

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// A Chinese character: what a verse line counts.
bool isIdeograph(char32_t c) {
    return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Punctuation of Chinese text: it stays with the character before it.
bool isCjkPunctuation(char32_t c) { return (c >= 0x3001 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF); }

// The pauses of a run of `n` Chinese characters, as places after so many
// characters with their strength (0 strongest): the middle pause, then the
// pauses of its halves; a part of three or fewer is not broken, so no
// character is ever left alone.
void pausesOf(int first, int n, int strength, std::vector<std::pair<int, int>>& out) {
    if (n < 4) return;
    const int at = n == 5 ? 2 : n == 7 ? 4 : n / 2;
    out.emplace_back(first + at, strength);
    pausesOf(first, at, strength + 1, out);
    pausesOf(first + at, n - at, strength + 1, out);
}

// How wide a code point is, in ems, for choosing the most even lines.
double roughWidth(char32_t c) { return isIdeograph(c) || isCjkPunctuation(c) ? 1.0 : isSpace(c) ? 0.3 : 0.55; }

// The text cut into pieces between its possible line ends; break j, between
// piece j and j + 1, has the strength `strength[j]` (spaces 0, the middle
// pause of a run 1, the pauses of its halves 2, ...).
struct Pieces {
    std::vector<std::pair<std::size_t, std::size_t>> bytes;  // each piece's bytes, no spaces at its ends
    std::vector<double> widths;                              // rough, in ems
    std::vector<int> strength;
};

Pieces piecesOf(std::string_view text) {
    const auto cps = codePoints(text);
    Pieces p;
    // Break candidates as code point indexes (a piece starts there) with strength.
    std::vector<std::pair<std::size_t, int>> cuts;
    std::size_t i = 0;
    while (i < cps.size()) {
        if (isSpace(cps[i].value)) {
            while (i < cps.size() && isSpace(cps[i].value)) ++i;
            if (i < cps.size()) cuts.emplace_back(i, 0);
            continue;
        }
        if (!isIdeograph(cps[i].value)) {
            ++i;
            continue;
        }
        // A run of characters (and the punctuation after each): its pauses
        // count characters, the punctuation going with the one before.
        std::vector<std::size_t> charStarts;
        std::size_t j = i;
        while (j < cps.size() && (isIdeograph(cps[j].value) || (j > i && isCjkPunctuation(cps[j].value)))) {
            if (isIdeograph(cps[j].value)) charStarts.push_back(j);
            ++j;
        }
        // A run that runs on into letters or figures ("10以内") is a word: unbroken.
        const bool alone = (i == 0 || isSpace(cps[i - 1].value)) && (j == cps.size() || isSpace(cps[j].value));
        if (alone) {
            std::vector<std::pair<int, int>> pauses;
            pausesOf(0, static_cast<int>(charStarts.size()), 1, pauses);
            for (const auto& [after, strength] : pauses) cuts.emplace_back(charStarts[static_cast<std::size_t>(after)], strength);
        }
        i = j;
    }
    std::sort(cuts.begin(), cuts.end());
    // The pieces between the cuts, trimmed of spaces.
    std::size_t start = 0;
    for (std::size_t c = 0; c <= cuts.size(); ++c) {
        std::size_t stop = c < cuts.size() ? cuts[c].first : cps.size();
        std::size_t a = start, b = stop;
        while (a < b && isSpace(cps[a].value)) ++a;
        while (b > a && isSpace(cps[b - 1].value)) --b;
        if (a < b) {
            double w = 0;
            for (std::size_t k = a; k < b; ++k) w += roughWidth(cps[k].value);
            p.bytes.emplace_back(cps[a].begin, cps[b - 1].end);
            p.widths.push_back(w);
            if (c < cuts.size()) p.strength.push_back(cuts[c].second);
        }
        start = stop;
    }
    // No break after the last piece.
    p.strength.resize(p.bytes.empty() ? 0 : std::min(p.strength.size(), p.bytes.size() - 1));
    return p;
}

// The best way of cutting into `lines` lines: the weakest break it uses as
// strong as can be, then the widest line as narrow as can be.
std::optional<std::vector<std::size_t>> bestCuts(const Pieces& p, int lines) {
    const std::size_t breaks = p.strength.size();
    const auto need = static_cast<std::size_t>(lines - 1);
    if (need > breaks) return std::nullopt;
    std::vector<std::size_t> chosen(need), best;
    std::pair<int, double> bestScore{1 << 30, 0};
    // Every choice of `need` breaks, in increasing order.
    for (std::size_t k = 0; k < need; ++k) chosen[k] = k;
    for (;;) {
        int weakest = 0;
        for (std::size_t c : chosen) weakest = std::max(weakest, p.strength[c]);
        double widest = 0;
        std::size_t from = 0;
        for (std::size_t k = 0; k <= need; ++k) {
            const std::size_t to = k < need ? chosen[k] + 1 : p.bytes.size();
            double w = 0;
            // Pieces joined at a space have it between them.
            for (std::size_t q = from; q < to; ++q) w += p.widths[q] + (q > from && p.strength[q - 1] == 0 ? 0.3 : 0);
            widest = std::max(widest, w);
            from = to;
        }
        const std::pair<int, double> score{weakest, widest};
        if (best.empty() || score < bestScore) {
            bestScore = score;
            best = chosen;
        }
        if (need == 0) break;
        // The next choice.
        std::size_t k = need;
        while (k > 0 && chosen[k - 1] == breaks - need + (k - 1)) --k;
        if (k == 0) break;
        ++chosen[k - 1];
        for (std::size_t q = k; q < need; ++q) chosen[q] = chosen[q - 1] + 1;
    }
    return best;
}

// One line as TextLayout draws it, with its ink in its bitmap's pixels.
struct LineInk {
    std::shared_ptr<BitmapData> bitmap;
    double height = 0;  // the line's own height (its line box)
    int left = 0, top = 0, right = -1, bottom = -1;
    bool inked() const { return bitmap && right >= left && bottom >= top; }
};

LineInk lineInk(const std::string& line, const TextFormat& format, double size) {
    TextFormat f = format;
    f.size = size;
    f.horizontalAlign = "left";
    f.verticalAlign = "top";
    const auto laid = TextLayout::layout(line, f, 0, 0, false, false, 1);
    LineInk out;
    out.height = laid.textBounds.height;
    out.bitmap = laid.bitmap;
    if (!out.bitmap) return out;
    const int w = out.bitmap->width(), h = out.bitmap->height();
    const auto& px = out.bitmap->pixels();
    out.left = w;
    out.top = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4 + 3] != 0) {
                out.left = std::min(out.left, x);
                out.right = std::max(out.right, x);
                out.top = std::min(out.top, y);
                out.bottom = std::max(out.bottom, y);
            }
    return out;
}

// Whether the point lies inside the rounded rectangle (edges included).
bool insideRounded(double px, double py, double x0, double y0, double x1, double y1, double r) {
    if (px < x0 - kEpsilon || py < y0 - kEpsilon || px > x1 + kEpsilon || py > y1 + kEpsilon) return false;
    const double cx = std::clamp(px, x0 + r, x1 - r), cy = std::clamp(py, y0 + r, y1 - r);
    return std::hypot(px - cx, py - cy) <= r + kEpsilon;
}

// Lines laid out at one size, memoised for the size's tries of layouts.
class LineCache {
public:
    LineCache(const TextFormat& format, double size) : format_(format), size_(size) {}
    const LineInk& get(const std::string& line) {
        auto it = lines_.find(line);
        if (it == lines_.end()) it = lines_.emplace(line, lineInk(line, format_, size_)).first;
        return it->second;
    }

private:
    const TextFormat& format_;
    double size_;
    std::map<std::string, LineInk> lines_;
};

TextFit::Result place(const std::vector<std::string>& lines, const TextFormat& format, const FitArea& area, double size,
                      LineCache& cache) {
    TextFit::Result r;
    r.size = size;
    r.lines = lines;
    const double m = TextFit::marginOf(area.width, area.height);
    const double x0 = area.x + m, y0 = area.y + m, x1 = area.x + area.width - m, y1 = area.y + area.height - m;
    const double radius = std::clamp(area.radius - m, 0.0, std::max(0.0, std::min(x1 - x0, y1 - y0) / 2));

    // The lines one line height apart, from 0.
    struct Placed {
        const LineInk* ink;
        int top;
        int dx = 0;
    };
    std::vector<Placed> placed;
    double cursor = 0;
    int inkTop = 0, inkBottom = 0;
    bool any = false;
    for (const std::string& line : lines) {
        const LineInk& ink = cache.get(line);
        placed.push_back({&ink, static_cast<int>(std::lround(cursor))});
        cursor += ink.height;
        if (!ink.inked()) continue;
        const int t = placed.back().top + ink.top, b = placed.back().top + ink.bottom + 1;
        inkTop = any ? std::min(inkTop, t) : t;
        inkBottom = any ? std::max(inkBottom, b) : b;
        any = true;
    }
    if (!any) {
        // Nothing to draw: an empty text fits; one the fonts cannot draw does not.
        r.fits = std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return l.empty(); });
        return r;
    }
    const std::string& valign = format.verticalAlign;
    const int dy = valign == "top"      ? static_cast<int>(std::ceil(y0 - inkTop - kEpsilon))
                   : valign == "bottom" ? static_cast<int>(std::floor(y1 - inkBottom + kEpsilon))
                                        : static_cast<int>(std::lround((area.y + area.height / 2) - (inkTop + inkBottom) / 2.0));
    const std::string& align = format.horizontalAlign;
    r.fits = true;
    Rectangle all;
    bool first = true;
    for (Placed& p : placed) {
        if (!p.ink->inked()) continue;
        const int l = p.ink->left, rr = p.ink->right + 1;
        p.dx = align == "left"    ? static_cast<int>(std::ceil(x0 - l - kEpsilon))
               : align == "right" ? static_cast<int>(std::floor(x1 - rr + kEpsilon))
                                  : static_cast<int>(std::lround((area.x + area.width / 2) - (l + rr) / 2.0));
        const Rectangle ink{double(p.dx + l), double(dy + p.top + p.ink->top), double(rr - l),
                            double(p.ink->bottom - p.ink->top + 1)};
        for (double cx : {ink.left(), ink.right()})
            for (double cy : {ink.top(), ink.bottom()})
                if (!insideRounded(cx, cy, x0, y0, x1, y1, radius)) r.fits = false;
        all = first ? ink : all.unionWith(ink);
        first = false;
    }
    r.ink = all;
    const int w = static_cast<int>(all.width), h = static_cast<int>(all.height);
    auto bmp = std::make_shared<BitmapData>(w, h, 0x00FFFFFF);
    auto& out = bmp->pixels();
    for (const Placed& p : placed) {
        if (!p.ink->inked()) continue;
        const BitmapData& src = *p.ink->bitmap;
        const auto& in = src.pixels();
        const int ox = p.dx - static_cast<int>(all.x), oy = dy + p.top - static_cast<int>(all.y);
        for (int y = p.ink->top; y <= p.ink->bottom; ++y)
            for (int x = p.ink->left; x <= p.ink->right; ++x) {
                const int tx = ox + x, ty = oy + y;
                if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
                const std::uint8_t a = in[(static_cast<std::size_t>(y) * static_cast<std::size_t>(src.width()) +
                                           static_cast<std::size_t>(x)) * 4 + 3];
                std::uint8_t& o = out[(static_cast<std::size_t>(ty) * static_cast<std::size_t>(w) +
                                       static_cast<std::size_t>(tx)) * 4 + 3];
                o = std::max(o, a);
            }
    }
    r.bitmap = bmp;
    return r;
}

TextFit::Result atSize(const std::vector<std::vector<std::string>>& ways, const TextFormat& format, const FitArea& area,
                       double size) {
    LineCache cache(format, size);
    TextFit::Result fewest;
    for (std::size_t k = 0; k < ways.size(); ++k) {
        TextFit::Result r = place(ways[k], format, area, size, cache);
        if (r.fits) return r;
        if (k == 0) fewest = std::move(r);
    }
    return fewest;
}

}  // namespace

double TextFit::marginOf(double width, double height) {
    return std::max(kMinMargin, std::round(std::max(0.0, std::min(width, height)) * kMarginShare));
}

std::vector<std::vector<std::string>> TextFit::breakings(const std::string& text) {
    // Lines the text sets itself stay as they are.
    if (text.find_first_of("\r\n") != std::string::npos) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (;;) {
            const std::size_t stop = text.find_first_of("\r\n", start);
            lines.push_back(text.substr(start, stop == std::string::npos ? stop : stop - start));
            if (stop == std::string::npos) break;
            start = stop + (text.compare(stop, 2, "\r\n") == 0 ? 2 : 1);
        }
        return {lines};
    }
    const Pieces p = piecesOf(text);
    if (p.bytes.empty()) return {{std::string()}};
    std::vector<std::vector<std::string>> out;
    for (int count = 1; count <= kMaxLines; ++count) {
        const auto cuts = bestCuts(p, count);
        if (!cuts) break;
        std::vector<std::string> lines;
        std::size_t from = 0;
        for (std::size_t k = 0; k <= cuts->size(); ++k) {
            const std::size_t to = k < cuts->size() ? (*cuts)[k] : p.bytes.size() - 1;
            lines.push_back(text.substr(p.bytes[from].first, p.bytes[to].second - p.bytes[from].first));
            from = to + 1;
        }
        out.push_back(std::move(lines));
    }
    return out;
}

TextFit::Result TextFit::at(const std::string& text, const TextFormat& format, const FitArea& area, double size) {
    return atSize(breakings(text), format, area, size);
}

TextFit::Result TextFit::fit(const std::string& text, const TextFormat& format, const FitArea& area) {
    const auto ways = breakings(text);
    const double largest = std::isfinite(format.size) && format.size > 0 ? std::floor(format.size) : 12;
    const double smallest = std::min(kMinSize, largest);
    Result best = atSize(ways, format, area, largest);
    if (best.fits) return best;
    Result low = atSize(ways, format, area, smallest);
    if (!low.fits) return low;
    // The largest size that fits, between one that fits and one that does not.
    double lo = smallest, hi = largest;
    while (hi - lo > 1) {
        const double mid = std::floor((lo + hi) / 2);
        Result r = atSize(ways, format, area, mid);
        if (r.fits) {
            lo = mid;
            low = std::move(r);
        } else {
            hi = mid;
        }
    }
    return low;
}

}  // namespace pf::gpu
