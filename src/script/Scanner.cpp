#include "script/Scanner.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

constexpr std::array<std::string_view, 23> kKeywords = {
    "break", "case",       "continue", "default", "delete", "do",      "else",  "for",
    "function", "if",      "instanceof", "new",   "return", "switch",  "this",  "typeof",
    "var",   "while",      "with",     "coroutine", "suspend", "yield", "loop"};

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool isWordStart(char c) { return isLetter(c) || c == '$' || c == '_'; }
bool isWordPart(char c) { return isWordStart(c) || isDigit(c); }
bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Length of the UTF-8 sequence that begins with `lead` (1 for a stray byte).
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

Scanner::Scanner(std::string text) : source(std::move(text)) { rewind(); }

void Scanner::rewind() {
    index = 0;
    linesCount = 0;
}

char Scanner::advance() {
    if (atEnd()) return '\0';
    char c = source[index++];
    if (c == '\n') ++linesCount;
    return c;
}

std::string Scanner::getLine() const {
    std::size_t start = 0;
    for (int line = 0; line < linesCount; ++line) {
        std::size_t nl = source.find('\n', start);
        if (nl == std::string::npos) return "";
        start = nl + 1;
    }
    std::size_t end = source.find('\n', start);
    return source.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::size_t Scanner::unitIndex(std::size_t at) const {
    std::size_t units = 0;
    for (std::size_t i = 0; i < at && i < source.size();) {
        std::size_t n = sequenceLength(static_cast<unsigned char>(source[i]));
        units += n == 4 ? 2 : 1;
        i += n;
    }
    return units;
}

Token Scanner::punctuator(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) advance();
    return Token{std::string(text), pf::Value::null()};
}

std::optional<Token> Scanner::getToken() {
    while (true) {
        while (!atEnd() && isWhitespace(peek())) advance();
        if (atEnd()) return std::nullopt;
        char c = peek();
        if (isWordStart(c)) return word();
        if (isDigit(c)) return number();
        if (c == '"' || c == '\'') return string(c);
        char n = peek(1);
        switch (c) {
            case '/':
                if (n == '=') return punctuator("/=");
                if (n == '/') {
                    while (!atEnd() && advance() != '\n') {
                    }
                    continue;
                }
                if (n == '*') {
                    advance();
                    advance();
                    while (!atEnd() && !(peek() == '*' && peek(1) == '/')) advance();
                    advance();
                    advance();
                    continue;
                }
                return punctuator("/");
            case '*':
            case '%':
            case '^':
                if (n == '=') return punctuator(std::string{c, '='});
                return punctuator(std::string(1, c));
            case '+':
            case '-':
            case '|':
            case '&':
                if (n == c) return punctuator(std::string{c, c});
                if (n == '=') return punctuator(std::string{c, '='});
                return punctuator(std::string(1, c));
            case '=':
            case '!':
                if (n == '=') return punctuator(peek(2) == '=' ? std::string{c, '=', '='} : std::string{c, '='});
                return punctuator(std::string(1, c));
            case '<':
            case '>':
                if (n == '=') return punctuator(std::string{c, '='});
                if (n == c) {
                    if (c == '>' && peek(2) == '>') return punctuator(peek(3) == '=' ? ">>>=" : ">>>");
                    return punctuator(peek(2) == '=' ? std::string{c, c, '='} : std::string{c, c});
                }
                return punctuator(std::string(1, c));
            case '{': case '}': case '(': case ')': case '[': case ']':
            case '.': case ';': case ',': case '~': case '?': case ':':
                return punctuator(std::string(1, c));
            default:
                break;
        }
        std::size_t len = sequenceLength(static_cast<unsigned char>(c));
        std::string ch = source.substr(index, len);
        throw VMSyntaxError("Unknown character : \"" + ch + "\" at index " + std::to_string(unitIndex(index)) + ".");
    }
}

Token Scanner::word() {
    std::size_t start = index;
    while (!atEnd() && isWordPart(peek())) advance();
    std::string text = source.substr(start, index - start);
    std::string lower = text;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (std::string_view keyword : kKeywords)
        if (lower == keyword) return Token{lower, pf::Value::null()};
    if (lower == "null") return Token{"null", pf::Value::null()};
    if (lower == "undefined") return Token{"undefined", pf::Value::undefined()};
    if (lower == "true") return Token{"bool", pf::Value(true)};
    if (lower == "false") return Token{"bool", pf::Value(false)};
    return Token{"identifier", pf::Value(text)};
}

Token Scanner::number() {
    std::size_t start = index;
    if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
        advance();
        advance();
        while (!atEnd() && isHexDigit(peek())) advance();
        if (peek() != '.') {
            std::string digits = source.substr(start + 2, index - start - 2);
            if (digits.empty()) return Token{"number", pf::Value(std::nan(""))};
            double value = 0;
            for (char d : digits) value = value * 16 + (isDigit(d) ? d - '0' : (std::tolower(d) - 'a' + 10));
            return Token{"number", pf::Value(value)};
        }
        // A point behind a hexadecimal literal: the whole text read as a
        // decimal real stops at the x, giving 0.
        advance();
        while (!atEnd() && isDigit(peek())) advance();
        return Token{"number", pf::Value(0.0)};
    }
    while (!atEnd() && isDigit(peek())) advance();
    if (peek() == '.') {
        advance();
        while (!atEnd() && isDigit(peek())) advance();
    }
    std::string text = source.substr(start, index - start);
    return Token{"number", pf::Value(std::strtod(text.c_str(), nullptr))};
}

Token Scanner::string(char quote) {
    advance();
    std::string text;
    while (true) {
        if (atEnd()) throw VMSyntaxError("String literal is not closed.");
        char c = advance();
        if (c == quote) break;
        if (c == '\\') {
            if (atEnd()) throw VMSyntaxError("String literal is not closed.");
            char e = advance();
            text += e == 'n' ? '\n' : e;
            continue;
        }
        text += c;
    }
    return Token{"string", pf::Value(text)};
}
