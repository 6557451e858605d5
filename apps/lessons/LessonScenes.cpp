// The teaching of a lesson movie.
#include "lessons/LessonScenes.h"

#include <algorithm>

#include "LessonCourse.h"
#include "Pinyin.h"
#include "platform/dyn/Json.h"
#include "platform/classic/Bitmap.h"
#include "platform/gpu/BitmapData.h"
#include "platform/io/Files.h"

namespace lessons {

namespace {

using namespace lessons::art;

// Where the cards stand: the figure on the left, the letter card in the
// middle, the picture cue on the right, the tone cards in a row below.
// All of it within the middle 1100 pixels, which every screen shape shows.
constexpr double kFigureX = 84, kFigureY = 236, kFigureScale = 0.98;
constexpr double kLetterX = 400, kLetterY = 112, kLetterW = 410, kLetterH = 330;
constexpr double kCueX = 836, kCueY = 112, kCueW = 344, kCueH = 330;
// Four cards and three gaps take 4 × 180 + 3 × 20 = 780 pixels, so the row runs from the letter
// card's left edge at 400 to the cue card's right edge at 1180.
constexpr double kToneY = 468, kToneW = 180, kToneH = 132, kToneGap = 20;

// A stroke draws in this many frames, in this many pieces.
constexpr int kStrokeFrames = 30;
// With 30 frames to a stroke, a new piece appears every 3 frames.
constexpr int kStrokePieces = 10;
constexpr int kStrokePause = 10;
constexpr int kToneStep = 45;
// A cue's word takes about a third of a second a syllable, after a short
// breath; a pause follows it. On a scripted range it is said kWordDelay
// frames after its card shows.
constexpr int kWordSyllableFrames = 10;
constexpr int kWordBreath = 10;
constexpr int kWordPause = 15;
constexpr int kWordDelay = 8;

// Counts a syllable wherever a character other than a space starts the text or follows a space, so
// doubled spaces add nothing. "xiao ma" has two and takes 10 + 2 × 10 = 30 frames.
int wordTalk(const SyllableCue& cue) {
    int syllables = 0;
    for (std::size_t i = 0; i < cue.say.size(); ++i)
        if (cue.say[i] != ' ' && (i == 0 || cue.say[i - 1] == ' ')) ++syllables;
    return kWordBreath + kWordSyllableFrames * syllables;
}

const char* const kHeadings[] = {"认一认", "读一读", "写一写", "说一说", "唱一唱", "练一练"};

}  // namespace

std::string cuePicturePath(const std::string& picture) { return "assets/lessonart/cue_" + picture + ".png"; }

// Looks the movie up in the built-in course description first. Only when that has no plan for it,
// or did not parse, is a plan made from the syllables in the title; such a plan has no cards.
LessonPlan lessonPlan(const std::string& movie, const std::string& title) {
    // Parsed once, on the first call, and kept for later ones. It stays empty when the text does
    // not parse, and the cues below are then made from an empty Value.
    static const std::optional<pf::Value> description = pf::Json::parse(kLessonCourseJson);
    if (description)
        if (auto plan = course::planOf(*description, movie)) return std::move(*plan);
    // The syllables its name lists, with the description's cues for them.
    LessonPlan plan{movie, title, {}, {}};
    for (const std::string& s : pinyin::syllablesOfName(title))
        plan.syllables.push_back(course::cueOf(description.value_or(pf::Value()), s));
    return plan;
}

LessonScenes::LessonScenes(pf::classic::MovieClip& timeline, VoiceTrack& voices, LessonPlan lesson)
    : timeline_(timeline), voices_(voices), lesson_(std::move(lesson)) {
    // The flags are indexed by frame number from 1 and sized from the length the timeline has now.
    // The final length must therefore be set before this object is made: opening(), close() and
    // figure() index the flags without a bounds check.
    const auto frames = static_cast<std::size_t>(timeline_.totalFrames()) + 2;
    talking_.assign(frames, 0);
    waving_.assign(frames, 0);
}

// Must add up to exactly what pass() spends, step for step, or its last scenes run short or leave
// a gap. Two strokes and no spoken word give 20 + 80 + 45 + 90 + 0 + 180 + 96 + 40 = 551 frames.
// Letters without strokes count as one stroke, the time pass() gives to showing them as text.
int LessonScenes::passFrames(const SyllableCue& cue) const {
    const auto layout = layoutSyllable(cue.syllable, kLetterW, kLetterH);
    const int strokes = layout.known ? static_cast<int>(layout.strokes.size()) : 1;
    // Writing, the reading, the picture and its word, the four tones, all four again.
    return 20 + strokes * (kStrokeFrames + kStrokePause) + 45 + 90 + cueWordFrames(cue) + 4 * kToneStep + 4 * 24 + 40;
}

// Zero for a cue with nothing to say, which makes pass() skip the word. Otherwise the pause is
// added after the talking time, so two syllables take 30 + 15 = 45 frames.
int cueWordFrames(const SyllableCue& cue) { return cue.say.empty() ? 0 : wordTalk(cue) + kWordPause; }

// Room for one pass of each syllable and one showing of each card. If a lesson has both, teach()
// shows no cards and spends their frames on more passes or on the review. A lesson with neither
// gets 240 frames, which the review fills with the title.
int LessonScenes::lessonFrames() const {
    int frames = kOpeningFrames + kClosingFrames;
    for (const SyllableCue& cue : lesson_.syllables) frames += passFrames(cue);
    for (const ShowCard& card : lesson_.cards) frames += cardFrames(card);
    if (lesson_.syllables.empty() && lesson_.cards.empty()) frames += 240;
    return frames;
}

void LessonScenes::place(const std::shared_ptr<pf::classic::DisplayObject>& art, int first, int last) {
    timeline_.placeOnFrames(art, first, last);
}

void LessonScenes::speak(int frame, const std::string& voice, int frames) {
    voices_.add(frame, voice);
    // Marks the frames on which the figure's mouth moves, cut off at the end of the flags.
    // figure() reads them later, so a voice added after it has run is heard without the mouth
    // moving.
    for (int f = frame; f < frame + frames && f < static_cast<int>(talking_.size()); ++f) talking_[static_cast<std::size_t>(f)] = 1;
}

void LessonScenes::scenery(int first, int last) {
    place(background(), first, last);
    auto top = banner();
    top->addChild(onCard(lesson_.title, 36, 0xFFFFFF, bannerInside()));
    place(top, first, last);
}

// Reserves the closing at the end of the range, puts the opening at its start, fills the middle
// with whole cards or passes, and gives what is left over to the review.
void LessonScenes::teach(int first, int last) {
    scenery(first, last);
    // The lower bound keeps the closing inside a range shorter than kClosingFrames. The opening's
    // last frame then falls before its first, and opening() returns at once.
    const int closeFirst = std::max(first, last - kClosingFrames + 1);
    opening(first, std::min(first + kOpeningFrames - 1, closeFirst - 1));
    int frame = first + kOpeningFrames;
    if (lesson_.syllables.empty()) {
        for (const ShowCard& card : lesson_.cards) {
            const int frames = cardFrames(card);
            // A card is shown whole or not at all; one that would run into the closing ends the
            // loop.
            if (frame + frames > closeFirst) break;
            showCard(card, frame, frame + frames - 1);
            frame += frames;
        }
        if (frame < closeFirst) review(frame, closeFirst - 1);
    } else {
        // The loop has no end condition of its own. Each pass takes a positive number of frames,
        // so the test against closeFirst is reached in the end.
        for (std::size_t k = 0;; ++k) {
            const SyllableCue& cue = lesson_.syllables[k % lesson_.syllables.size()];
            const int frames = passFrames(cue);
            if (frame + frames > closeFirst) break;
            // The heading changes once all the syllables have had a turn. With four syllables, k =
            // 5 is the second syllable in round 1, under the second heading; after the sixth
            // heading the first comes back.
            const std::size_t round = k / lesson_.syllables.size();
            pass(cue, frame, frame + frames - 1, kHeadings[round % std::size(kHeadings)]);
            frame += frames;
        }
        if (frame < closeFirst) review(frame, closeFirst - 1);
    }
    close(closeFirst, last);
    // Last, because the poses are worked out from the talking and waving flags that the scenes
    // above have set.
    figure(first, last);
}

void LessonScenes::opening(int first, int last) {
    if (last < first) return;
    constexpr double w = kCueX + kCueW - kLetterX, h = 300;
    auto board = card(kLetterX, kLetterY + 20, w, h, 0xFFFFFF, kBlueDark);
    std::string all;
    // The syllables stand without tone marks, three spaces apart. A lesson without syllables
    // leaves the string empty, and the title is shown instead.
    for (const SyllableCue& cue : lesson_.syllables) all += (all.empty() ? "" : "   ") + pinyin::withTone(cue.syllable, 0);
    board->addChild(onCard(all.empty() ? lesson_.title : all, 120, kBlue, cardInside(kLetterX, kLetterY + 20, w, h)));
    place(board, first, last);
    place(stars(kLetterX + 60, kLetterY + 340, kCueX + kCueW - kLetterX - 120, 120, 7), first + 20, last);
    speak(first + 12, kHelloVoice, 40);
    for (int f = first; f <= last; ++f) waving_[static_cast<std::size_t>(f)] = 1;
}

// Runs one frame cursor through writing, reading, cue, word and tones. Most art is placed up to
// `last`, so the page fills up as the pass goes on. Any change to a step's length here has to be
// made in passFrames() too.
void LessonScenes::pass(const SyllableCue& cue, int first, int last, const std::string& heading) {
    const std::string reading = pinyin::reading(cue.syllable);
    // The heading of the pass, in a small tag over the letter card.

    // The letter card: the grid, the letters faint, then written stroke by stroke.
    auto letterCard = card(kLetterX, kLetterY, kLetterW, kLetterH, 0xFFFFFF, kBlueDark);
    // The same box as in passFrames(), so the strokes counted there are the strokes drawn here.
    const WrittenSyllable layout = layoutSyllable(cue.syllable, kLetterW, kLetterH);
    // The layout is in the card's own pixels, so its art is moved by the card's corner. This
    // changes the object itself: pass each one through only once.
    auto inCard = [](std::shared_ptr<pf::classic::DisplayObject> art) {
        art->setX(art->x() + kLetterX);
        art->setY(art->y() + kLetterY);
        return art;
    };
    letterCard->addChild(inCard(writingGrid(layout, kLetterW)));
    place(letterCard, first, last);
    auto tag = card(kLetterX + 24, kLetterY - 24, 150, 46, kYellow, 0xE0A800);
    tag->addChild(onCard(heading, 26, kText, cardInside(kLetterX + 24, kLetterY - 24, 150, 46)));
    place(tag, first, last);
    int frame = first + 20;
    if (layout.known) {
        auto guide = std::make_shared<pf::classic::Sprite>();
        // The guide is 30 wide and the ink 26, so a pale rim of 2 stays visible on each side of a
        // written stroke.
        for (const Stroke& s : layout.strokes) guide->addChild(strokePiece(s, 0, 1, 0xDCE6F0, 30));
        place(inCard(guide), first, last);
        for (const Stroke& s : layout.strokes) {
            // The pen's start, then the stroke drawn a piece at a time.
            auto start = std::make_shared<pf::classic::Shape>();
            start->graphics().beginFill(kGrassDark);
            start->graphics().drawCircle(s.front().first, s.front().second, 15);
            start->graphics().endFill();
            // The dot marks where the pen starts and goes when the stroke's drawing time ends,
            // before the pause.
            place(inCard(start), frame, frame + kStrokeFrames - 1);
            for (int p = 0; p < kStrokePieces; ++p) {
                const double from = static_cast<double>(p) / kStrokePieces, to = static_cast<double>(p + 1) / kStrokePieces;
                // Piece 4 covers 0.4 to 0.5 of the stroke and appears 4 × 30 / 10 = 12 frames in.
                // Each piece stays to the end of the pass, so together they build up the whole
                // stroke.
                place(inCard(strokePiece(s, from, to, kText, 26)), frame + p * kStrokeFrames / kStrokePieces, last);
            }
            frame += kStrokeFrames + kStrokePause;
        }
    } else {
        place(onCard(pinyin::withTone(cue.syllable, 0), 160, kText, cardInside(kLetterX, kLetterY, kLetterW, kLetterH)),
              frame, last);
        // One stroke's worth of frames, as passFrames() counts for letters without strokes.
        frame += kStrokeFrames + kStrokePause;
    }
    // The letters read once they are written.
    speak(frame + 4, pinyin::voiceName(reading, 1));
    frame += 45;

    // The picture cue and its word.
    auto cueCard = card(kCueX, kCueY, kCueW, kCueH, 0xFFF7E0, 0xE0A800);
    // Centred in the card: 836 + (344 - 250) / 2 = 883. The picture reaches down to 112 + 14 + 250
    // = 376, which is just where the strip for the word begins.
    cueCard->addChild(cuePicture(course::cuePictureName(cue), reading, kCueX + (kCueW - 250) / 2, kCueY + 14, 250));
    cueCard->addChild(cueWord(cue, 40, kCueX, kCueY, kCueW, kCueH, kCueY + 264));
    place(cueCard, frame, last);
    speak(frame + 8, pinyin::voiceName(reading, 1));
    speak(frame + 54, pinyin::voiceName(reading, 1));
    frame += 90;
    // Then its word, said as it stands under the picture.
    if (const int word = cueWordFrames(cue)) {
        // The mouth moves for the talking time only; the cursor then moves on by the pause as
        // well, so the figure is quiet before the tones.
        speak(frame, course::cueVoiceName(cue), wordTalk(cue));
        frame += word;
    }

    // The four tones, one card at a time, each read as it comes; then all four.
    for (int tone = 1; tone <= 4; ++tone) {
        // Each card stands 200 to the right of the one before, so the third is at 800. All of them
        // stay to the end of the pass, which leaves the full row in view for the second reading.
        const double x = kLetterX + (tone - 1) * (kToneW + kToneGap);
        auto toneCard = card(x, kToneY, kToneW, kToneH, tone % 2 == 1 ? 0xE8F4FF : 0xFFEFF3, tone % 2 == 1 ? kBlueDark : 0xC0395A);
        toneCard->addChild(pinyinText(reading, tone, 72, kText, x, kToneY + 14, kToneW));
        place(toneCard, frame, last);
        speak(frame + 4, pinyin::voiceName(reading, tone));
        frame += kToneStep;
    }
    for (int tone = 1; tone <= 4; ++tone) {
        // Talking for 20 of the 24 frames leaves 4 in which the mouth rests between tones.
        speak(frame, pinyin::voiceName(reading, tone), 20);
        frame += 24;
    }
    // The cursor now stands 40 frames before the end of the pass, and the stars take those.
    place(stars(kCueX + 40, kCueY + kCueH + 20, kCueW - 80, 120, 3), frame, last);
}

void LessonScenes::review(int first, int last) {
    // Every syllable of the lesson on its own card, read one after the other.
    const std::size_t count = std::max<std::size_t>(lesson_.syllables.size(), 1);
    const double width = kCueX + kCueW - kLetterX;
    // Cards are 260 wide until the row gets too full: two keep 260, five shrink to (780 - 4 × 24)
    // / 5 = 136.8.
    const double w = std::min(260.0, (width - (count - 1) * 24.0) / count);
    std::vector<std::string> shown;
    std::vector<pf::gpu::FitArea> insides;
    for (std::size_t k = 0; k < count; ++k) {
        // Centres the row: two cards take 544 of the 780 pixels, so they start at 518 and 802. The
        // same sum places the cards below and must stay equal to this one, or the texts miss their
        // cards.
        const double x = kLetterX + (width - (count * w + (count - 1) * 24)) / 2 + k * (w + 24);
        shown.push_back(lesson_.syllables.empty() ? lesson_.title : pinyin::withTone(lesson_.syllables[k].syllable, 0));
        insides.push_back(cardInside(x, 170, w, 260));
    }
    // Set together before any card is drawn, because the size they share depends on the tightest
    // of them.
    const auto texts = onCards(shown, lesson_.syllables.empty() ? 48 : 120, kBlue, insides);
    for (std::size_t k = 0; k < count; ++k) {
        const double x = kLetterX + (width - (count * w + (count - 1) * 24)) / 2 + k * (w + 24);
        auto c = card(x, 170, w, 260, 0xFFFFFF, kBlueDark);
        c->addChild(texts[k]);
        place(c, first, last);
        // Readings start 40 frames apart: 10, 50, 90 and so on. A syllable whose turn would come
        // at or after the end still gets its card but is not read.
        if (!lesson_.syllables.empty() && first + 10 + static_cast<int>(k) * 40 < last)
            speak(first + 10 + static_cast<int>(k) * 40, pinyin::voiceName(pinyin::reading(lesson_.syllables[k].syllable), 1));
    }
}

void LessonScenes::close(int first, int last) {
    if (last < first) return;
    constexpr double w = kCueX + kCueW - kLetterX, h = 280;
    auto board = card(kLetterX, kLetterY + 30, w, h, 0xFFFFFF, 0xE0A800);
    std::string all;
    for (const SyllableCue& cue : lesson_.syllables) all += (all.empty() ? "" : "   ") + pinyin::withTone(cue.syllable, 0);
    board->addChild(onCard(all.empty() ? lesson_.title : all, 110, kOrange, cardInside(kLetterX, kLetterY + 30, w, h)));
    place(board, first, last);
    place(stars(kLetterX + 20, kLetterY + 330, kCueX + kCueW - kLetterX - 40, 140, 9), first + 8, last);
    // A closing of 21 frames or fewer shows its board without the praise.
    if (last - first > 20) speak(first + 6, kPraiseVoice, 36);
    for (int f = first; f <= last; ++f) waving_[static_cast<std::size_t>(f)] = 1;
}

// The closing as a scene of its own, with scenery and figure. close() alone draws neither, since
// teach() has them over its whole range. The figure again comes after the flags are set.
void LessonScenes::closing(int first, int last) {
    scenery(first, last);
    close(first, last);
    figure(first, last);
}

void LessonScenes::toneCards(const SyllableCue& cue, const std::vector<int>& toneFrames, int cueFrame, int last) {
    const std::string reading = pinyin::reading(cue.syllable);
    // The letters large beside the figure.
    constexpr double x = 510, y = 120, w = 300, h = 300;
    auto letterCard = card(x, y, w, h, 0xFFFFFF, kBlueDark);
    letterCard->addChild(onCard(pinyin::withTone(cue.syllable, 0), 170, kBlue, cardInside(x, y, w, h)));
    // The letters come 30 frames ahead of the first tone, or together with the cue when there are
    // no tone frames.
    place(letterCard, toneFrames.empty() ? cueFrame : toneFrames.front() - 30, last);
    // Entry k is the frame of tone k + 1. A shorter list gives fewer cards, and entries after the
    // fourth are ignored.
    for (std::size_t k = 0; k < toneFrames.size() && k < 4; ++k) {
        const int tone = static_cast<int>(k) + 1;
        const double cx = 420 + k * (kToneW + 14);
        auto toneCard = card(cx, kToneY, kToneW, kToneH, tone % 2 == 1 ? 0xE8F4FF : 0xFFEFF3, tone % 2 == 1 ? kBlueDark : 0xC0395A);
        toneCard->addChild(pinyinText(reading, tone, 72, kText, cx, kToneY + 14, kToneW));
        place(toneCard, toneFrames[k], last);
        // Added straight to the voice track and not through speak(), so no talking frames are
        // marked; this method draws no figure to use them.
        voices_.add(toneFrames[k], pinyin::voiceName(reading, tone));
    }
    auto cueCard = card(840, 120, 330, 300, 0xFFF7E0, 0xE0A800);
    cueCard->addChild(cuePicture(course::cuePictureName(cue), reading, 840 + 50, 130, 230));
    cueCard->addChild(cueWord(cue, 36, 840, 120, 330, 300, 362));
    place(cueCard, cueFrame, last);
    if (!cue.say.empty()) voices_.add(cueFrame + kWordDelay, course::cueVoiceName(cue));
}

std::shared_ptr<pf::classic::DisplayObject> LessonScenes::cuePicture(const std::string& picture,
                                                                     const std::string& fallback, double x, double y,
                                                                     double size) const {
    // The picture the pack draws; a round sign with the syllable when the
    // pack has none.
    if (auto bytes = pf::io::Files::instance().read(pf::io::Root::Application, cuePicturePath(picture)))
        if (auto data = pf::gpu::BitmapData::decode(*bytes); data && data->width() > 0 && data->height() > 0) {
            auto bitmap = std::make_shared<pf::classic::Bitmap>(data);
            // Fits the longer side and keeps the proportions. A 400 × 200 picture in a box of 250
            // is scaled by 0.625 to 250 × 125 and moved down 62.5 to sit in the middle.
            const double scale = size / std::max(data->width(), data->height());
            bitmap->setScaleX(scale);
            bitmap->setScaleY(scale);
            bitmap->setX(x + (size - data->width() * scale) / 2);
            bitmap->setY(y + (size - data->height() * scale) / 2);
            return bitmap;
        }
    // Reached when the file cannot be read, does not decode or has no size. An empty fallback, as
    // showCard() passes, leaves the sign blank.
    auto sign = std::make_shared<pf::classic::Sprite>();
    sign->graphics().lineStyle(6, 0xE0A800);
    sign->graphics().beginFill(kYellow);
    sign->graphics().drawCircle(x + size / 2, y + size / 2, size * 0.42);
    sign->graphics().endFill();
    if (!fallback.empty()) sign->addChild(pinyinText(fallback, 1, size * 0.36, 0xFFFFFF, x, y + size * 0.26, size));
    return sign;
}

// The same for every card, and it has to cover the offsets in showCard(): the second reading
// starts at 160 and lasts 50 frames, ending right at 210.
int LessonScenes::cardFrames(const ShowCard&) const { return 20 + 60 + 90 + 40; }

// The parameter `card` hides the drawing function of that name, which is why the calls to it are
// fully qualified.
void LessonScenes::showCard(const ShowCard& card, int first, int last) {
    // The card's text large, then its pictures one by one, then it is read twice.
    auto big = ::lessons::art::card(kLetterX, kLetterY, kLetterW, kLetterH, 0xFFFFFF, kBlueDark);
    big->addChild(onCard(card.text, 140, kBlue, cardInside(kLetterX, kLetterY, kLetterW, kLetterH)));
    place(big, first, last);
    auto pictures = ::lessons::art::card(kCueX, kCueY, kCueW, kCueH, 0xFFF7E0, 0xE0A800);
    place(pictures, first + 10, last);
    const int count = std::clamp(card.count, 1, 20);
    // The smallest of these grids that holds the count: 7 pictures get 3 columns and, rounding up,
    // 3 rows.
    const int columns = count <= 1 ? 1 : count <= 4 ? 2 : count <= 9 ? 3 : 4;
    const int rows = (count + columns - 1) / columns;
    // The tighter direction decides, so cells are square. For 3 × 3 that is min(304 / 3, 250 / 3)
    // = 83.3. The rows take at most 250 pixels and end by 378, above the caption strip that starts
    // at 380.
    const double cell = std::min((kCueW - 40) / columns, (kCueH - 80) / rows);
    for (int k = 0; k < count; ++k) {
        const double x = kCueX + (kCueW - columns * cell) / 2 + (k % columns) * cell;
        const double y = kCueY + 16 + (k / columns) * cell;
        // The pictures come in evenly over 60 frames whatever their number, so all are there
        // before the first reading at 84. With 7 they start at 20, 28, 37 and so on.
        place(cuePicture(card.picture, "", x + 4, y + 4, cell - 8), first + 20 + k * 60 / count, last);
    }
    if (!card.caption.empty())
        place(onCard(card.caption, 34, kText, cardInside(kCueX, kCueY, kCueW, kCueH),
                     cardInsideBelow(kCueX, kCueY, kCueW, kCueH, kCueY + kCueH - 62)),
              first + 20, last);
    if (!card.say.empty()) {
        speak(first + 84, course::sayVoiceName(card.say), 60);
        speak(first + 160, course::sayVoiceName(card.say), 50);
    }
    place(stars(kLetterX + 40, kToneY + 10, kCueX + kCueW - kLetterX - 80, 110, 5), first + 150, last);
}

std::shared_ptr<pf::classic::DisplayObject> LessonScenes::cueWord(const SyllableCue& cue, double size, double x,
                                                                  double y, double w, double h, double top) {
    if (!cue.word.empty()) return onCard(cue.word, size, kText, cardInside(x, y, w, h), cardInsideBelow(x, y, w, h, top));
    // A cue without a word shows its syllable in the first tone instead. This text is drawn
    // directly and leaves no entry in cardTexts_.
    return pinyinText(pinyin::reading(cue.syllable), 1, size, kText, x, top + 4, w);
}

// Sets the text inside `area`, with `size` as the wanted size, and records how it was set in
// cardTexts_. The record and the caller share one picture object, so moving the returned picture
// moves the recorded one.
std::shared_ptr<pf::classic::Bitmap> LessonScenes::onCard(const std::string& text, double size, std::uint32_t colour,
                                                          const pf::gpu::FitArea& card, const pf::gpu::FitArea& area) {
    pf::gpu::TextFormat format;
    format.size = size;
    format.bold = true;
    const auto fitted = pf::gpu::TextFit::fit(text, format, area);
    cardTexts_.push_back({text, card, area, fitted.size, fitted.lines, fitted.fits, fittedText(text, fitted, colour)});
    return cardTexts_.back().picture;
}

// Works in two rounds: the first finds the smallest size any text needs, the second sets them all
// at it, so fits of 120, 96 and 120 all become 96. The result is as long as the shorter of the two
// lists.
std::vector<std::shared_ptr<pf::classic::Bitmap>> LessonScenes::onCards(const std::vector<std::string>& texts,
                                                                        double size, std::uint32_t colour,
                                                                        const std::vector<pf::gpu::FitArea>& cards) {
    pf::gpu::TextFormat format;
    format.size = size;
    format.bold = true;
    double shared = size;
    for (std::size_t k = 0; k < texts.size() && k < cards.size(); ++k)
        shared = std::min(shared, pf::gpu::TextFit::fit(texts[k], format, cards[k]).size);
    std::vector<std::shared_ptr<pf::classic::Bitmap>> out;
    for (std::size_t k = 0; k < texts.size() && k < cards.size(); ++k) {
        const auto fitted = pf::gpu::TextFit::at(texts[k], format, cards[k], shared);
        cardTexts_.push_back({texts[k], cards[k], cards[k], fitted.size, fitted.lines, fitted.fits,
                              fittedText(texts[k], fitted, colour)});
        out.push_back(cardTexts_.back().picture);
    }
    return out;
}

void LessonScenes::figure(int first, int last) {
    if (last < first) return;
    auto fit = [](const std::shared_ptr<pf::classic::DisplayObject>& art) {
        art->setX(kFigureX);
        art->setY(kFigureY);
        art->setScaleX(kFigureScale);
        art->setScaleY(kFigureScale);
    };
    // The arms behind the body, the face's parts over the head.
    for (Part part : {Part::Arms, Part::Head, Part::Eyes, Part::Mouth}) {
        // The body goes in at the head's turn: after the arms, so that they are behind it, and
        // before the head, eyes and mouth.
        if (part == Part::Head) {
            auto body = figureBody();
            fit(body);
            place(body, first, last);
        }
        auto poses = poseSymbol(part);
        fit(poses);
        std::vector<int> frames;
        int run = 0;
        char before = 0;
        for (int f = first; f <= last; ++f) {
            const auto i = static_cast<std::size_t>(f);
            // Head and eyes count as active while the figure talks or waves. The flags are 0 or 1,
            // so both together still give 1, and a run carries on when one takes over from the
            // other.
            const char active = part == Part::Mouth ? talking_[i] : part == Part::Arms ? waving_[i] : talking_[i] | waving_[i];
            // Counts frames since the activity last changed, so a motion starts from its
            // beginning. Flags 0 0 1 1 1 0 give runs 1 2 0 1 2 0; the first is 1 because `before`
            // starts as inactive.
            run = active == before ? run + 1 : 0;
            before = active;
            // The eyes go by the main frame number, not the run, so their blinking does not start
            // over when talking begins or ends.
            frames.push_back(poseAt(part, part == Part::Eyes ? f : run, active != 0));
        }
        timeline_.placeGraphic(poses, first, std::move(frames));
    }
}

}  // namespace lessons
