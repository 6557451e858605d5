#pragma once
// LessonVoices: what the content build makes for the lesson movies from the
// course: the voice of every syllable that a lesson
// teaches in each of its four tones ("Sound/py_a1.mp3" .. "py_a4"; an
// initial in the tones of its reading, "py_bo1"), the voice of every
// card's reading ("py_say_san1"), the word of every picture cue
// ("py_cue_a", from its reading), the greeting and the praise; the picture
// of every cue and card that content/svg/cue/<picture>.svg draws, as
// "assets/lessonart/cue_<picture>.png";
// and the speaking figure's parts that content/svg/figure/<part>.svg draw
// ("assets/lessonart/figure_<part>.png", their boxes in the figure's frame
// in "assets/lessonart/figure.json").
//
// What each lesson teaches comes from the course description
// (content/lessons.json, LessonPlan.h); a lesson of course.json that it
// does not describe teaches the syllables its name lists ("单韵母 a o e").
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dyn/Value.h"

namespace content {

// Builds the voices and the cue pictures; the error text, or none.
std::optional<std::string> buildLessonVoices(const std::filesystem::path& source, const std::filesystem::path& appDir,
                                             const std::string& espeak);

}  // namespace content
