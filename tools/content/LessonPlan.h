#pragma once
// LessonPlan: what a lesson's movie teaches, read from the course
// description (content/lessons.json), for the movie, which shows and says
// it, and for the content build, which makes its voices and pictures.
//
//   a pinyin lesson ("syllables"): each syllable with the word, the word's
//     reading and the picture of its cue ("cues": {"word", "say", "picture"});
//   a maths lesson ("kind": count, compare, shapes, add, subtract): a card
//     for each number, pair, shape or sum, with its things counted;
//   a 国学 lesson ("lines"): a card for each line with its picture and its
//     reading.
// A card's reading is pinyin with tone numbers ("san1"); its voice is
// sayVoiceName(reading). A cue's word is said by cueVoiceName(cue).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dyn/Value.h"

namespace course {

struct SyllableCue {
    std::string syllable;
    std::string word;     // the cue's word, "" when the description has none
    std::string say;      // the word's reading, pinyin with tone numbers ("a1 yi2"), "" for none
    std::string picture;  // the cue's picture, content/svg/cue/<picture>.svg
};

struct ShowCard {
    std::string text;     // shown large: "3", "1 + 2 = 3", "人之初"
    std::string caption;  // under the picture: "苹果"
    std::string picture;  // content/svg/cue/<picture>.svg, "" for none
    int count = 1;        // how many times the picture stands on its card
    std::string say;      // pinyin with tone numbers, "" for none
};

struct LessonPlan {
    std::string movie;
    std::string title;
    std::vector<SyllableCue> syllables;
    std::vector<ShowCard> cards;
};

// The plans of every lesson of the description, in its order.
std::vector<LessonPlan> lessonPlans(const pf::Value& description);
// The plan of the lesson whose movie is `movie`; none when no lesson names it.
std::optional<LessonPlan> planOf(const pf::Value& description, std::string_view movie);
// The voice that says a card's reading: "py_say_san1", "py_say_ren2_zhi1_chu1".
std::string sayVoiceName(std::string_view say);
// The picture of a syllable's cue when the description gives none: its
// letters, "ü" written "v".
std::string cuePictureName(const SyllableCue& cue);
// The cue of `syllable` as the description's "cues" give it; only the
// syllable when they hold none for it.
SyllableCue cueOf(const pf::Value& description, std::string_view syllable);
// Every cue the description's "cues" give, in their order.
std::vector<SyllableCue> allCues(const pf::Value& description);
// The voice that says a cue's word, named after its picture (cues that share
// a picture share its word): "py_cue_a", "py_cue_zh".
std::string cueVoiceName(const SyllableCue& cue);

}  // namespace course
