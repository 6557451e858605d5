// The coroutine language's scanner: token kinds and values, line tracking
// and its two errors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "script/Scanner.h"

namespace {

std::vector<std::string> kinds(const std::string& text) {
    Scanner scanner(text);
    std::vector<std::string> out;
    while (auto token = scanner.getToken()) out.push_back(token->type);
    return out;
}

std::vector<pf::Value> values(const std::string& text) {
    Scanner scanner(text);
    std::vector<pf::Value> out;
    while (auto token = scanner.getToken()) out.push_back(token->value);
    return out;
}

std::string errorOf(const std::string& text) {
    Scanner scanner(text);
    try {
        while (scanner.getToken()) {
        }
    } catch (const VMSyntaxError& e) {
        return e.what();
    }
    return "";
}

using Kinds = std::vector<std::string>;

TEST(ScannerTest, tokenKindsFollowTheLongestOperator) {
    struct Case {
        std::string text;
        Kinds expected;
    };
    const Case cases[] = {
        {"", {}},
        {" \t\r\n// only a comment\n/* and a block */", {}},
        {"IF (X) Return Null;", {"if", "(", "identifier", ")", "return", "null", ";"}},
        {"a>>>=b", {"identifier", ">>>=", "identifier"}},
        {"a<<<b", {"identifier", "<<", "<", "identifier"}},
        {"a+++b", {"identifier", "++", "+", "identifier"}},
        {"x.5", {"identifier", ".", "number"}},
        {"5.x", {"number", "identifier"}},
        {".5", {".", "number"}},
        {"12ab 1e3", {"number", "identifier", "number", "identifier"}},
        {"a !== b === c != d", {"identifier", "!==", "identifier", "===", "identifier", "!=", "identifier"}},
        {"While True coroutine yield", {"while", "bool", "coroutine", "yield"}},
        {"try catch throw", {"identifier", "identifier", "identifier"}},
        {"a /* open comment", {"identifier"}},
    };
    for (const Case& c : cases) EXPECT_EQ(kinds(c.text), c.expected) << c.text;
}

TEST(ScannerTest, literalValues) {
    EXPECT_EQ(values("0x1F 017 2.50 3. 0x")[0].toNumber(), 31);
    EXPECT_EQ(values("017")[0].toNumber(), 17);
    EXPECT_EQ(values("2.50")[0].toNumber(), 2.5);
    EXPECT_EQ(values("3.")[0].toNumber(), 3);
    EXPECT_TRUE(std::isnan(values("0x")[0].toNumber()));
    EXPECT_EQ(values(R"('it\'s')")[0].toString(), "it's");
    EXPECT_EQ(values(R"("a\tb")")[0].toString(), "atb");
    EXPECT_EQ(values(R"("end\n")")[0].toString(), "end\n");
    EXPECT_EQ(values(R"("back\\")")[0].toString(), "back\\");
    EXPECT_EQ(values("\"line\nbreak\"")[0].toString(), "line\nbreak");
    EXPECT_TRUE(values("undefined")[0].isUndefined());
    EXPECT_EQ(values("FALSE")[0], pf::Value(false));
    EXPECT_EQ(values("Name")[0].toString(), "Name");
}

TEST(ScannerTest, lineNumberAndLineText) {
    Scanner scanner("a\nb");
    while (scanner.getToken()) {
    }
    EXPECT_EQ(scanner.getLineNumber(), 2);
    EXPECT_EQ(scanner.getLine(), "b");

    Scanner comment("// first\nx");
    comment.getToken();
    EXPECT_EQ(comment.getLineNumber(), 2);

    Scanner crlf("a\r\nb");
    crlf.getToken();
    EXPECT_EQ(crlf.getLine(), "a\r");
}

TEST(ScannerTest, errorsCarryTheirTexts) {
    EXPECT_EQ(errorOf("x = #1;"), "Unknown character : \"#\" at index 4.");
    EXPECT_EQ(errorOf("\"open"), "String literal is not closed.");
    EXPECT_EQ(errorOf("'ends in a backslash\\"), "String literal is not closed.");
    // Positions count 16-bit units, so a Chinese character before counts one.
    EXPECT_EQ(errorOf("\"中\" @"), "Unknown character : \"@\" at index 4.");
    // Letters outside A-Z begin no word.
    EXPECT_EQ(errorOf("名"), "Unknown character : \"名\" at index 0.");
    // A form feed is not white space.
    EXPECT_EQ(errorOf("a\fb"), "Unknown character : \"\f\" at index 1.");
}

TEST(ScannerTest, endOfTextStaysTheEnd) {
    Scanner scanner("a");
    EXPECT_TRUE(scanner.getToken());
    EXPECT_FALSE(scanner.getToken());
    EXPECT_FALSE(scanner.getToken());
    scanner.rewind();
    EXPECT_TRUE(scanner.getToken());
}

}  // namespace
