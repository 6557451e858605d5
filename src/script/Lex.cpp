// The class-source lexer: one pass over the text, errors logged and skipped.
#include "script/Lex.h"

#include <cstdint>

#include "platform/dyn/NumberConversion.h"
#include "script/Log.h"

namespace parser {

namespace {

// An unexpected-character message quotes the text after the character; a
// bounded quote keeps a text full of bad characters from logging its whole
// rest once per character.
constexpr std::size_t kQuotedRest = 40;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

struct Keyword {
    std::string_view word;
    int type;
};
constexpr Keyword kKeywords[] = {
    {"as", TokenType::COP},           {"is", TokenType::COP},
    {"instanceof", TokenType::COP},   {"in", TokenType::COP},
    {"extends", TokenType::keyextends}, {"package", TokenType::keypackage},
    {"for", TokenType::keyfor},       {"var", TokenType::keyvar},
    {"new", TokenType::keynew},       {"class", TokenType::keyclass},
    {"function", TokenType::keyfunction}, {"if", TokenType::keyif},
    {"else", TokenType::keyelse},     {"while", TokenType::keywhile},
    {"return", TokenType::keyreturn}, {"import", TokenType::keyimport},
    {"public", TokenType::keypublic}, {"private", TokenType::keyprivate},
    {"protected", TokenType::keyprotected}, {"switch", TokenType::keyswitch},
    {"case", TokenType::keycase},     {"break", TokenType::keybreak},
    {"continue", TokenType::keycontinue}, {"default", TokenType::keydefault},
    {"try", TokenType::keytry},       {"catch", TokenType::keycatch},
    {"finally", TokenType::keyfinally}, {"each", TokenType::keyeach},
};

}  // namespace

const std::string Lex::wordpatten =
    "|as|is|instanceof|extends|in|package|for|var|new|class|function|if|else|while|return|import|public|private|"
    "protected|switch|case|break|continue|default|try|catch|finally|each|";

const std::string& Token::getLine() const {
    static const std::string empty;
    if (!lines || line < 0 || static_cast<std::size_t>(line) >= lines->size()) return empty;
    return (*lines)[static_cast<std::size_t>(line)];
}

Lex::Lex(std::string_view text, bool undot) : undot_(undot) {
    if (text.empty()) return;
    hasWords_ = true;
    text_.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            text_ += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            text_ += text[i];
        }
    }
    lines_ = std::make_shared<std::vector<std::string>>();
    std::size_t start = 0;
    while (true) {
        std::size_t lf = text_.find('\n', start);
        lines_->push_back(text_.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    while (pos_ < text_.size()) {
        Token t;
        std::size_t before = pos_;
        try {
            if (!readToken(t)) break;
        } catch (const Error& e) {
            ++errors_;
            Log::debug("词法分析" + e.message);
            if (pos_ == before) ++pos_;
            continue;
        }
        t.line = line_;
        t.index = static_cast<int>(words.size());
        t.lines = lines_;
        words.push_back(std::move(t));
    }
}

std::string_view Lex::currentLineText() const {
    if (static_cast<std::size_t>(line_) < lines_->size()) return (*lines_)[static_cast<std::size_t>(line_)];
    return {};
}

void Lex::fail(const std::string& message) const {
    throw Error{std::string(currentLineText()) + "词法分析出错:" + message + "当前位置=" + std::to_string(pos_)};
}

std::size_t Lex::spaceAt(std::size_t pos) const {
    if (pos >= text_.size()) return 0;
    char c = text_[pos];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return 1;
    auto u = [&](std::size_t i) { return static_cast<unsigned char>(text_[i]); };
    if (u(pos) == 0xC2 && pos + 1 < text_.size() && u(pos + 1) == 0xA0) return 2;
    if (u(pos) == 0xE3 && pos + 2 < text_.size() && u(pos + 1) == 0x80 && u(pos + 2) == 0x80) return 3;
    return 0;
}

std::size_t Lex::identifierCharAt(std::size_t pos, bool start) const {
    if (pos >= text_.size()) return 0;
    char c = text_[pos];
    if (isAsciiLetter(c)) return 1;
    if (!start && isDigit(c)) return 1;
    if (!start && undot_ && c == '.') return 1;
    // U+4E00 to U+9FA5: E4 B8 80 to E9 BE A5 in UTF-8.
    auto u = [&](std::size_t i) { return static_cast<unsigned char>(text_[i]); };
    if (pos + 2 < text_.size() && (u(pos) & 0xF0) == 0xE0 && (u(pos + 1) & 0xC0) == 0x80 &&
        (u(pos + 2) & 0xC0) == 0x80) {
        std::uint32_t cp = ((u(pos) & 0x0Fu) << 12) | ((u(pos + 1) & 0x3Fu) << 6) | (u(pos + 2) & 0x3Fu);
        if (cp >= 0x4E00 && cp <= 0x9FA5) return 3;
    }
    return 0;
}

void Lex::skipSpaceAndComments() {
    while (pos_ < text_.size()) {
        if (std::size_t n = spaceAt(pos_)) {
            if (text_[pos_] == '\n') ++line_;
            pos_ += n;
            continue;
        }
        if (text_[pos_] == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
            std::size_t lf = text_.find('\n', pos_);
            pos_ = lf == std::string::npos ? text_.size() : lf;
            continue;
        }
        if (text_[pos_] == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
            std::size_t end = text_.find("*/", pos_ + 2);
            if (end == std::string::npos) {
                for (std::size_t i = pos_; i < text_.size(); ++i) line_ += text_[i] == '\n' ? 1 : 0;
                pos_ = text_.size();
                fail("Multi-line comment not closed");
            }
            for (std::size_t i = pos_; i < end; ++i) line_ += text_[i] == '\n' ? 1 : 0;
            pos_ = end + 2;
            continue;
        }
        return;
    }
}

bool Lex::readToken(Token& t) {
    skipSpaceAndComments();
    if (pos_ >= text_.size()) return false;
    const char c = text_[pos_];
    const char n = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
    auto op = [&](int type, std::size_t len) {
        t.type = type;
        t.word = text_.substr(pos_, len);
        t.value = pf::Value(t.word);
        pos_ += len;
        return true;
    };
    switch (c) {
        case '{': return op(TokenType::LBRACE, 1);
        case '}': return op(TokenType::RBRACE, 1);
        case '(': return op(TokenType::LParent, 1);
        case ')': return op(TokenType::RParent, 1);
        case '.': return op(TokenType::DOT, 1);
        case ';': return op(TokenType::Semicolon, 1);
        case ',': return op(TokenType::COMMA, 1);
        case '[': return op(TokenType::LBRACKET, 1);
        case ']': return op(TokenType::RBRACKET, 1);
        case ':': return op(TokenType::Colon, 1);
        case '+':
        case '-':
            if (n == '=') return op(TokenType::Assign, 2);
            if (n == c) return op(TokenType::INCREMENT, 2);
            return op(TokenType::MOP, 1);
        case '*':
        case '/':
        case '%': return n == '=' ? op(TokenType::Assign, 2) : op(TokenType::MOP, 1);
        case '&':
        case '|': return n == c ? op(TokenType::LOP, 2) : op(TokenType::MOP, 1);
        case '!': return n == '=' ? op(TokenType::COP, 2) : op(TokenType::LOPNot, 1);
        case '=': return n == '=' ? op(TokenType::COP, 2) : op(TokenType::Assign, 1);
        case '>':
        case '<':
            if (n == '=') return op(TokenType::COP, 2);
            if (n == c) return op(TokenType::MOP, 2);
            return op(TokenType::COP, 1);
        case '"':
        case '\'': readString(t, c); return true;
        case '#':
            ++pos_;
            readHex(t);
            return true;
        default: break;
    }
    if (isDigit(c)) {
        if (c == '0' && n == 'x') {
            pos_ += 2;
            readHex(t);
        } else {
            readNumber(t);
        }
        return true;
    }
    if (identifierCharAt(pos_, true)) {
        readIdentifier(t);
        return true;
    }
    // The character is consumed with its error, so lexing always moves on.
    std::size_t length = 1;
    while (pos_ + length < text_.size() && (static_cast<unsigned char>(text_[pos_ + length]) & 0xC0) == 0x80) ++length;
    std::string message = std::to_string(pos_) + "Unexpected " + text_.substr(pos_ + length, kQuotedRest) + " encountered";
    std::string where = std::string(currentLineText()) + "词法分析出错:" + message + "当前位置=" + std::to_string(pos_);
    pos_ += length;
    throw Error{where};
}

void Lex::readString(Token& t, char quote) {
    std::string out;
    std::size_t i = pos_ + 1;
    while (true) {
        if (i >= text_.size()) {
            pos_ = text_.size();
            fail("Unterminated string literal");
        }
        char c = text_[i];
        if (c == quote) break;
        if (c == '\\' && i + 1 < text_.size()) {
            char e = text_[i + 1];
            switch (e) {
                case '"': out += '"'; break;
                case '/': out += '/'; break;
                case '\\': out += '\\'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                default:
                    out += '\\';
                    out += e;
                    break;
            }
            i += 2;
            continue;
        }
        out += c;
        ++i;
    }
    pos_ = i + 1;
    t.type = TokenType::constant;
    t.word = out;
    t.value = pf::Value(std::move(out));
}

void Lex::readHex(Token& t) {
    std::size_t start = pos_;
    std::uint32_t v = 0;
    while (pos_ < text_.size() && isHexDigit(text_[pos_])) {
        char c = text_[pos_];
        std::uint32_t d = isDigit(c) ? static_cast<std::uint32_t>(c - '0')
                                     : static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
        v = (v << 4) | d;
        ++pos_;
    }
    t.type = TokenType::constant;
    t.word = text_.substr(start, pos_ - start);
    t.value = pf::Value(v);
}

void Lex::readNumber(Token& t) {
    std::size_t start = pos_;
    bool underscore = false;
    while (pos_ < text_.size() && (isDigit(text_[pos_]) || text_[pos_] == '.' || text_[pos_] == '_')) {
        underscore = underscore || text_[pos_] == '_';
        ++pos_;
    }
    t.word = text_.substr(start, pos_ - start);
    if (underscore) {
        t.type = TokenType::ident;
        t.parts = {t.word};
        return;
    }
    t.type = TokenType::constant;
    // Digits and dots only: a decimal literal, or not-a-number (1.2.3).
    // Whole numbers that fit 32 bits stay integers, so arithmetic on them
    // takes the integer path.
    double v = pf::stringToNumber(t.word);
    if (t.word.find('.') == std::string::npos && v <= 2147483647.0)
        t.value = pf::Value(static_cast<std::int32_t>(v));
    else
        t.value = pf::Value(v);
}

void Lex::readIdentifier(Token& t) {
    std::size_t start = pos_;
    while (std::size_t len = identifierCharAt(pos_, false)) pos_ += len;
    t.word = text_.substr(start, pos_ - start);
    if (undot_ && t.word.back() == '.') fail("ID不允许后后缀");
    std::size_t from = 0;
    while (true) {
        std::size_t dot = t.word.find('.', from);
        t.parts.push_back(t.word.substr(from, dot == std::string::npos ? std::string::npos : dot - from));
        if (dot == std::string::npos) break;
        from = dot + 1;
    }
    for (const Keyword& k : kKeywords) {
        if (k.word == t.word) {
            t.type = k.type;
            return;
        }
    }
    if (t.word == "true" || t.word == "false") {
        t.type = TokenType::constant;
        t.value = pf::Value(t.word == "true");
        t.parts.clear();
        return;
    }
    if (t.word == "null") {
        t.type = TokenType::constant;
        t.value = pf::Value::null();
        t.parts.clear();
        return;
    }
    t.type = TokenType::ident;
}

}  // namespace parser
