// What each lesson's movie teaches.
#include "LessonPlan.h"

#include <array>

#include "Pinyin.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

namespace course {

namespace {

using pf::Value;

// Turns the course description into lesson plans, and gives the voices and pictures of those plans
// their names. lessonPlans walks the subjects and hands each lesson that has a movie to planFrom,
// which looks its syllables up among the shared cues and makes cards from its lines or, for a
// maths lesson, from numbers and a small table of things. planOf and cueOf go through the same
// helpers, so one lesson or cue reads the same alone as in the full list. Nothing is kept between
// calls.
constexpr std::array<const char*, 11> kDigits = {"ling2", "yi1", "er4",  "san1", "si4", "wu3",
                                                 "liu4",  "qi1", "ba1", "jiu3", "shi2"};

// A whole number from 0 to 99 read aloud.
std::string numberReading(int n) {
    // Outside the range the reading is empty, and ten has its own entry in the table. Above it the
    // tens digit is spoken only from 20 on: 12 gives "shi2 er4", 20 "er4 shi2" and 35 "san1 shi2
    // wu3".
    if (n < 0 || n > 99) return {};
    if (n <= 10) return kDigits[static_cast<std::size_t>(n)];
    const int tens = n / 10, ones = n % 10;
    std::string out = tens == 1 ? "shi2" : std::string(kDigits[static_cast<std::size_t>(tens)]) + " shi2";
    if (ones) out += std::string(" ") + kDigits[static_cast<std::size_t>(ones)];
    return out;
}

// The name is what the description writes, and mathsCards also uses it as the card's picture name.
struct Thing {
    const char* name;
    const char* word;
    const char* reading;
};
constexpr Thing kThings[] = {
    {"apple", "苹果", "ping2 guo3"},        {"star", "星星", "xing1 xing1"},          {"fish", "鱼", "yu2"},
    {"balloon", "气球", "qi4 qiu2"},        {"circle", "圆形", "yuan2 xing2"},        {"square", "正方形", "zheng4 fang1 xing2"},
    {"triangle", "三角形", "san1 jiao3 xing2"}, {"rectangle", "长方形", "chang2 fang1 xing2"}};

// The pointer leads into the constant table, so it stays valid. An unknown name gives null, which
// callers must test.
const Thing* thing(const std::string& name) {
    for (const Thing& t : kThings)
        if (name == t.name) return &t;
    return nullptr;
}

// Entries that are not numbers are dropped, so the result can be shorter than the list; a value
// that is no array gives an empty one.
std::vector<int> numbers(const Value& list) {
    std::vector<int> out;
    if (auto a = list.asArray())
        for (const Value& v : a->items())
            if (v.isNumber()) out.push_back(v.toInt32());
    return out;
}

std::vector<ShowCard> mathsCards(const Value& lesson) {
    std::vector<ShowCard> cards;
    const std::string kind = lesson.get("kind").toString();
    const std::string things = lesson.get("things").toString();
    const Thing* t = thing(things);
    const std::string caption = t ? t->word : "";
    if (kind == "shapes") {
        if (auto shapes = lesson.get("shapes").asArray())
            for (const Value& s : shapes->items()) {
                // A shape missing from the table still gets a card, with its raw name as the text
                // and no reading.
                const Thing* shape = thing(s.toString());
                cards.push_back({shape ? shape->word : s.toString(), "", s.toString(), 1, shape ? shape->reading : ""});
            }
    } else if (kind == "add" || kind == "subtract") {
        if (auto sums = lesson.get("sums").asArray())
            for (const Value& s : sums->items()) {
                const std::vector<int> ab = numbers(s);
                // A sum needs exactly two numbers; one with a dropped or extra entry makes no
                // card.
                if (ab.size() != 2) continue;
                const bool add = kind == "add";
                const int result = add ? ab[0] + ab[1] : ab[0] - ab[1];
                // The picture stands as often as the larger amount: 1 + 2 shows three things, the
                // result, while 5 - 2 shows five, the number taken from.
                cards.push_back({std::to_string(ab[0]) + (add ? " + " : " - ") + std::to_string(ab[1]) + " = " +
                                     std::to_string(result),
                                 caption, things, add ? result : ab[0],
                                 numberReading(ab[0]) + (add ? " jia1 " : " jian3 ") + numberReading(ab[1]) +
                                     " deng3 yu2 " + numberReading(result)});
            }
    } else if (kind == "compare") {
        // Neighbours are paired without being compared, so the list has to rise: 2, 5, 7 gives "5
        // > 2" and "7 > 5". Fewer than two numbers give no card.
        const std::vector<int> n = numbers(lesson.get("numbers"));
        for (std::size_t i = 1; i < n.size(); ++i)
            cards.push_back({std::to_string(n[i]) + " > " + std::to_string(n[i - 1]), caption, things, n[i],
                             numberReading(n[i]) + " bi3 " + numberReading(n[i - 1]) + " da4"});
    } else {
        for (int k : numbers(lesson.get("numbers"))) cards.push_back({std::to_string(k), caption, things, k, numberReading(k)});
    }
    return cards;
}

// A text of a record, "" when it has none.
std::string textOf(const Value& record, std::string_view key) {
    const Value v = record.get(key);
    return v.isString() ? v.toString() : "";
}

SyllableCue cueFrom(std::string syllable, const Value& cues) {
    const Value c = cues.get(std::string_view(syllable));
    if (!c.isObject()) return {std::move(syllable), "", "", ""};
    return {std::move(syllable), textOf(c, "word"), textOf(c, "say"), textOf(c, "picture")};
}

LessonPlan planFrom(const Value& lesson, const Value& cues) {
    LessonPlan plan;
    plan.movie = lesson.get("movie").toString();
    plan.title = lesson.get("name").toString();
    if (auto syllables = lesson.get("syllables").asArray())
        for (const Value& s : syllables->items()) plan.syllables.push_back(cueFrom(s.toString(), cues));
    if (auto lines = lesson.get("lines").asArray())
        for (const Value& l : lines->items())
            plan.cards.push_back({l.get("text").toString(), "", l.get("picture").toString(), 1, l.get("say").toString()});
    // A lesson with a "kind" takes its cards from there alone; cards made from "lines" are
    // replaced, not added to.
    if (lesson.has("kind")) plan.cards = mathsCards(lesson);
    return plan;
}

}  // namespace

std::vector<LessonPlan> lessonPlans(const Value& description) {
    std::vector<LessonPlan> plans;
    const Value cues = description.get("cues");
    // Plans come out in this fixed order of subjects, then in the order of each subject's object.
    // A lesson whose movie is not a string is left out.
    for (const char* subject : {"拼音", "数学", "国学"})
        if (auto lessons = description.get(subject).asObject())
            for (const auto& [id, lesson] : *lessons)
                if (lesson.isObject() && lesson.get("movie").isString()) plans.push_back(planFrom(lesson, cues));
    return plans;
}

std::optional<LessonPlan> planOf(const Value& description, std::string_view movie) {
    // The list is a temporary that lives as long as the loop, so the match can be moved out of it.
    // The first lesson naming the movie wins.
    for (LessonPlan& plan : lessonPlans(description))
        if (plan.movie == movie) return std::move(plan);
    return std::nullopt;
}

std::string sayVoiceName(std::string_view say) {
    std::string out = "py_say_";
    bool gap = false;
    for (char c : say) {
        if (c == ' ') {
            gap = true;
            continue;
        }
        // The prefix is seven characters long, so spaces before the first syllable add no
        // underscore. A run of spaces adds one, and trailing spaces none.
        if (gap && out.size() > 7) out += '_';
        gap = false;
        out += c;
    }
    // "ü" in a name as "v".
    std::string name;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The letter takes two bytes in UTF-8, so the second is skipped once both have matched:
        // "nü3" becomes "nv3".
        if (out.compare(i, 2, "\xC3\xBC") == 0) {
            name += 'v';
            ++i;
        } else {
            name += out[i];
        }
    }
    return name;
}

SyllableCue cueOf(const Value& description, std::string_view syllable) {
    return cueFrom(std::string(syllable), description.get("cues"));
}

std::vector<SyllableCue> allCues(const Value& description) {
    std::vector<SyllableCue> out;
    const Value cues = description.get("cues");
    if (auto all = cues.asObject())
        for (const auto& [syllable, cue] : *all) out.push_back(cueFrom(syllable, cues));
    return out;
}

// The name follows the picture, not the syllable, so cues with one picture also share one sound
// file.
std::string cueVoiceName(const SyllableCue& cue) { return "py_cue_" + cuePictureName(cue); }

std::string cuePictureName(const SyllableCue& cue) {
    if (!cue.picture.empty()) return cue.picture;
    std::string out;
    for (const std::string& l : pinyin::letters(cue.syllable)) out += l;
    return out;
}

}  // namespace course
