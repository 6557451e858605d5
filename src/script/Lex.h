#pragma once
// Lex: the lexer of the class-source script language. It reads the whole text
// once, when it is made, into the token list `words`, and never stops at a
// bad character: the error is written to the debug output, the character is
// skipped and lexing goes on, so the parser sees the tokens around it.
//
// In the mode `undot` "." belongs to identifiers, so a dotted key of a data
// text (a.b) stays one identifier whose value lists its parts.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dyn/Value.h"

namespace parser {

namespace TokenType {
inline constexpr int ident = 1;
inline constexpr int constant = 2;
inline constexpr int Assign = 3;
inline constexpr int MOP = 4;
inline constexpr int LOP = 5;
inline constexpr int COP = 6;
inline constexpr int INCREMENT = 7;
inline constexpr int keyclass = 10;
inline constexpr int keyimport = 11;
inline constexpr int keyfunction = 12;
inline constexpr int keyif = 13;
inline constexpr int keyelse = 14;
inline constexpr int keyfor = 15;
inline constexpr int keywhile = 16;
inline constexpr int keyvar = 17;
inline constexpr int keyreturn = 18;
inline constexpr int keynew = 19;
inline constexpr int keyextends = 20;
inline constexpr int LBRACE = 21;
inline constexpr int RBRACE = 22;
inline constexpr int LParent = 23;
inline constexpr int RParent = 24;
inline constexpr int DOT = 25;
inline constexpr int COMMA = 26;
inline constexpr int Semicolon = 27;
inline constexpr int NULL_ = 29;  // defined, never produced
inline constexpr int LBRACKET = 30;
inline constexpr int RBRACKET = 31;
inline constexpr int Colon = 32;
inline constexpr int LOPNot = 40;
inline constexpr int keypackage = 42;
inline constexpr int keypublic = 44;
inline constexpr int keyprivate = 45;
inline constexpr int keyprotected = 46;
inline constexpr int keyswitch = 47;
inline constexpr int keycase = 48;
inline constexpr int keybreak = 49;
inline constexpr int keydefault = 50;
inline constexpr int keycontinue = 51;
inline constexpr int keytry = 52;
inline constexpr int keycatch = 53;
inline constexpr int keyfinally = 54;
inline constexpr int keyeach = 55;
}  // namespace TokenType

struct Token {
    int type = 0;
    // Numbers, texts, Booleans and null for constants; the word for
    // operators and punctuation; unused (null) for identifiers and keywords,
    // whose parts are in `parts`.
    pf::Value value;
    // As written; the decoded content of a string literal; a hex constant's digits.
    std::string word;
    // An identifier or keyword split at "." (one part outside the mode undot).
    std::vector<std::string> parts;
    int line = 0;   // 0-based
    int index = 0;  // position in the token list
    std::shared_ptr<const std::vector<std::string>> lines;

    // The text of the token's line.
    const std::string& getLine() const;
};

class Lex {
public:
    // "|as|is|...|": a word is a keyword when "|" + word + "|" is in it.
    static const std::string wordpatten;

    explicit Lex(std::string_view text = {}, bool undot = false);

    // False for an empty or missing text: no token list was made at all.
    bool hasWords() const { return hasWords_; }
    // Lexical errors met (each one logged).
    int errorCount() const { return errors_; }

    std::vector<Token> words;

private:
    struct Error {
        std::string message;
    };
    void skipSpaceAndComments();
    bool readToken(Token& t);
    void readString(Token& t, char quote);
    void readHex(Token& t);
    void readNumber(Token& t);
    void readIdentifier(Token& t);
    [[noreturn]] void fail(const std::string& message) const;
    std::string_view currentLineText() const;
    // The length in bytes of an identifier character at `pos`, 0 when there is none.
    std::size_t identifierCharAt(std::size_t pos, bool start) const;
    std::size_t spaceAt(std::size_t pos) const;

    std::string text_;
    std::shared_ptr<std::vector<std::string>> lines_;
    std::size_t pos_ = 0;
    int line_ = 0;
    bool undot_ = false;
    bool hasWords_ = false;
    int errors_ = 0;
};

}  // namespace parser
