#pragma once
// Tool_StringBuild: static text helpers without state. Script components
// rewrite class-style script text with the position and replacement helpers
// before running it; the uncaught-error handler limits a stack trace to its
// first lines; the text input and the message board cut texts to a width.
// Scripts receive the class as the global `Tool_StringBuild`.
//
// Texts are counted in 16-bit units, as the source runtime counted them:
// positions and lengths are units from 0, and a character outside the basic
// plane is two units. The width of a text counts each unit whose code is
// 10000 (decimal) or more as two, every other unit as one, so Chinese
// characters count double (and a character outside the basic plane, two such
// units, counts four). Our texts are UTF-8; every helper converts to units and
// back, and a cut that falls inside a surrogate pair drops the orphaned half,
// so results are always valid UTF-8.
#include <string>
#include <string_view>

#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Value.h"

class Tool_StringBuild {
public:
    Tool_StringBuild() = delete;

    // Units from this code on count two in a width.
    static constexpr char16_t kWideUnit = 10000;

    // ----- replacing, cutting and inserting -----
    // Every occurrence of `find` replaced; an empty `find` changes nothing.
    static std::string replaceSTR(std::string_view text, std::string_view find, std::string_view put);
    static std::string getNewSTRBySlip(std::string_view text, std::string_view find);
    // `inserted` put before unit `index`; an index below 0 counts from the end.
    static std::string insertInto(std::string_view text, std::string_view inserted, double index);
    static std::string onInsertF(std::string_view text, double index, std::string_view inserted);
    // `length` units removed at `index`, `inserted` (when not empty) in their place.
    static std::string removeStrFromStr(std::string_view text, double index, double length,
                                        std::string_view inserted = {});
    // The text cut to `length` units, or with `区分中文` to the width `length`
    // (units are taken while the width so far is below it, so the result may
    // be one wider when its last unit is a wide one).
    static std::string rebuild_by_length(std::string_view text, double length, bool 区分中文);
    // The pieces between separators as texts, or with "int" as integers (not
    // a number gives 0), with "Number" as numbers (not a number gives NaN).
    // An empty separator splits between characters.
    static pf::Value getArr_By_split(std::string_view text, std::string_view separator,
                                     std::string_view 类型转换 = {});

    // ----- searching and measuring -----
    static int getLength(std::string_view text);
    // One more than the occurrences of `find`: the pieces a split gives. An
    // empty `find` gives 1 (nothing to split at).
    static int haveCharNum(std::string_view text, std::string_view find);
    // The text before occurrence `count` + 1 of `find`; the whole text when
    // there are fewer.
    static std::string sliceStrWithChar(std::string_view text, std::string_view find, int count = 0);
    // The trimmed text between two places (an integer position, or the end
    // of a text's first occurrence / the start of a text's next occurrence);
    // null when a place is missing or a text of `stopChar` occurs in it.
    static pf::Value getStringBetweenTwoPlace(std::string_view text, const pf::Value& start, const pf::Value& end,
                                              const pf::Value& stopChar = pf::Value::null());
    // The greatest position at or before `start` where any text of `finds`
    // occurs; −1 when none does.
    static int minIndexBefore(std::string_view text, const pf::Value& finds, double start = 99999999);
    // The smallest position at or after `start` (negative counts as 0); −1
    // when none does.
    static int minIndexBehind(std::string_view text, const pf::Value& finds, double start = -1);

    // ----- trimming and filtering (blanks: line feed, tab, carriage return, space) -----
    static std::string onRemoveEnterSpace(std::string_view text);
    static std::string trim(std::string_view text);
    static std::string on去除空格回车(std::string_view text);
    static std::string on仅数字英文(std::string_view text);
    static std::string on仅数字(std::string_view text);
    static std::string on仅英文(std::string_view text);

    // ----- tests -----
    // "0", or any text whose value as a number is not 0 (and not NaN).
    static bool isNumberStr(std::string_view text);
    static bool isMathStr(std::string_view text);
    static bool isEnglishChar(std::string_view text);

    // ----- building -----
    // "<FONT SIZE='20'COLOR='#ff'>a&lt;b</FONT>" for the runtime's HTML text fields.
    static std::string getHTMLText(std::string_view text, double colour, double size = -1, bool 粗体 = false);
    // The characters of comma-separated codes.
    static std::string getStringFromCharcodes(std::string_view codes);
    // Wide units to and from the marked form "##20013##".
    static std::string get中文替换(std::string_view text, bool encode = true);
    static std::string getTypeOfPermission(std::string_view word);

    static void registerClass(pf::ModuleClasses& module);
};
