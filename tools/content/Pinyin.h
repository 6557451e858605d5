#pragma once
// Pinyin: what the lesson movies and the content build need to know of a
// pinyin syllable: its letters as a child writes them, its four tones with
// the tone mark on the right vowel, the syllable a letter is read with (an
// initial is read with its vowel: b as "bo"), the name of each voice in the
// pack and what espeak-ng is given to say it.
//
// espeak-ng's Mandarin voice reads many syllables written in pinyin as
// English words ("a1" as "a one"), so the voices are given as its phonemes
// ("[[a55]]"), which it reads as they stand.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pinyin {

// "ü" as the keyboard writes it, in names and in the letter tables.
inline constexpr std::string_view kUmlautLetter = "v";

// The letters of a syllable, as the letter tables name them: "zhang" is
// zh, a, n, g; "lü" is l, v. Empty for a text that is not a syllable.
std::vector<std::string> letters(std::string_view syllable);

// True for an initial taught alone (b, zh, y ...).
bool isInitial(std::string_view syllable);

// The syllable a letter or syllable is read with: an initial's vowel added
// (b → "bo", zh → "zhi", y → "yi", w → "wu"), anything else itself.
std::string reading(std::string_view syllable);

// The syllable with the mark of tone 1 to 4 on its vowel ("a", 3 → "ǎ";
// "lü", 4 → "lǜ"); tone 0 or out of range: the syllable as given.
std::string withTone(std::string_view syllable, int tone);

// Which letter of the syllable as written (counting "ü" as one) carries
// the tone's mark; npos for tone 0 or a text that is not a syllable.
std::size_t toneMarkIndex(std::string_view syllable, int tone);

// The voice that says `syllable` in `tone` (1 to 4): "py_a1", "py_lv4".
std::string voiceName(std::string_view syllable, int tone);

// What espeak-ng is given to say the syllable in that tone ("[[a55]]"),
// none for a text it cannot read.
std::optional<std::string> phonemes(std::string_view syllable, int tone);

// A phrase of syllables with tone numbers ("a1 yi2", 5 for the neutral
// tone: "tai4 hao3 le5") in espeak-ng's phonemes, a word ending in ","
// followed by a short pause; none when one of them is not a syllable with
// its tone, and then the first such word in `failed` where given. Every
// voice of the pack is spoken from these. Tones are written as said (一 and
// 不 before a fourth tone as the second: "yi2 ge4"); espeak-ng turns a
// third tone before another into a rising one itself.
std::optional<std::string> phrasePhonemes(std::string_view phrase, std::string* failed = nullptr);

// The syllables a lesson of the course teaches, from its name when its
// record lists none ("单韵母 a o e" → a, o, e; "声母 zh" → zh); only texts
// that are syllables count.
std::vector<std::string> syllablesOfName(std::string_view name);

}  // namespace pinyin
