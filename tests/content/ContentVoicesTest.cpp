// The voices of the pack (the cues' words among them) are spoken from their
// pinyin in espeak-ng's phonemes. Nobody can listen here, so espeak-ng's own phoneme output (-x)
// is the check: what it reads in our phonemes against what its Mandarin
// dictionary reads in the entry's characters (the voice "cmn-latn-pinyin",
// the same dictionary with Latin read as pinyin; plain "cmn" reads most of
// them as English), and every final of the converter as one syllable.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "LessonPlan.h"
#include "Pinyin.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/Value.h"

namespace {

namespace fs = std::filesystem;
using pf::Value;

Value readJson(const std::string& file) {
    std::ifstream in(fs::path(PF_CONTENT_SOURCE) / file, std::ios::binary);
    return pf::Json::parseOrNull(std::string(std::istreambuf_iterator<char>(in), {}));
}

// The voices of sounds.json, and the word of every picture cue of the
// course description as the content build speaks it.
std::vector<Value> voices() {
    std::vector<Value> out;
    if (auto list = readJson("sounds.json").asArray())
        for (const Value& sound : list->items())
            if (!sound.has("tones")) out.push_back(sound);
    for (const course::SyllableCue& c : course::allCues(readJson("lessons.json")))
        out.push_back(Value::object(
            {{"name", Value(course::cueVoiceName(c))}, {"say", Value(c.word)}, {"pinyin", Value(c.say)}}));
    return out;
}

Value voice(const std::string& name) {
    for (const Value& v : voices())
        if (v.get("name").toString() == name) return v;
    return Value();
}

// espeak-ng's phonemes for `text` in `voiceName`, one syllable a word, the
// stress marks and word ends left out; "(en)" stays where it switches to
// English.
std::vector<std::string> espeakSyllables(const std::string& voiceName, const std::string& text) {
    EXPECT_EQ(text.find('\''), std::string::npos);
    const std::string command = std::string(PF_ESPEAK_NG) + " -v " + voiceName + " -x -q -- '" + text + "'";
    std::string output;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) output.append(buffer, n);
        ::pclose(p);
    }
    std::vector<std::string> out;
    std::istringstream words(output);
    std::string word;
    while (words >> word) {
        std::string plain;
        for (char c : word)
            if (c != '\'' && c != ',') plain += c;
        if (plain.size() >= 2 && plain.substr(plain.size() - 2) == "_|") plain.resize(plain.size() - 2);
        if (!plain.empty() && plain != "_:") out.push_back(plain);
    }
    return out;
}

std::string tone(const std::string& syllable) {
    std::string digits;
    for (char c : syllable)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

// The syllables a text is said in: each Chinese character and each word
// of Latin letters (a letter is said as its reading, "b" as "bo") and each
// digit (the sums' titles: "1加2" is "yi1 jia1 er4").
std::size_t syllablesOf(const std::string& text) {
    std::size_t count = 0;
    bool inWord = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? c : c & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) code = (code << 6) | (text[i + k] & 0x3F);
        const bool letter = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
        if (letter && !inWord) ++count;
        inWord = letter;
        if ((code >= 0x4E00 && code <= 0x9FFF) || (code >= '0' && code <= '9')) ++count;
        i += length;
    }
    return count;
}

TEST(ContentVoices, everyVoiceOfThePackHasPinyinThatConvertsSyllableForSyllable) {
    const std::vector<Value> all = voices();
    ASSERT_GE(all.size(), 45u + 96u) << "the pack's voices and the cues' words";
    for (const Value& v : all) {
        const std::string name = v.get("name").toString();
        ASSERT_TRUE(v.has("pinyin")) << name;
        const std::string text = v.get("pinyin").toString();
        std::string failed;
        EXPECT_TRUE(pinyin::phrasePhonemes(text, &failed)) << name << ": " << failed;
        std::size_t count = 0;
        std::istringstream words(text);
        for (std::string w; words >> w;) ++count;
        EXPECT_EQ(count, syllablesOf(v.get("say").toString())) << name << ": " << text;
        // A letter card says its letter as the lesson movies do, in the first tone.
        if (name.rfind("PYCARD_", 0) == 0) {
            EXPECT_EQ(text, pinyin::reading(name.substr(9)) + "1") << name;
        }
    }
}

TEST(ContentVoices, espeakNgReadsInTheVoicesWhatItsDictionaryReadsInTheirText) {
    // Entries whose characters espeak-ng's dictionary reads as said; the
    // others differ where the pinyin is written as said (一 before a fourth
    // tone; the neutral tone of 衣服 "yi1 fu5", which it reads "fu2"), where
    // a letter is meant (it reads "a" as the English letter), where a card's
    // character has another tone than its letter's reading, or where it
    // reads a character wrongly (音乐 "yin1 yue4" as "le4").
    const char* const names[] = {"zhengque",   "chenggong_01", "chenggong_02", "chenggong_03", "title_1022",
                                 "title_1032", "title_1014",   "jiesu",        "shu_2",        "PYCARD_07b",
                                 "PYCARD_22zh", "PYCARD_28y",  "py_cue_o",     "py_cue_zh",    "py_cue_an",
                                 "py_cue_k",   "py_cue_ing"};
    for (const char* name : names) {
        const Value v = voice(name);
        const std::string said = v.get("pinyin").toString();
        const auto text = espeakSyllables("cmn-latn-pinyin", v.get("say").toString());
        const auto reading = espeakSyllables("cmn-latn-pinyin", said);
        EXPECT_EQ(text, reading) << name << ": the pinyin is what the dictionary reads in the text";
        const auto spoken = espeakSyllables("cmn", pinyin::phrasePhonemes(said).value_or(""));
        ASSERT_EQ(spoken.size(), reading.size()) << name;
        for (std::size_t i = 0; i < spoken.size(); ++i) {
            EXPECT_EQ(spoken[i].find("(en)"), std::string::npos) << name << ": " << spoken[i];
            EXPECT_EQ(tone(spoken[i]), tone(reading[i])) << name << " syllable " << i << ": " << spoken[i] << " "
                                                          << reading[i];
        }
    }
}

TEST(ContentVoices, everyFinalIsOneSyllableWithItsToneToEspeakNg) {
    // A syllable of every final, after the initials that change its
    // spelling; no third tone, which espeak-ng says short before another.
    const std::string phrase =
        "a1 o1 e1 bi1 bu4 nv4 ai1 ei1 gui1 ao1 ou1 liu1 ye1 lve4 lue4 yue1 er2 an1 en1 yin1 lun2 yun2 "
        "ang1 eng1 ying1 tong1 jia1 jiao1 tian1 xiang1 xiong2 hua1 guo1 kuai4 guan1 huang2 weng1 wei1 "
        "wen1 yuan2 you1 wa1 wo1 ya1 yao1 yan1 yang2 yong4 ju1 qu1 xu1 zhi1 chi1 shi1 ri4 zi1 ci2 si1 "
        "pa1 ma1 fa1 da1 ta1 na1 la1 ga1 ka1 ha1 ji1 qi1 xi1 zha1 cha1 sha1 ran2 za2 ca1 sa1";
    const auto phonemes = pinyin::phrasePhonemes(phrase);
    ASSERT_TRUE(phonemes);
    std::vector<std::string> given;
    std::istringstream words(phonemes->substr(2, phonemes->size() - 4));
    for (std::string w; words >> w;) given.push_back(w);
    // espeak-ng gives a vowel outside a syllable's phoneme a tone of its own
    // ("ia55" is read "i55a55"), so an echo of what it was given is the check.
    EXPECT_EQ(espeakSyllables("cmn", *phonemes), given);
}

}  // namespace
