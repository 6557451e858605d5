#pragma once
// The coroutine language's scanner: cuts a source text into tokens for the
// one-pass parser, and tells it on which line it stands and what that line
// says, for its error messages. Characters are classed by ASCII only, so a
// UTF-8 text is scanned byte by byte; positions reported to the user are
// counted in 16-bit units, as the language counts characters.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/dyn/ScriptError.h"
#include "platform/dyn/Value.h"

// Every syntax error of the language, raised by the scanner and the parser.
class VMSyntaxError : public pf::ScriptError {
public:
    explicit VMSyntaxError(const std::string& message) : pf::ScriptError(message) {}
    std::string_view name() const { return "VMSyntaxError"; }
};

// One token: its kind ("identifier", "number", "string", "bool", "null",
// "undefined", a keyword or a punctuator) and its value.
struct Token {
    std::string type;
    pf::Value value;
};

// What the parser reads through.
class IScanner {
public:
    virtual ~IScanner() = default;
    virtual void rewind() = 0;
    // The next token; empty once the text is used up.
    virtual std::optional<Token> getToken() = 0;
    virtual int getLineNumber() const = 0;
    virtual std::string getLine() const = 0;
};

class Scanner : public IScanner {
public:
    explicit Scanner(std::string source);

    void rewind() override;
    std::optional<Token> getToken() override;
    int getLineNumber() const override { return linesCount + 1; }
    std::string getLine() const override;

    const std::string source;
    std::size_t index = 0;
    int linesCount = 0;

private:
    char peek(std::size_t ahead = 0) const { return index + ahead < source.size() ? source[index + ahead] : '\0'; }
    bool atEnd() const { return index >= source.size(); }
    // Moves one character on, counting the newline it leaves.
    char advance();
    Token punctuator(std::string_view text);
    Token word();
    Token number();
    Token string(char quote);
    // The position of byte `at` counted in 16-bit units.
    std::size_t unitIndex(std::size_t at) const;
};
