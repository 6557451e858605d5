// The lesson movies' voices and cue pictures.
#include "LessonVoices.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "ContentPack.h"
#include "Pinyin.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BitmapData.h"

namespace content {

namespace {

namespace fs = std::filesystem;
using pf::Value;

constexpr int kCueSide = 320;

// The phrases every movie says besides its syllables.
const std::pair<const char*, const char*> kPhrases[] = {{"py_hello", "ni3 hao3"}, {"py_praise", "zhen1 bang4"}};

std::string textOf(const Value& record, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (record.get(key).isString()) return record.get(key).toString();
    return {};
}

std::string asciiName(const std::string& syllable) {
    std::string out;
    for (const std::string& l : pinyin::letters(syllable)) out += l;
    return out;
}

bool write(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::optional<std::string> say(const std::string& name, const std::string& phonemes, const fs::path& appDir,
                               const std::string& espeak) {
    std::string error;
    const auto bytes = ContentPack::makeSound(Value::object({{"say", Value(phonemes)}}), espeak, error);
    if (bytes.empty()) return name + ": " + error;
    if (!write(appDir / "Sound" / (name + ".mp3"), bytes)) return "cannot write the sound " + name;
    return std::nullopt;
}

// The figure's parts, each drawn by content/svg/figure/<part>.svg in its box
// of the figure's frame (the box is the drawing's viewBox).
const char* const kFigureParts[] = {"body", "head", "eyes", "mouth", "arm_left", "arm_right"};

std::optional<std::string> buildFigure(const fs::path& source, const fs::path& appDir) {
    Value boxes = Value::object();
    for (const char* part : kFigureParts) {
        const fs::path file = source / "svg" / "figure" / (std::string(part) + ".svg");
        std::ifstream in(file, std::ios::binary);
        if (!in) return std::nullopt;  // no figure drawn: the movies draw their own
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::smatch m;
        static const std::regex kViewBox(R"(viewBox="\s*([-0-9.]+)[ ,]+([-0-9.]+)[ ,]+([0-9.]+)[ ,]+([0-9.]+)\s*")");
        if (!std::regex_search(text, m, kViewBox)) return file.filename().string() + ": no viewBox";
        const double x = std::stod(m[1]), y = std::stod(m[2]), w = std::stod(m[3]), h = std::stod(m[4]);
        if (!(w >= 1 && h >= 1 && w <= 4096 && h <= 4096)) return file.filename().string() + ": a viewBox out of range";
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

std::vector<LessonSyllable> lessonSyllables(const Value& lesson) {
    std::vector<LessonSyllable> out;
    for (const char* field : {"音节", "syllables"}) {
        auto list = lesson.get(field).asArray();
        if (!list) continue;
        for (const Value& entry : list->items()) {
            if (entry.isString()) out.push_back({entry.toString(), "", ""});
            else if (entry.isObject())
                out.push_back({textOf(entry, {"音节", "syllable", "letters"}), textOf(entry, {"词", "word", "图片", "picture"}),
                               textOf(entry, {"拼音", "pinyin"})});
        }
        if (!out.empty()) return out;
    }
    for (const std::string& s : pinyin::syllablesOfName(lesson.get("name").toString())) out.push_back({s, "", ""});
    return out;
}

std::optional<std::string> buildLessonVoices(const fs::path& source, const fs::path& appDir, const std::string& espeak) {
    std::ifstream in(source / "course.json", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::string why;
    const auto course = pf::Json::parse(text, &why);
    if (!course) return "course.json: " + why;
    std::set<std::string> readings, done;
    std::vector<LessonSyllable> all;
    if (auto subjects = course->get("class").asObject())
        for (const auto& [subject, lessons] : *subjects)
            if (auto list = lessons.asObject())
                for (const auto& [id, lesson] : *list)
                    for (LessonSyllable& s : lessonSyllables(lesson)) all.push_back(std::move(s));
    for (const LessonSyllable& s : all) {
        const std::string reading = pinyin::reading(s.syllable);
        if (!pinyin::phonemes(reading, 1)) return "course.json: \"" + s.syllable + "\" is not a pinyin syllable";
        if (readings.insert(reading).second)
            for (int tone = 1; tone <= 4; ++tone)
                if (auto failed = say(pinyin::voiceName(reading, tone), *pinyin::phonemes(reading, tone), appDir, espeak))
                    return failed;
        const std::string name = asciiName(s.syllable);
        if (!done.insert(name).second) continue;
        if (!s.wordPinyin.empty()) {
            const auto phrase = pinyin::phrasePhonemes(s.wordPinyin);
            if (!phrase) return "course.json: the pinyin \"" + s.wordPinyin + "\" of " + s.word + " is not read";
            if (auto failed = say("py_word_" + name, *phrase, appDir, espeak)) return failed;
        }
        // The cue's picture, where the content draws one.
        std::error_code ec;
        if (fs::is_regular_file(source / "svg" / "cue" / (name + ".svg"), ec)) {
            const Value picture = Value::object(
                {{"size", Value::array({Value(kCueSide), Value(kCueSide)})},
                 {"draw", Value::array({Value::object({{"svg", Value("cue/" + name)}})})}});
            std::string error;
            auto bmp = ContentPack::drawPicture(picture, error);
            if (!bmp) return "cue " + name + ": " + error;
            if (!write(appDir / "assets" / "lessonart" / ("cue_" + name + ".png"), bmp->encodePng()))
                return "cannot write the cue picture " + name;
        }
    }
    if (auto failed = buildFigure(source, appDir)) return failed;
    for (const auto& [name, phrase] : kPhrases)
        if (auto failed = say(name, *pinyin::phrasePhonemes(phrase), appDir, espeak)) return failed;
    return std::nullopt;
}

}  // namespace content
