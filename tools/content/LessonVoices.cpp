// The lesson movies' voices and cue pictures.
#include "LessonVoices.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>

#include "ContentPack.h"
#include "LessonPlan.h"
#include "Pinyin.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BitmapData.h"

namespace content {

namespace {

namespace fs = std::filesystem;
using pf::Value;

// Makes the sounds and pictures the lesson movies need and writes them below the app's folder,
// sounds as MP3 under Sound and pictures as PNG under assets/lessonart. buildLessonVoices first
// gathers syllables, cues and cards from lessons.json, which may be absent, and from course.json,
// which may not. It then speaks and draws each item once, builds the figure and ends with the
// fixed phrases. Every step returns an empty optional on success or the reason it failed, and the
// first reason stops the build, leaving files already written in place.
constexpr int kCueSide = 320;

// The phrases every movie says besides its syllables.
const std::pair<const char*, const char*> kPhrases[] = {{"py_hello", "ni3 hao3"}, {"py_praise", "zhen1 bang4"}};

// An error while making the folders is not reported by itself; it shows when the file cannot be
// opened, which leaves the stream in a failed state and the result false.
bool write(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The voice `name` saying `pinyinText` ("a1", "ni3 hao3"), spoken as every
// voice of the pack is.
std::optional<std::string> say(const std::string& name, const std::string& pinyinText, const fs::path& appDir,
                               const std::string& espeak) {
    std::string error;
    // Empty bytes are the sign of failure here, with the reason in the error text.
    const auto bytes = ContentPack::makeSound(Value::object({{"pinyin", Value(pinyinText)}}), espeak, error);
    if (bytes.empty()) return name + ": " + error;
    if (!write(appDir / "Sound" / (name + ".mp3"), bytes)) return "cannot write the sound " + name;
    return std::nullopt;
}

// The figure's parts, each drawn by content/svg/figure/<part>.svg in its box
// of the figure's frame (the box is the drawing's viewBox).
const char* const kFigureParts[] = {"body", "head", "eyes", "mouth", "arm_left", "arm_right"};

// Draws each part to its own PNG and gathers the parts' boxes in figure.json, so the parts can be
// put together in one frame. The JSON is written last, once all the parts are drawn; a part that
// cannot be opened ends the step early without an error and without the JSON.
std::optional<std::string> buildFigure(const fs::path& source, const fs::path& appDir) {
    Value boxes = Value::object();
    for (const char* part : kFigureParts) {
        const fs::path file = source / "svg" / "figure" / (std::string(part) + ".svg");
        std::ifstream in(file, std::ios::binary);
        if (!in) return std::nullopt;  // no figure drawn: the movies draw their own
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::smatch m;
        // The four numbers may be parted by spaces or commas. Only the first two, the position,
        // may be negative, since a part can begin left of or above the frame's origin.
        static const std::regex kViewBox(R"(viewBox="\s*([-0-9.]+)[ ,]+([-0-9.]+)[ ,]+([0-9.]+)[ ,]+([0-9.]+)\s*")");
        if (!std::regex_search(text, m, kViewBox)) return file.filename().string() + ": no viewBox";
        const double x = std::stod(m[1]), y = std::stod(m[2]), w = std::stod(m[3]), h = std::stod(m[4]);
        if (!(w >= 1 && h >= 1 && w <= 4096 && h <= 4096)) return file.filename().string() + ": a viewBox out of range";
        // The picture needs whole pixels, so its size is rounded up while the stored box keeps the
        // exact numbers: a viewBox of "-10 0 120.5 80" gives a picture of 121 by 80 and the box
        // -10, 0, 120.5, 80.
        const Value picture = Value::object({{"size", Value::array({Value(std::ceil(w)), Value(std::ceil(h))})},
                                             {"draw", Value::array({Value::object({{"svg", Value("figure/" + std::string(part))}})})}});
        std::string error;
        auto bmp = ContentPack::drawPicture(picture, error);
        if (!bmp) return std::string("figure ") + part + ": " + error;
        if (!write(appDir / "assets" / "lessonart" / ("figure_" + std::string(part) + ".png"), bmp->encodePng()))
            return std::string("cannot write the figure's ") + part;
        boxes.set(part, Value::array({Value(x), Value(y), Value(w), Value(h)}));
    }
    const std::string json = pf::Json::stringify(boxes).value_or("{}");
    if (!write(appDir / "assets" / "lessonart" / "figure.json", std::vector<std::uint8_t>(json.begin(), json.end())))
        return "cannot write figure.json";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> buildLessonVoices(const fs::path& source, const fs::path& appDir, const std::string& espeak) {
    std::string why;
    auto readJson = [&](const fs::path& file) -> std::optional<Value> {
        std::ifstream in(file, std::ios::binary);
        if (!in) return std::nullopt;
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        return pf::Json::parse(text, &why);
    };
    // The syllables and cards of every lesson: the description's, and the
    // syllables the course's lesson names list.
    std::vector<course::SyllableCue> syllables, cues;
    // Cues are kept apart from syllables: every cue of the description gets its word spoken, even
    // when no lesson teaches its syllable.
    std::vector<course::ShowCard> cards;
    if (fs::exists(source / "lessons.json")) {
        const auto description = readJson(source / "lessons.json");
        if (!description) return "lessons.json: " + why;
        // Every cue's word is said from its reading, so a word without one
        // fails here rather than leave a movie silent; before anything is
        // spoken, so a bad description fails at once.
        cues = course::allCues(*description);
        // Cues with the same picture share one sound file, so their readings must agree. The map
        // keeps the first reading for each voice name; a later cue with the same reading passes,
        // one with another stops the build, as one word would otherwise be lost.
        std::map<std::string, std::string> readingOfVoice;
        for (const course::SyllableCue& c : cues) {
            const std::string which =
                "lessons.json: the cue \"" + c.syllable + "\"" + (c.word.empty() ? "" : " (" + c.word + ")");
            if (c.word.empty()) return which + " has no \"word\"";
            if (c.say.empty()) return which + " has no \"say\": the pinyin of its word with tone numbers (\"a1 yi2\")";
            std::string failed;
            if (!pinyin::phrasePhonemes(c.say, &failed))
                return which + ": its \"say\" \"" + c.say + "\" is not syllables with tone numbers (1 to 4, 5 for " +
                       "the neutral tone) at \"" + failed + "\"";
            const auto [it, fresh] = readingOfVoice.emplace(course::cueVoiceName(c), c.say);
            if (!fresh && it->second != c.say)
                return which + ": its picture " + course::cuePictureName(c) + " is said \"" + it->second + "\" by another cue";
        }
        for (course::LessonPlan& plan : course::lessonPlans(*description)) {
            syllables.insert(syllables.end(), plan.syllables.begin(), plan.syllables.end());
            cards.insert(cards.end(), plan.cards.begin(), plan.cards.end());
        }
    }
    const auto courseData = readJson(source / "course.json");
    if (!courseData) return "course.json: " + why;
    // Syllables found in lesson names carry no cue data, so their picture name is made from their
    // letters later on.
    if (auto subjects = courseData->get("class").asObject())
        for (const auto& [subject, lessons] : *subjects)
            if (auto list = lessons.asObject())
                for (const auto& [id, lesson] : *list)
                    for (const std::string& s : pinyin::syllablesOfName(lesson.get("name").toString()))
                        syllables.push_back({s, "", "", ""});

    // One set remembers all finished work. Pictures, cue words and card readings are entered with
    // a prefix and syllables bare, so a syllable does not hide a picture of the same name.
    std::set<std::string> done;
    auto cuePicture = [&](const std::string& name) -> std::optional<std::string> {
        std::error_code ec;
        // The name is entered before the file is looked for, so a missing drawing is checked once.
        // A missing drawing is no error: the picture is simply not made.
        if (name.empty() || !done.insert("cue " + name).second ||
            !fs::is_regular_file(source / "svg" / "cue" / (name + ".svg"), ec))
            return std::nullopt;
        const Value picture =
            Value::object({{"size", Value::array({Value(kCueSide), Value(kCueSide)})},
                           {"draw", Value::array({Value::object({{"svg", Value("cue/" + name)}})})}});
        std::string error;
        auto bmp = ContentPack::drawPicture(picture, error);
        if (!bmp) return "cue " + name + ": " + error;
        if (!write(appDir / "assets" / "lessonart" / ("cue_" + name + ".png"), bmp->encodePng()))
            return "cannot write the cue picture " + name;
        return std::nullopt;
    };
    for (const course::SyllableCue& s : syllables) {
        const std::string reading = pinyin::reading(s.syllable);
        // The first tone serves as a test of the syllable, before any of its sounds is made.
        if (!pinyin::phonemes(reading, 1)) return "\"" + s.syllable + "\" is not a pinyin syllable";
        // Each reading is spoken in all four tones, "ma" as "ma1" to "ma4", however many lessons
        // list it.
        if (done.insert(reading).second)
            for (int tone = 1; tone <= 4; ++tone)
                if (auto failed = say(pinyin::voiceName(reading, tone), reading + std::to_string(tone), appDir, espeak))
                    return failed;
        // This stands outside the check on the reading, because a syllable already spoken may come
        // again with a different picture; cuePicture drops repeats itself.
        if (auto failed = cuePicture(course::cuePictureName(s))) return failed;
    }
    for (const course::SyllableCue& c : cues) {
        if (!done.insert("cue word " + course::cueVoiceName(c)).second) continue;
        if (auto failed = say(course::cueVoiceName(c), c.say, appDir, espeak))
            return "the word of the cue " + c.syllable + ": " + *failed;
    }
    for (const course::ShowCard& c : cards) {
        // The picture comes before the test of the reading, so a card that says nothing, or
        // repeats a reading, still gets its picture.
        if (auto failed = cuePicture(c.picture)) return failed;
        if (c.say.empty() || !done.insert("say " + c.say).second) continue;
        if (auto failed = say(course::sayVoiceName(c.say), c.say, appDir, espeak)) return "the reading of " + c.text + ": " + *failed;
    }
    if (auto failed = buildFigure(source, appDir)) return failed;
    for (const auto& [name, phrase] : kPhrases)
        if (auto failed = say(name, phrase, appDir, espeak)) return failed;
    return std::nullopt;
}

}  // namespace content
