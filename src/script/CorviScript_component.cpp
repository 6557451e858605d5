/*
 * Attaches a script to a display object and runs its hooks. Class-style text goes through
 * parseCode, which cuts it into member records and has rebuildFunctionStr reduce each method to
 * syntax the coroutine language takes; loadMembers then turns the records into globals and one
 * compiled program. init has to come first, since it makes the machine the other calls work on;
 * after that, events arrive through ____getEvent and reach a script function or the native hook of
 * the same name. onDestroyOne undoes the registrations and drops the machine, after which values
 * read as null and events are ignored.
 */
#include "script/CorviScript_component.h"

#include <algorithm>

#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/MainManager.h"
#include "core/MyEventManagerOne.h"
#include "core/MyLoader.h"
#include "core/tools/ClassValue.h"
#include "core/tools/GpuDisplayHooks.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "script/Scanner.h"
#include "script/ScriptHost.h"
#include "script/cscomp_mouse.h"

namespace {

std::string trim(std::string_view s) {
    std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return "";
    std::size_t b = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(a, b - a + 1));
}

// The search goes on behind the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty, for it would match at every position without end.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// Bytes from 0x80 up count as word characters, so names written in UTF-8 beyond ASCII are seen as
// words too.
bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Which characters of a text are code (not inside a string or a comment),
// by the coroutine language's own rules for strings and comments.
std::vector<char> codeMask(const std::string& s) {
    std::vector<char> code(s.size(), 1);
    for (std::size_t i = 0; i < s.size();) {
        char c = s[i];
        if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < s.size() && s[j] != c) j += s[j] == '\\' ? 2 : 1;
            // An unterminated string can leave j at or past the end of the text, hence the clamp.
            // For a="x"; the mask is 1 1 0 0 0 1: the quotes belong to the string.
            for (std::size_t k = i; k <= std::min(j, s.size() - 1); ++k) code[k] = 0;
            i = j + 1;
        } else if (c == '/' && i + 1 < s.size() && (s[i + 1] == '/' || s[i + 1] == '*')) {
            std::size_t j = s[i + 1] == '/' ? s.find('\n', i) : s.find("*/", i + 2);
            // A line comment stops before its newline, which stays code; a block comment includes
            // its closing mark. Without an end, either one runs to the end of the text.
            j = j == std::string::npos ? s.size() : (s[i + 1] == '/' ? j : j + 2);
            for (std::size_t k = i; k < j; ++k) code[k] = 0;
            i = j;
        } else {
            ++i;
        }
    }
    return code;
}

// Whether a stretch of code holds something that starts or ends a string or
// a comment, so that removing it may change how the rest reads.
bool changesLexicalState(std::string_view s) { return s.find_first_of("\"'/\\*\n") != std::string_view::npos; }

// The index of the parenthesis that closes the one at `open`, or npos.
std::size_t closingParen(const std::string& s, std::size_t open) {
    // The scan begins on the opening parenthesis itself, which brings the depth to 1; the match is
    // where it falls back to 0.
    int depth = 0;
    for (std::size_t i = open; i < s.size(); ++i) {
        if (s[i] == '(') ++depth;
        if (s[i] == ')' && --depth == 0) return i;
    }
    return std::string::npos;
}

std::size_t lastBefore(const std::string& s, std::string_view chars, std::size_t before) {
    // Without this test, before - 1 would wrap to npos and the whole string would be searched.
    if (before == 0) return std::string::npos;
    return s.find_last_of(chars, before - 1);
}

}  // namespace

// One cache for the whole program, keyed by class name. parseCode fills it on request, and init
// reads it by the component's own class name or by a script string that names a class.
std::map<std::string, pf::Value>& CorviScript_component::DicClass() {
    static std::map<std::string, pf::Value> cache;
    return cache;
}

std::map<std::string, pf::Value>& CorviScript_component::Dic_customClass() {
    static std::map<std::string, pf::Value> classes;
    return classes;
}

// Does no teardown: onDestroyOne does that, and it needs shared_from_this, which no longer works
// inside a destructor.
CorviScript_component::~CorviScript_component() = default;

// ----- rewriting class-style text -----

std::string CorviScript_component::rebuildFunctionStr(const std::string& input) {
    // Works on one function's text in nine passes, in this order, since later ones rely on earlier
    // ones: pass 6 looks for the newClassByName calls that pass 5 writes, and the types are gone
    // before expressions are moved about.
    std::string f = input;
    // 1. parameter types
    std::size_t open = f.find('('), close = f.find(')');
    if (open != std::string::npos && close != std::string::npos) {
        for (std::size_t colon = f.find(':', open); colon != std::string::npos && colon < close;
             colon = f.find(':', open)) {
            // The type runs to the next comma or to the closing parenthesis: "f(a:int,b:String)"
            // becomes "f(a,b)". The text shrinks with each cut, so the position of the parenthesis
            // is looked up again.
            std::size_t comma = f.find(',', colon);
            std::size_t end = comma != std::string::npos && comma < close ? comma : close;
            f.erase(colon, end - colon);
            close = f.find(')');
        }
        // 2. return type
        std::size_t brace = f.find('{');
        std::size_t colon = f.find(':', close);
        // A colon counts as a return type only when it stands before the first "{"; one after it
        // belongs to the body, such as an object literal.
        if (colon != std::string::npos && brace != std::string::npos && colon < brace) f.erase(colon, brace - colon);
    }
    // 3. variable types
    for (std::size_t at = f.find("var "); at != std::string::npos; at = f.find("var ", at + 4)) {
        std::size_t semicolon = f.find(';', at);
        std::size_t colon = f.find(':', at);
        // No colon before the end of the statement means that there is no type to remove.
        if (colon == std::string::npos || (semicolon != std::string::npos && colon > semicolon)) continue;
        std::size_t eq = f.find('=', at), in = f.find(" in ", at);
        // npos is the largest value, so min picks whichever of "=" and " in " exists and comes
        // first.
        std::size_t stop = std::min(eq, in);
        if (stop != std::string::npos && (semicolon == std::string::npos || stop < semicolon)) {
            // The type ends where the value or the " in " begins: "var x:int=5;" becomes "var
            // x=5;". In "var a=b?c:d;" the colon comes after the "=", so it is part of the value
            // and stays.
            if (stop > colon) f.erase(colon, stop - colon);
        } else if (semicolon != std::string::npos) {
            f.erase(colon, semicolon - colon);
        }
    }
    // 4. casts: "as" only as a word of the code, never inside a longer word,
    // a string or a comment. The mask is made again only after an edit.
    std::vector<char> code = codeMask(f);
    for (std::size_t at = 0;;) {
        at = f.find("as ", at);
        if (at == std::string::npos) break;
        // The word test keeps names such as "has " whole, since they also end in the searched
        // letters.
        if (!code[at] || (at > 0 && isWordChar(f[at - 1]))) {
            at += 3;
            continue;
        }
        std::size_t e = f.find_first_of(";),", at);
        if (e == std::string::npos) break;
        std::size_t cut = f[e] == ')' ? e - at + 1 : e - at;
        std::size_t paren = f[e] == ')' ? lastBefore(f, "(", at) : std::string::npos;
        // Judged before the erase, while the stretch to be removed is still there. Shifting the
        // mask is enough for plain code; after removing a quote, slash or newline, the text behind
        // may read differently and the mask is made anew.
        bool plain = !changesLexicalState(std::string_view(f).substr(at, cut));
        f.erase(at, cut);
        if (paren != std::string::npos) f.erase(paren, 1);
        if (plain) {
            // Code throughout, so the rest of the text reads as before.
            code.erase(code.begin() + static_cast<std::ptrdiff_t>(at), code.begin() + static_cast<std::ptrdiff_t>(at + cut));
            if (paren != std::string::npos) code.erase(code.begin() + static_cast<std::ptrdiff_t>(paren));
        } else {
            code = codeMask(f);
        }
    }
    // 5. constructions become calls of newClassByName
    code = codeMask(f);
    for (std::size_t at = 0;;) {
        at = f.find("new ", at);
        if (at == std::string::npos) break;
        std::size_t paren = f.find('(', at);
        if (!code[at] || (at > 0 && isWordChar(f[at - 1])) || paren == std::string::npos) {
            at += 4;
            continue;
        }
        std::string name = trim(std::string_view(f).substr(at + 4, paren - at - 4));
        std::size_t end = closingParen(f, paren);
        if (end == std::string::npos || name.empty()) {
            at += 4;
            continue;
        }
        std::string args = trim(std::string_view(f).substr(paren + 1, end - paren - 1));
        // "new Foo(1,2)" becomes newClassByName("Foo",1,2), and "new Foo()" becomes
        // newClassByName("Foo"), without a comma for the missing arguments.
        std::string call = "newClassByName(\"" + name + "\"" + (args.empty() ? "" : "," + args) + ")";
        bool plain = !changesLexicalState(std::string_view(f).substr(at, end - at + 1));
        f.replace(at, end - at + 1, call);
        if (plain) {
            // The construction was code throughout; the call is code but for
            // the quoted class name, and the rest of the text reads as before.
            std::vector<char> span(call.size(), 1);
            // "newClassByName(" is 15 characters long, so the opening quote has index 15. For Foo,
            // the indices 15 to 19, the name and its two quotes, are marked as string.
            std::fill(span.begin() + 15, span.begin() + 15 + static_cast<std::ptrdiff_t>(name.size()) + 2, 0);
            code.erase(code.begin() + static_cast<std::ptrdiff_t>(at), code.begin() + static_cast<std::ptrdiff_t>(end + 1));
            code.insert(code.begin() + static_cast<std::ptrdiff_t>(at), span.begin(), span.end());
        } else {
            code = codeMask(f);
        }
        at += call.size();
    }
    // Shared by passes 6 to 8, so the numbers of their temporaries do not repeat within one
    // function.
    int k = 0;
    // Inserts after `after` (after the first "{" when npos); gives where the
    // declaration begins.
    auto insertDeclaration = [&f](std::size_t after, const std::string& declaration) {
        // Used when no earlier statement was found: the declaration becomes the first statement of
        // the body.
        if (after == std::string::npos) after = f.find('{');
        f.insert(after + 1, declaration);
        return after + 1;
    };
    // 6. constructions inside parentheses move before their statement. A
    // move changes nothing before the declaration it inserts, and every
    // construction there was already passed by, so the search goes on at
    // that declaration, where starting again from the beginning would
    // arrive with the same text.
    for (std::size_t at = f.find("newClassByName("); at != std::string::npos;) {
        std::size_t p = lastBefore(f, ";=", at);  // the later of the last ";" and the last "="
        std::size_t q = lastBefore(f, "(", at);
        // True when an opening parenthesis is nearer than the last ";" or "=", so the construction
        // stands inside a call or condition. foo(newClassByName("A")); becomes var
        // ____newv0=newClassByName("A"); followed by foo(____newv0);. The moved call now stands
        // right after a "=" and is passed over when met again.
        if (q != std::string::npos && (p == std::string::npos || p < q)) {
            std::size_t end = closingParen(f, at + std::string_view("newClassByName").size());
            if (end == std::string::npos) break;
            std::string call = f.substr(at, end - at + 1);
            std::string name = "____newv" + std::to_string(k++);
            f.replace(at, end - at + 1, name);
            std::size_t after = insertDeclaration(lastBefore(f, ";", q), "var " + name + "=" + call + ";");
            at = f.find("newClassByName(", std::min(after, at));
        } else {
            at = f.find("newClassByName(", at + 5);
        }
    }
    // 7. structured indexes move into declarations. Brackets pair from the
    // start of the text; after a move the text before the inserted
    // declaration is what it was, so the pairing goes on from there with the
    // brackets that were open at that place (also those of pairs closed
    // after it, which are paired again).
    {
        std::vector<std::size_t> opens;
        std::vector<std::pair<std::size_t, std::size_t>> closed;
        for (std::size_t i = 0; i < f.size();) {
            if (f[i] == '[') opens.push_back(i);
            if (f[i] != ']') {
                ++i;
                continue;
            }
            // A "]" without a partner ends the rewriting with an exception instead of a null
            // result.
            if (opens.empty()) throw pf::ScriptError("解析报错，[]组不匹配");
            std::size_t partner = opens.back();
            opens.pop_back();
            std::size_t close = i++;
            std::string inner = f.substr(partner + 1, close - partner - 1);
            // An index without "." or "[" stays in place. Otherwise x=a[b.c]; becomes var
            // ____v0=b.c; followed by x=a[____v0];, so the index is a bare name.
            if (inner.find_first_of(".[") == std::string::npos) {
                closed.emplace_back(partner, close);
                continue;
            }
            std::string name = "____v" + std::to_string(k++);
            f.replace(partner + 1, close - partner - 1, name);
            std::size_t after = lastBefore(f, ";{", partner);  // the later of the last ";" and the last "{"
            // Reading resumes at the inserted declaration, because the moved text may itself hold
            // brackets that need the same treatment.
            i = std::min(insertDeclaration(after, "var " + name + "=" + inner + ";"), partner);
            while (!opens.empty() && opens.back() >= i) opens.pop_back();
            bool reopened = false;
            while (!closed.empty() && closed.back().second >= i) {
                // This pair was opened before the resume point and closed after it. Its "[" is
                // still valid but its "]" will be read again, so the opening goes back on the
                // stack.
                if (closed.back().first < i) {
                    opens.push_back(closed.back().first);
                    reopened = true;
                }
                closed.pop_back();
            }
            // Reopened brackets were pushed in order of closing; the stack has to be in text order
            // for the next "]" to find its nearest partner.
            if (reopened) std::sort(opens.begin(), opens.end());
        }
    }
    // 8. call results used with "[" or ".". Neither pattern occurs before
    // its search start: text before an edit stays as it was.
    for (std::size_t fromIndex = 0, fromMember = 0, guard = 0; guard < 10000; ++guard) {
        std::size_t at = f.find(")[", fromIndex);
        if (at == std::string::npos) {
            // Remembers that no ")[" is left, so later rounds look for ")." directly until an edit
            // moves the start back.
            fromIndex = f.size();
            at = f.find(").", fromMember);
        }
        if (at == std::string::npos) break;
        std::size_t o = lastBefore(f, "(", at);
        if (o == std::string::npos) break;
        // The call begins after the nearest operator, bracket or ";" to its left. In "var
        // x=g(1).y;" that is the "=", so g(1) moves out: var ____fv0=g(1); followed by var
        // x=____fv0.y;.
        std::size_t s = lastBefore(f, "+-*/([=;", o);
        if (s == std::string::npos) s = f.find('(');
        std::string call = trim(std::string_view(f).substr(s + 1, at - s));
        if (call.empty()) break;
        std::string name = "____fv" + std::to_string(k++);
        f.replace(s + 1, at - s, name);
        // The earliest position changed by this round; both searches step back to it, as the new
        // declaration may hold another call result used the same way.
        std::size_t edit = std::min(insertDeclaration(lastBefore(f, ";", s + 1), "var " + name + "=" + call + ";"), s + 1);
        fromIndex = std::min(fromIndex, edit);
        fromMember = std::min(fromMember, edit);
    }
    // 9. for-in loops become counted loops over the keys
    int m = 0;
    for (std::size_t at = f.find("for("); at != std::string::npos;) {
        std::size_t close = f.find(')', at), in = f.find(" in ", at);
        // A loop without " in " between its parentheses is a counted one already and stays.
        if (close == std::string::npos || in == std::string::npos || in > close) {
            at = f.find("for(", at + 10);
            continue;
        }
        std::string object = trim(std::string_view(f).substr(in + 4, close - in - 4));
        std::string var = trim(std::string_view(f).substr(at + 4, in - at - 4));
        // Drops the "var" in front of the loop variable; the rewritten loop declares it again in
        // its body.
        if (std::size_t space = var.find(' '); space != std::string::npos) var = trim(var.substr(space + 1));
        std::string I = "__i" + std::to_string(m), K = "__keys" + std::to_string(m);
        ++m;
        // "for(var k in o){" becomes a loop over __i0 that starts its body with var
        // k=__keys0[__i0];, with the key list of o taken once before the loop.
        std::string loop = "for(var " + I + "=0;" + I + "<" + K + ".length;" + I + "++){\n var " + var + "=" + K +
                           "[" + I + "];";
        std::string declaration = "var " + K + " = Tool_ObjUtils.getKeysOfObject(" + object + ");";
        // The replaced stretch ends one character after ")", which is the "{" of the body, since
        // the new text brings its own. The two have to stand side by side.
        f.replace(at, std::min(close + 2, f.size()) - at, loop);
        f.insert(at, declaration);
        // Jumps over the "for(" just written, so the result is not examined again, while loops
        // nested in its body still are.
        at = f.find("for(", at + declaration.size() + 10);
    }
    return f;
}

// Gives an object from member name to record, or null with a log line when the text is refused. A
// variable's record holds a JSON value or a class with its argument text; a method's record holds
// its rewritten function text.
pf::Value CorviScript_component::parseCode(const std::string& input, bool cache) {
    if (input.empty()) return pf::Value::null();
    auto after = [&input](std::string_view what) {
        std::size_t at = input.find(what);
        // A match at the very start does not count; the construct has to follow some other text.
        return at != std::string::npos && at > 0;
    };
    if (after("try{") || after("try {")) {
        Config::Log("不支持try...catch...语法！");
        return pf::Value::null();
    }
    if (after(" is ") || after(" instanceof ")) {
        Config::Log("不支持is语法，请用ToolFunction.isTypeOf代替");
        return pf::Value::null();
    }
    if (after(" int(") || after("=int(") || after(" Number(") || after("=Number(")) {
        Config::Log("不支持int()、Number()强转语法！请手动用Tool_Function.onchangetype来处理");
        return pf::Value::null();
    }
    std::string s = input;
    // Members become globals of the machine, so inside methods the bare name reaches them.
    replaceAll(s, "this.", "");
    // Bare class text with access words before its functions only needs a package around it;
    // without them it is treated like an "export class", whose members are still to be marked as
    // variables or functions.
    if (s.starts_with("class")) {
        if (s.find("private function") == std::string::npos && s.find("public function") == std::string::npos &&
            s.find("protected function") == std::string::npos)
            s = "export " + s;
        else
            s = "package{" + s + "}";
    }
    if (s.find("export class") != std::string::npos) {
        s = "package {\n" + s + "}";
        replaceAll(s, "public ", "private ");
        replaceAll(s, "protected ", "private ");
        replaceAll(s, ".bind(this)", "");
        // Has to follow the replacement of "public ", which would otherwise turn the class line
        // into "private class" and have it marked as a member below.
        replaceAll(s, "export class", "public class");
        for (std::size_t at = s.find("private "); at != std::string::npos; at = s.find("private ", at + 8)) {
            std::size_t brace = s.find('{', at), semi = s.find(';', at), close = s.find(')', at);
            // A member is a function when its "{" comes before the next ";" and a ")" stands
            // before that "{". So "private run(a){" gets "function " inserted, and "private
            // n:number=5;" gets "var ".
            bool function = brace != std::string::npos && (semi == std::string::npos || brace < semi) &&
                            close != std::string::npos && close < brace;
            s.insert(at + 8, function ? "function " : "var ");
        }
    }
    if (!s.starts_with("package")) {
        Config::Log("传入的脚本不是class类型！");
        return pf::Value::null();
    }
    std::size_t classAt = s.find("class ");
    std::size_t brace = classAt == std::string::npos ? std::string::npos : s.find('{', classAt);
    if (brace == std::string::npos) {
        Config::Log("传入的脚本不是class类型！");
        return pf::Value::null();
    }
    std::string className = trim(std::string_view(s).substr(classAt + 6, brace - classAt - 6));
    // "class Foo extends Bar{" gives Foo; the base class is not used any further.
    if (std::size_t ext = className.find(" extends"); ext != std::string::npos) className = trim(className.substr(0, ext));
    Config::Log("得到class脚本：" + className);
    // Brings the access words down to one spelling, so the two loops below search for a single
    // pattern each.
    replaceAll(s, "public var ", "private var ");
    replaceAll(s, "public function ", "private function ");
    replaceAll(s, "protected function ", "private function ");

    auto members = std::make_shared<pf::Object>();
    constexpr std::string_view kVar = "private var ", kFunction = "private function ";
    for (std::size_t at = s.find(kVar); at != std::string::npos; at = s.find(kVar, at + kVar.size())) {
        std::size_t colon = s.find(':', at), semi = s.find(';', at);
        // The name is read up to the colon, so a variable needs a type to be recorded.
        if (colon == std::string::npos || semi == std::string::npos) continue;
        std::string name = trim(std::string_view(s).substr(at + kVar.size(), colon - at - kVar.size()));
        std::size_t eq = s.rfind('=', semi);
        auto record = std::make_shared<pf::Object>();
        record->set("type", pf::Value("变量"));
        // The backward search may land on the "=" of an earlier statement; a position before this
        // declaration means that it has no initial value.
        if (eq != std::string::npos && eq > at) {
            std::string initial = trim(std::string_view(s).substr(eq + 1, semi - eq - 1));
            if (initial.find("new ") == std::string::npos) {
                auto value = pf::Json::parse(initial);
                // One initial value that is not JSON refuses the whole class, not just this
                // variable.
                if (!value) {
                    Config::Log("初始值[" + initial + "]无法解析！");
                    return pf::Value::null();
                }
                record->set("value", *value);
            } else {
                std::size_t n = initial.find("new "), p = initial.find('(', n);
                std::size_t q = p == std::string::npos ? std::string::npos : initial.find(')', p);
                // Only the class name and the argument text are kept: "new Foo(1,2)" gives class
                // Foo and startvalue "1,2". The object is made in loadMembers, so components that
                // share a cached record each get their own.
                record->set("class", pf::Value(trim(initial.substr(n + 4, p == std::string::npos ? std::string::npos : p - n - 4))));
                std::string start = p == std::string::npos || q == std::string::npos ? "" : trim(initial.substr(p + 1, q - p - 1));
                record->set("startvalue", start.empty() ? pf::Value::null() : pf::Value(start));
            }
        }
        members->set(name, pf::Value(record));
    }
    for (std::size_t at = s.find(kFunction); at != std::string::npos;) {
        std::size_t paren = s.find('(', at);
        if (paren == std::string::npos) break;
        std::string name = trim(std::string_view(s).substr(at + kFunction.size(), paren - at - kFunction.size()));
        std::size_t next = s.find(kFunction, at + kFunction.size());
        std::size_t end;
        if (next == std::string::npos) {
            end = s.size();
            // The last function has no follower to measure by. The text ends with the braces of
            // the function, the class and the package, so the third "}" from the end closes the
            // function.
            for (int i = 0; i < 3 && end != std::string::npos && end > 0; ++i) end = s.rfind('}', end - 1);
        } else {
            end = s.rfind('}', next);
        }
        // Skips "private " only, so the text begins with "function ", which addFunction demands.
        std::size_t begin = at + std::string_view("private ").size();
        if (end == std::string::npos || end < begin) break;
        std::string text = trim(std::string_view(s).substr(begin, end - begin + 1));
        auto record = std::make_shared<pf::Object>();
        record->set("type", pf::Value("方法"));
        record->set("value", pf::Value(rebuildFunctionStr(text)));
        members->set(name, pf::Value(record));
        at = next;
    }
    pf::Value result(members);
    if (cache) DicClass()[className] = result;
    return result;
}

// ----- class state -----

void CorviScript_component::registCustomClass(const std::string& name, const pf::Value& cls) {
    // A later registration replaces the earlier one. A component that is already running has no
    // global for it, but its getClassByName still finds it.
    Dic_customClass()[name] = cls;
}

void CorviScript_component::runEnterForOwner(const pf::Value& one) {
    GpuDisplayHooks* gpu = GpuDisplayHooks::current();
    auto host = one.asHost();
    if (!gpu || !host) return;
    pf::Value list = gpu->scriptComponents(*host);
    auto items = list.asArray();
    if (!items) return;
    // A copy, so a hook that adds or removes components does not disturb the loop. Components with
    // needEnter on are left out here; init gives those a slot at the MainManager.
    const std::vector<pf::Value> components = items->items();
    for (const pf::Value& c : components)
        if (auto component = c.asHost<CorviScript_component>())
            if (!component->getValue("needEnter").toBoolean()) component->____getEvent("enter");
}

pf::Value CorviScript_component::findOne(const pf::Value& tar, const pf::Value& cls) {
    GpuDisplayHooks* gpu = GpuDisplayHooks::current();
    auto host = tar.asHost();
    if (!gpu || !host) return pf::Value::null();
    auto items = gpu->scriptComponents(*host).asArray();
    if (!items) return pf::Value::null();
    // The class may be given by name or as a class value; either way it is compared with
    // className(), and the first component that matches is returned.
    std::string wanted = cls.isString() ? cls.toString() : std::string();
    if (auto classValue = cls.asHost<ClassValue>()) wanted = std::string(classValue->shortName());
    for (const pf::Value& c : items->items())
        if (auto h = c.asHost(); h && h->className() == wanted) return c;
    return pf::Value::null();
}

// ----- starting -----

pf::Value CorviScript_component::owner() const {
    auto held = owner_.lock();
    return held ? pf::Value(held) : pf::Value::null();
}

bool CorviScript_component::ownerGone() const {
    // A component that was never given an owner cannot lose one and goes on running.
    if (!hadOwner_) return false;
    auto held = owner_.lock();
    if (!held) return true;
    GpuDisplayHooks* gpu = GpuDisplayHooks::current();
    return gpu && gpu->isDestroyed(*held);
}

const std::vector<std::string>& CorviScript_component::frameworkClasses() {
    static const std::vector<std::string> names = {
        "Config", "Tool_Function", "Tool_Textfield", "Tool_ObjUtils", "Tool_ImgUtils", "Tool_ViewFit",
        "Tool_StringBuild", "AlertWindow", "AlertSmall", "LoadingSmall", "MySlideMC_defaultOne",
        "MySourceManagerOne", "MySourceManager", "PlayerDefault", "TmpTween", "MySceneManager",
        "MyMouseEventGpu", "CorviScript_component", "NetMessageModel"};
    return names;
}

void CorviScript_component::installGlobals() {
    cso_->addToGlobalObject("owner", owner());
    cso_->addToGlobalObject("self", pf::Value(std::static_pointer_cast<pf::Host>(shared_from_this())));
    cso_->addToGlobalObject("needEnter", pf::Value(needEnter));
    // The bound functions capture this without holding it. They live in the machine that this
    // component owns, and onDestroyOne drops that machine.
    auto bind = [this](std::string_view name, pf::Fn fn) { cso_->addToGlobalObject(name, pf::Value(std::move(fn))); };
    bind("getClassByName", pf::Fn::make([this](std::string name) { return getClassByName(name); }));
    bind("newClassByName", pf::Fn::variadic([this](std::span<const pf::Value> args) {
        if (args.empty()) return pf::Value::null();
        // The first argument names the class; the rest go to its constructor. This is what the
        // calls written by rebuildFunctionStr end in.
        return newClassByName(args[0].toString(), args.subspan(1));
    }));
    bind("getGlobalValue", pf::Fn::make([this](std::string name) { return getGlobalValue(name); }));
    bind("loadPic", pf::Fn::make([this](std::string url, pf::Value cb) { loadPic(url, cb); }));
    bind("loadString", pf::Fn::make([this](std::string url, pf::Value cb) { loadString(url, cb); }));
    bind("addEventListener", pf::Fn::variadic([this](std::span<const pf::Value> args) {
        if (args.size() >= 2) addEventListener(args[0].toString(), args[1], args.size() > 2 && args[2].toBoolean());
        return pf::Value::undefined();
    }));
    bind("dispatchEvent", pf::Fn::variadic([this](std::span<const pf::Value> args) {
        if (!args.empty())
            dispatchEvent(args[0].toString(), args.size() > 1 ? args[1] : pf::Value::null(),
                          args.size() > 2 ? args[2] : pf::Value::null());
        return pf::Value::undefined();
    }));
    for (const std::string& name : frameworkClasses())
        if (const pf::ClassRecord* record = ScriptHost::instance().findClass(name))
            cso_->addToGlobalObject(name, ClassValue::of(*record));
    // Comes after the framework classes, so a custom class of the same name takes their place, in
    // line with the order in getClassByName.
    for (const auto& [name, cls] : Dic_customClass()) cso_->addToGlobalObject(name, cls);
}

// Makes globals of the variables first and then runs the methods as a program, so code that runs
// finds its variables in place.
void CorviScript_component::loadMembers(const pf::Value& members) {
    auto object = members.asObject();
    if (!object) return;
    auto values = std::make_shared<pf::Object>();
    std::string program;
    for (const auto& [name, record] : *object) {
        std::string type = record.get("type").toString();
        if (type == "方法") {
            // Methods are gathered into one text because a new program replaces the one before;
            // compiling them one by one would leave only the last.
            program += record.get("value").toString() + "\n";
            continue;
        }
        // Marks the name as a script variable; onDestroyOne goes through these names to destroy
        // their values.
        values->set(name, pf::Value(true));
        if (record.has("class")) {
            std::string cls = record.get("class").toString();
            pf::Value start = record.get("startvalue");
            if (start.isNullish() || trim(start.toString()).empty()) {
                cso_->addToGlobalObject(name, newClassByName(cls, {}));
                continue;
            }
            std::vector<pf::Value> args;
            std::string text = start.toString();
            // Splits at each comma and reads the pieces as JSON: "1,2" gives 1 and 2. A piece must
            // be complete by itself, so an argument cannot contain a comma.
            for (std::size_t from = 0;;) {
                std::size_t comma = text.find(',', from);
                auto piece = pf::Json::parse(trim(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
                if (!piece) throw pf::ScriptError("初始值[" + text + "]无法解析！");
                args.push_back(*piece);
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
            if (args.size() > 3) {
                Config::Log("暂不支持过长的方法外变量初始构造参数！");
                continue;
            }
            cso_->addToGlobalObject(name, newClassByName(cls, args));
            continue;
        }
        cso_->addToGlobalObject(name, record.get("value"));
    }
    valuesDic_ = pf::Value(values);
    if (!program.empty()) cso_->addFunction(program);
    // From here on getValue and setValue use the machine's globals instead of the component's own
    // properties.
    haveScript = true;
    cso_->addToGlobalObject("haveScript", pf::Value(true));
}

// Runs in a fixed order: join the owner's list, make the machine with its globals, load the
// script, apply info, run the init hook, and only then register for frames and the mouse.
void CorviScript_component::init(const pf::Value& tar, const pf::Value& script, const pf::Value& info) {
    auto self = std::static_pointer_cast<pf::Host>(shared_from_this());
    if (auto host = tar.asHost()) {
        owner_ = host;
        hadOwner_ = true;
        if (GpuDisplayHooks* gpu = GpuDisplayHooks::current()) {
            pf::Value list = gpu->scriptComponents(*host);
            if (!list.isArray()) {
                // The first component on this owner creates the list that runEnterForOwner and
                // findOne read.
                list = pf::Value::array();
                gpu->setScriptComponents(*host, list);
            }
            list.asArray()->push(pf::Value(self));
        }
    }
    cso_ = std::make_unique<CorviScriptOne>();
    installGlobals();

    pf::Value members = pf::Value::null();
    pf::Value source = script;
    // Without a script, the one cached under this component's own class name is used, if there is
    // one.
    if (source.isNullish() || (source.isString() && source.toString().empty())) {
        auto cached = DicClass().find(std::string(className()));
        if (cached != DicClass().end()) source = cached->second;
    }
    if (source.isString()) {
        std::string text = source.toString();
        if (text.starts_with("package") || text.find("export class") != std::string::npos || text.starts_with("class")) {
            members = parseCode(text, false);
        } else if (text.starts_with("function")) {
            cso_->addFunction(text);
        } else if (auto cached = DicClass().find(text); cached != DicClass().end()) {
            members = cached->second;
        } else {
            Config::Log("无法初始化的脚本：" + text);
        }
    } else if (!source.isNullish()) {
        members = source;
    }
    if (!members.isNullish()) loadMembers(members);

    // Applied after the members and before the init hook, so info overrides the script's initial
    // values and onInit already sees the result.
    if (auto object = info.asObject())
        for (const auto& [key, value] : *object) setValue(key, value);

    ____getEvent("init");
    // The init hook may have destroyed the component; registering it now would leave entries that
    // nobody removes.
    if (isDestroy_) return;
    if (needEnter && MainManager::_instence) {
        indexEnter = MainManager::getInstence().script_addEnterF(pf::Value(self));
        // Kept apart from indexEnter, so teardown gives back a slot only if one was taken.
        slotTaken_ = true;
    }
    bool mouseOff = !getValue("needMouse").toBoolean();
    if (haveScript && !cso_->vm.hasGlobal("needMouse")) mouseOff = false;
    if (mouseOff)
        for (const char* hook : {"onMouseDownF", "onMouseUpF", "onMouseMoveF", "onMouseClickF"})
            if (haveScriptFunction(hook)) {
                setValue("needMouse", pf::Value(true));
                break;
            }
    if (getValue("needMouse").toBoolean() && hadOwner_) {
        Tool_Function::onTouchable(owner(), false, false);
        cscomp_mouse::instance().add(owner());
    }
}

// ----- running -----

pf::Value CorviScript_component::getGlobalValue(const std::string& name) {
    return cso_ ? cso_->vm.getGlobal(name) : pf::Value::null();
}

bool CorviScript_component::haveScriptFunction(const std::string& name) {
    // Tests for a truthy global, not for a function; whether it can be called is checked in
    // runFunction.
    return cso_ && cso_->vm.getGlobal(name).toBoolean();
}

void CorviScript_component::____getEvent(const std::string& type, const pf::Value& val) {
    // Events that arrive during a pause are dropped, not kept for later.
    if (pause || isDestroy_) return;
    if (ownerGone()) {
        // The display object went without the destroy helper: stop for good.
        onDestroyOne(*this);
        return;
    }
    static const std::map<std::string, std::string, std::less<>> hooks = {
        {"init", "onInit"},        {"enter", "onEnterF"},       {"mousedown", "onMouseDownF"},
        {"mouseup", "onMouseUpF"}, {"mousemove", "onMouseMoveF"}, {"click", "onMouseClickF"}};
    auto hook = hooks.find(type);
    // Event types outside the table are ignored without a message.
    if (hook == hooks.end()) return;
    bool pointer = type != "init" && type != "enter";
    if (pointer) {
        // Only the four mouse hooks receive the event value; onInit and onEnterF are called
        // without arguments.
        const pf::Value args[] = {val};
        runFun(hook->second, args);
    } else {
        runFun(hook->second, {});
    }
}

pf::Value CorviScript_component::runFun(std::string_view funName, std::span<const pf::Value> args) {
    // More than three arguments give null without running anything.
    if (args.size() > 3) return pf::Value::null();
    std::string name(funName);
    // A script function takes precedence. The native fallback knows onInit, onEnterF and
    // onMouseDownF; other names do nothing, and the fallback gives null.
    if (haveScriptFunction(name)) return cso_->runFunction(name, pf::Value::null(), args);
    if (name == "onInit") {
        onInit();
    } else if (name == "onEnterF") {
        onEnterF();
    } else if (name == "onMouseDownF") {
        onMouseDownF(args.empty() ? pf::Value::null() : args[0]);
    }
    return pf::Value::null();
}

pf::Value CorviScript_component::getValue(const std::string& name) {
    // The machine exists only between init and teardown; outside that time reads give null and
    // writes are ignored.
    if (!cso_) return pf::Value::null();
    if (haveScript) return cso_->vm.getGlobal(name);
    return getProperty(name);
}

void CorviScript_component::setValue(const std::string& name, const pf::Value& val) {
    if (!cso_) return;
    if (haveScript) {
        // With a script, an unknown name simply becomes a new global; without one, it is logged as
        // missing.
        cso_->addToGlobalObject(name, val);
        return;
    }
    if (!setProperty(name, val)) Config::Log("脚本中调用原始的setValue：" + name + "，报错，this没有这个属性");
}

pf::Value CorviScript_component::getClassByName(const std::string& cname) {
    // Looks in the custom classes first, then in the script's globals, then among the host's
    // registered classes.
    if (auto custom = Dic_customClass().find(cname); custom != Dic_customClass().end()) return custom->second;
    if (haveScriptFunction(cname)) return cso_->vm.getGlobal(cname);
    if (const pf::ClassRecord* record = ScriptHost::instance().findClass(cname)) return ClassValue::of(*record);
    return pf::Value::null();
}

pf::Value CorviScript_component::newClassByName(const std::string& cname, std::span<const pf::Value> args) {
    pf::Value cls = getClassByName(cname);
    if (cls.isNullish() || args.size() > 6) {
        Config::Log("脚本中NEW CLASS ： " + cname + "  得到Null！");
        return pf::Value::null();
    }
    if (auto classValue = cls.asHost<ClassValue>()) return classValue->construct(args);
    // A class may also be a plain function, in which case its return value is the new object.
    if (const pf::Fn* fn = cls.asFunction()) return fn->call(args);
    Config::Log("脚本中NEW CLASS ： " + cname + "  得到Null！");
    return pf::Value::null();
}

void CorviScript_component::loadPic(const std::string& url, const pf::Value& cb) { load(MyLoader::TypePIC, url, cb); }

void CorviScript_component::loadString(const std::string& url, const pf::Value& cb) {
    load(MyLoader::TypeString, url, cb);
}

void CorviScript_component::load(std::string_view kind, const std::string& url, const pf::Value& cb) {
    // Held weakly, so a load under way does not keep the component alive.
    std::weak_ptr<CorviScript_component> weak = std::static_pointer_cast<CorviScript_component>(shared_from_this());
    MyLoader::make(pf::Value(std::string(kind)), pf::Value(url), pf::Value(pf::Fn::make([weak, cb](const pf::Value& result) {
                       auto self = weak.lock();
                       // The result is dropped when the component or its owner is gone. Teardown
                       // resets the owner, so a destroyed component gets no callback even while
                       // something still holds it.
                       if (!self || !self->owner_.lock()) return;
                       Tool_Function::onRunFunction(cb, result);
                   })));
}

std::shared_ptr<MyEventManagerOne> CorviScript_component::group() {
    // Made at first use, so a component without listeners carries no event manager.
    if (!meo_) meo_ = std::make_shared<MyEventManagerOne>();
    return meo_;
}

void CorviScript_component::addEventListener(const std::string& ename, const pf::Value& fun, bool once) {
    if (isDestroy_) return;
    group()->addListenerF(ename, fun, pf::Value::null(), once);
}

void CorviScript_component::dispatchEvent(const std::string& ename, const pf::Value& val, const pf::Value& cb) {
    // Registered before the dispatch, so that an answer sent while the listeners run is not
    // missed. It listens once, under the event's name with ":::::Back" added.
    if (!cb.isNullish()) group()->addListenerF(ename + ":::::Back", cb, pf::Value::null(), true);
    group()->dispatchF(ename, val);
}

// ----- teardown -----

void CorviScript_component::onDestroyOne(CorviScript_component& c) {
    if (c.isDestroy_) return;
    // Keeps the component alive to the end of this function, as the steps below may release the
    // last other reference.
    auto keep = c.shared_from_this();
    // Set before the rest, so that a nested call made during teardown returns at once.
    c.isDestroy_ = true;
    if (c.meo_) {
        c.meo_->destroyF();
        c.meo_.reset();
    }
    if (c.slotTaken_ && MainManager::_instence) MainManager::_instence->script_removeEnterF(c.indexEnter);
    c.slotTaken_ = false;
    c.indexEnter = 0;
    // The mouse entries are removed while owner() still gives the object; after the reset below it
    // would be null. needMouse can be on as a field or as a script global, hence the two tests.
    if (c.hadOwner_ && c.needMouse) cscomp_mouse::instance().remove(c.owner());
    if (c.cso_ && c.haveScript && c.cso_->vm.getGlobal("needMouse").toBoolean()) cscomp_mouse::instance().remove(c.owner());
    c.owner_.reset();
    if (c.cso_) {
        c.cso_->addToGlobalObject("owner", pf::Value::null());
        if (auto values = c.valuesDic_.asObject()) {
            for (const auto& [name, flag] : *values) {
                pf::Value held = c.cso_->vm.getGlobal(name);
                // Needs the machine alive, so the script's variables are destroyed here and the
                // machine is dropped last. Null, 0 and other falsy values have nothing to destroy.
                if (held.toBoolean()) Tool_ObjUtils::destroyF_One(held);
                c.cso_->vm.deleteGlobal(name);
            }
        }
        c.valuesDic_ = pf::Value::null();
        c.cso_.reset();
    }
}

// ----- host access -----

bool CorviScript_component::hasProperty(std::string_view name) const {
    static const char* names[] = {"needEnter", "needMouse", "indexEnter", "pause", "stopMouseEventMop",
                                  "isDestroy", "haveScript", "owner"};
    return std::any_of(std::begin(names), std::end(names), [name](const char* n) { return name == n; });
}

pf::Value CorviScript_component::getProperty(std::string_view name) const {
    if (name == "needEnter") return needEnter;
    if (name == "needMouse") return needMouse;
    if (name == "indexEnter") return indexEnter;
    if (name == "pause") return pause;
    if (name == "stopMouseEventMop") return stopMouseEventMop;
    if (name == "isDestroy") return isDestroy_;
    if (name == "haveScript") return haveScript;
    if (name == "owner") return owner();
    return pf::Value::undefined();
}

// indexEnter, isDestroy, haveScript and owner can be read but not set: they give false here, which
// setValue reports as a missing property.
bool CorviScript_component::setProperty(std::string_view name, const pf::Value& value) {
    if (name == "needEnter") needEnter = value.toBoolean();
    else if (name == "needMouse") needMouse = value.toBoolean();
    else if (name == "pause") pause = value.toBoolean();
    else if (name == "stopMouseEventMop") stopMouseEventMop = value.toBoolean();
    else return false;
    return true;
}

pf::Value CorviScript_component::callMethod(std::string_view name, std::span<const pf::Value> args) {
    // Missing arguments read as null, so a call with too few does not reach past the span.
    auto at = [args](std::size_t i) { return i < args.size() ? args[i] : pf::Value::null(); };
    if (name == "____getEvent") {
        ____getEvent(at(0).toString(), at(1));
        return pf::Value::undefined();
    }
    if (name == "getValue") return getValue(at(0).toString());
    if (name == "setValue") {
        setValue(at(0).toString(), at(1));
        return pf::Value::undefined();
    }
    if (name == "getGlobalValue") return getGlobalValue(at(0).toString());
    if (name == "loadPic" || name == "loadString") {
        if (name == "loadPic") loadPic(at(0).toString(), at(1));
        else loadString(at(0).toString(), at(1));
        return pf::Value::undefined();
    }
    // The first argument is the function's name and is cut off. An empty span is passed as it is,
    // since subspan(1) on it would be out of range.
    if (name == "runFun") return runFun(at(0).toString(), args.empty() ? args : args.subspan(1));
    return pf::Host::callMethod(name, args);
}
