// Every text the content pack draws on a piece, a card or a label, and every
// text a lesson movie sets on its cards, measured as drawn: its ink stays
// inside its shape with the margin on every side, the pieces of one game
// share one size, and its lines break only between words and at a verse
// line's pause, never leaving one character alone.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Drawing.h"
#include "LessonPlan.h"
#include "lessons/LessonScenes.h"
#include "lessons/VoiceTrack.h"
#include "platform/classic/MovieClip.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/TextFit.h"

namespace {

namespace fs = std::filesystem;
using pf::Value;
using pf::gpu::FitArea;
using pf::gpu::TextFit;

Value readJson(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return pf::Json::parseOrNull(std::string(std::istreambuf_iterator<char>(in), {}));
}

// ----- the break rules, as a reader checks them -----

std::vector<std::u32string> words(const std::u32string& s) {
    std::vector<std::u32string> out;
    std::u32string word;
    for (char32_t c : s) {
        if (c == U' ' || c == U'\u3000') {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

std::u32string decode(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t v = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < n && i + k < s.size(); ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += v;
        i += n;
    }
    return out;
}

bool ideograph(char32_t c) { return c >= 0x3400 && c <= 0x9FFF; }
bool allIdeographs(const std::u32string& w) { return !w.empty() && std::all_of(w.begin(), w.end(), ideograph); }

// Where a verse line of that many characters may break: its pause (and for
// seven, the pause of its first four too).
std::set<std::size_t> pauses(std::size_t n) {
    switch (n) {
        case 4: return {2};
        case 5: return {2};
        case 6: return {3};
        case 7: return {4, 2};
        default: return {};
    }
}

// Empty when `lines` break `text` by the rules, else what is wrong.
std::string breakFault(const std::string& text, const std::vector<std::string>& lines) {
    const auto expected = words(decode(text));
    std::vector<std::vector<std::u32string>> got;
    for (const std::string& l : lines) got.push_back(words(decode(l)));
    std::size_t line = 0, at = 0;
    for (const std::u32string& word : expected) {
        // The word, whole or in parts that end one line and start the next.
        std::size_t done = 0;
        std::vector<std::size_t> cuts;
        while (done < word.size()) {
            while (line < got.size() && at == got[line].size()) ++line, at = 0;
            if (line == got.size()) return "lines lose text";
            const std::u32string& part = got[line][at];
            if (word.compare(done, part.size(), part) != 0) return "lines change the text";
            done += part.size();
            ++at;
            if (done < word.size()) {
                if (at != got[line].size()) return "a word is cut inside a line";
                cuts.push_back(done);
            }
        }
        if (cuts.empty()) continue;
        if (!allIdeographs(word)) return "a word broken inside";
        const auto allowed = pauses(word.size());
        for (std::size_t c : cuts)
            if (!allowed.count(c)) return "a verse line broken off its pause";
    }
    while (line < got.size() && at == got[line].size()) ++line, at = 0;
    if (line != got.size()) return "lines add text";
    std::size_t characters = 0;
    for (char32_t c : decode(text)) characters += ideograph(c) ? 1 : 0;
    for (const auto& l : got)
        if (l.size() == 1 && l[0].size() == 1 && ideograph(l[0][0]) && characters > 1)
            return "a character alone on a line";
    return {};
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += (out.empty() ? "" : " / ") + l;
    return out;
}

// ----- shapes, as the pictures describe them -----

struct Shape {
    enum Kind { Rect, Circle, Ellipse } kind = Rect;
    double x = 0, y = 0, w = 0, h = 0, radius = 0;  // Rect; Circle and Ellipse: centre (x, y), radii w, h
    double border = 0;
};

double number(const Value& list, std::size_t i) { return list.asArray()->get(i).toNumber(); }

std::optional<Shape> shapeOf(const Value& op) {
    const auto colour = content::parseColour(op.get("fill"));
    const bool border = op.has("border");
    // A shape shows when it is filled or outlined visibly.
    if (!border && (!colour || (*colour >> 24) < 0x30)) return std::nullopt;
    Shape s;
    s.border = border ? content::numberOr(op, "borderWidth", 4) : 0;
    if (op.has("rect")) {
        const Value r = op.get("rect");
        s = {Shape::Rect, number(r, 0), number(r, 1), number(r, 2), number(r, 3), content::numberOr(op, "radius"), s.border};
    } else if (op.has("circle")) {
        const Value c = op.get("circle");
        s = {Shape::Circle, number(c, 0), number(c, 1), number(c, 2), number(c, 2), 0, s.border};
    } else if (op.has("ellipse")) {
        const Value e = op.get("ellipse");
        s = {Shape::Ellipse, number(e, 0), number(e, 1), number(e, 2), number(e, 3), 0, s.border};
    } else {
        return std::nullopt;
    }
    return s;
}

bool contains(const Shape& s, double px, double py) {
    if (s.kind == Shape::Rect)
        return px >= s.x - 1e-6 && py >= s.y - 1e-6 && px <= s.x + s.w + 1e-6 && py <= s.y + s.h + 1e-6;
    return std::pow((px - s.x) / s.w, 2) + std::pow((py - s.y) / s.h, 2) <= 1 + 1e-6;
}

// Whether the point is inside the shape inset by `inset` on every side.
bool insideInset(const Shape& s, double px, double py, double inset) {
    if (s.kind != Shape::Rect) {
        const double rx = s.w - inset, ry = s.h - inset;
        return rx > 0 && ry > 0 && std::pow((px - s.x) / rx, 2) + std::pow((py - s.y) / ry, 2) <= 1 + 1e-6;
    }
    const double x0 = s.x + inset, y0 = s.y + inset, x1 = s.x + s.w - inset, y1 = s.y + s.h - inset;
    if (px < x0 - 1e-6 || py < y0 - 1e-6 || px > x1 + 1e-6 || py > y1 + 1e-6) return false;
    const double r = std::max(0.0, std::min(s.radius, std::min(s.w, s.h) / 2) - inset);
    const double cx = std::clamp(px, x0 + r, x1 - r), cy = std::clamp(py, y0 + r, y1 - r);
    return std::hypot(px - cx, py - cy) <= r + 1e-6;
}

// Every corner of every pixel of `ink` inside; the first one outside, if any.
template <class Inside>
std::optional<std::pair<int, int>> pixelOutside(const std::vector<std::pair<int, int>>& ink, Inside inside) {
    for (const auto& [x, y] : ink)
        for (int dx : {0, 1})
            for (int dy : {0, 1})
                if (!inside(x + dx, y + dy)) return std::make_pair(x, y);
    return std::nullopt;
}

Value withoutStep(const Value& picture, std::size_t step) {
    Value copy = Value::object();
    copy.set("size", picture.get("size"));
    Value draw = Value::array({});
    auto ops = picture.get("draw").asArray();
    for (std::size_t i = 0; i < ops->length(); ++i)
        if (i != step) draw.asArray()->push(ops->get(i));
    copy.set("draw", draw);
    return copy;
}

// The pixels where two pictures of one size differ: what a step drew.
std::vector<std::pair<int, int>> difference(const pf::gpu::BitmapData& a, const pf::gpu::BitmapData& b) {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.getPixel32(x, y) != b.getPixel32(x, y)) out.emplace_back(x, y);
    return out;
}

// Every description of content/ with pictures: the bundles and the fight libraries.
std::vector<fs::path> describedPictures() {
    std::vector<fs::path> files;
    for (const char* folder : {"bundles", "fight"})
        for (const auto& entry : fs::directory_iterator(fs::path(PF_CONTENT_SOURCE) / folder))
            if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// What the pack drew of one text.
struct Drawn {
    std::string bundle, picture;
    content::DrawnText text;
};

// Every text of every picture drawn as the content build draws it, each
// checked against its shape; the texts for the tables below.
std::vector<Drawn> drawEveryText(std::vector<std::string>& faults) {
    std::vector<Drawn> all;
    const fs::path svg = fs::path(PF_CONTENT_SOURCE) / "svg";
    for (const fs::path& file : describedPictures()) {
        const Value description = readJson(file);
        const std::string bundle = file.stem().string();
        auto pictures = description.get("pictures").asObject();
        if (!pictures) continue;
        content::TextSizes shared;
        if (auto failed = content::sharedTextSizes(description.get("pictures"), shared)) {
            faults.push_back(bundle + ": " + *failed);
            continue;
        }
        std::map<std::string, std::set<double>> sizes;
        for (const auto& [link, picture] : *pictures) {
            auto ops = picture.get("draw").asArray();
            if (!ops) continue;
            std::string error;
            std::vector<content::DrawnText> drawn;
            auto whole = content::drawPicture(picture, svg, error, shared, &drawn);
            if (!whole) {
                faults.push_back(bundle + "/" + link + ": " + error);
                continue;
            }
            std::size_t next = 0;
            for (std::size_t i = 0; i < ops->length(); ++i) {
                const Value op = ops->get(i);
                if (!op.has("text") || op.get("cell").toBoolean()) continue;
                const content::DrawnText& text = drawn.at(next++);
                const std::string where = bundle + "/" + link + " \"" + text.text + "\"";
                all.push_back({bundle, link, text});
                if (!text.group.empty()) sizes[text.group].insert(text.size);
                if (const std::string why = breakFault(text.text, text.lines); !why.empty())
                    faults.push_back(where + ": " + why + " (" + joined(text.lines) + ")");
                // The shape it is drawn on: the last one shown under its box's middle.
                const FitArea box = content::textArea(op);
                std::optional<Shape> shape;
                for (std::size_t j = 0; j < i; ++j)
                    if (auto s = shapeOf(ops->get(j)); s && contains(*s, box.x + box.width / 2, box.y + box.height / 2))
                        shape = s;
                // A text on no shape (a link's words on the stage) has no edge to keep clear of.
                if (!shape) continue;
                auto without = content::drawPicture(withoutStep(picture, i), svg, error, shared);
                const auto ink = difference(*whole, *without);
                if (ink.empty()) faults.push_back(where + ": draws nothing");
                const double inset = shape->border + TextFit::marginOf(box.width, box.height);
                if (auto out = pixelOutside(ink, [&](double x, double y) { return insideInset(*shape, x, y, inset); })) {
                    std::ostringstream why;
                    why << where << ": ink at (" << out->first << ", " << out->second << ") closer than "
                        << inset << " px to its shape's edge or beyond it, at " << text.size << " px";
                    faults.push_back(why.str());
                }
            }
        }
        for (const auto& [group, got] : sizes)
            if (got.size() != 1) faults.push_back(bundle + ": the pieces of \"" + group + "\" have sizes of their own");
    }
    return all;
}

TEST(ContentTextFit, everyTextOnAPieceCardOrLabelStaysInsideItsShapeSharesItsGamesSizeAndBreaksAtPauses) {
    std::vector<std::string> faults;
    const auto drawn = drawEveryText(faults);
    EXPECT_GT(drawn.size(), 1000u);
    for (const auto& f : faults) ADD_FAILURE() << f;

    // The texts the lessons had trouble with, as they are drawn now.
    struct Case {
        const char* bundle;
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // 咏鹅's line connection: the short line whole, the long ones at their pause, one size.
        {"SWF_4042", "鹅鹅鹅", {"鹅鹅鹅"}},
        {"SWF_4042", "曲项向天歌", {"曲项", "向天歌"}},
        {"SWF_4042", "白毛浮绿水", {"白毛", "浮绿水"}},
        // 千字文: four characters 2 + 2, all alike.
        {"SWF_4032", "日月盈昃", {"日月", "盈昃"}},
        {"SWF_4032", "天地玄黄", {"天地", "玄黄"}},
        {"SWF_4032", "宇宙洪荒", {"宇宙", "洪荒"}},
        // Whole where the card is wide enough.
        {"SWF_4031", "辰宿列张", {"辰宿列张"}},
        {"SWF_4012", "人之初", {"人之初"}},
        {"SWF_4052", "床前明月光", {"床前", "明月光"}},
        // ǚ and ǜ with their marks on the 130-pixel tone pieces.
        {"SWF_1063", "ǚ", {"ǚ"}},
        {"SWF_1063", "ǜ", {"ǜ"}},
    };
    for (const Case& c : cases) {
        bool found = false;
        for (const Drawn& d : drawn)
            if (d.bundle == c.bundle && d.text.text == c.text) {
                found = true;
                EXPECT_EQ(d.text.lines, c.lines) << c.bundle << " " << c.text;
            }
        EXPECT_TRUE(found) << c.bundle << " draws no \"" << c.text << "\"";
    }
    // The tone pieces of the ü lesson are 130 pixels high and their letters as large as they hold.
    for (const Drawn& d : drawn)
        if (d.bundle == "SWF_1063" && (d.text.text == "ǚ" || d.text.text == "ǜ")) {
            EXPECT_LE(d.text.area.y + d.text.area.height, 130);
            EXPECT_GE(d.text.size, 48) << d.text.text;
        }
}

// ----- the lesson movies' cards -----

std::vector<std::pair<int, int>> inkOf(const pf::classic::Bitmap& picture) {
    std::vector<std::pair<int, int>> out;
    const auto& bmp = *picture.bitmapData();
    const int x0 = static_cast<int>(std::lround(picture.x())), y0 = static_cast<int>(std::lround(picture.y()));
    for (int y = 0; y < bmp.height(); ++y)
        for (int x = 0; x < bmp.width(); ++x)
            if ((bmp.getPixel32(x, y) >> 24) != 0) out.emplace_back(x0 + x, y0 + y);
    return out;
}

Shape shapeOf(const FitArea& a) { return {Shape::Rect, a.x, a.y, a.width, a.height, a.radius, 0}; }

TEST(ContentTextFit, everyLessonMoviesCardTextStaysInsideItsCardAndBreaksBetweenWords) {
    const Value description = readJson(fs::path(PF_CONTENT_SOURCE) / "lessons.json");
    const auto plans = course::lessonPlans(description);
    ASSERT_GE(plans.size(), 65u);
    std::map<std::string, std::vector<std::string>> openings;
    int texts = 0;
    for (const course::LessonPlan& plan : plans) {
        auto timeline = std::make_shared<pf::classic::MovieClip>();
        auto voices = std::make_shared<lessons::VoiceTrack>(*timeline);
        int frames = 0;
        {
            lessons::LessonScenes measure(*timeline, *voices, plan);
            frames = measure.lessonFrames();
        }
        timeline->setTotalFrames(frames + 400);
        lessons::LessonScenes scenes(*timeline, *voices, plan);
        scenes.teach(1, frames);
        if (!plan.syllables.empty()) scenes.toneCards(plan.syllables.front(), {frames + 10, frames + 20, frames + 30, frames + 40}, frames + 50, frames + 300);
        for (const lessons::CardText& t : scenes.cardTexts()) {
            ++texts;
            const std::string where = plan.movie + " \"" + t.text + "\"";
            EXPECT_TRUE(t.fits) << where;
            if (openings.count(plan.movie) == 0) openings[plan.movie] = t.lines;  // the banner comes first
            if (const std::string why = breakFault(t.text, t.lines); !why.empty())
                ADD_FAILURE() << where << ": " << why << " (" << joined(t.lines) << ")";
            const auto ink = inkOf(*t.picture);
            EXPECT_FALSE(ink.empty()) << where;
            const double margin = TextFit::marginOf(t.area.width, t.area.height);
            const Shape card = shapeOf(t.card), area = shapeOf(t.area);
            if (auto out = pixelOutside(ink, [&](double x, double y) {
                    return insideInset(card, x, y, margin) && insideInset(area, x, y, margin);
                }))
                ADD_FAILURE() << where << ": ink at (" << out->first << ", " << out->second << ") within " << margin
                              << " px of its card's edge, at " << t.size << " px";
        }
    }
    EXPECT_GT(texts, 300);
}

// The opening boards of lessons with long and short titles: the board's
// text (the first after the banner's) broken only between words, with a
// margin of its own, and smaller than a short title where it is longer.
TEST(ContentTextFit, lessonTitlesKeepTheirMarginOnTheOpeningBoardAndBreakOnlyBetweenWords) {
    const Value description = readJson(fs::path(PF_CONTENT_SOURCE) / "lessons.json");
    struct Case {
        const char* movie;
        std::vector<std::string> lines;
        bool fullSize;  // at the board's largest size, 120
    };
    const Case cases[] = {
        {"SWF_lesson155", {"xing", "qiu   xue"}, false},
        {"SWF_lesson146", {"ba   pa", "ma   fa"}, true},
        {"SWF_lesson401", {"三字经 人之初"}, false},
        {"SWF_lesson205", {"减一减 10以内"}, false},
        {"SWF_lesson103", {"e"}, true},
    };
    for (const Case& c : cases) {
        const auto plan = course::planOf(description, c.movie);
        ASSERT_TRUE(plan) << c.movie;
        auto timeline = std::make_shared<pf::classic::MovieClip>();
        auto voices = std::make_shared<lessons::VoiceTrack>(*timeline);
        timeline->setTotalFrames(400);
        lessons::LessonScenes scenes(*timeline, *voices, *plan);
        scenes.teach(1, 400);
        ASSERT_GE(scenes.cardTexts().size(), 2u) << c.movie;
        const lessons::CardText& board = scenes.cardTexts()[1];
        EXPECT_EQ(board.lines, c.lines) << c.movie;
        if (c.fullSize) EXPECT_EQ(board.size, 120) << c.movie;
        else EXPECT_LT(board.size, 120) << c.movie;
        // A margin of a tenth of the card's short side: far from the 4 px the line used to leave.
        EXPECT_GE(board.picture->x() - board.card.x, 28) << c.movie;
        EXPECT_GE(board.card.x + board.card.width - (board.picture->x() + board.picture->bitmapData()->width()), 28)
            << c.movie;
    }
}

}  // namespace
