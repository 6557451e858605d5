// Pinyin syllables: letters, tones, readings, voices.
#include "Pinyin.h"

#include <array>
#include <map>
#include <sstream>

namespace pinyin {

namespace {

// Two bytes in UTF-8, so plain() has to step over both at once; after that ü is the single char
// 'v' and an index into the plain text counts it as one letter.
constexpr std::string_view kUmlaut = "\xC3\xBC";  // ü

// The two-letter initials stand first because initialOf() takes the first match: with "z" ahead of
// "zh", "zhang" would split into z and "hang". y and w are in this list but have no entry in
// kInitialSounds; syllableSounds() turns them into part of the final instead.
const std::vector<std::string_view> kInitials = {"zh", "ch", "sh", "b", "p", "m", "f", "d", "t", "n", "l", "g",
                                                 "k",  "h",  "j",  "q", "x", "r", "z", "c", "s", "y", "w"};

// "ü" written as "v", everything else as given; none for any other letter.
std::optional<std::string> plain(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        // Near the end of the text substr returns fewer bytes, so the comparison just fails there
        // and never reads past the end.
        if (s.substr(i, kUmlaut.size()) == kUmlaut) {
            out += kUmlautLetter;
            i += kUmlaut.size();
        } else if (s[i] >= 'a' && s[i] <= 'z') {
            out += s[i++];
        } else {
            // Capitals, digits, spaces and vowels that already carry a tone mark end up here, and
            // callers then treat the whole text as not a syllable.
            return std::nullopt;
        }
    }
    if (out.empty()) return std::nullopt;
    return out;
}

// The result points into kInitials, not into `s`, so it may outlive the text passed in. A syllable
// that starts with a vowel gives an empty view.
std::string_view initialOf(std::string_view s) {
    for (std::string_view i : kInitials)
        if (s.substr(0, i.size()) == i) return i;
    return {};
}

const std::map<std::string_view, std::string_view> kInitialSounds = {
    {"b", "p"},     {"p", "ph"},    {"m", "m"},     {"f", "f"},    {"d", "t"},    {"t", "th"},  {"n", "n"},
    {"l", "l"},     {"g", "k"},     {"k", "kh"},    {"h", "x"},    {"j", "tS;"},  {"q", "tS;h"}, {"x", "S;"},
    {"zh", "ts."},  {"ch", "ts.h"}, {"sh", "s."},   {"r", "z."},   {"z", "ts"},   {"c", "tsh"}, {"s", "s"}};

// Each final with "|" where its tone goes, in espeak-ng's Mandarin phonemes;
// a final's vowels are one of its phonemes ("iA", "iou"): two of its single
// vowels ("ia") would be read as two syllables.
const std::map<std::string_view, std::string_view> kFinalSounds = {
    {"a", "a|"},      {"o", "o|"},      {"e", "@|"},      {"i", "i|"},     {"u", "u|"},     {"v", "y|"},
    {"ai", "ai|"},    {"ei", "ei|"},    {"ui", "uei|"},   {"ao", "Au|"},   {"ou", "ou|"},   {"iu", "iou|"},
    {"ie", "iE|"},    {"ve", "yE|"},    {"er", "@r|"},    {"an", "a|n"},   {"en", "@|n"},   {"in", "i|n"},
    {"un", "u@|n"},   {"vn", "y|n"},    {"ang", "A|N"},   {"eng", "@|N"},  {"ing", "i|N"},  {"ong", "u|N"},
    {"ia", "iA|"},    {"iao", "iAu|"},  {"ian", "iE|n"},  {"iang", "iA|N"}, {"iong", "yu|N"}, {"ua", "ua|"},
    {"uo", "uo|"},    {"uai", "uai|"},  {"uan", "ua|n"},  {"uang", "uA|N"}, {"ueng", "u@|N"}, {"uei", "uei|"},
    {"uen", "u@|n"},  {"van", "yE|n"},  {"iou", "iou|"},  {"ue", "yE|"}};

// The empty first entry lets the tone number index the table directly: tone 3 picks "214". Digits
// are pitch heights from 1, the lowest, to 5, the highest.
constexpr std::array<std::string_view, 5> kToneDigits = {"", "55", "35", "214", "51"};

// The tone marks of a, o, e, i, u, ü for tones 1 to 4.
const std::map<char, std::array<std::string_view, 4>> kMarks = {
    {'a', {"\xC4\x81", "\xC3\xA1", "\xC7\x8E", "\xC3\xA0"}},
    {'o', {"\xC5\x8D", "\xC3\xB3", "\xC7\x92", "\xC3\xB2"}},
    {'e', {"\xC4\x93", "\xC3\xA9", "\xC4\x9B", "\xC3\xA8"}},
    {'i', {"\xC4\xAB", "\xC3\xAD", "\xC7\x90", "\xC3\xAC"}},
    {'u', {"\xC5\xAB", "\xC3\xBA", "\xC7\x94", "\xC3\xB9"}},
    {'v', {"\xC7\x96", "\xC7\x98", "\xC7\x9A", "\xC7\x9C"}},
};

bool isVowel(char c) { return c == 'a' || c == 'o' || c == 'e' || c == 'i' || c == 'u' || c == 'v'; }

}  // namespace

std::vector<std::string> letters(std::string_view syllable) {
    const auto s = plain(syllable);
    if (!s) return {};
    std::vector<std::string> out;
    // `rest` is a view into the local `s`, so `s` must stay alive and unchanged through the loop;
    // the pieces are copied out as strings.
    std::string_view rest = *s;
    while (!rest.empty()) {
        const std::string_view two = rest.substr(0, 2);
        if (two == "zh" || two == "ch" || two == "sh") {
            out.emplace_back(two);
            rest.remove_prefix(2);
        } else {
            out.emplace_back(rest.substr(0, 1));
            rest.remove_prefix(1);
        }
    }
    return out;
}

bool isInitial(std::string_view syllable) {
    const auto s = plain(syllable);
    // The whole text must be its own initial: "zh" is, "zha" is not. Empty text fails in plain(),
    // so an empty match cannot pass as an initial.
    return s && initialOf(*s) == *s;
}

std::string reading(std::string_view syllable) {
    const auto s = plain(syllable);
    // Anything but a bare initial goes back exactly as given, with a ü still written as ü.
    if (!s || !isInitial(*s)) return std::string(syllable);
    const std::string& i = *s;
    if (i == "y") return "yi";
    if (i == "w") return "wu";
    if (i == "b" || i == "p" || i == "m" || i == "f") return i + "o";
    if (i == "d" || i == "t" || i == "n" || i == "l" || i == "g" || i == "k" || i == "h") return i + "e";
    // What is left here is zh, ch, sh, r, z, c, s, j, q and x, all read with an i: "zhi", "ji".
    return i + "i";
}

std::size_t toneMarkIndex(std::string_view syllable, int tone) {
    const auto s = plain(syllable);
    std::size_t at = std::string::npos;
    if (!s || tone < 1 || tone > 4) return at;
    // The mark goes to a, else to e, else to the o of "ou", else to the last vowel. So "hao" gives
    // 1, "gui" gives 2 (the i) and "liu" gives 2 (the u). The order of the tests matters, as a
    // syllable can meet several of them.
    if (const auto a = s->find('a'); a != std::string::npos) at = a;
    else if (const auto e = s->find('e'); e != std::string::npos) at = e;
    else if (const auto ou = s->find("ou"); ou != std::string::npos) at = ou;
    else
        for (std::size_t i = 0; i < s->size(); ++i)
            if (isVowel((*s)[i])) at = i;
    return at;
}

std::string withTone(std::string_view syllable, int tone) {
    const auto s = plain(syllable);
    if (!s) return std::string(syllable);
    // For a tone outside 1 to 4 this is npos, which no letter index equals, so the loop copies the
    // letters unmarked. Otherwise it is the index of a vowel, and each vowel has a row in kMarks.
    // "lü" in tone 4 becomes "lv", index 1, and takes the fourth mark of 'v'.
    const std::size_t at = toneMarkIndex(syllable, tone);
    std::string out;
    for (std::size_t i = 0; i < s->size(); ++i) {
        const char c = (*s)[i];
        if (i == at) out += kMarks.at(c)[static_cast<std::size_t>(tone - 1)];
        else if (c == 'v') out += kUmlaut;
        else out += c;
    }
    return out;
}

std::string voiceName(std::string_view syllable, int tone) {
    // Using v for ü keeps the name in plain ASCII. All texts that are not syllables share one name
    // per tone, such as "py_x1".
    return "py_" + plain(syllable).value_or("x") + std::to_string(tone);
}

namespace {

// The syllable's sounds with its tone digits in place, without brackets.
std::optional<std::string> syllableSounds(std::string_view syllable, int tone) {
    if (tone < 1 || tone > 4) return std::nullopt;
    const auto plainText = plain(syllable);
    if (!plainText) return std::nullopt;
    std::string s = *plainText;
    const std::string_view digits = kToneDigits[static_cast<std::size_t>(tone)];
    // The syllables read whole with the apical vowel.
    static const std::map<std::string_view, std::string_view> kWhole = {
        {"zhi", "ts.i.|"}, {"chi", "ts.hi.|"}, {"shi", "s.i.|"}, {"ri", "z.i.|"},
        {"zi", "tsi.|"},   {"ci", "tshi.|"},   {"si", "si.|"}};
    std::string pattern;
    // These have to be looked up before the split into initial and final, which would find the
    // ordinary "i" in kFinalSounds and give "zhi" the wrong vowel.
    if (auto w = kWhole.find(s); w != kWhole.end()) {
        pattern = w->second;
    } else {
        std::string initial(initialOf(s));
        std::string final = s.substr(initial.size());
        if (initial == "y") {
            initial.clear();
            // After y a written u stands for ü: "yuan" becomes "van". A final that starts with i
            // stays ("yi"), and others gain one: "you" becomes "iou". A bare "y" becomes "i".
            if (final.substr(0, 1) == "u") final = "v" + final.substr(1);
            else if (final.substr(0, 1) != "i") final = "i" + final;
        } else if (initial == "w") {
            initial.clear();
            // "wu" is just "u", while "wo" becomes "uo", "wen" becomes "uen" and a bare "w"
            // becomes "u".
            final = final == "u" ? "u" : "u" + final;
            if (final == "ui") final = "uei";
            if (final == "un") final = "uen";
        } else if ((initial == "j" || initial == "q" || initial == "x") && final.substr(0, 1) == "u") {
            // After j, q and x the letter u also stands for ü: "xue" is looked up as "ve", not
            // "ue".
            final = "v" + final.substr(1);
        }
        // A bare initial such as "b" or "zh" stops here, since it has no vowel to carry a tone;
        // reading() gives the syllable that can be spoken.
        if (final.empty()) return std::nullopt;
        const auto f = kFinalSounds.find(final);
        if (f == kFinalSounds.end()) return std::nullopt;
        if (!initial.empty()) {
            const auto i = kInitialSounds.find(initial);
            if (i == kInitialSounds.end()) return std::nullopt;
            pattern = std::string(i->second);
        }
        pattern += f->second;
    }
    const auto bar = pattern.find('|');
    // The bar is replaced by the digits: "zhang" in tone 1 has the pattern "ts.A|N" and comes out
    // as "ts.A55N". Each pattern in the tables holds one bar.
    return pattern.substr(0, bar) + std::string(digits) + pattern.substr(bar + 1);
}

}  // namespace

std::optional<std::string> phonemes(std::string_view syllable, int tone) {
    auto sounds = syllableSounds(syllable, tone);
    if (!sounds) return std::nullopt;
    // The brackets are added here and not in syllableSounds(), so that phrasePhonemes() can put a
    // single pair around many syllables.
    return "[[" + *sounds + "]]";
}

std::optional<std::string> phrasePhonemes(std::string_view phrase, std::string* failed) {
    std::istringstream words{std::string(phrase)};
    std::string word, out;
    // `word` is captured by reference, so the reported text is the word being read when the
    // failure happens. For a phrase without words it is empty.
    auto fail = [&] {
        if (failed) *failed = word;
        return std::nullopt;
    };
    while (words >> word) {
        // A lone "," is not taken as a pause; it fails below because it has no tone digit.
        const bool pause = word.size() > 1 && word.back() == ',';
        // Cuts off the tone digit and, with a pause, the comma: "hao3," has five chars, so the
        // syllable is the first three and word[3] is the tone.
        const std::string_view syllable = std::string_view(word).substr(0, word.size() - (pause ? 2 : 1));
        const char tone = word[syllable.size()];
        std::optional<std::string> sounds;
        if (tone >= '1' && tone <= '4') {
            sounds = syllableSounds(syllable, tone - '0');
        } else if (tone == '5' && !out.empty()) {
            // The neutral tone: no pitch of its own; espeak-ng gives a
            // syllable without one the neutral pitch after the one before.
            sounds = syllableSounds(syllable, 1);
            // Tone 1 was asked for just to get the sounds, and its digits are cut out again: "le5"
            // gives "l@55", then "l@". The phoneme tables hold no digits, so the first "55" found
            // is the tone.
            if (sounds) sounds->erase(sounds->find(kToneDigits[1]), kToneDigits[1].size());
        }
        if (!sounds) return fail();
        if (!out.empty()) out += ' ';
        out += *sounds;
        if (pause) out += " _:";
    }
    if (out.empty()) return fail();
    return "[[" + out + "]]";
}

std::vector<std::string> syllablesOfName(std::string_view name) {
    std::istringstream words{std::string(name)};
    std::string word;
    std::vector<std::string> out;
    bool first = true;
    while (words >> word) {
        // The first word is the lesson's title and is dropped whatever it is, so a name of one
        // word yields no syllables.
        if (first) {
            first = false;
            continue;
        }
        // Both tests are needed: a bare "zh" has no sounds of its own, and "ang" is not an
        // initial. Tone 1 merely serves to check the spelling.
        if (isInitial(word) || syllableSounds(word, 1)) out.push_back(word);
    }
    return out;
}

}  // namespace pinyin
