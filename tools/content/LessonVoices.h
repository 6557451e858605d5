#pragma once
// LessonVoices: what the content build makes for the lesson movies from the
// course (content/course.json): the voice of every syllable that a lesson
// teaches in each of its four tones ("Sound/py_a1.mp3" .. "py_a4"; an
// initial in the tones of its reading, "py_bo1"), the voice of a picture
// cue's word where the course gives its pinyin ("py_word_<syllable>"), the
// greeting and the praise; and the picture of every syllable's cue that
// content/svg/cue/<syllable>.svg draws, as "assets/lessonart/cue_<syllable>.png";
// and the speaking figure's parts that content/svg/figure/<part>.svg draw
// ("assets/lessonart/figure_<part>.png", their boxes in the figure's frame
// in "assets/lessonart/figure.json").
//
// A lesson's syllables are those its record lists ("音节": texts, or records
// with the syllable, its word and the word's pinyin), else those its name
// lists ("单韵母 a o e").
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dyn/Value.h"

namespace content {

struct LessonSyllable {
    std::string syllable;
    std::string word;
    std::string wordPinyin;
};

// The syllables of one lesson record of the course.
std::vector<LessonSyllable> lessonSyllables(const pf::Value& lesson);

// Builds the voices and the cue pictures; the error text, or none.
std::optional<std::string> buildLessonVoices(const std::filesystem::path& source, const std::filesystem::path& appDir,
                                             const std::string& espeak);

}  // namespace content
