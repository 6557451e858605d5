#pragma once
// LessonScenes: the teaching of a lesson movie, placed on its main timeline
// as keyframes place art (the timeline runs no script of it): an opening
// with the lesson's name, then for each syllable its letters written large
// on the four-line grid stroke by stroke, its picture cue with its word (the
// syllable said twice, then the word), and its four tones, each card spoken
// as it appears (a lesson of numbers or of
// lines shows each of its cards with its pictures and reads it); a close
// with stars. A
// speaking figure stands beside the cards, talking while a voice speaks and
// waving at the opening and the close.
#include <memory>
#include <string>
#include <vector>

#include "LessonPlan.h"
#include "lessons/LessonArt.h"
#include "lessons/VoiceTrack.h"
#include "platform/classic/MovieClip.h"

namespace lessons {

using course::LessonPlan;
using course::ShowCard;
using course::SyllableCue;

// What the lesson whose movie is `movie` teaches, from the course
// description built into the movies; without one, the syllables that its
// name `title` lists.
LessonPlan lessonPlan(const std::string& movie, const std::string& title);

// Frames at 30 a second.
inline constexpr int kOpeningFrames = 90;
inline constexpr int kClosingFrames = 120;

// A picture cue's drawing in the pack: "assets/lessonart/cue_<picture>.png".
std::string cuePicturePath(const std::string& picture);
// The frames a pass gives to saying its cue's word and the pause after it;
// 0 for a cue without a reading.
int cueWordFrames(const SyllableCue& cue);
// The voices every movie uses besides the syllables: its greeting and its praise.
inline constexpr const char* kHelloVoice = "py_hello";
inline constexpr const char* kPraiseVoice = "py_praise";

// A text the movie sets on a card, as it set it: the card's inside, the
// part of it given to the text, the size and lines the text took and the
// picture of its ink.
struct CardText {
    std::string text;
    pf::gpu::FitArea card, area;
    double size = 0;
    std::vector<std::string> lines;
    bool fits = false;
    std::shared_ptr<pf::classic::Bitmap> picture;
};

class LessonScenes {
public:
    LessonScenes(pf::classic::MovieClip& timeline, VoiceTrack& voices, LessonPlan lesson);

    // The frames that one pass over every syllable takes, with the opening
    // and the close.
    int lessonFrames() const;

    // Fills main frames `first` to `last` with the opening, passes over the
    // syllables (again from the first while another whole one fits), a
    // review of them all and the close, with the figure beside them.
    void teach(int first, int last);
    // The close alone (stars and praise) on `first` to `last`, over the
    // scenery, with the figure.
    void closing(int first, int last);
    // The background and the banner on `first` to `last`.
    void scenery(int first, int last);
    // A syllable's card written large, its four tone cards appearing on the
    // given frames (each spoken) and its picture cue from `cueFrame` (its
    // word said just after), all standing to `last`: what the figure of a
    // movie with a timeline of its own says on its scripted range.
    void toneCards(const SyllableCue& cue, const std::vector<int>& toneFrames, int cueFrame, int last);

    const LessonPlan& lesson() const { return lesson_; }
    // Every text set on a card so far, in the order they were made.
    const std::vector<CardText>& cardTexts() const { return cardTexts_; }

private:
    int passFrames(const SyllableCue& cue) const;
    // One syllable from `first` to `last`; `heading` above its cards.
    void pass(const SyllableCue& cue, int first, int last, const std::string& heading);
    int cardFrames(const ShowCard& card) const;
    void showCard(const ShowCard& card, int first, int last);
    void opening(int first, int last);
    void review(int first, int last);
    void close(int first, int last);
    void figure(int first, int last);
    void speak(int frame, const std::string& voice, int frames = 30);
    void place(const std::shared_ptr<pf::classic::DisplayObject>& art, int first, int last);
    // `text` fitted into `area` of the card whose inside is `card`, at
    // most `size`; texts set side by side on cards of one kind share the
    // size of the one that needs the smallest (`onCards`).
    std::shared_ptr<pf::classic::Bitmap> onCard(const std::string& text, double size, std::uint32_t colour,
                                                const pf::gpu::FitArea& card, const pf::gpu::FitArea& area);
    std::shared_ptr<pf::classic::Bitmap> onCard(const std::string& text, double size, std::uint32_t colour,
                                                const pf::gpu::FitArea& card) {
        return onCard(text, size, colour, card, card);
    }
    std::vector<std::shared_ptr<pf::classic::Bitmap>> onCards(const std::vector<std::string>& texts, double size,
                                                              std::uint32_t colour,
                                                              const std::vector<pf::gpu::FitArea>& cards);
    // The word of a cue on the strip below its picture, on the card whose
    // box is (x, y, w, h).
    std::shared_ptr<pf::classic::DisplayObject> cueWord(const SyllableCue& cue, double size, double x, double y,
                                                        double w, double h, double top);
    std::shared_ptr<pf::classic::DisplayObject> cuePicture(const std::string& picture, const std::string& fallback, double x,
                                                           double y, double size) const;

    pf::classic::MovieClip& timeline_;
    VoiceTrack& voices_;
    LessonPlan lesson_;
    // Per main frame (index = frame): the figure talks, the figure waves.
    std::vector<char> talking_, waving_;
    std::vector<CardText> cardTexts_;
};

}  // namespace lessons
