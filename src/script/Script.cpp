// The facade of the class-source language: initialisation, loading, eval and
// execute on the global instance, data texts and the frame-script classes.
#include "script/Script.h"

#include <cmath>

#include "core/tools/ClassValue.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/ScriptError.h"
#include "script/Log.h"
#include "script/ScriptBuiltins.h"
#include "script/ScriptHost.h"

namespace parser {

namespace {

using pf::Value;

// init stores the global class in GenTree::Branch under this key and then reads both
// ____globalclass and vm from it, so the key must be filled before either is set.
constexpr const char* kGlobalClass = "____globalclass";
// The one method name shared by the wrapped texts of eval and execute; callWrapped registers its
// function under this name just before calling it.
constexpr const char* kWrapper = "__niming";
// Nesting a data text may have; deeper data is refused, not recursed into.
constexpr int kMaxDataNesting = 200;

// Set by init and by LoadFromString as well, so a class source loaded before init can already
// resolve host class names through getDef. Setting it again installs the same lookup.
void hookLookups() { GenTree::lookupClass = [](const std::string& name) { return Script::getDef(name); }; }

// Throws instead of initialising on its own; callers that want a default start call ensureInit
// first.
void requireInit() {
    if (!Script::vm) throw pf::ScriptError("脚本尚未初始化");
}

// Runs a statement list on the global instance outside any method; a return
// in it ends this run only.
Value runOnGlobal(const GNode* statements) {
    ScriptEntry entry;
    DY& vm = *Script::vm;
    // The destructor runs on a normal end and on a throw alike. Without it, a return flag or jump
    // state left by one run would still be set when the next text starts on the same instance.
    struct Reset {
        DY& vm;
        ~Reset() {
            vm.isret = false;
            vm.jumpstates.assign(1, 0);
        }
    } reset{vm};
    // The result is built before `reset` is destroyed, so clearing isret does not touch it.
    return vm.executeST(statements);
}

// The tree is stored after parsing has succeeded, so a text that throws is parsed again the next
// time. The caller gets its own shared pointer, which keeps the tree alive while it runs even if
// the script empties treecach through resetCaches.
std::shared_ptr<GNode> parsedOnce(const std::string& text, bool single) {
    auto it = Script::treecach.find(text);
    if (it != Script::treecach.end()) return it->second;
    Lex lex(text);
    std::shared_ptr<GNode> tree = single ? Script::____globalclass->declare(lex) : Script::____globalclass->declares(lex);
    Script::treecach.emplace(text, tree);
    return tree;
}

// Packs the arguments into one array, the single parameter `args` of the wrapper.
// eval("args[0]+args[1]") with 2 and 3 thus parses "function __niming(args){return
// args[0]+args[1];}" and passes [2,3]. The method is added before each call, even for a cached
// tree, because another text may have taken the name in between.
Value callWrapped(const std::string& text, std::span<const Value> args) {
    std::shared_ptr<GNode> fn = parsedOnce(text, true);
    Script::____globalclass->addMethod(kWrapper, fn);
    ScriptEntry entry;
    Value list = Value::array(std::vector<Value>(args.begin(), args.end()));
    return Script::vm->call(kWrapper, std::span<const Value>(&list, 1));
}

// ----- data texts -----

bool isDataKey(const std::string& key) {
    // Tells whether encode may write a key without quotes. Each part between dots must lex to
    // exactly one identifier that equals the part; the comparison catches characters the lexer
    // would skip. The first test rules out empty parts, so "a..b" and ".a" are quoted.
    if (key.empty() || key.front() == '.' || key.back() == '.' || key.find("..") != std::string::npos) return false;
    std::size_t from = 0;
    // For "a.b" the first pass takes "a" and sets `from` to 2; the second finds no further dot,
    // takes "b" and leaves through the break.
    while (from <= key.size()) {
        std::size_t dot = key.find('.', from);
        std::string part = key.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
        Lex lex(part);
        if (lex.errorCount() || lex.words.size() != 1 || lex.words[0].type != TokenType::ident ||
            lex.words[0].word != part)
            return false;
        if (dot == std::string::npos) break;
        from = dot + 1;
    }
    return true;
}

// Not Json::quote: the lexer reads no numeric escapes, so control
// characters other than these five stay as they are.
void encodeText(std::string_view s, std::string& out) {
    out += '"';
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            // Bytes of multi-byte UTF-8 characters land here unchanged, as none of them can equal
            // one of the ASCII cases above.
            default: out += c;
        }
    }
    out += '"';
}

// Appends to `out` and calls itself for each element with depth + 1. The outermost value has depth
// 0, so depth 200 is still written and 201 throws. The limit also ends the recursion for an array
// or object that contains itself.
void encodeInto(const Value& v, std::string& out, int depth) {
    if (depth > kMaxDataNesting) throw pf::ScriptError("encode出错=数据嵌套过深");
    switch (v.kind()) {
        // Undefined has no form of its own in the data text, so it comes back from decode as null.
        case pf::Kind::Undefined:
        case pf::Kind::Null: out += "null"; return;
        case pf::Kind::Boolean: out += v.toBoolean() ? "true" : "false"; return;
        case pf::Kind::Int:
        case pf::Kind::Number: out += pf::numberToString(v.toNumber()); return;
        case pf::Kind::String: encodeText(*v.asText(), out); return;
        case pf::Kind::Array: {
            out += '[';
            const auto& items = v.asArray()->items();
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (i) out += ',';
                encodeInto(items[i], out, depth + 1);
            }
            out += ']';
            return;
        }
        case pf::Kind::Object: {
            out += '{';
            bool first = true;
            for (const auto& [key, value] : *v.asObject()) {
                if (!first) out += ',';
                first = false;
                if (isDataKey(key))
                    out += key;
                else
                    encodeText(key, out);
                out += ':';
                encodeInto(value, out, depth + 1);
            }
            out += '}';
            return;
        }
        // Functions, host objects and dictionaries end here: they have no literal form, and the
        // whole encode fails rather than leaving them out.
        default: throw pf::ScriptError("encode出错=不支持枚举" + v.toString());
    }
}

// Recursive descent over the lexer's words. It keeps a reference to lex.words, not a copy, so the
// Lex must outlive the reader, as it does in decode.
class DataReader {
public:
    explicit DataReader(const Lex& lex) : toks_(lex.words) {}

    Value document() {
        Value v = value(0);
        // Words left after the first complete value are an error, so "1 2" fails at the second
        // number.
        if (pos_ != toks_.size()) fail();
        return v;
    }

private:
    // With the words used up there is no token to quote, hence the separate message before
    // toks_[pos_] is read.
    [[noreturn]] void fail() const {
        if (pos_ >= toks_.size()) throw pf::ScriptError("decode语法错误>数据意外结束");
        const Token& t = toks_[pos_];
        throw pf::ScriptError("decode语法错误>行号:" + std::to_string(t.line) + "," + t.getLine() + "，单词：" + t.word);
    }
    const Token& cur() const {
        if (pos_ >= toks_.size()) fail();
        return toks_[pos_];
    }
    // Returns false at the end of the words, where cur() throws. Optional parts are tested with
    // at(), and required ones are read with cur() or expect().
    bool at(int type) const { return pos_ < toks_.size() && toks_[pos_].type == type; }
    void expect(int type) {
        if (!at(type)) fail();
        ++pos_;
    }

    // Reads one value and leaves pos_ behind it. The depth is counted as in encodeInto, so any
    // nesting encode writes is accepted here.
    Value value(int depth) {
        if (depth > kMaxDataNesting) fail();
        const Token& t = cur();
        if (t.type == TokenType::constant) {
            ++pos_;
            return t.value;
        }
        // The minus is a word of its own, and a number must follow: "-5" reads the minus, then 5,
        // and gives -5, while "--5" or a minus before a text fails in number().
        if (t.type == TokenType::MOP && t.word == "-") {
            ++pos_;
            Value n = number();
            return Value(-n.toNumber());
        }
        if (t.type == TokenType::ident) return number();
        if (t.type == TokenType::LBRACKET) {
            ++pos_;
            std::vector<Value> items;
            // The closing bracket is looked for here just once, for the empty array. After a comma
            // another value must follow, so "[1,]" fails.
            if (!at(TokenType::RBRACKET)) {
                items.push_back(value(depth + 1));
                while (at(TokenType::COMMA)) {
                    ++pos_;
                    items.push_back(value(depth + 1));
                }
            }
            expect(TokenType::RBRACKET);
            return Value::array(std::move(items));
        }
        if (t.type == TokenType::LBRACE) {
            ++pos_;
            Value o = Value::object();
            if (at(TokenType::RBRACE)) {
                ++pos_;
                return o;
            }
            while (true) {
                const Token& key = cur();
                // Besides identifiers, text and number constants can be keys; a number is turned
                // into its text, so {1:"x"} has the key "1". null and Booleans are refused.
                if (key.type != TokenType::ident && !(key.type == TokenType::constant && !key.value.isNullish() &&
                                                       !key.value.isBoolean()))
                    fail();
                ++pos_;
                expect(TokenType::Colon);
                // The key text may be a temporary; it lives until the end of this statement, so
                // the view stays valid while the nested value is read and stored.
                o.set(std::string_view(key.type == TokenType::ident ? key.word : key.value.toString()), value(depth + 1));
                if (at(TokenType::RBRACE)) {
                    ++pos_;
                    return o;
                }
                expect(TokenType::COMMA);
            }
        }
        fail();
    }

    Value number() {
        const Token& t = cur();
        if (t.type == TokenType::constant && t.value.isNumber()) {
            ++pos_;
            return t.value;
        }
        // These two arrive as identifiers, not as number constants, so they are recognised by
        // their spelling. value() sends every identifier here, and any other word fails.
        if (t.type == TokenType::ident && (t.word == "NaN" || t.word == "Infinity")) {
            ++pos_;
            return Value(t.word == "NaN" ? std::nan("") : INFINITY);
        }
        fail();
    }

    const std::vector<Token>& toks_;
    std::size_t pos_ = 0;
};

}  // namespace

// vm is made last, because DY::make needs the class already stored under kGlobalClass. If loading
// the source throws on the first start, vm stays empty and initialised() remains false.
void Script::init(const Value& root, std::string_view globalSource) {
    hookLookups();
    _root = root;
    ++defaultsVersion;
    installDefaultApi();
    if (!globalSource.empty()) {
        ClassRef cls = LoadFromString(globalSource);
        // The class keeps its own name in the source but is also reachable under the fixed key,
        // which the lines below look up.
        GenTree::Branch[kGlobalClass] = cls;
    } else {
        LoadFromString(std::string("class ") + kGlobalClass + "{}");
    }
    ____globalclass = GenTree::Branch[kGlobalClass];
    vm = DY::make(kGlobalClass);
}

void Script::ensureInit() {
    if (!vm) init(Value());
}

// Change `defaults` through this method: a direct set would leave defaultsVersion as it was, and
// the change could not be noticed by comparing versions.
void Script::addAPI(const std::string& name, const Value& value) {
    defaults.set(name, value);
    ++defaultsVersion;
}

Value Script::getDef(const std::string& name) {
    const pf::ClassRecord* record = ScriptHost::instance().findClass(name);
    return record ? ClassValue::of(*record) : Value();
}

ClassRef Script::LoadFromString(std::string_view source) {
    hookLookups();
    return GenTree::loadFromString(source);
}

std::shared_ptr<DY> Script::New(const std::string& className, std::span<const Value> args) {
    requireInit();
    const std::string name = className.empty() ? "__DY" : className;
    if (!GenTree::hasScript(name)) throw pf::ScriptError("脚本类=" + name + "尚未定义");
    return DY::make(name, args);
}

// Parses the text in the context of className but runs it on the global instance, and does not
// cache the tree. An unknown class gives undefined; testing for it first also keeps
// Branch[className] from creating an empty entry.
Value Script::declare(std::string_view text, const std::string& className) {
    requireInit();
    if (!GenTree::hasScript(className)) return Value();
    ClassRef cls = GenTree::Branch[className];
    Lex lex(text);
    std::shared_ptr<GNode> statements = cls->declares(lex);
    return runOnGlobal(statements.get());
}

// Without arguments, "1+2" is parsed as the single statement "return 1+2;" and run directly; with
// arguments it becomes the body of the wrapper function.
Value Script::eval(std::string_view expression, std::span<const Value> args) {
    requireInit();
    if (!args.empty())
        return callWrapped(std::string("function ") + kWrapper + "(args){return " + std::string(expression) + ";}", args);
    std::shared_ptr<GNode> statement = parsedOnce("return " + std::string(expression) + ";", true);
    return runOnGlobal(statement.get());
}

Value Script::execute(std::string_view text, std::span<const Value> args) {
    requireInit();
    if (!args.empty()) return callWrapped(std::string("function ") + kWrapper + "(args){" + std::string(text) + "}", args);
    std::shared_ptr<GNode> statements = parsedOnce(std::string(text), false);
    return runOnGlobal(statements.get());
}

Value Script::getFunc(const std::string& name) {
    requireInit();
    return vm->methodFunction(name);
}

std::string Script::encode(const Value& value) {
    std::string out;
    encodeInto(value, out, 0);
    return out;
}

Value Script::decode(std::string_view text) {
    Lex lex(text, true);
    if (!lex.hasWords() || lex.errorCount() > 0) throw pf::ScriptError("decode语法错误>数据无法识别");
    return DataReader(lex).document();
}

// The text is pasted in after the constructor, at class level, so it must consist of member
// declarations, not loose statements. The constructor takes its five values in the order of the
// fields.
std::string Script::frameScriptSource(std::string_view frameScript) {
    return "package{public class KscriptClass{public var kmc:Object;public var kobj:Object;public var "
           "exec:Object;public var gobj:Object;public var pluginObj:Object;public function "
           "KscriptClass(o,o2,o3,o4,o5){kmc = o;kobj = o2;exec = o3;gobj = o4;pluginObj = o5} " +
           std::string(frameScript) + "}}";
}

// All frame scripts become a class of the same name, so Branch can hold just one of them at a
// time. A known text puts its own class back under that name before New looks it up; a new text is
// loaded and remembered.
std::shared_ptr<DY> Script::newFrameScript(const std::string& frameScript, std::span<const Value> five) {
    auto it = frameClasses.find(frameScript);
    if (it != frameClasses.end()) {
        GenTree::Branch["KscriptClass"] = it->second;
    } else {
        ClassRef cls = LoadFromString(frameScriptSource(frameScript));
        frameClasses.emplace(frameScript, cls);
    }
    // Frees the shared name on return and on a throw from New. The class itself lives on in
    // frameClasses, so the next call with this text needs no parsing.
    struct Drop {
        ~Drop() { GenTree::Branch.erase("KscriptClass"); }
    } drop;
    return New("KscriptClass", five);
}

// vm and ____globalclass are left alone, so initialised() keeps its answer and the global instance
// keeps its state.
void Script::resetCaches() {
    GenTree::Branch.clear();
    treecach.clear();
    frameClasses.clear();
}

}  // namespace parser
