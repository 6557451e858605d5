// The lesson movies as the pack holds them: every lesson of the course has
// a movie of its own, made from what it teaches, and a later lesson's movie
// plays in the real player, writing its letters, showing its cue and tone
// cards and saying each of them, the cue's word too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "LessonPlan.h"
#include "LessonPlayerFixture.h"
#include "Pinyin.h"
#include "lessons/LessonScenes.h"
#include "lessons/VoiceTrack.h"
#include "movies/MovieLabel.h"
#include "platform/dyn/Array.h"
#include "support/TouchScript.h"

namespace {

using namespace lesson_test;
using pf::Value;
namespace fs = std::filesystem;

Value readJson(const fs::path& file) {
    const auto text = pf::io::WholeFile::read(file, pf::io::ReadLimit::kAny);
    if (!text.bytes) return Value();
    return pf::Json::parse(std::string(text.bytes->begin(), text.bytes->end())).value_or(Value());
}

TEST(LessonMoviesTest, everyLessonOfTheCourseHasItsOwnMovieMadeFromWhatItTeaches) {
    const Value description = readJson(fs::path(PF_CONTENT_DIR) / "lessons.json");
    const auto plans = course::lessonPlans(description);
    ASSERT_GE(plans.size(), 55u);
    std::set<std::string> movies;
    for (const course::LessonPlan& plan : plans) {
        EXPECT_TRUE(movies.insert(plan.movie).second) << plan.movie << " is shared by two lessons";
        EXPECT_TRUE(fs::is_regular_file(fs::path(PF_TEST_PACKAGE_DIR) / "assets" / (plan.movie + ".swf"))) << plan.movie;
        // The movie teaches its lesson's own syllables or cards, each said by a voice of the pack.
        const course::LessonPlan built = lessons::lessonPlan(plan.movie, plan.title);
        EXPECT_EQ(built.syllables.size(), plan.syllables.size()) << plan.movie;
        EXPECT_FALSE(built.syllables.empty() && built.cards.empty()) << plan.movie << " teaches nothing";
        for (const course::SyllableCue& s : built.syllables) {
            for (int tone = 1; tone <= 4; ++tone)
                EXPECT_TRUE(fs::is_regular_file(fs::path(PF_TEST_PACKAGE_DIR) / "Sound" /
                                                (pinyin::voiceName(pinyin::reading(s.syllable), tone) + ".mp3")))
                    << plan.movie << " " << s.syllable << tone;
            // Its cue's word is said from its reading.
            EXPECT_FALSE(s.word.empty() || s.say.empty()) << plan.movie << " " << s.syllable;
            EXPECT_TRUE(fs::is_regular_file(fs::path(PF_TEST_PACKAGE_DIR) / "Sound" / (course::cueVoiceName(s) + ".mp3")))
                << plan.movie << " " << s.syllable << " " << s.word;
        }
        for (const course::ShowCard& c : built.cards)
            if (!c.say.empty()) {
                EXPECT_TRUE(fs::is_regular_file(fs::path(PF_TEST_PACKAGE_DIR) / "Sound" / (course::sayVoiceName(c.say) + ".mp3")))
                    << plan.movie << " " << c.text;
            }
    }
    // Every animation step the app's course plays is packaged too.
    const Value courseData = readJson(fs::path(PF_TEST_SERVER_CONTENT_DIR) / "course.json");
    auto subjects = courseData.get("class").asObject();
    ASSERT_TRUE(subjects);
    for (const auto& [subject, lessons] : *subjects)
        if (auto list = lessons.asObject())
            for (const auto& [id, lesson] : *list)
                if (auto steps = lesson.get("步骤").asArray())
                    for (const Value& step : steps->items())
                        if (step.isString()) {
                            EXPECT_TRUE(fs::is_regular_file(fs::path(PF_TEST_PACKAGE_DIR) / "assets" / (step.toString() + ".swf")))
                                << subject << " " << id << " " << step.toString();
                        }
}

TEST(PinyinTest, tonesReadingsAndVoicesOfSyllables) {
    struct Case {
        const char* syllable;
        int tone;
        const char* marked;
        const char* phonemes;
    };
    const Case cases[] = {
        {"a", 3, "\xC7\x8E", "[[a214]]"},           {"lü", 4, "l\xC7\x9C", "[[ly51]]"},
        {"gui", 4, "gu\xC3\xAC", "[[kuei51]]"},     {"xiong", 2, "xi\xC3\xB3ng", "[[S;yu35N]]"},
        {"yue", 4, "yu\xC3\xA8", "[[yE51]]"},       {"zhi", 1, "zh\xC4\xAB", "[[ts.i.55]]"},
        {"liu", 2, "li\xC3\xBA", "[[liou35]]"},     {"wu", 3, "w\xC7\x94", "[[u214]]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pinyin::withTone(c.syllable, c.tone), c.marked) << c.syllable;
        EXPECT_EQ(pinyin::phonemes(c.syllable, c.tone), std::optional<std::string>(c.phonemes)) << c.syllable;
    }
    EXPECT_EQ(pinyin::letters("zhang"), (std::vector<std::string>{"zh", "a", "n", "g"}));
    EXPECT_EQ(pinyin::letters("lü"), (std::vector<std::string>{"l", "v"}));
    EXPECT_EQ(pinyin::reading("b"), "bo");
    EXPECT_EQ(pinyin::reading("zh"), "zhi");
    EXPECT_EQ(pinyin::voiceName("lü", 4), "py_lv4");
    EXPECT_EQ(pinyin::syllablesOfName("单韵母 i u ü"), (std::vector<std::string>{"i", "u", "ü"}));
    EXPECT_TRUE(pinyin::syllablesOfName("数一数 1到5").empty());
    // Not pinyin: no voice.
    EXPECT_FALSE(pinyin::phonemes("hello", 1));
    EXPECT_FALSE(pinyin::phonemes("a", 5));
    EXPECT_EQ(pinyin::phrasePhonemes("tai4 hao3 le5, jia1"), "[[thai51 xAu214 l@ _: tS;iA55]]");
    std::string failed;
    EXPECT_FALSE(pinyin::phrasePhonemes("ni3 hao", &failed));
    EXPECT_EQ(failed, "hao");
    EXPECT_FALSE(pinyin::phrasePhonemes("le5")) << "a neutral tone follows a syllable";
    EXPECT_EQ(course::sayVoiceName("ren2 zhi1 chu1"), "py_say_ren2_zhi1_chu1");
    EXPECT_EQ(course::cueVoiceName({"zhi", "织毛衣", "zhi1 mao2 yi1", "zh"}), "py_cue_zh");
    EXPECT_EQ(course::cueVoiceName({"ü", "鱼", "yu2", ""}), "py_cue_v");
}

// The movies' title lines stay inside their boxes: a long one is drawn
// smaller, a short one keeps its size.
TEST(MovieLabelTest, aLineWiderThanItsBoxShrinksToFitAndAShortOneKeepsItsSize) {
    struct Case {
        const char* text;
        double size, width;
        bool shrinks;
    };
    const Case cases[] = {
        {"三字经 人之初", 48, 260, true},
        {"减一减 10以内", 36, 200, true},
        {"x\xC4\xABng   qi\xC3\xBA   xu\xC3\xA9", 120, 780, true},
        {"a", 120, 780, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto field = movies::label(c.text, c.size, 100, c.width);
        EXPECT_LE(field->textWidth(), c.width - 8);
        EXPECT_EQ(field->defaultTextFormat().size.value_or(0) < c.size, c.shrinks);
        EXPECT_EQ(field->text(), c.text);
    }
}

class LaterLessonMovieTest : public LessonPlayerFixture {};

TEST_F(LaterLessonMovieTest, aLaterLessonWritesItsSyllablesAndSaysThemAndTheirTones) {
    const Value description = readJson(fs::path(PF_CONTENT_DIR) / "lessons.json");
    const auto plan = course::planOf(description, "SWF_lesson146");
    ASSERT_TRUE(plan && !plan->syllables.empty());
    for (const course::SyllableCue& s : plan->syllables) packFile(lessons::cuePicturePath(course::cuePictureName(s)));
    const std::string path = (fs::path(PF_TEST_PACKAGE_DIR) / "assets" / "SWF_lesson146.swf").string();
    const auto module = pf::test::BuiltFile::read(path.c_str());
    dir.write("app/assets/SWF_lesson146.swf", bytes(module));
    auto view = lessonStep("SWF_lesson146", 146);
    ASSERT_TRUE(view->mc);
    // Its length is its own syllables' lesson, not a shared stand-in's.
    pf::classic::MovieClip measure(1);
    lessons::VoiceTrack none(measure);
    EXPECT_EQ(view->mc->totalFrames(), lessons::LessonScenes(measure, none, *plan).lessonFrames());
    auto* voices = dynamic_cast<lessons::VoiceTrack*>(view->mc->getChildByName("voices"));
    ASSERT_TRUE(voices);
    std::set<std::string> said;
    for (const auto& cue : voices->cues()) said.insert(cue.name);
    for (const course::SyllableCue& s : plan->syllables)
        for (int tone = 1; tone <= 4; ++tone) EXPECT_TRUE(said.count(pinyin::voiceName(s.syllable, tone))) << s.syllable << tone;
    // Each syllable's pass: its letters read, read twice more as its picture
    // cue shows, then the cue's word, then its four tones; the word is said
    // while the cue shows it.
    const auto& cues = voices->cues();
    for (const course::SyllableCue& s : plan->syllables) {
        SCOPED_TRACE(s.syllable);
        const std::string word = course::cueVoiceName(s);
        const auto at = std::find_if(cues.begin(), cues.end(), [&](const auto& c) { return c.name == word; });
        ASSERT_NE(at, cues.end());
        ASSERT_GE(at - cues.begin(), 3);
        ASSERT_GE(cues.end() - at, 5);
        std::vector<std::string> pass;
        for (auto c = at - 3; c != at + 5; ++c) pass.push_back(c->name);
        const std::string r = pinyin::reading(s.syllable);
        EXPECT_EQ(pass, (std::vector<std::string>{pinyin::voiceName(r, 1), pinyin::voiceName(r, 1), pinyin::voiceName(r, 1),
                                                  word, pinyin::voiceName(r, 1), pinyin::voiceName(r, 2),
                                                  pinyin::voiceName(r, 3), pinyin::voiceName(r, 4)}));
        EXPECT_GE((at + 1)->frame - at->frame, lessons::cueWordFrames(s)) << "the word is said before the tones";
        packVoice(word);
        EXPECT_EQ(saidAt(*view, at->frame + 2), word);
        EXPECT_TRUE(showing(*view->mc, s.word)) << "at frame " << view->mc->currentFrame();
        // The moment kept as a picture when PF_KEEP_SCREENSHOTS names a folder.
        if (const char* keep = std::getenv("PF_KEEP_SCREENSHOTS"))
            pf::test::TouchScript::screenshots(dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get())->gpu(), keep)(
                "SWF_lesson146_cue_" + s.syllable);
    }
    // It plays to its end under the bar and reports the step once.
    step(view->mc->totalFrames() - view->mc->currentFrame() + 5);
    EXPECT_EQ(completions, std::vector<int>{0});
}

}  // namespace
