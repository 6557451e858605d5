#pragma once
// LessonArt: the drawings of the lesson movies, made with the classic list's
// vector drawing on the 1280 × 640 design stage: the sky and the road, the
// banner, the cards (the writing grid with a letter drawn stroke by stroke,
// the picture of a syllable's word, the syllable with its tone mark), and
// the speaking figure.
//
// The figure is one body (face, belly, feet) and four parts that move: its
// head's hair and ears, its mouth, its arms and its eyes. Each part has a
// few poses, and a pose symbol holds them as its frames (frame 1 the resting
// pose), so that a timeline shows a pose by fixing that symbol's frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/classic/Bitmap.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/Shape.h"
#include "platform/classic/Sprite.h"
#include "platform/classic/TextField.h"
#include "platform/gpu/TextFit.h"

namespace lessons::art {

inline constexpr double kStageWidth = 1280;
inline constexpr double kStageHeight = 640;

// The look's palette.
inline constexpr std::uint32_t kSkyTop = 0x8FD3F4;
inline constexpr std::uint32_t kSkyBottom = 0x6CC3F0;
inline constexpr std::uint32_t kGrass = 0x8ED16F;
inline constexpr std::uint32_t kGrassDark = 0x5DAE48;
inline constexpr std::uint32_t kOrange = 0xFF9F1C;
inline constexpr std::uint32_t kYellow = 0xFFD23F;
inline constexpr std::uint32_t kRed = 0xEF476F;
inline constexpr std::uint32_t kBlue = 0x3A86FF;
inline constexpr std::uint32_t kBlueDark = 0x2A5DB0;
inline constexpr std::uint32_t kText = 0x4A3728;

std::shared_ptr<pf::classic::Sprite> background();
// A round banner across the top, for the lesson's name (bannerInside()).
std::shared_ptr<pf::classic::Sprite> banner();
pf::gpu::FitArea bannerInside();
// A rounded card with a soft shadow, its top left at (x, y).
std::shared_ptr<pf::classic::Sprite> card(double x, double y, double w, double h, std::uint32_t fill,
                                          std::uint32_t outline);
// The inside of that card's outline, where a text on it may go; and the
// part of it below `top` (a strip under a picture) whose round ends stay
// inside the card's corners.
pf::gpu::FitArea cardInside(double x, double y, double w, double h);
pf::gpu::FitArea cardInsideBelow(double x, double y, double w, double h, double top);
// A text as pf::gpu::TextFit set it inside its card: the picture of its
// ink in `colour`, at its place, named by the text it shows.
std::shared_ptr<pf::classic::Bitmap> fittedText(const std::string& text, const pf::gpu::TextFit::Result& fitted,
                                                std::uint32_t colour);
std::shared_ptr<pf::classic::TextField> text(const std::string& s, double size, std::uint32_t colour, double x,
                                             double y, double width, bool bold = true);
// A syllable in pinyin with the mark of its tone (1 to 4; 0 none) drawn
// over its vowel as a school book prints it, centred in a box of `width`.
std::shared_ptr<pf::classic::Sprite> pinyinText(const std::string& syllable, int tone, double size,
                                                std::uint32_t colour, double x, double y, double width);
// Five-pointed stars of success, spread over a box.
std::shared_ptr<pf::classic::Sprite> stars(double x, double y, double w, double h, int count);

// ----- letters on the four-line grid -----

// One stroke of a letter: its points in writing order, on the grid's cell.
using Stroke = std::vector<std::pair<double, double>>;

// Where a syllable's letters stand on a grid card: each stroke in card
// pixels, in the order they are written, letter after letter.
struct WrittenSyllable {
    std::vector<Stroke> strokes;
    double lineTop = 0, lineGap = 0;  // the grid's four lines
    double left = 0, right = 0;
    bool known = false;  // false: the letters have no strokes; drawn as text
};
// The syllable's letters laid out in a grid of w × h.
WrittenSyllable layoutSyllable(const std::string& syllable, double w, double h);
// The four lines of the grid (three spaces, the middle one red) in a w × h card.
std::shared_ptr<pf::classic::Shape> writingGrid(const WrittenSyllable& layout, double w);
// The points of `stroke` from fraction `from` to `to` of its length, drawn.
std::shared_ptr<pf::classic::Shape> strokePiece(const Stroke& stroke, double from, double to, std::uint32_t colour,
                                                double width);

// ----- the figure -----

enum class Part { Head, Mouth, Arms, Eyes };
// The part that each part symbol of a figure with a timeline of its own
// moves: 41 the head, 42 the mouth, 43 the arms, 44 the eyes.
inline Part partOfSymbol(int symbol) {
    return symbol == 41 ? Part::Head : symbol == 42 ? Part::Mouth : symbol == 43 ? Part::Arms : Part::Eyes;
}

// The figure's body, without its moving parts, in the figure's own box
// (300 × 380, its feet on the bottom edge).
std::shared_ptr<pf::classic::Sprite> figureBody();
// How many poses a part has, and a symbol with one frame for each.
int poseCount(Part part);
std::shared_ptr<pf::classic::MovieClip> poseSymbol(Part part);
// The pose a part shows on frame `n` of a run of motion: talking, waving,
// blinking and swaying; `active` false gives the resting pose, except for
// the eyes, which always blink now and then. Poses count from 1 (the
// symbol's frames).
int poseAt(Part part, int n, bool active);

}  // namespace lessons::art
