#pragma once
// PinYinUtil: toneless pinyin of Chinese text. The engine names its content
// files (movie libraries, tables, effects, videos) by the pinyin of their
// Chinese names, so these readings decide which file a name finds.
//
// Every character with a reading becomes its syllable in lower-case letters,
// from the constant table `spell`, keyed by the character's GBK code; every
// other character passes through. The table is in run form: a key stands only
// where the reading changes in code order, and a code without a key reads as
// the greatest key below it. A conversion takes each unit's reading from a
// dense table made once from the keys, one entry per UTF-16 unit. Results are
// remembered in `pyCatch`, since the engine converts the same names on every
// asset look-up.
//
// Text is UTF-8. A code point of the basic plane is one UTF-16 unit and is
// looked up as such; a supplementary character and every byte that starts no
// well-formed UTF-8 sequence have no reading and pass through unchanged (or
// are dropped under filterOther). Single frame thread only: no locks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class PinYinUtil {
public:
    PinYinUtil() = delete;

    // The pinyin of str. abbreviative: each reading gives only its first
    // letter, upper-cased, and no blanks are inserted. addSpace: one blank
    // between two readings that follow each other directly (no effect with
    // abbreviative). filterOther: what has no reading is dropped. Never fails;
    // the empty text gives the empty text.
    static std::string toPinyin(std::string_view str, bool abbreviative = false,
                                bool addSpace = false, bool filterOther = false);

private:
    friend class PinYinUtilTestAccess;
    friend class PinYinUtilBenchAccess;

    // One key of the run-form table: a GBK code and its reading, an index
    // into spellReadings.
    struct SpellKey {
        std::uint16_t code;
        std::uint16_t reading;
    };

    static constexpr std::size_t spellSize = 17248;
    // The lowest and highest keys; codes outside them have no reading.
    static constexpr std::uint16_t firstCode = 0x8140;
    static constexpr std::uint16_t lastCode = 0xFD9B;
    // Below this a unit is ASCII, which has no reading.
    static constexpr char16_t firstReadableUnit = 128;

    // Ascending by code.
    static const SpellKey spell[spellSize];
    // The distinct readings: syllables, "none" and "e^".
    static const char* const spellReadings[];

    // The reading of one UTF-16 unit, or nothing: one entry of the dense table.
    static std::optional<std::string_view> pinyin(char16_t unit);
    // The same found the long way, as an index into spellReadings: by the
    // unit's GBK code and a binary search for the greatest key not above it.
    // The dense table is made from it.
    static std::optional<std::uint16_t> searchReading(char16_t unit);
    // The unit's GBK code, or nothing when the encoder cannot encode it.
    static std::optional<std::uint16_t> unicodeToAnsi(char16_t unit);

    // The reading of every UTF-16 unit, as an index into spellReadings, or
    // noReading. Made on first use (128 KiB).
    static constexpr std::uint16_t noReading = 0xFFFF;
    struct Readings {
        std::array<std::uint16_t, 0x10000> ofUnit;
        std::array<std::string_view, 512> texts;  // spellReadings with their lengths
    };
    static const Readings& readings();

    // The memo of results, keyed by text and the three options. It only
    // spares work, so it is bounded: when one more entry would pass either
    // cap it is emptied and starts again, and a result too large for the byte
    // cap is not kept at all. The engine's content names stay far below both.
    // A text is hashed once per conversion: the key keeps its hash, and a
    // look-up probes with the hash already made.
    struct CachedText {
        std::string text;
        std::size_t hash;
    };
    struct Probe {
        std::string_view text;
        std::size_t hash;
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(const CachedText& key) const noexcept { return key.hash; }
        std::size_t operator()(const Probe& probe) const noexcept { return probe.hash; }
    };
    struct TextEqual {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const noexcept {
            return a.hash == b.hash && std::string_view(a.text) == std::string_view(b.text);
        }
    };
    using ResultMap = std::unordered_map<CachedText, std::string, TextHash, TextEqual>;
    struct Cache {
        static constexpr std::size_t maxEntries = 4096;
        static constexpr std::size_t maxBytes = std::size_t{4} << 20;
        std::array<ResultMap, 8> byOptions;  // indexed by the three options as bits
        std::size_t entries = 0;
        std::size_t bytes = 0;               // texts and results held
    };
    // Made at the first conversion, so that no static start-up order matters.
    static Cache& pyCatch();

    static std::string convert(std::string_view str, bool abbreviative, bool addSpace, bool filterOther);
    // The same conversion reading each unit by searchReading, for comparison.
    static std::string convertBySearch(std::string_view str, bool abbreviative, bool addSpace,
                                       bool filterOther);
    static void remember(ResultMap& map, const Probe& probe, const std::string& result);
};
