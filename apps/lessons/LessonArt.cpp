// The drawings of the lesson movies.
#include "lessons/LessonArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>

#include "LessonLetters.h"
#include "Pinyin.h"
#include "movies/MovieLabel.h"
#include "platform/classic/Bitmap.h"
#include "platform/classic/GradientBox.h"
#include "platform/gpu/BitmapData.h"
#include "platform/io/Files.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Value.h"

namespace lessons::art {

namespace {

using pf::classic::Graphics;
using pf::classic::Shape;
using pf::classic::Sprite;

constexpr double kPi = std::numbers::pi;

// The figure's colours: a warm orange body, a light face, brown lines.
constexpr std::uint32_t kBody = kOrange;
constexpr std::uint32_t kBodyLine = 0xC86A00;
constexpr std::uint32_t kFace = 0xFFE4BC;
constexpr std::uint32_t kFaceLine = 0xD9955B;
constexpr std::uint32_t kHair = 0x7A4A24;
constexpr std::uint32_t kDark = 0x3B2A20;
constexpr std::uint32_t kMouth = 0xB23A48;
constexpr std::uint32_t kTongue = 0xFF8FA3;

// Takes a centre and two radii and turns them into the corner and full size that drawEllipse
// wants: a centre of 150 with a radius of 104 starts at 46 and is 208 wide. Without a line width
// there is no outline. The line style is switched off again at the end, so the next shape on the
// same Graphics does not inherit it.
void ellipse(Graphics& g, double cx, double cy, double rx, double ry, std::uint32_t fill, std::uint32_t line = 0,
             double lineWidth = 0, double alpha = 1) {
    if (lineWidth > 0) g.lineStyle(lineWidth, line);
    else g.lineStyle(-1);
    g.beginFill(fill, alpha);
    g.drawEllipse(cx - rx, cy - ry, 2 * rx, 2 * ry);
    g.endFill();
    g.lineStyle(-1);
}

void roundRect(Graphics& g, double x, double y, double w, double h, std::uint32_t fill, std::uint32_t line = 0,
               double lineWidth = 0, double alpha = 1) {
    // drawRoundRect takes the corner's full width and height, not its radius. The 560 by 64 banner
    // passes 32 and gets corners of radius 16, and cardInside counts on that same quarter.
    const double corner = std::min(w, h) / 2;  // a radius of a quarter of the short side
    if (lineWidth > 0) g.lineStyle(lineWidth, line);
    else g.lineStyle(-1);
    g.beginFill(fill, alpha);
    g.drawRoundRect(x, y, w, h, corner, corner);
    g.endFill();
    g.lineStyle(-1);
}

// ----- the letters' strokes, as the writing list has them -----

struct LetterShape {
    std::vector<Stroke> strokes;
    // The horizontal reach of the stroke points within the cell. layoutSyllable sets letters side
    // by side by this reach, not by the cell's width.
    double minX = 0, maxX = 0;
};

// The values here stand when the JSON leaves them out. The four writing lines are 104 apart by
// default, and strokes and lines share the same cell coordinates.
struct LetterTable {
    double cell = 390;
    std::array<double, 4> lines{39, 143, 247, 351};
    std::map<std::string, LetterShape> letters;
};

// Parsed once, on the first call, and kept for the rest of the run. If the JSON does not parse,
// the table keeps its default lines and has no letters, so layoutSyllable reports every syllable
// as not known but can still lay out the grid.
const LetterTable& letterTable() {
    static const LetterTable table = [] {
        LetterTable t;
        const auto parsed = pf::Json::parse(kLessonLettersJson);
        if (!parsed) return t;
        if (parsed->get("cell").isNumber()) t.cell = parsed->get("cell").toNumber();
        // Lines are taken only as a full set of four; with another count the defaults stay, since
        // layoutSyllable reads the first and the last by index.
        if (auto lines = parsed->get("lines").asArray(); lines && lines->length() == 4)
            for (std::size_t i = 0; i < 4; ++i) t.lines[i] = lines->get(i).toNumber();
        auto list = parsed->get("letters").asArray();
        for (std::size_t i = 0; list && i < list->length(); ++i) {
            const pf::Value entry = list->get(i);
            LetterShape shape;
            // The reach starts inside out, from the cell's right edge to 0, so the first point
            // within the cell sets both ends.
            shape.minX = t.cell;
            shape.maxX = 0;
            auto strokes = entry.get("strokes").asArray();
            for (std::size_t s = 0; strokes && s < strokes->length(); ++s) {
                Stroke stroke;
                auto points = strokes->get(s).asArray();
                for (std::size_t p = 0; points && p < points->length(); ++p) {
                    auto xy = points->get(p).asArray();
                    // An entry that is not a pair is left out and the stroke joins its neighbours
                    // directly.
                    if (!xy || xy->length() != 2) continue;
                    const double x = xy->get(0).toNumber(), y = xy->get(1).toNumber();
                    stroke.emplace_back(x, y);
                    shape.minX = std::min(shape.minX, x);
                    shape.maxX = std::max(shape.maxX, x);
                }
                if (!stroke.empty()) shape.strokes.push_back(std::move(stroke));
            }
            // A letter without strokes is not entered, so looking it up fails just as for an
            // unlisted one. A letter listed twice keeps its later shape.
            if (!shape.strokes.empty()) t.letters[entry.get("letter").toString()] = std::move(shape);
        }
        return t;
    }();
    return table;
}

// Only lays the path; the caller sets fill and line. Eleven points, 36 degrees apart from straight
// up, alternate between the full radius and 0.45 of it. The last one falls on the first and closes
// the outline.
void starPath(Graphics& g, double cx, double cy, double r) {
    for (int k = 0; k <= 10; ++k) {
        const double a = -kPi / 2 + k * kPi / 5;
        const double rr = k % 2 == 0 ? r : r * 0.45;
        const double x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
        if (k == 0) g.moveTo(x, y);
        else g.lineTo(x, y);
    }
}

// ----- the figure's parts -----

std::shared_ptr<Sprite> headPose(int pose) {
    // Pose 1 is upright, 2 and 3 lean one way, 4 and 5 the other. Here only the ears and the hair
    // belong to the head part, as figureBody draws the head itself.
    static constexpr std::array<double, 5> kAngles = {0, -7, -14, 7, 14};
    const double angle = kAngles[static_cast<std::size_t>(std::clamp(pose, 1, 5) - 1)];
    auto s = std::make_shared<Sprite>();
    // Round ears at the top of the head, lifting a little with the sway.
    auto ears = std::make_shared<Shape>();
    // Both ears rise by the same amount whichever way the head leans: 14 degrees gives 2.8 units.
    const double lift = std::abs(angle) / 5;
    for (double x : {64.0, 236.0}) {
        ellipse(ears->graphics(), x, 78 - lift, 30, 30, kFace, kFaceLine, 6);
        ellipse(ears->graphics(), x, 78 - lift, 15, 15, 0xFFB7C5);
    }
    s->addChild(ears);
    // A curl of hair on top, swaying from its root.
    auto tuft = std::make_shared<Shape>();
    Graphics& g = tuft->graphics();
    // The three strands all start at the shape's own origin, and the shape is then moved to the
    // top of the head. Rotation turns about that origin, so drawing them at their final place
    // would swing the hair around the figure's corner.
    g.lineStyle(10, kHair);
    g.moveTo(0, 0);
    g.curveTo(-6, -30, 16, -42);
    g.moveTo(0, 0);
    g.curveTo(14, -22, 34, -20);
    g.moveTo(0, 0);
    g.curveTo(-20, -18, -30, -8);
    g.lineStyle(-1);
    tuft->setX(150);
    tuft->setY(54);
    tuft->setRotation(angle);
    s->addChild(tuft);
    return s;
}

// Poses 2 to 4 are the open mouths; any other number falls to the closed smile, which is also the
// resting pose 1.
std::shared_ptr<Sprite> mouthPose(int pose) {
    auto s = std::make_shared<Sprite>();
    Graphics& g = s->graphics();
    const double cx = 150, cy = 200;
    switch (pose) {
        case 2:  // open a little
            ellipse(g, cx, cy, 17, 11, kMouth, kDark, 4);
            ellipse(g, cx, cy + 5, 9, 4, kTongue);
            break;
        case 3:  // wide open: "a"
            ellipse(g, cx, cy + 4, 24, 19, kMouth, kDark, 4);
            ellipse(g, cx, cy + 13, 13, 6, kTongue);
            break;
        case 4:  // round: "o"
            ellipse(g, cx, cy + 2, 13, 16, kMouth, kDark, 4);
            break;
        default:  // a closed smile
            g.lineStyle(6, kDark);
            g.moveTo(cx - 24, cy - 6);
            // The control point lies below the curve, which passes halfway to it: with ends at 194
            // and control at 218, the smile's lowest point is at 206.
            g.curveTo(cx, cy + 18, cx + 24, cy - 6);
            g.lineStyle(-1);
            break;
    }
    return s;
}

// The hand lies 78 from the shoulder (sx, sy), and side is -1 for the left arm and 1 for the
// right, so equal degrees give mirrored arms. With 28 degrees, the right hand from (216, 262)
// comes to about (252.6, 330.9).
void arm(Graphics& g, double sx, double sy, double side, double degrees) {
    const double a = degrees * kPi / 180;
    const double hx = sx + side * 78 * std::sin(a), hy = sy + 78 * std::cos(a);
    // The outline is a wide dark line with a narrower one over it, which leaves 5 units of dark on
    // each side. The order matters, and so does drawing the hand last, over the arm's end.
    g.lineStyle(30, kBodyLine);
    g.moveTo(sx, sy);
    g.lineTo(hx, hy);
    g.lineStyle(20, kBody);
    g.moveTo(sx, sy);
    g.lineTo(hx, hy);
    g.lineStyle(-1);
    ellipse(g, hx, hy, 19, 19, kFace, kFaceLine, 5);
}

std::shared_ptr<Sprite> armsPose(int pose) {
    // Left and right arm, in degrees out from hanging straight down.
    static constexpr std::array<std::pair<double, double>, 7> kAngles = {
        {{28, 28}, {28, 105}, {28, 125}, {28, 145}, {28, 162}, {140, 140}, {28, 88}}};
    // Poses 2 to 5 lift only the right arm, step by step, for the wave. A pose outside 1 to 7 is
    // brought to the nearest one instead of reading past the table.
    const auto [left, right] = kAngles[static_cast<std::size_t>(std::clamp(pose, 1, 7) - 1)];
    auto s = std::make_shared<Sprite>();
    // The shoulders stand 66 to either side of the figure's middle line at 150.
    arm(s->graphics(), 84, 262, -1, left);
    arm(s->graphics(), 216, 262, 1, right);
    return s;
}

std::shared_ptr<Sprite> eyesPose(int pose) {
    auto s = std::make_shared<Sprite>();
    Graphics& g = s->graphics();
    // Looking aside moves the pupil and its highlight by 7 units; the white of the eye stays where
    // it is.
    const double look = pose == 2 ? -7 : pose == 3 ? 7 : 0;
    for (double cx : {110.0, 190.0}) {
        const double cy = 142;
        // A closed eye is one curve, and the rest of the loop must be skipped or the open eye
        // would be drawn over it.
        if (pose == 5) {  // closed
            g.lineStyle(6, kDark);
            g.moveTo(cx - 18, cy);
            g.curveTo(cx, cy + 14, cx + 18, cy);
            g.lineStyle(-1);
            continue;
        }
        ellipse(g, cx, cy, 21, 25, 0xFFFFFF, kDark, 4);
        ellipse(g, cx + look, cy + 3, 12, 13, kDark);
        ellipse(g, cx + look + 4, cy - 3, 4.5, 4.5, 0xFFFFFF);
        if (pose == 4) {  // half closed: the lid over the top half
            g.lineStyle(4, kDark);
            // The lid has the colour of figureBody's face and comes after the pupil, so it hides
            // the upper part of it.
            g.beginFill(kFace);
            g.moveTo(cx - 23, cy);
            g.curveTo(cx, cy - 40, cx + 23, cy);
            g.lineTo(cx - 23, cy);
            g.endFill();
            g.lineStyle(-1);
        }
    }
    return s;
}

// ----- the figure as the pack draws it -----

// The figure's parts as pictures, each in its box of the figure's 400 × 520
// frame ("assets/lessonart/figure.json"); none when the pack has not all.
struct FigurePart {
    std::shared_ptr<pf::gpu::BitmapData> picture;
    // The picture's top left corner in the 400 × 520 frame.
    double x = 0, y = 0;
};
// The frame's height of 520 becomes 380, a factor of about 0.731. Its width becomes about 292.3,
// so kPictureLeft is about 3.85 and centres it in a box 300 wide.
constexpr double kPictureScale = 380.0 / 520;  // the frame in the figure's box
constexpr double kPictureLeft = (300 - 400 * kPictureScale) / 2;

// Loaded once and then kept, an empty result included, so files that appear later are not picked
// up. The map holds either all six parts or none: figureBody and poseSymbol test only whether it
// is empty, and picturePose looks names up without checking.
const std::map<std::string, FigurePart>& figurePictures() {
    static const std::map<std::string, FigurePart> parts = [] {
        std::map<std::string, FigurePart> out;
        const auto& files = pf::io::Files::instance();
        const auto index = files.read(pf::io::Root::Application, "assets/lessonart/figure.json");
        if (!index) return out;
        const auto boxes = pf::Json::parse(std::string(index->begin(), index->end()));
        for (const char* name : {"body", "head", "eyes", "mouth", "arm_left", "arm_right"}) {
            auto box = boxes ? boxes->get(name).asArray() : nullptr;
            const auto bytes = files.read(pf::io::Root::Application, std::string("assets/lessonart/figure_") + name + ".png");
            auto picture = bytes ? pf::gpu::BitmapData::decode(*bytes) : nullptr;
            // One missing box or undecodable picture drops those already loaded too, so that drawn
            // and pictured parts never mix in one figure.
            if (!box || box->length() != 4 || !picture) return std::map<std::string, FigurePart>{};
            out[name] = {picture, box->get(0).toNumber(), box->get(1).toNumber()};
        }
        return out;
    }();
    return parts;
}

// A part turned by `degrees` and stretched about the point (px, py) of the
// figure's frame, set into the figure's box.
std::shared_ptr<Sprite> picturePart(const FigurePart& part, double px, double py, double degrees = 0, double sx = 1,
                                    double sy = 1, double dx = 0) {
    // The picture is shifted back by the pivot and the sprite around it is moved forward by the
    // same amount. At rest the two cancel and the part stands in its box, while rotation and
    // stretching happen about (px, py). dx moves the finished part sideways, in frame units.
    auto picture = std::make_shared<pf::classic::Bitmap>(part.picture);
    picture->setX(part.x - px);
    picture->setY(part.y - py);
    auto pivot = std::make_shared<Sprite>();
    pivot->addChild(picture);
    pivot->setX(px + dx);
    pivot->setY(py);
    pivot->setRotation(degrees);
    pivot->setScaleX(sx);
    pivot->setScaleY(sy);
    auto frame = std::make_shared<Sprite>();
    frame->addChild(pivot);
    // Scaling comes in an outer sprite, so pivots and offsets can be given in the frame's own
    // units. The pivot x of 200 lands on 150, the middle line of the drawn figure. No y is needed,
    // as the scaled height starts at 0.
    frame->setScaleX(kPictureScale);
    frame->setScaleY(kPictureScale);
    frame->setX(kPictureLeft);
    return frame;
}

// Makes each pose by turning or stretching a single picture, with the same pose numbers as the
// drawn parts. The map must be the filled one from figurePictures, since at() throws on a missing
// name.
std::shared_ptr<Sprite> picturePose(const std::map<std::string, FigurePart>& parts, Part part, int pose) {
    switch (part) {
        case Part::Head: {
            static constexpr std::array<double, 5> kAngles = {0, -2.5, -5, 2.5, 5};
            return picturePart(parts.at("head"), 200, 300, kAngles[static_cast<std::size_t>(std::clamp(pose, 1, 5) - 1)]);
        }
        case Part::Mouth: {
            // Width and height factors about the mouth's centre: pose 1 presses it flat to 0.3 of
            // its height, 3 shows it full size, 4 narrows it to a round shape.
            static constexpr std::array<std::pair<double, double>, 4> kShapes = {{{1, 0.3}, {0.9, 0.65}, {1, 1}, {0.62, 0.9}}};
            const auto [sx, sy] = kShapes[static_cast<std::size_t>(std::clamp(pose, 1, 4) - 1)];
            return picturePart(parts.at("mouth"), 200, 236, 0, sx, sy);
        }
        case Part::Eyes: {
            // A blink squashes the eyes about their centre line, to half height and then to 0.12.
            // The look aside of 3 frame units is about 2.2 in the figure's box.
            const double sy = pose == 4 ? 0.5 : pose == 5 ? 0.12 : 1;
            const double dx = pose == 2 ? -3 : pose == 3 ? 3 : 0;
            return picturePart(parts.at("eyes"), 200, 178, 0, 1, sy, dx);
        }
        case Part::Arms: {
            static constexpr std::array<std::pair<double, double>, 7> kAngles = {
                {{0, 0}, {0, -70}, {0, -95}, {0, -120}, {0, -140}, {100, -100}, {0, -50}}};
            // The two arms turn in opposite senses: the left rises with positive degrees, the
            // right with negative ones, and 0 leaves an arm as its picture shows it.
            const auto [left, right] = kAngles[static_cast<std::size_t>(std::clamp(pose, 1, 7) - 1)];
            auto both = std::make_shared<Sprite>();
            both->addChild(picturePart(parts.at("arm_left"), 136, 322, left));
            both->addChild(picturePart(parts.at("arm_right"), 264, 322, right));
            return both;
        }
    }
    return std::make_shared<Sprite>();
}

}  // namespace

std::shared_ptr<Sprite> background() {
    auto s = std::make_shared<Sprite>();
    Graphics& g = s->graphics();
    // The quarter turn of the box runs the gradient down the stage instead of across it.
    pf::classic::GradientBox box{kStageWidth, kStageHeight, kPi / 2, 0, 0};
    g.beginGradientFill(Graphics::GradientType::Linear, {kSkyTop, kSkyBottom}, {1, 1}, {0, 255}, box);
    g.drawRect(0, 0, kStageWidth, kStageHeight);
    g.endFill();
    // A few clouds.
    for (auto [x, y, k] : {std::array<double, 3>{180, 80, 1.0}, {640, 56, 0.8}, {930, 120, 0.9}}) {
        // Each cloud is three overlapping ellipses whose sizes and offsets all scale with k, so it
        // keeps its form at each size.
        ellipse(g, x, y, 60 * k, 26 * k, 0xFFFFFF, 0, 0, 0.9);
        ellipse(g, x - 34 * k, y + 6 * k, 36 * k, 20 * k, 0xFFFFFF, 0, 0, 0.9);
        ellipse(g, x + 36 * k, y + 4 * k, 40 * k, 22 * k, 0xFFFFFF, 0, 0, 0.9);
    }
    // Two soft hills of grass.
    ellipse(g, 260, 700, 520, 150, kGrassDark);
    // The hills are centred below the 640 high stage and only their tops show: this one reaches up
    // to 550. They come after the sky and the clouds and cover them.
    ellipse(g, 1010, 720, 620, 170, kGrass);
    ellipse(g, 420, 730, 560, 140, kGrass);
    return s;
}

namespace {

// The 280 is half of kBannerW and centres the banner, from 360 to 920 on a stage 1280 wide; the
// two must change together. banner and bannerInside both use these numbers, so the text area stays
// on the drawn card.
constexpr double kBannerX = kStageWidth / 2 - 280, kBannerY = 12, kBannerW = 560, kBannerH = 64;
// A card's outline is this wide, centred on its edge.
constexpr double kCardLine = 6;

}  // namespace

std::shared_ptr<Sprite> banner() { return card(kBannerX, kBannerY, kBannerW, kBannerH, kOrange, 0xC86A00); }

pf::gpu::FitArea bannerInside() { return cardInside(kBannerX, kBannerY, kBannerW, kBannerH); }

pf::gpu::FitArea cardInside(double x, double y, double w, double h) {
    // roundRect's corners have a quarter of the short side as radius.
    const double inset = kCardLine / 2;
    // Half the outline lies inside the edge, so the area shrinks by 3 on each side and the corner
    // radius by 3 as well. The banner at (360, 12) gives 363, 15, 554 by 58, with radius 13. The
    // radius stops at 0 for very small cards.
    return {x + inset, y + inset, w - 2 * inset, h - 2 * inset, std::max(0.0, std::min(w, h) / 4 - inset)};
}

// The part of the card's inside from `top` down, where `top` is in the same coordinates as y, not
// relative to the card. A `top` below the inside gives a height of 0.
pf::gpu::FitArea cardInsideBelow(double x, double y, double w, double h, double top) {
    const pf::gpu::FitArea all = cardInside(x, y, w, h);
    const double height = std::max(0.0, all.y + all.height - top);
    const double radius = height / 2;
    // The strip's round ends share the centres' line of the card's corners,
    // so they stay inside them.
    const double side = std::max(0.0, all.radius - radius);
    // For a 200 by 160 card at the origin the inside is 3, 3, 194 by 154 with radius 37. With
    // `top` at 117 the strip is 40 high with radius 20, so it moves in by 17 and becomes 20, 117,
    // 160 by 40. Its round end is centred at x = 40, as the card's corner is.
    return {all.x + side, top, std::max(0.0, all.width - 2 * side), height, std::min(radius, all.radius)};
}

std::shared_ptr<pf::classic::Bitmap> fittedText(const std::string& text, const pf::gpu::TextFit::Result& fitted,
                                                std::uint32_t colour) {
    // At least one pixel each way, so a text without ink still gives a bitmap.
    auto ink = std::make_shared<pf::gpu::BitmapData>(std::max(1, static_cast<int>(fitted.ink.width)),
                                                     std::max(1, static_cast<int>(fitted.ink.height)));
    if (fitted.bitmap) {
        const auto& from = fitted.bitmap->pixels();
        auto& to = ink->pixels();
        // Takes only the alpha from the fitted text and puts `colour` in the other three bytes.
        // The pixels are copied in one run without regard to rows, so the fitted bitmap must be as
        // wide as its ink or the rows would slip. The double bound keeps the copy within the
        // shorter buffer.
        for (std::size_t i = 0; i + 3 < from.size() && i + 3 < to.size(); i += 4) {
            to[i] = static_cast<std::uint8_t>(colour >> 16);
            to[i + 1] = static_cast<std::uint8_t>(colour >> 8);
            to[i + 2] = static_cast<std::uint8_t>(colour);
            to[i + 3] = from[i + 3];
        }
    }
    auto picture = std::make_shared<pf::classic::Bitmap>(ink);
    picture->setName(text);
    picture->setX(fitted.ink.x);
    picture->setY(fitted.ink.y);
    return picture;
}

std::shared_ptr<Sprite> card(double x, double y, double w, double h, std::uint32_t fill, std::uint32_t outline) {
    auto s = std::make_shared<Sprite>();
    // The shadow comes first, so the card covers all but the edge that shows below and to the
    // right.
    roundRect(s->graphics(), x + 2, y + 9, w, h, 0x1E3A5F, 0, 0, 0.18);
    // The width of 6 must match kCardLine, from which cardInside works out the free area.
    roundRect(s->graphics(), x, y, w, h, fill, outline, 6);
    return s;
}

std::shared_ptr<pf::classic::TextField> text(const std::string& s, double size, std::uint32_t colour, double x,
                                             double y, double width, bool bold) {
    auto field = movies::label(s, size, y, width, colour, bold);
    // The label call takes no x, so the field is moved afterwards.
    field->setX(x);
    return field;
}

// Splits the syllable into characters, measures a text field for each, then sets them in a row
// centred in `width` and draws the tone mark over its vowel. A row wider than `width` sticks out
// equally on both sides.
std::shared_ptr<Sprite> pinyinText(const std::string& syllable, int tone, double size, std::uint32_t colour, double x,
                                   double y, double width) {
    auto s = std::make_shared<Sprite>();
    // The letters one by one ("ü" as one, "i" without its dot under a mark),
    // so that the mark stands over its vowel.
    const std::string plainText = pinyin::withTone(syllable, 0);
    // This is compared with positions in `chars`, not with bytes; an index that matches none of
    // them draws no mark.
    const std::size_t marked = pinyin::toneMarkIndex(syllable, tone);
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < plainText.size();) {
        // A lead byte of the form 110xxxxx starts a two-byte UTF-8 character; anything else is
        // taken as one byte. "lü" is the bytes 6C C3 BC and becomes "l" and "ü".
        const std::size_t n = (static_cast<unsigned char>(plainText[i]) & 0xE0) == 0xC0 ? 2 : 1;
        chars.push_back(plainText.substr(i, n));
        i += n;
    }
    std::vector<std::shared_ptr<pf::classic::TextField>> fields;
    std::vector<double> widths;
    double total = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        // "ü" as "u" with its dots drawn (the font's dots read as a bar).
        const std::string shown = i == marked && chars[i] == "i" ? "\xC4\xB1" : chars[i] == "\xC3\xBC" ? "u" : chars[i];
        // Only the shown text is changed to "u" or the dotless i. `chars` keeps the real letter,
        // which the second pass needs to know where dots belong.
        auto field = text(shown, size, colour, 0, y, size * 2, true);
        pf::classic::TextFormat format;
        format.align = "left";
        field->setTextFormat(format);
        const double w = field->textWidth();
        fields.push_back(field);
        widths.push_back(w);
        total += w;
    }
    double at = x + (width - total) / 2;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The same 2 is taken off for the letter, the dots and the mark, so the three stay in
        // line.
        fields[i]->setX(at - 2);
        s->addChild(fields[i]);
        if (chars[i] == "\xC3\xBC") {
            Graphics& g = s->graphics();
            g.beginFill(colour);
            // With size 100 the dots stand 12 to either side of the letter's middle, 30 below y,
            // with radius 6.5.
            for (double side : {-1.0, 1.0}) g.drawCircle(at + widths[i] / 2 - 2 + side * size * 0.12, y + size * 0.3, size * 0.065);
            g.endFill();
        }
        if (i == marked) {
            const double cx = at + widths[i] / 2 - 2 + size * 0.02;
            // Over "ü" the mark sits higher to clear the dots: with size 100 it is at 9 instead of
            // 24, and the dots begin at 23.5.
            const double my = y + size * (chars[i] == "\xC3\xBC" ? 0.09 : 0.24);
            Graphics& g = s->graphics();
            g.lineStyle(size * 0.09, colour);
            // Tone 1 is a level stroke, 2 rises, 3 dips and rises; any other tone gets the falling
            // stroke of the fourth.
            switch (tone) {
                case 1:
                    g.moveTo(cx - size * 0.2, my);
                    g.lineTo(cx + size * 0.2, my);
                    break;
                case 2:
                    g.moveTo(cx - size * 0.12, my + size * 0.08);
                    g.lineTo(cx + size * 0.14, my - size * 0.1);
                    break;
                case 3:
                    g.moveTo(cx - size * 0.17, my - size * 0.1);
                    g.lineTo(cx, my + size * 0.07);
                    g.lineTo(cx + size * 0.17, my - size * 0.1);
                    break;
                default:
                    g.moveTo(cx - size * 0.14, my - size * 0.1);
                    g.lineTo(cx + size * 0.12, my + size * 0.08);
                    break;
            }
            g.lineStyle(-1);
        }
        at += widths[i];
    }
    return s;
}

std::shared_ptr<Sprite> stars(double x, double y, double w, double h, int count) {
    auto s = std::make_shared<Sprite>();
    Graphics& g = s->graphics();
    for (int k = 0; k < count; ++k) {
        // Spreads the stars from edge to edge: three over a width of 600 stand at 0, 300 and 600.
        // A single star goes to the middle, which also avoids dividing by zero. Even ones are
        // larger and higher, odd ones smaller and lower.
        const double fx = count > 1 ? static_cast<double>(k) / (count - 1) : 0.5;
        const double cx = x + w * fx, cy = y + h * (k % 2 == 0 ? 0.3 : 0.75);
        g.lineStyle(5, kOrange);
        g.beginFill(kYellow);
        starPath(g, cx, cy, k % 2 == 0 ? 34 : 26);
        g.endFill();
        g.lineStyle(-1);
    }
    return s;
}

// Places the syllable's strokes and the four writing lines on a card of w by h, in the card's own
// coordinates. If one letter has no strokes in the table, `known` is false and only the grid
// values are filled in; writingGrid can still draw from them.
WrittenSyllable layoutSyllable(const std::string& syllable, double w, double h) {
    const LetterTable& table = letterTable();
    WrittenSyllable out;
    const std::vector<std::string> names = pinyin::letters(syllable);
    constexpr double kGap = 24;
    double width = 0;
    bool all = !names.empty();
    for (const std::string& n : names) {
        const auto it = table.letters.find(n);
        if (it == table.letters.end()) {
            all = false;
            break;
        }
        // Sums the letters' reaches in cell units, with a gap before each letter after the first.
        width += it->second.maxX - it->second.minX + (width > 0 ? kGap : 0);
    }
    // The default lines give a gap of (351 - 39) / 3 = 104. A height of 412 then allows a scale of
    // 372 / 372 = 1; a long syllable may lower it so that its width fits too.
    const double top = table.lines[0], gap = (table.lines[3] - table.lines[0]) / 3;
    // The grid's three spaces fill the card's height, with room above and below.
    const double scale = all ? std::min((h - 40) / (3 * gap + 60), (w - 80) / std::max(width + 40, 1.0))
                             : (h - 40) / (3 * gap + 60);
    // Centres the grid in the height even when the width set the scale. With h = 412 and scale 1,
    // y0 is 50 - 39 = 11, so the lines run from 50 to 362 with 50 left on both sides.
    const double y0 = (h - 3 * gap * scale) / 2 - top * scale;
    out.lineTop = y0 + top * scale;
    out.lineGap = gap * scale;
    out.left = 20;
    out.right = w - 20;
    out.known = all;
    if (!all) return out;
    double cursor = (w - width * scale) / 2;
    for (const std::string& n : names) {
        // at() cannot fail here, because the loop above found every name before `known` was set.
        const LetterShape& shape = table.letters.at(n);
        for (const Stroke& s : shape.strokes) {
            Stroke placed;
            // Taking off minX makes the letter's leftmost point start at the cursor, whatever
            // empty room its cell has on the left.
            for (auto [x, y] : s) placed.emplace_back(cursor + (x - shape.minX) * scale, y0 + y * scale);
            out.strokes.push_back(std::move(placed));
        }
        cursor += (shape.maxX - shape.minX + kGap) * scale;
    }
    return out;
}

// Draws from the values layoutSyllable worked out, so lines and strokes agree. The filled space
// comes first and the lines lie over its edges.
std::shared_ptr<Shape> writingGrid(const WrittenSyllable& layout, double w) {
    (void)w;
    auto s = std::make_shared<Shape>();
    Graphics& g = s->graphics();
    // The middle space is the red one.
    g.beginFill(0xFFE9EE, 0.8);
    g.drawRect(layout.left, layout.lineTop + layout.lineGap, layout.right - layout.left, layout.lineGap);
    g.endFill();
    for (int k = 0; k < 4; ++k) {
        g.lineStyle(3, k == 1 || k == 2 ? kRed : 0x7FB2E5);
        g.moveTo(layout.left, layout.lineTop + k * layout.lineGap);
        g.lineTo(layout.right, layout.lineTop + k * layout.lineGap);
    }
    g.lineStyle(-1);
    return s;
}

// Draws the part of a stroke between two fractions of its length, from 0 to 1. Measuring by length
// rather than by point count keeps growing pieces even where the points are unevenly spaced.
std::shared_ptr<Shape> strokePiece(const Stroke& stroke, double from, double to, std::uint32_t colour, double width) {
    auto s = std::make_shared<Shape>();
    if (stroke.empty()) return s;
    // The distance along the stroke at each point. Points (0,0), (30,0), (30,70) give 0, 30, 100;
    // the piece from 0.1 to 0.5 then runs from (10,0) through (30,0) to (30,20).
    std::vector<double> at{0};
    for (std::size_t i = 1; i < stroke.size(); ++i)
        at.push_back(at.back() + std::hypot(stroke[i].first - stroke[i - 1].first, stroke[i].second - stroke[i - 1].second));
    const double total = at.back();
    auto pointAt = [&](double d) {
        for (std::size_t i = 1; i < stroke.size(); ++i)
            if (d <= at[i] || i + 1 == stroke.size()) {
                const double span = at[i] - at[i - 1];
                // Two equal points in a row have no span and would divide by zero. The clamp holds
                // a distance past the end at the last point.
                const double t = span > 0 ? std::clamp((d - at[i - 1]) / span, 0.0, 1.0) : 0.0;
                return std::pair{stroke[i - 1].first + t * (stroke[i].first - stroke[i - 1].first),
                                 stroke[i - 1].second + t * (stroke[i].second - stroke[i - 1].second)};
            }
        // Reached only by a stroke of one point, which has no segment to search.
        return stroke.front();
    };
    Graphics& g = s->graphics();
    g.lineStyle(width, colour);
    const double a = from * total, b = to * total;
    const auto start = pointAt(a);
    g.moveTo(start.first, start.second);
    // Only points strictly inside the piece are added, as its two ends are drawn on their own.
    for (std::size_t i = 0; i < stroke.size(); ++i)
        if (at[i] > a && at[i] < b) g.lineTo(stroke[i].first, stroke[i].second);
    const auto end = pointAt(b);
    // A dot still draws where the piece has no length (one point).
    g.lineTo(end.first + (b <= a ? 0.01 : 0), end.second);
    g.lineStyle(-1);
    return s;
}

std::shared_ptr<Sprite> figureBody() {
    // The same test as in poseSymbol, so body and parts come from the same set of art.
    if (const auto& parts = figurePictures(); !parts.empty()) {
        auto s = std::make_shared<Sprite>();
        ellipse(s->graphics(), 150, 378, 110, 12, 0x1E3A5F, 0, 0, 0.15);  // its shadow on the grass
        s->addChild(picturePart(parts.at("body"), 0, 0));
        return s;
    }
    auto s = std::make_shared<Sprite>();
    Graphics& g = s->graphics();
    ellipse(g, 150, 378, 120, 14, 0x1E3A5F, 0, 0, 0.15);  // its shadow on the grass
    ellipse(g, 108, 362, 42, 18, kBodyLine);
    ellipse(g, 192, 362, 42, 18, kBodyLine);
    ellipse(g, 150, 298, 90, 74, kBody, kBodyLine, 6);
    ellipse(g, 150, 312, 54, 44, 0xFFD9A0);
    // The head goes over the belly, and the cheeks after it. Eyes, mouth, ears and hair are
    // missing here because they are parts with poses of their own.
    ellipse(g, 150, 150, 104, 98, kFace, kFaceLine, 6);
    ellipse(g, 86, 190, 17, 11, 0xFF9FB0, 0, 0, 0.8);
    ellipse(g, 214, 190, 17, 11, 0xFF9FB0, 0, 0, 0.8);
    return s;
}

// Must match the pose tables of the drawing functions and cover the numbers poseAt returns, as
// poseSymbol makes exactly this many frames.
int poseCount(Part part) {
    switch (part) {
        case Part::Head: return 5;
        case Part::Mouth: return 4;
        case Part::Arms: return 7;
        case Part::Eyes: return 5;
    }
    return 1;
}

// Builds a clip in which frame number and pose number are the same, so a list of poses from poseAt
// can serve directly as the list of frames to show.
std::shared_ptr<pf::classic::MovieClip> poseSymbol(Part part) {
    const int count = poseCount(part);
    auto clip = std::make_shared<pf::classic::MovieClip>(count);
    const auto& pictures = figurePictures();
    for (int pose = 1; pose <= count; ++pose) {
        std::shared_ptr<Sprite> art = !pictures.empty()     ? picturePose(pictures, part, pose)
                                      : part == Part::Head  ? headPose(pose)
                                      : part == Part::Mouth ? mouthPose(pose)
                                      : part == Part::Arms  ? armsPose(pose)
                                                            : eyesPose(pose);
        clip->placeOnFrames(art, pose, pose);
    }
    // Stopped, so that the clip does not run through the poses by itself; whoever places it picks
    // the frame.
    clip->stop();
    return clip;
}

// The pose depends on n alone, with nothing remembered between calls. A held frame therefore keeps
// its pose and a seek gives the same one as playing there. When not active, all parts rest at pose
// 1, except that the eyes still blink. A negative n counts as 0.
int poseAt(Part part, int n, bool active) {
    n = std::max(n, 0);
    switch (part) {
        case Part::Head: {
            // Each entry lasts 5 frames and the sway repeats after 40: n = 27 takes entry 5, which
            // is pose 4.
            static constexpr std::array<int, 8> kSway = {1, 2, 3, 2, 1, 4, 5, 4};
            return active ? kSway[static_cast<std::size_t>((n / 5) % 8)] : 1;
        }
        case Part::Mouth: {
            // Each entry lasts 4 frames, so the mouth repeats after 24: n = 14 takes entry 3, pose
            // 4.
            static constexpr std::array<int, 6> kTalk = {2, 3, 2, 4, 3, 1};
            return active ? kTalk[static_cast<std::size_t>((n / 4) % 6)] : 1;
        }
        case Part::Arms: {
            // Each entry lasts 5 frames, up and down again in 30: n = 46 takes entry 9 % 6 = 3,
            // pose 5, the highest of the wave.
            static constexpr std::array<int, 6> kWave = {2, 3, 4, 5, 4, 3};
            return active ? kWave[static_cast<std::size_t>((n / 5) % 6)] : 1;
        }
        case Part::Eyes: {
            // Once in 96 frames the eyes go half closed, closed for two frames, and half closed
            // again. This is tested before the look aside, so a blink overrides it. At n = 0 the
            // eyes are therefore half closed.
            const int blink = n % 96;
            if (blink == 0 || blink == 3) return 4;
            if (blink == 1 || blink == 2) return 5;
            static constexpr std::array<int, 4> kLook = {1, 2, 1, 3};
            // Each look lasts 48 frames, ahead between the two sides: n = 150 takes entry 3, pose
            // 3.
            return active ? kLook[static_cast<std::size_t>((n / 48) % 4)] : 1;
        }
    }
    return 1;
}

}  // namespace lessons::art
