// Compressed texture files: checks, ETC2/EAC blocks both ways, uploads.
#include "platform/gpu/CompressedTexture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/RenderContext.h"

namespace pf::gpu {

namespace {

constexpr char kMagic[4] = {'Z', 'T', 'E', 'X'};
constexpr std::uint16_t kVersion = 1;
// Four bytes of magic, two of version, one of format, one of level count, then width and height at
// four bytes each. parse and encode both rely on this layout.
constexpr std::size_t kHeaderBytes = 16;
constexpr unsigned kGlEtc2Rgb = 0x9274;
constexpr unsigned kGlEtc2Rgba = 0x9278;

// The colour modifiers of the eight tables, and the distances of the T and
// H modes.
constexpr int kModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
constexpr int kDistances[8] = {3, 6, 11, 16, 20, 23, 27, 32};
// The alpha modifiers of the sixteen tables.
constexpr int kAlphaModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

int clamp255(int v) { return std::clamp(v, 0, 255); }
// A colour block takes 8 bytes. The RGBA format puts an 8-byte alpha block in front of it.
std::size_t blockBytes(CompressedTexture::Format f) { return f == CompressedTexture::Format::Etc2Rgb ? 8 : 16; }
// Sides round up to whole blocks of 4 x 4 pixels: a 5 x 5 level needs 2 x 2 blocks, which is 32
// bytes as RGB and 64 as RGBA.
std::size_t levelBytes(CompressedTexture::Format f, int w, int h) {
    return static_cast<std::size_t>((w + 3) / 4) * static_cast<std::size_t>((h + 3) / 4) * blockBytes(f);
}
// Counts the levels down to 1 x 1 by the longer side: 8 x 3 halves through 8, 4, 2, 1 and gives 4.
int fullChain(int w, int h) {
    int n = 1;
    for (int s = std::max(w, h); s > 1; s /= 2) ++n;
    return n;
}

// Blocks are read big-endian, so the first byte lands in bits 63 to 56 and the bit positions used
// below can be written as plain numbers. The header and level sizes are little-endian and go
// through readLe32 instead.
std::uint64_t readBig64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}
void writeBig64(std::uint8_t* p, std::uint64_t v) {
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<std::uint8_t>(v & 0xFF);
        v >>= 8;
    }
}
std::uint32_t readLe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
void appendLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Extracts bits high down to low, both included, so bits(b, 39, 37) is a number from 0 to 7. The
// range must stay narrower than 64 bits, as the mask shifts by its width.
unsigned bits(std::uint64_t v, int high, int low) {
    return static_cast<unsigned>((v >> low) & ((std::uint64_t(1) << (high - low + 1)) - 1));
}
// These widen a channel to 8 bits by repeating its top bits at the bottom, so that the largest
// value reaches 255 exactly: 4-bit 10 becomes 170 and 15 becomes 255.
int extend4(unsigned c) { return static_cast<int>((c << 4) | c); }
int extend5(unsigned c) { return static_cast<int>((c << 3) | (c >> 2)); }
int extend6(unsigned c) { return static_cast<int>((c << 2) | (c >> 4)); }
int extend7(unsigned c) { return static_cast<int>((c << 1) | (c >> 6)); }

using Rgb = std::array<int, 3>;

// The 16 RGB pixels of a colour block, in rows (index y * 4 + x).
void decodeColourBlock(std::uint64_t b, std::array<Rgb, 16>& out) {
    // The low 32 bits hold a 2-bit index per pixel, split into a plane of high bits and one of low
    // bits. Pixels are numbered down the columns, so (x 1, y 2) uses bit 6 of each plane, while
    // the output is stored in rows.
    const unsigned msb = bits(b, 31, 16), lsb = bits(b, 15, 0);
    auto index = [&](int x, int y) {
        const int i = x * 4 + y;
        return static_cast<int>(((msb >> i) & 1) << 1 | ((lsb >> i) & 1));
    };
    // Bit 33 selects base colours stored as a 5-bit value plus a delta. Bit 32 means flip in the
    // two ordinary modes, but the T, H and planar modes use it as payload.
    const bool diff = bits(b, 33, 33) != 0, flip = bits(b, 32, 32) != 0;
    Rgb c1{}, c2{};
    if (diff) {
        const int r = static_cast<int>(bits(b, 63, 59)), g = static_cast<int>(bits(b, 55, 51)),
                  bl = static_cast<int>(bits(b, 47, 43));
        auto delta = [&](int high) {
            // Three-bit two's complement, giving -4 to 3: 7 stands for -1 and 4 for -4.
            const int d = static_cast<int>(bits(b, high, high - 2));
            return d >= 4 ? d - 8 : d;
        };
        const int r2 = r + delta(58), g2 = g + delta(50), b2 = bl + delta(42);
        // A sum outside 0..31 cannot be a colour and signals another mode. Red must be tested
        // first, then green, then blue, since an overflow in an earlier channel settles the mode
        // whatever the later ones hold. Red 31 with delta 3 gives 34, hence T mode.
        if (r2 < 0 || r2 > 31) {
            // T mode: one colour, and a second one spread by a distance.
            const Rgb a{extend4(bits(b, 60, 59) << 2 | bits(b, 57, 56)), extend4(bits(b, 55, 52)),
                        extend4(bits(b, 51, 48))};
            const Rgb c{extend4(bits(b, 47, 44)), extend4(bits(b, 43, 40)), extend4(bits(b, 39, 36))};
            // The distance index takes its upper two bits from 35 and 34 and its lowest from bit
            // 32. Bit 33 is skipped because it is the mode flag.
            const int d = kDistances[bits(b, 35, 34) << 1 | bits(b, 32, 32)];
            const Rgb paint[4] = {a,
                                  {clamp255(c[0] + d), clamp255(c[1] + d), clamp255(c[2] + d)},
                                  c,
                                  {clamp255(c[0] - d), clamp255(c[1] - d), clamp255(c[2] - d)}};
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) out[static_cast<std::size_t>(y * 4 + x)] = paint[index(x, y)];
            return;
        }
        if (g2 < 0 || g2 > 31) {
            // H mode: two colours, each spread by the distance.
            const Rgb a{extend4(bits(b, 62, 59)), extend4(bits(b, 58, 56) << 1 | bits(b, 52, 52)),
                        extend4(bits(b, 51, 51) << 3 | bits(b, 49, 47))};
            const Rgb c{extend4(bits(b, 46, 43)), extend4(bits(b, 42, 39)), extend4(bits(b, 38, 35))};
            // Packs each colour into one number to compare them. Their order supplies the lowest
            // bit of the distance index, so swapping the two colours also changes the distance.
            const int va = a[0] << 16 | a[1] << 8 | a[2], vc = c[0] << 16 | c[1] << 8 | c[2];
            const int d = kDistances[bits(b, 34, 34) << 2 | bits(b, 32, 32) << 1 | (va >= vc ? 1 : 0)];
            const Rgb paint[4] = {{clamp255(a[0] + d), clamp255(a[1] + d), clamp255(a[2] + d)},
                                  {clamp255(a[0] - d), clamp255(a[1] - d), clamp255(a[2] - d)},
                                  {clamp255(c[0] + d), clamp255(c[1] + d), clamp255(c[2] + d)},
                                  {clamp255(c[0] - d), clamp255(c[1] - d), clamp255(c[2] - d)}};
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) out[static_cast<std::size_t>(y * 4 + x)] = paint[index(x, y)];
            return;
        }
        if (b2 < 0 || b2 > 31) {
            // Planar mode: a colour at the origin and its slopes across and down.
            const Rgb o{extend6(bits(b, 62, 57)), extend7(bits(b, 56, 56) << 6 | bits(b, 54, 49)),
                        extend6(bits(b, 48, 48) << 5 | bits(b, 44, 43) << 3 | bits(b, 41, 39))};
            const Rgb h{extend6(bits(b, 38, 34) << 1 | bits(b, 32, 32)), extend7(bits(b, 31, 25)),
                        extend6(bits(b, 24, 19))};
            // The three colours belong to the origin, to x = 4 and to y = 4; the pixels
            // interpolate between them in quarters, and the + 2 rounds. With o = 0 and h = 255,
            // the pixel at x = 2, y = 0 is (510 + 2) >> 2 = 128. This mode uses no per-pixel
            // indices, as h and v fill the low bits.
            const Rgb v{extend6(bits(b, 18, 13)), extend7(bits(b, 12, 6)), extend6(bits(b, 5, 0))};
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    for (int k = 0; k < 3; ++k)
                        out[static_cast<std::size_t>(y * 4 + x)][static_cast<std::size_t>(k)] = clamp255(
                            (x * (h[static_cast<std::size_t>(k)] - o[static_cast<std::size_t>(k)]) +
                             y * (v[static_cast<std::size_t>(k)] - o[static_cast<std::size_t>(k)]) +
                             4 * o[static_cast<std::size_t>(k)] + 2) >>
                            2);
            return;
        }
        c1 = {extend5(static_cast<unsigned>(r)), extend5(static_cast<unsigned>(g)), extend5(static_cast<unsigned>(bl))};
        c2 = {extend5(static_cast<unsigned>(r2)), extend5(static_cast<unsigned>(g2)), extend5(static_cast<unsigned>(b2))};
    } else {
        // Individual mode stores two independent 4-bit colours, with the first in the upper half
        // of each byte. No sum is formed here, so it cannot overflow into the special modes.
        c1 = {extend4(bits(b, 63, 60)), extend4(bits(b, 55, 52)), extend4(bits(b, 47, 44))};
        c2 = {extend4(bits(b, 59, 56)), extend4(bits(b, 51, 48)), extend4(bits(b, 43, 40))};
    }
    const unsigned t1 = bits(b, 39, 37), t2 = bits(b, 36, 34);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // The block is split into two halves of 8 pixels, top and bottom when flip is set and
            // left and right otherwise. Each half has its own base colour and modifier table.
            const bool second = flip ? y >= 2 : x >= 2;
            const Rgb& base = second ? c2 : c1;
            const int* mods = kModifiers[second ? t2 : t1];
            const int i = index(x, y);
            // The low index bit picks the larger modifier and the high bit negates it. For table
            // 0, indices 0 to 3 mean 2, 8, -2 and -8, added equally to all three channels.
            const int m = i == 0 ? mods[0] : i == 1 ? mods[1] : i == 2 ? -mods[0] : -mods[1];
            out[static_cast<std::size_t>(y * 4 + x)] = {clamp255(base[0] + m), clamp255(base[1] + m),
                                                        clamp255(base[2] + m)};
        }
}

// Each pixel is the base plus a table entry times the multiplier, clamped. Base 100, multiplier 2
// and index 3 of table 0 give 100 - 30 = 70. Indices are 3 bits wide and run down the columns from
// bit 47, so the sixteenth ends at bit 0.
void decodeAlphaBlock(std::uint64_t b, std::array<int, 16>& out) {
    const int base = static_cast<int>(bits(b, 63, 56)), mult = static_cast<int>(bits(b, 55, 52));
    const int* mods = kAlphaModifiers[bits(b, 51, 48)];
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) {
            const int i = x * 4 + y;
            const int idx = static_cast<int>(bits(b, 47 - 3 * i, 45 - 3 * i));
            out[static_cast<std::size_t>(y * 4 + x)] = clamp255(base + mods[idx] * mult);
        }
}

// ----- encoding: the individual mode of the colour block, and EAC alpha -----

int sq(int v) { return v * v; }

// Searches both ways of splitting the block and, for each half, all eight tables, and keeps the
// block with the least squared error. Each half's base is its average colour, so the result is the
// best for those bases and not over every possible base. Bit 33 stays 0, which makes the decoder
// take the individual mode.
std::uint64_t encodeColourBlock(const std::array<Rgb, 16>& px) {
    std::uint64_t best = 0;
    long bestError = std::numeric_limits<long>::max();
    for (int flip = 0; flip < 2; ++flip) {
        std::uint64_t block = std::uint64_t(flip) << 32;
        long error = 0;
        unsigned msb = 0, lsb = 0;
        for (int half = 0; half < 2; ++half) {
            auto inHalf = [&](int x, int y) { return (flip ? y >= 2 : x >= 2) == (half == 1); };
            int sum[3] = {0, 0, 0};
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    if (inHalf(x, y))
                        for (int k = 0; k < 3; ++k) sum[k] += px[static_cast<std::size_t>(y * 4 + x)][static_cast<std::size_t>(k)];
            unsigned q[3];
            Rgb base{};
            for (int k = 0; k < 3; ++k) {
                // Averages the half's 8 pixels and rounds to 4 bits: an average of 100 gives (1500
                // + 127) / 255 = 6, which extend4 turns back into 102. Errors are measured against
                // this widened value, since that is what a decoder starts from.
                q[k] = static_cast<unsigned>(std::clamp((sum[k] / 8 * 15 + 127) / 255, 0, 15));
                base[static_cast<std::size_t>(k)] = extend4(q[k]);
            }
            long halfBest = std::numeric_limits<long>::max();
            unsigned bestTable = 0, bestMsb = 0, bestLsb = 0;
            for (unsigned t = 0; t < 8; ++t) {
                long e = 0;
                unsigned m = 0, l = 0;
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x) {
                        if (!inHalf(x, y)) continue;
                        const Rgb& p = px[static_cast<std::size_t>(y * 4 + x)];
                        int pick = 0, pickError = std::numeric_limits<int>::max();
                        for (int i = 0; i < 4; ++i) {
                            const int mod = i == 0 ? kModifiers[t][0] : i == 1 ? kModifiers[t][1]
                                            : i == 2 ? -kModifiers[t][0] : -kModifiers[t][1];
                            // The candidate is clamped before it is compared, as in
                            // decodeColourBlock, so the error is that of the pixel that will
                            // really be shown.
                            const int pe = sq(clamp255(base[0] + mod) - p[0]) + sq(clamp255(base[1] + mod) - p[1]) +
                                           sq(clamp255(base[2] + mod) - p[2]);
                            if (pe < pickError) {
                                pickError = pe;
                                pick = i;
                            }
                        }
                        e += pickError;
                        const int bit = x * 4 + y;
                        // Splits the choice into the two index planes at the pixel's column-wise
                        // bit. The halves set different bits, so their planes can be joined with a
                        // plain OR.
                        m |= unsigned(pick >> 1) << bit;
                        l |= unsigned(pick & 1) << bit;
                    }
                if (e < halfBest) {
                    halfBest = e;
                    bestTable = t;
                    bestMsb = m;
                    bestLsb = l;
                }
            }
            error += halfBest;
            msb |= bestMsb;
            lsb |= bestLsb;
            // Individual mode: the first half's 4-bit colour above the second's.
            const int down = half == 0 ? 0 : 4;
            block |= std::uint64_t(q[0]) << (60 - down);
            block |= std::uint64_t(q[1]) << (52 - down);
            block |= std::uint64_t(q[2]) << (44 - down);
            block |= std::uint64_t(bestTable) << (half == 0 ? 37 : 34);
        }
        block |= std::uint64_t(msb) << 16 | lsb;
        // The strict comparison keeps the unflipped block when both splits score the same, so
        // equal input always encodes to equal bytes.
        if (error < bestError) {
            bestError = error;
            best = block;
        }
    }
    return best;
}

std::uint64_t encodeAlphaBlock(const std::array<int, 16>& alpha) {
    const auto [lo, hi] = std::minmax_element(alpha.begin(), alpha.end());
    // The midpoint of the range, rounded up, so that negative and positive modifiers reach about
    // equally far. For a flat block it is the alpha itself, and table 13, which contains a 0
    // modifier, then reproduces it exactly.
    const int base = (*lo + *hi + 1) / 2;
    std::uint64_t best = 0;
    long bestError = std::numeric_limits<long>::max();
    for (int t = 0; t < 16; ++t) {
        // Entries 7 and 3 are the table's largest and smallest, so span is the reach at multiplier
        // 1. The guess is the range divided by it, rounded up, and its neighbours are tried too.
        // Alpha from 0 to 255 with table 0 has span 29 and guess 9, so 8, 9 and 10 are tested. A
        // flat block guesses 0, which is raised to 1.
        const int span = kAlphaModifiers[t][7] - kAlphaModifiers[t][3];
        const int guess = std::clamp((*hi - *lo + span - 1) / std::max(1, span), 1, 15);
        for (int mult = std::max(1, guess - 1); mult <= std::min(15, guess + 1); ++mult) {
            std::uint64_t block = std::uint64_t(base) << 56 | std::uint64_t(mult) << 52 | std::uint64_t(t) << 48;
            long error = 0;
            for (int x = 0; x < 4; ++x)
                for (int y = 0; y < 4; ++y) {
                    const int a = alpha[static_cast<std::size_t>(y * 4 + x)];
                    int pick = 0, pickError = std::numeric_limits<int>::max();
                    for (int i = 0; i < 8; ++i) {
                        const int e = sq(clamp255(base + kAlphaModifiers[t][i] * mult) - a);
                        if (e < pickError) {
                            pickError = e;
                            pick = i;
                        }
                    }
                    error += pickError;
                    block |= std::uint64_t(pick) << (45 - 3 * (x * 4 + y));
                }
            if (error < bestError) {
                bestError = error;
                best = block;
            }
        }
    }
    return best;
}

// Premultiplied RGBA halved (a box of two by two, edges repeated).
std::vector<std::uint8_t> halve(const std::vector<std::uint8_t>& px, int w, int h, int& nw, int& nh) {
    // Halves each side but not below 1, the same rule by which parse and encode step from level to
    // level. An odd side drops its last column or row: width 5 becomes 2 and reads columns 0 to 3.
    nw = std::max(1, w / 2);
    nh = std::max(1, h / 2);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(nw) * static_cast<std::size_t>(nh) * 4);
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x)
            for (int k = 0; k < 4; ++k) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        // The clamp matters once a side has shrunk to 1: the second sample then
                        // repeats the first, and the divisor of 4 stays right.
                        const int sx = std::min(w - 1, x * 2 + dx), sy = std::min(h - 1, y * 2 + dy);
                        sum += px[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(sx)) * 4 + static_cast<std::size_t>(k)];
                    }
                out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(nw) + static_cast<std::size_t>(x)) * 4 + static_cast<std::size_t>(k)] =
                    static_cast<std::uint8_t>((sum + 2) / 4);
            }
    return out;
}

// Appends the blocks row by row from the top left, as decode reads them.
void encodeLevel(const std::vector<std::uint8_t>& px, int w, int h, CompressedTexture::Format f,
                 std::vector<std::uint8_t>& out) {
    for (int by = 0; by < (h + 3) / 4; ++by)
        for (int bx = 0; bx < (w + 3) / 4; ++bx) {
            std::array<Rgb, 16> colour{};
            std::array<int, 16> alpha{};
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    // Pixels of a block that lie beyond the picture repeat the nearest edge pixel.
                    // A decoder drops them, but they take part in choosing the base colours, so
                    // copies of the edge disturb the visible pixels less than black would.
                    const int sx = std::min(w - 1, bx * 4 + x), sy = std::min(h - 1, by * 4 + y);
                    const std::uint8_t* p =
                        &px[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(sx)) * 4];
                    colour[static_cast<std::size_t>(y * 4 + x)] = {p[0], p[1], p[2]};
                    alpha[static_cast<std::size_t>(y * 4 + x)] = p[3];
                }
            std::uint8_t block[16];
            std::size_t n = 0;
            // Alpha comes first and colour last, so the colour block always occupies the final 8
            // bytes of the 8 or 16.
            if (f == CompressedTexture::Format::Etc2Rgba) {
                writeBig64(block, encodeAlphaBlock(alpha));
                n = 8;
            }
            writeBig64(block + n, encodeColourBlock(colour));
            out.insert(out.end(), block, block + n + 8);
        }
}

}  // namespace

// Checks the header, then walks the levels and copies out their blocks. Any failure sets error and
// returns nothing; on success error is left untouched. The size check must come first, because the
// header fields are then read at fixed offsets.
std::optional<CompressedTexture::Picture> CompressedTexture::parse(std::span<const std::uint8_t> bytes,
                                                                   std::string& error) {
    if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        error = "not a compressed texture file";
        return std::nullopt;
    }
    const unsigned version = unsigned(bytes[4]) | unsigned(bytes[5]) << 8;
    if (version != kVersion) {
        error = "compressed texture version " + std::to_string(version) + " is unknown";
        return std::nullopt;
    }
    if (bytes[6] != std::uint8_t(Format::Etc2Rgb) && bytes[6] != std::uint8_t(Format::Etc2Rgba)) {
        error = "compressed texture format " + std::to_string(bytes[6]) + " is unknown";
        return std::nullopt;
    }
    Picture pic;
    pic.format = static_cast<Format>(bytes[6]);
    const std::uint32_t w = readLe32(&bytes[8]), h = readLe32(&bytes[12]);
    // Bounds are tested while the sides are still unsigned, before the casts to int and before any
    // level size is computed from them.
    if (w < 1 || h < 1 || w > std::uint32_t(kMaxSide) || h > std::uint32_t(kMaxSide)) {
        error = "compressed texture size " + std::to_string(w) + "x" + std::to_string(h) + " is out of bounds";
        return std::nullopt;
    }
    pic.width = static_cast<int>(w);
    pic.height = static_cast<int>(h);
    const int levels = bytes[7];
    // A file may carry fewer levels than the full chain but not more: an 8 x 8 picture allows 1 to
    // 4.
    if (levels < 1 || levels > fullChain(pic.width, pic.height)) {
        error = "compressed texture level count " + std::to_string(levels) + " does not fit its size";
        return std::nullopt;
    }
    std::size_t at = kHeaderBytes;
    int lw = pic.width, lh = pic.height;
    for (int i = 0; i < levels; ++i) {
        const std::size_t expected = levelBytes(pic.format, lw, lh);
        // at never passes bytes.size() here, since each advance follows a check, so the unsigned
        // subtraction cannot wrap around.
        if (bytes.size() - at < 4) {
            error = "compressed texture is truncated at level " + std::to_string(i);
            return std::nullopt;
        }
        const std::uint32_t count = readLe32(&bytes[at]);
        at += 4;
        // The stored count must equal the size derived from the level's dimensions. Later code
        // relies on this when it indexes blocks by position.
        if (count != expected) {
            error = "compressed texture level " + std::to_string(i) + " holds " + std::to_string(count) +
                    " bytes, not " + std::to_string(expected);
            return std::nullopt;
        }
        if (bytes.size() - at < expected) {
            error = "compressed texture is truncated at level " + std::to_string(i);
            return std::nullopt;
        }
        Level level;
        level.width = lw;
        level.height = lh;
        level.blocks.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            bytes.begin() + static_cast<std::ptrdiff_t>(at + expected));
        at += expected;
        pic.levels.push_back(std::move(level));
        lw = std::max(1, lw / 2);
        lh = std::max(1, lh / 2);
    }
    // Bytes left over after the last level also fail the file.
    if (at != bytes.size()) {
        error = "compressed texture has " + std::to_string(bytes.size() - at) + " bytes after its last level";
        return std::nullopt;
    }
    return pic;
}

std::vector<std::uint8_t> CompressedTexture::encode(const BitmapData& picture, Format format, bool mipLevels) {
    // An empty picture is encoded as 1 x 1, since getPixel32 returns 0 outside it, and a side
    // above kMaxSide is cut off rather than scaled.
    const int w = std::clamp(picture.width(), 1, kMaxSide), h = std::clamp(picture.height(), 1, kMaxSide);
    // Premultiplied, as the file holds it.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = picture.getPixel32(x, y);
            // The RGB format has no alpha to store, so pixels count as opaque and the products
            // below leave the colour unchanged. For RGBA, colour 200 at alpha 128 becomes (25600 +
            // 127) / 255 = 100.
            const unsigned a = format == Format::Etc2Rgb ? 255 : c >> 24;
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
            p[0] = static_cast<std::uint8_t>((((c >> 16) & 0xFF) * a + 127) / 255);
            p[1] = static_cast<std::uint8_t>((((c >> 8) & 0xFF) * a + 127) / 255);
            p[2] = static_cast<std::uint8_t>(((c & 0xFF) * a + 127) / 255);
            p[3] = static_cast<std::uint8_t>(a);
        }
    const int levels = mipLevels ? fullChain(w, h) : 1;
    std::vector<std::uint8_t> out(kMagic, kMagic + 4);
    out.push_back(static_cast<std::uint8_t>(kVersion & 0xFF));
    out.push_back(static_cast<std::uint8_t>(kVersion >> 8));
    out.push_back(static_cast<std::uint8_t>(format));
    out.push_back(static_cast<std::uint8_t>(levels));
    appendLe32(out, static_cast<std::uint32_t>(w));
    appendLe32(out, static_cast<std::uint32_t>(h));
    int lw = w, lh = h;
    for (int i = 0; i < levels; ++i) {
        // Each level is preceded by its byte count, which parse compares with its own calculation.
        // Both sides must go on using levelBytes.
        appendLe32(out, static_cast<std::uint32_t>(levelBytes(format, lw, lh)));
        encodeLevel(px, lw, lh, format, out);
        if (i + 1 < levels) {
            int nw = 0, nh = 0;
            // Each level is halved from the uncompressed pixels of the one before, so compression
            // errors do not add up down the chain. Averaging premultiplied values also keeps the
            // colour of transparent pixels from bleeding into visible ones.
            px = halve(px, lw, lh, nw, nh);
            lw = nw;
            lh = nh;
        }
    }
    return out;
}

// Expands one level to width * height * 4 bytes of RGBA, with colour still premultiplied if it was
// stored so. A block buffer of the wrong length gives an empty vector.
std::vector<std::uint8_t> CompressedTexture::decode(const Level& level, Format format) {
    const int w = level.width, h = level.height;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    const std::size_t bb = blockBytes(format);
    if (level.blocks.size() != levelBytes(format, w, h)) return {};
    std::size_t at = 0;
    std::array<Rgb, 16> colour{};
    std::array<int, 16> alpha{};
    for (int by = 0; by < (h + 3) / 4; ++by)
        for (int bx = 0; bx < (w + 3) / 4; ++bx, at += bb) {
            // Resets alpha to opaque for each block, which is what the RGB format keeps. RGBA then
            // overwrites all 16 entries.
            alpha.fill(255);
            if (format == Format::Etc2Rgba) decodeAlphaBlock(readBig64(&level.blocks[at]), alpha);
            decodeColourBlock(readBig64(&level.blocks[at + bb - 8]), colour);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    const int px_ = bx * 4 + x, py = by * 4 + y;
                    // Blocks at the right and bottom edges may reach past the level; those pixels
                    // are padding and have no place in the output.
                    if (px_ >= w || py >= h) continue;
                    std::uint8_t* p = &px[(static_cast<std::size_t>(py) * static_cast<std::size_t>(w) + static_cast<std::size_t>(px_)) * 4];
                    const auto i = static_cast<std::size_t>(y * 4 + x);
                    // As the context decodes: colour and alpha each as stored.
                    p[0] = static_cast<std::uint8_t>(colour[i][0]);
                    p[1] = static_cast<std::uint8_t>(colour[i][1]);
                    p[2] = static_cast<std::uint8_t>(colour[i][2]);
                    p[3] = static_cast<std::uint8_t>(alpha[i]);
                }
        }
    return px;
}

// Fills the texture's levels, handing the blocks over as they are when gpuDecodeAllowed is set and
// the context has ETC2, and decoding them here otherwise. It stops at the first refused level, so
// after false the texture may be partly filled. upload runs it at creation and again from the
// restore callback.
bool CompressedTexture::uploadInto(ConcreteTexture& texture, const Picture& picture) {
    RenderContext* ctx = RenderContext::current();
    if (ctx == nullptr) return false;
    // A texture without mip mapping takes the base level alone, however many the file holds.
    const std::size_t count = texture.mipMapping() ? picture.levels.size() : 1;
    const bool onGpu = gpuDecodeAllowed && ctx->hasEtc2();
    const unsigned glFormat = picture.format == Format::Etc2Rgb ? kGlEtc2Rgb : kGlEtc2Rgba;
    for (std::size_t i = 0; i < count; ++i) {
        const Level& l = picture.levels[i];
        const int level = static_cast<int>(i);
        const bool ok = onGpu ? texture.uploadCompressedLevel(level, glFormat, l.width, l.height, l.blocks)
                              : texture.uploadLevel(level, l.width, l.height, decode(l, picture.format));
        if (!ok) return false;
    }
    return true;
}

std::shared_ptr<ConcreteTexture> CompressedTexture::upload(std::span<const std::uint8_t> bytes, double scale,
                                                           bool mipMaps, std::string& error) {
    // Parsing comes before the context check, so a malformed file is reported as such even when
    // there is no context.
    std::optional<Picture> parsed = parse(bytes, error);
    if (!parsed) return nullptr;
    RenderContext* ctx = RenderContext::current();
    if (ctx == nullptr) {
        error = "no drawing context for a compressed texture";
        return nullptr;
    }
    if (parsed->width > ctx->maxTextureSize() || parsed->height > ctx->maxTextureSize()) {
        error = "compressed texture is larger than the context's largest texture";
        return nullptr;
    }
    // Shared ownership lets the restore callback keep the blocks after this function returns. The
    // callback gets the texture as an argument instead of capturing its pointer, which would make
    // the texture own itself.
    auto picture = std::make_shared<const Picture>(std::move(*parsed));
    // Mip mapping needs the chain complete down to 1 x 1. An 8 x 4 file with 3 of its 4 levels is
    // therefore shown without mip maps, even when they were asked for.
    const bool mips = mipMaps && static_cast<int>(picture->levels.size()) == fullChain(picture->width, picture->height);
    // A scale that is zero, negative or NaN falls back to 1.
    auto texture = std::make_shared<ConcreteTexture>(picture->width, picture->height, scale > 0 ? scale : 1, mips);
    if (!uploadInto(*texture, *picture)) {
        error = "the context refused the compressed texture";
        return nullptr;
    }
    // The blocks stay with the texture to come back after a lost context.
    texture->setOnRestore([picture](ConcreteTexture& t) { uploadInto(t, *picture); });
    return texture;
}

}  // namespace pf::gpu
