#pragma once
// The parsed form of the class-source language: syntax-tree nodes (`GNode`)
// and the parsed class (`GenTree`) with the registry of classes by name.
//
// The tree is walked as it is (see DY), so a node also carries what the walk
// resolves once instead of on every visit: the local slot a name stands for
// (locals of a method live in a slot array, not in a map), the key text of a
// name, and, on a method, how many slots its frame needs.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dyn/Object.h"
#include "platform/dyn/Value.h"
#include "script/Lex.h"

namespace parser {

namespace GNodeType {
inline constexpr int FunDecl = 0;
inline constexpr int VarDecl = 1;
inline constexpr int Params = 2;
inline constexpr int MOP = 3;
inline constexpr int LOP = 4;
inline constexpr int COP = 5;
inline constexpr int Stms = 6;
inline constexpr int AssignStm = 7;
inline constexpr int IfElseStm = 8;
inline constexpr int WhileStm = 9;
inline constexpr int ForStm = 10;
inline constexpr int ReturnStm = 11;
inline constexpr int FunCall = 12;
inline constexpr int VarID = 13;
inline constexpr int ConstID = 14;
inline constexpr int EXPS = 15;
inline constexpr int newClass = 17;
inline constexpr int ERROR = 18;
inline constexpr int importStm = 19;
inline constexpr int CLASS = 20;
inline constexpr int LOPNot = 22;
inline constexpr int Nagtive = 23;
inline constexpr int IDENT = 24;
inline constexpr int ForInStm = 25;
inline constexpr int newArray = 26;
inline constexpr int newObject = 27;
inline constexpr int Index = 28;
inline constexpr int SWITCH = 29;
inline constexpr int CASE = 30;
inline constexpr int DEFAULT = 31;
inline constexpr int TRY = 32;
inline constexpr int CATCH = 33;
inline constexpr int FINALLY = 34;
inline constexpr int BREAK = 35;
inline constexpr int CONTINUE = 36;
inline constexpr int ELSEIF = 37;
inline constexpr int PREINCREMENT = 38;
inline constexpr int INCREMENT = 39;
inline constexpr int ForEACHStm = 40;

std::string_view getName(int gtype);
}  // namespace GNodeType

class GNode {
public:
    GNode(int gtype, const Token* token);

    bool hasToken = false;
    Token token;
    int gtype;
    std::string vartype = "dynamic";
    std::string word;
    std::string vis = "protected";
    std::vector<std::shared_ptr<GNode>> childs;
    // Levels of the subtree under and with this node, kept by addChild.
    int height = 1;

    // Resolved once: the local slot of a name (VarID, VarDecl, the first
    // part of an IDENT), -1 when the name is no local of its method.
    int slot = -1;
    // FunDecl: slots of its frame (parameters first).
    int slotCount = 0;
    // Operator nodes: the operator as a small code, so the walk switches on
    // an int instead of comparing texts.
    int op = 0;
    // IDENT: what its parts are, so the walk tests bits instead of texts.
    std::uint8_t pathFlags = 0;
    static constexpr std::uint8_t kStartsWithThis = 1;
    static constexpr std::uint8_t kStartsWithSuper = 2;
    static constexpr std::uint8_t kHasIndex = 4;
    static constexpr std::uint8_t kIsTrace = 8;  // the single name trace or output
    // What the interpreter made of this node, made on first run: as a
    // statement and as an expression (DY.cpp).
    mutable std::shared_ptr<const void> asStatement;
    mutable std::shared_ptr<const void> asExpression;
    // FunDecl: its body as the interpreter runs it.
    mutable std::shared_ptr<const void> asMethod;

    const pf::Value& value() const;
    int line() const { return hasToken ? token.line : -1; }
    int nodeType() const { return gtype; }
    std::string name() const;
    GNode* addChild(std::shared_ptr<GNode> child);
    GNode* child(std::size_t i) const { return childs[i].get(); }
    std::string toString() const;

private:
    void dump(std::string& out, int depth) const;
};

class GenTree;
using ClassRef = std::shared_ptr<GenTree>;

class GenTree {
public:
    // Parses the tokens of one class source and registers the class under
    // its name. A syntax error throws pf::ScriptError and registers nothing.
    static ClassRef parse(Lex& lex);
    // Lexes a class source, drops the visibility words public, private and
    // protected (as tokens: never inside a literal, a comment or a longer
    // name) and parses it.
    static ClassRef loadFromString(std::string_view source);
    // A class with a name and nothing in it yet (the global class).
    static ClassRef empty(std::string name);

    // Parses one item at the start of the tokens into this class.
    std::shared_ptr<GNode> declare(Lex& lex);
    // Parses the whole token list: var declarations become fields, functions
    // methods; the statements are returned in a Stms node.
    std::shared_ptr<GNode> declares(Lex& lex);

    // Loads the class on demand from "script/" + name + ".as" when it is not
    // registered; whether it is registered afterwards.
    static bool hasScript(const std::string& name);

    const GNode* method(const std::string& name) const {
        auto it = motheds.find(name);
        return it == motheds.end() ? nullptr : it->second.get();
    }

    // The method named like the class, looked up again when the methods change.
    const GNode* constructor() {
        if (constructorSeen_ != version) {
            constructor_ = method(name);
            constructorSeen_ = version;
        }
        return constructor_;
    }

    std::string name;
    std::string Package;
    pf::Value API;  // a plain object: short name to host class
    std::vector<std::string> imports;
    std::unordered_map<std::string, std::shared_ptr<GNode>> motheds;
    // Field name to its VarDecl or AssignStm node; `fieldOrder` keeps the
    // order of declaration, in which fields are initialised.
    std::unordered_map<std::string, std::shared_ptr<GNode>> fields;
    std::vector<std::string> fieldOrder;
    // How many of `fieldOrder` are known to be names a field may have.
    std::size_t fieldsChecked = 0;
    // The nodes of the fields in `fieldOrder`, made when an instance needs
    // them and dropped when a field is added or replaced.
    std::vector<const GNode*> fieldInits;
    // A new instance's backing object entries, when every field starts as a
    // constant or 0 and none is `_super` or `_rootnode`; made with `fieldInits`.
    std::optional<pf::Object::Props> fieldDefaults;
    // Counts method replacements, so caches of method look-ups can tell;
    // `uid` tells classes apart for as long as the process runs.
    std::uint64_t version = 0;
    std::uint64_t uid = ++lastUid;
    static inline std::uint64_t lastUid = 0;
    // Counts writes into `API` (imports, assignments), and what the last
    // instance made found, so the default API is copied in only when
    // something may have changed it.
    std::uint64_t apiWrites = 0;
    std::uint64_t apiWritesSeen = 0;
    std::uint64_t defaultsApplied = 0;
    const void* rootApplied = nullptr;

    static std::unordered_map<std::string, ClassRef> Branch;
    // Counts writes into API objects (imports, defaults, assignments), so a
    // call can keep what it found there until the next write.
    static inline std::uint64_t apiVersion = 1;
    // Reads a class source file of the application directory ("script/X.as");
    // unset means the runtime offers no file access.
    static std::function<std::optional<std::string>(const std::string& path)> readAppFile;
    // The host class an import names (undefined when there is none); set by the facade.
    static std::function<pf::Value(const std::string& name)> lookupClass;

    void addField(const std::string& fieldName, std::shared_ptr<GNode> node);
    void addMethod(const std::string& methodName, std::shared_ptr<GNode> node);

private:
    struct Tag {};
    const GNode* constructor_ = nullptr;
    std::uint64_t constructorSeen_ = UINT64_MAX;

public:
    explicit GenTree(Tag) {}
};

}  // namespace parser
