#pragma once
// The movie that one lesson movie module holds: its root class (named after
// the animation) and its lesson's title. Each module defines them in a unit
// of its own, generated with the module (pf_add_lesson_movie), so that the
// movie's code (LessonMovie.cpp) is compiled once and linked into every
// module.
namespace lessons {

extern const char* const kLessonMovieClass;
extern const char* const kLessonMovieTitle;

}  // namespace lessons
