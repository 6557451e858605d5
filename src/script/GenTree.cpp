// The class-source parser: recursive descent over the lexer's tokens, one
// token of look-ahead, into GNode trees; then each method's locals get slots.
#include "script/GenTree.h"

#include <algorithm>
#include <unordered_map>

#include "platform/dyn/ScriptError.h"
#include "script/Log.h"
#include "script/ScriptHost.h"

namespace parser {

namespace {

// Frames of the parser's own rules that may stand on the stack at once:
// every rule that can call itself, directly or through others, counts one
// (a level of parentheses three, a nested if three). The tree is walked
// recursively, so this also bounds the native stack a single method uses.
constexpr int kMaxNesting = 150;
// Operators in one chain of "+ - * / ..." (folded into a left-deep tree).
constexpr int kMaxChain = 500;
// Levels of one expression tree. Chains nest inside parentheses, so a tree
// can grow far deeper than the parser's own nesting, and everything that
// walks it (compiling it for the interpreter, running it, freeing it)
// recurses once per level.
constexpr int kMaxHeight = 1000;
// Statements in one case clause before the parser gives up on the clause.
constexpr int kMaxCaseStatements = 201;

// Indexed by the numeric node type, so the order must match the GNodeType constants; an empty
// string keeps the place of a number without a name.
const char* const kNames[] = {"FunDecl", "VarDecl", "Params", "MOP", "LOP", "COP", "Stms", "AssignStm",
                              "IfElseStm", "WhileStm", "ForStm", "ReturnStm", "FunCall", "VarID", "ConstID",
                              "EXPS", "", "newClass", "ERROR", "importStm", "CLASS", "", "LOPNot", "Nagtive",
                              "IDENT", "ForInStm", "newArray", "newObject", "Index", "SWITCH", "CASE", "DEFAULT",
                              "TRY", "CATCH", "FINALLY", "BREAK", "CONTINUE", "ELSEIF", "PREINCREMENT",
                              "INCREMENT", "ForEACHStm"};

using NodePtr = std::shared_ptr<GNode>;

// Walks the token list by position and builds nodes that copy their tokens, so the finished tree
// no longer needs the Lex, while the parser itself does. Fields, methods and imports go straight
// into the class as they are read; syntax errors leave as a ScriptError, and nothing here catches
// it or undoes what was already added.
class Parser {
public:
    Parser(Lex& lex, GenTree& cls) : toks_(lex.words), cls_(cls) {}

    void classSource();
    NodePtr declareOne();
    NodePtr declareAll();

private:
    // Counts one rule on the stack for as long as the object lives. With a limit of 150, the 151st
    // nested rule fails. A constructor that throws never runs its destructor, so depth_ stays
    // raised, but the exception ends the parse anyway.
    struct Nest {
        explicit Nest(Parser& p) : p_(p) {
            if (++p_.depth_ > kMaxNesting) p_.fail(p_.cur());
        }
        ~Nest() { --p_.depth_; }
        Parser& p_;
    };

    // False past the last token, so a loop such as "while not at a closing brace" does not stop at
    // the end of the source by itself; it relies on the rule it calls reaching cur(), which throws
    // there.
    bool at(int type) const { return pos_ < toks_.size() && toks_[pos_].type == type; }
    bool atWord(int type, std::string_view word) const { return at(type) && toks_[pos_].word == word; }
    const Token* peek(std::size_t k) const { return pos_ + k < toks_.size() ? &toks_[pos_ + k] : nullptr; }
    const Token& cur() const {
        if (pos_ >= toks_.size()) failEnd();
        return toks_[pos_];
    }
    // The reference points into the token list, which the parser never resizes, so it stays valid
    // after later tokens are taken.
    const Token& take() {
        const Token& t = cur();
        ++pos_;
        return t;
    }
    // Checks before moving on: on a mismatch pos_ still stands at the wrong token, and that token
    // is the one the error names.
    const Token& expect(int type) {
        const Token& t = cur();
        if (t.type != type) fail(t);
        ++pos_;
        return t;
    }
    bool accept(int type) {
        if (!at(type)) return false;
        ++pos_;
        return true;
    }
    // Errors raised before the class name has been read show "null" in its place.
    std::string className() const { return cls_.name.empty() ? "null" : cls_.name; }
    [[noreturn]] void fail(const Token& t) const {
        throw pf::ScriptError(className() + "语法错误>行号:" + std::to_string(t.line) + "," + t.getLine() +
                              "，单词：" + t.word);
    }
    [[noreturn]] void failWith(const std::string& message) const { throw pf::ScriptError(message); }
    // No current token exists here, so the line comes from the last token, or is 0 when there are
    // none.
    [[noreturn]] void failEnd() const {
        int line = toks_.empty() ? 0 : toks_.back().line;
        throw pf::ScriptError(className() + "语法错误>行号:" + std::to_string(line) + ",代码意外结束");
    }

    static NodePtr node(int gtype, const Token* t) { return std::make_shared<GNode>(gtype, t); }

    std::string dottedName();
    NodePtr importStm();
    NodePtr varDecl(const std::string& vis);
    NodePtr function(const std::string& vis);
    NodePtr block();
    NodePtr statement(bool directInCase);
    NodePtr ifStm();
    NodePtr forStm();
    NodePtr loopBody();
    NodePtr whileStm();
    NodePtr tryStm();
    NodePtr switchStm();
    NodePtr expression();
    NodePtr logic();
    NodePtr compare();
    NodePtr arith();
    NodePtr operand();
    NodePtr namePath();
    NodePtr arguments();
    NodePtr arrayLiteral();
    NodePtr objectLiteral();
    bool startsExpression() const;

    std::vector<Token>& toks_;
    GenTree& cls_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    int loops_ = 0;
};

// Compound forms share the code of their plain operator: "+", "+=" and "++" all give 1, while a
// plain "=" gives 21. "instanceof" is the same as "is". An unknown word gives 0, which arith
// treats as "not an operator".
int opCode(std::string_view w) {
    static const std::unordered_map<std::string_view, int> codes = {
        {"+", 1},  {"-", 2},  {"*", 3},   {"/", 4},  {"%", 5},  {"&", 6},  {"|", 7},  {"<<", 8},
        {">>", 9}, {"==", 10}, {"!=", 11}, {"<", 12}, {">", 13}, {"<=", 14}, {">=", 15}, {"as", 16},
        {"is", 17}, {"in", 18}, {"instanceof", 17}, {"&&", 19}, {"||", 20}, {"=", 21}, {"+=", 1},
        {"-=", 2}, {"*=", 3}, {"/=", 4}, {"%=", 5}, {"++", 1}, {"--", 2}};
    auto it = codes.find(w);
    return it == codes.end() ? 0 : it->second;
}

std::string Parser::dottedName() {
    std::string name = expect(TokenType::ident).word;
    while (at(TokenType::DOT)) {
        ++pos_;
        name += "." + expect(TokenType::ident).word;
    }
    return name;
}

// Accepts an optional package wrapper, then imports, then one class. Members are read until a
// token that starts none of them, which must be the closing brace. Tokens after the last expected
// brace are not looked at.
void Parser::classSource() {
    const bool package = accept(TokenType::keypackage);
    if (package) {
        if (at(TokenType::ident)) cls_.Package = dottedName();
        expect(TokenType::LBRACE);
    }
    while (at(TokenType::keyimport)) importStm();
    expect(TokenType::keyclass);
    cls_.name = expect(TokenType::ident).word;
    // The base class name is read and dropped: nothing of it is kept in the tree.
    if (accept(TokenType::keyextends)) expect(TokenType::ident);
    expect(TokenType::LBRACE);
    while (true) {
        std::string vis = "protected";
        if (at(TokenType::keypublic) || at(TokenType::keyprivate) || at(TokenType::keyprotected)) {
            vis = take().word;
            // A modifier may stand only before a var or a function, so "private import" is an
            // error.
            if (!at(TokenType::keyvar) && !at(TokenType::keyfunction)) fail(cur());
        }
        if (at(TokenType::keyimport)) {
            importStm();
        } else if (at(TokenType::keyvar)) {
            NodePtr n = varDecl(vis);
            // A field with an initialiser comes back as an AssignStm whose first child is the
            // VarDecl, so the name is one level down. It is copied before the call because the
            // node is moved away in that same call.
            std::string fieldName = n->gtype == GNodeType::AssignStm ? n->child(0)->word : n->word;
            cls_.addField(fieldName, std::move(n));
        } else if (at(TokenType::keyfunction)) {
            NodePtr n = function(vis);
            std::string methodName = n->word;
            cls_.addMethod(methodName, std::move(n));
        } else {
            break;
        }
    }
    expect(TokenType::RBRACE);
    if (package) expect(TokenType::RBRACE);
}

// Takes effect while parsing, not when the statement runs: even an import inside a method body
// fills the class's API as soon as it is read.
NodePtr Parser::importStm() {
    const Token& t = expect(TokenType::keyimport);
    std::string full = dottedName();
    accept(TokenType::Semicolon);
    NodePtr n = node(GNodeType::importStm, &t);
    n->word = full;
    // The class is looked up by its full name but stored under the last part: for "a.b.C" the last
    // dot is at 3, so the text from 4 on, "C", is the key. A name without dots is used whole.
    std::string shortName = full.substr(full.rfind('.') == std::string::npos ? 0 : full.rfind('.') + 1);
    // Without a lookup hook the short name is still set, to an empty value.
    pf::Value found = GenTree::lookupClass ? GenTree::lookupClass(full) : pf::Value();
    cls_.API.set(std::string_view(shortName), found);
    ++GenTree::apiVersion;
    ++cls_.apiWrites;
    cls_.imports.push_back(full);
    return n;
}

// Gives one of two shapes: "var a:int" is a bare VarDecl, "var a:int = 5" an AssignStm holding the
// VarDecl and the expression. Callers must test gtype before they read the name. The semicolon is
// optional in both.
NodePtr Parser::varDecl(const std::string& vis) {
    expect(TokenType::keyvar);
    NodePtr decl = node(GNodeType::VarDecl, &expect(TokenType::ident));
    decl->vis = vis;
    if (accept(TokenType::Colon)) decl->vartype = take().word;
    if (at(TokenType::Assign)) {
        NodePtr assign = node(GNodeType::AssignStm, &take());
        assign->op = opCode(assign->word);
        assign->vis = vis;
        // Has to come before the next line, which moves decl away. The assignment carries its own
        // copy of visibility and type.
        assign->vartype = decl->vartype;
        assign->addChild(std::move(decl));
        assign->addChild(expression());
        accept(TokenType::Semicolon);
        return assign;
    }
    accept(TokenType::Semicolon);
    return decl;
}

// Gives every local of a method (parameters, var declarations, loop and
// catch variables, plain names assigned or incremented) a slot of its frame,
// and marks each use of such a name with it.
void resolveSlots(GNode& fn) {
    // Two passes over the tree: the first collects every name, the second marks the uses, because
    // a name may be used above the line that declares it. There is one scope per method, so a var
    // inside a block is the same slot as one of that name outside it.
    std::unordered_map<std::string, int> slots;
    // emplace keeps the first entry, so a repeated name reuses its slot and the numbers stay
    // without gaps. For parameters a, b and a body "var c; var a;" the slots are a=0, b=1, c=2,
    // and slotCount is 3.
    auto add = [&](const std::string& name) { slots.emplace(name, static_cast<int>(slots.size())); };
    // Parameters go first, so the parameter at position i has slot i as long as no parameter name
    // is repeated.
    for (auto& p : fn.child(0)->childs) add(p->word);
    std::function<void(GNode&)> collect = [&](GNode& n) {
        switch (n.gtype) {
            case GNodeType::VarDecl: add(n.word); break;
            case GNodeType::CATCH: add(n.child(0)->word); break;
            case GNodeType::AssignStm:
            case GNodeType::INCREMENT:
            case GNodeType::PREINCREMENT:
                // Only a bare name counts: "x = 1" and "x++" give x a slot, even when the class
                // has a field x, while "this.x = 1" and "a[0] = 1" have longer paths and add
                // nothing.
                if (!n.childs.empty() && n.child(0)->gtype == GNodeType::IDENT && n.child(0)->childs.size() == 1)
                    add(n.child(0)->child(0)->word);
                break;
            default: break;
        }
        for (auto& c : n.childs) collect(*c);
    };
    collect(*fn.child(1));
    std::function<void(GNode&)> mark = [&](GNode& n) {
        switch (n.gtype) {
            case GNodeType::VarDecl:
            // Matched by spelling alone, so the tail of a path or a key of an object literal that
            // is spelled like a local is marked too. For a path, the slot on the IDENT, taken from
            // its first name, is the one that tells whether it starts at a local.
            case GNodeType::VarID:
                if (auto it = slots.find(n.word); it != slots.end()) n.slot = it->second;
                break;
            case GNodeType::IDENT:
                if (auto it = slots.find(n.child(0)->word); it != slots.end()) n.slot = it->second;
                break;
            default: break;
        }
        for (auto& c : n.childs) mark(*c);
    };
    // Starts at the method node and not at its body, so the parameter nodes get their slots as
    // well.
    mark(fn);
    fn.slotCount = static_cast<int>(slots.size());
}

// Builds a FunDecl with exactly two children, the parameters and then the body; resolveSlots
// relies on that order. The return type is "void" unless one is written.
NodePtr Parser::function(const std::string& vis) {
    expect(TokenType::keyfunction);
    NodePtr fn = node(GNodeType::FunDecl, &expect(TokenType::ident));
    fn->vis = vis;
    fn->vartype = "void";
    const Token& open = expect(TokenType::LParent);
    NodePtr params = node(GNodeType::Params, &open);
    if (!at(TokenType::RParent)) {
        while (true) {
            NodePtr p = node(GNodeType::VarID, &expect(TokenType::ident));
            if (accept(TokenType::Colon)) p->vartype = take().word;
            params->addChild(std::move(p));
            if (!accept(TokenType::COMMA)) break;
        }
    }
    expect(TokenType::RParent);
    if (accept(TokenType::Colon)) fn->vartype = take().word;
    fn->addChild(std::move(params));
    // Loops are counted afresh for each method, so a break or continue is accepted only for a loop
    // within the same method body.
    int outerLoops = loops_;
    loops_ = 0;
    fn->addChild(block());
    loops_ = outerLoops;
    // Needs both children in place, since it reads the parameters from the first and the locals
    // from the second.
    resolveSlots(*fn);
    return fn;
}

NodePtr Parser::block() {
    Nest nest(*this);
    NodePtr b = node(GNodeType::Stms, &expect(TokenType::LBRACE));
    // The node keeps the "{" token for its line, but its word is emptied.
    b->word.clear();
    while (!at(TokenType::RBRACE)) b->addChild(statement(false));
    ++pos_;
    return b;
}

// The body of every loop form goes through here; loops_ is what lets statement() accept break and
// continue inside it, at any depth of nested blocks.
NodePtr Parser::loopBody() {
    ++loops_;
    NodePtr body = block();
    --loops_;
    return body;
}

// Decides whether a token that is no keyword or name can open a statement. Of the arithmetic
// operators only a leading minus can, and "[" and "{" cannot, so a literal array or object never
// stands as a statement of its own.
bool Parser::startsExpression() const {
    if (pos_ >= toks_.size()) return false;
    switch (toks_[pos_].type) {
        case TokenType::ident:
        case TokenType::constant:
        case TokenType::LParent:
        case TokenType::keynew:
        case TokenType::LOPNot:
        case TokenType::INCREMENT: return true;
        case TokenType::MOP: return toks_[pos_].word == "-";
        default: return false;
    }
}

// directInCase is true only for a statement that stands directly in a case or default clause. It
// does not pass into nested blocks: outside a loop, "case 1: break;" parses, but "case 1: if (x) {
// break; }" is an error.
NodePtr Parser::statement(bool directInCase) {
    Nest nest(*this);
    const Token& t = cur();
    switch (t.type) {
        case TokenType::keyif: return ifStm();
        case TokenType::keyfor: return forStm();
        case TokenType::keywhile: return whileStm();
        case TokenType::keytry: return tryStm();
        case TokenType::keyswitch: return switchStm();
        case TokenType::keyvar: return varDecl("protected");
        case TokenType::keyimport: return importStm();
        case TokenType::keyreturn: {
            NodePtr r = node(GNodeType::ReturnStm, &take());
            if (!at(TokenType::Semicolon)) r->addChild(expression());
            // Unlike after assignments, calls and jumps, the semicolon after a return is required.
            expect(TokenType::Semicolon);
            return r;
        }
        case TokenType::keybreak:
        case TokenType::keycontinue: {
            bool isBreak = t.type == TokenType::keybreak;
            // A jump with nothing to leave would stop the instance for good.
            if (loops_ == 0 && !(isBreak && directInCase)) fail(t);
            NodePtr j = node(isBreak ? GNodeType::BREAK : GNodeType::CONTINUE, &take());
            accept(TokenType::Semicolon);
            return j;
        }
        case TokenType::ident: {
            // A name may open an assignment or an expression, and only the token after the whole
            // path tells which. If no assignment sign follows, the position goes back and the path
            // is read again as part of an expression; the first path node is dropped.
            std::size_t start = pos_;
            NodePtr path = namePath();
            if (at(TokenType::Assign)) {
                NodePtr assign = node(GNodeType::AssignStm, &take());
                assign->op = opCode(assign->word);
                assign->addChild(std::move(path));
                assign->addChild(expression());
                accept(TokenType::Semicolon);
                return assign;
            }
            pos_ = start;
            NodePtr e = expression();
            accept(TokenType::Semicolon);
            return e;
        }
        default:
            if (!startsExpression()) fail(t);
            NodePtr e = expression();
            accept(TokenType::Semicolon);
            return e;
    }
}

// The children are ELSEIF nodes, each a condition and a block, starting with the "if" itself; a
// plain else is a bare Stms node without a condition. Braces are required around each branch.
NodePtr Parser::ifStm() {
    Nest nest(*this);
    NodePtr n = node(GNodeType::IfElseStm, &take());
    // Inside this lambda "at" is the token parameter and hides the member function of that name.
    auto guarded = [&](const Token& at) {
        NodePtr branch = node(GNodeType::ELSEIF, &at);
        expect(TokenType::LParent);
        branch->addChild(expression());
        expect(TokenType::RParent);
        branch->addChild(block());
        return branch;
    };
    // The "if" token was taken just above, so it is the one before pos_; the first branch gets it
    // for its line.
    n->addChild(guarded(toks_[pos_ - 1]));
    while (at(TokenType::keyelse)) {
        ++pos_;
        if (at(TokenType::keyif))
            n->addChild(guarded(take()));
        else
            n->addChild(block());
    }
    return n;
}

// Reads three forms. "for each" and "for in" give a variable, an expression and a body; the
// counting form gives start, condition, step and body.
NodePtr Parser::forStm() {
    Nest nest(*this);
    const Token& forTok = take();
    if (at(TokenType::keyeach)) {
        ++pos_;
        expect(TokenType::LParent);
        accept(TokenType::keyvar);
        if (!at(TokenType::ident)) failWith("for each 匹配失败");
        NodePtr n = node(GNodeType::ForEACHStm, &forTok);
        NodePtr v = node(GNodeType::VarDecl, &take());
        if (accept(TokenType::Colon)) v->vartype = take().word;
        if (!atWord(TokenType::COP, "in")) fail(cur());
        ++pos_;
        n->addChild(std::move(v));
        n->addChild(expression());
        expect(TokenType::RParent);
        n->addChild(loopBody());
        return n;
    }
    expect(TokenType::LParent);
    const Token* second = peek(1);
    const Token* third = peek(2);
    // Tells "for in" apart by looking ahead: in "(k in o)" the "in" is one token after the current
    // one, in "(var k in o)" two. With a type after the name it would be further on, so this form
    // takes no type.
    if ((second && second->type == TokenType::COP) || (third && third->type == TokenType::COP)) {
        accept(TokenType::keyvar);
        if (!at(TokenType::ident)) failWith("for in 匹配失败");
        NodePtr n = node(GNodeType::ForInStm, &forTok);
        n->addChild(node(GNodeType::VarDecl, &take()));
        if (!atWord(TokenType::COP, "in")) fail(cur());
        ++pos_;
        n->addChild(expression());
        expect(TokenType::RParent);
        n->addChild(loopBody());
        return n;
    }
    NodePtr n = node(GNodeType::ForStm, &forTok);
    // The start is a full statement that takes its own semicolon. Neither it nor the condition can
    // be left out: a lone semicolon begins no statement and no expression.
    n->addChild(statement(false));
    n->addChild(expression());
    expect(TokenType::Semicolon);
    n->addChild(statement(false));
    expect(TokenType::RParent);
    n->addChild(loopBody());
    return n;
}

NodePtr Parser::whileStm() {
    Nest nest(*this);
    NodePtr n = node(GNodeType::WhileStm, &take());
    expect(TokenType::LParent);
    n->addChild(expression());
    expect(TokenType::RParent);
    n->addChild(loopBody());
    return n;
}

// The catch clause is required and there can be just one; finally is an optional third child. The
// catch variable is the first child of CATCH, which is where resolveSlots looks for its name.
NodePtr Parser::tryStm() {
    Nest nest(*this);
    NodePtr n = node(GNodeType::TRY, &take());
    n->addChild(block());
    NodePtr c = node(GNodeType::CATCH, &expect(TokenType::keycatch));
    expect(TokenType::LParent);
    NodePtr v = node(GNodeType::VarID, &expect(TokenType::ident));
    if (accept(TokenType::Colon)) v->vartype = take().word;
    c->vartype = v->vartype;
    expect(TokenType::RParent);
    c->addChild(std::move(v));
    c->addChild(block());
    n->addChild(std::move(c));
    if (accept(TokenType::keyfinally)) n->addChild(block());
    return n;
}

// The first child is the tested expression, then one CASE per clause and at most one DEFAULT,
// which must come last: a case after it meets the check for the closing brace and fails.
NodePtr Parser::switchStm() {
    Nest nest(*this);
    NodePtr n = node(GNodeType::SWITCH, &take());
    expect(TokenType::LParent);
    n->addChild(expression());
    expect(TokenType::RParent);
    expect(TokenType::LBRACE);
    auto clauseBody = [&](GNode& clause) {
        int count = 0;
        while (!at(TokenType::keycase) && !at(TokenType::keydefault) && !at(TokenType::RBRACE)) {
            // 200 statements are taken; at the 201st the loop stops with its token unread. That
            // token is no case, default or closing brace, so the switch then ends in a syntax
            // error after the log line.
            if (++count >= kMaxCaseStatements) {
                Log::debug("分析case结构陷入死循环，请查看case部分代码");
                break;
            }
            clause.addChild(statement(true));
        }
    };
    while (at(TokenType::keycase)) {
        NodePtr c = node(GNodeType::CASE, &take());
        c->addChild(expression());
        expect(TokenType::Colon);
        clauseBody(*c);
        n->addChild(std::move(c));
    }
    if (at(TokenType::keydefault)) {
        NodePtr d = node(GNodeType::DEFAULT, &take());
        expect(TokenType::Colon);
        clauseBody(*d);
        n->addChild(std::move(d));
    }
    expect(TokenType::RBRACE);
    return n;
}

// Array and object literals are recognised only at the start of an expression and end it: no
// operator is read after them unless they stand in parentheses.
NodePtr Parser::expression() {
    Nest nest(*this);
    if (at(TokenType::LBRACKET)) return arrayLiteral();
    if (at(TokenType::LBRACE)) return objectLiteral();
    return logic();
}

// Both logical operators have the same level and group to the right: "a && b || c" becomes a && (b
// || c), so with a false and c true the result is false. Scripts need parentheses for the other
// grouping.
NodePtr Parser::logic() {
    NodePtr left = compare();
    if (!at(TokenType::LOP)) return left;
    Nest nest(*this);
    NodePtr n = node(GNodeType::LOP, &take());
    n->op = opCode(n->word);
    n->addChild(std::move(left));
    n->addChild(logic());
    return n;
}

// Groups to the right like logic(): "a == b < c" is read as a == (b < c). It binds tighter than
// the logical operators and looser than arithmetic.
NodePtr Parser::compare() {
    NodePtr left = arith();
    if (!at(TokenType::COP)) return left;
    Nest nest(*this);
    NodePtr n = node(GNodeType::COP, &take());
    n->op = opCode(n->word);
    n->addChild(std::move(left));
    n->addChild(compare());
    return n;
}

NodePtr Parser::arith() {
    Nest nest(*this);
    // Operands and operators in output order; a pending operator leaves the
    // stack when one of equal or higher level arrives.
    std::vector<NodePtr> output;
    // For "1 - 2 * 3 + 4", "*" waits on top of "-"; the "+" then sends both to the output, which
    // ends as 1 2 3 * - 4 +. The second half turns this into ((1 - (2 * 3)) + 4).
    std::vector<NodePtr> pending;
    // Every operator other than "+" and "-" is level 4, so those group left to right among
    // themselves and before any sum.
    auto level = [](const GNode& op) { return op.word == "+" || op.word == "-" ? 3 : 4; };
    output.push_back(operand());
    int chain = 0;
    while (at(TokenType::MOP)) {
        if (++chain > kMaxChain) fail(cur());
        NodePtr op = node(GNodeType::MOP, &take());
        op->op = opCode(op->word);
        while (!pending.empty() && level(*pending.back()) >= level(*op)) {
            output.push_back(std::move(pending.back()));
            pending.pop_back();
        }
        pending.push_back(std::move(op));
        output.push_back(operand());
    }
    while (!pending.empty()) {
        output.push_back(std::move(pending.back()));
        pending.pop_back();
    }
    std::vector<NodePtr> stack;
    for (NodePtr& item : output) {
        // Picks out operators still waiting for operands. A parenthesised sum such as (1 + 2) in
        // "(1 + 2) * 3" is also a MOP node, but it already has children and must count as an
        // operand; without that test it would take two more.
        if (item->gtype == GNodeType::MOP && item->childs.empty() && item->op != 0 && item->hasToken &&
            item->token.type == TokenType::MOP) {
            if (stack.size() < 2) fail(item->token);
            // The right operand lies on top, so it comes off first; swapping the two would turn a
            // - b into b - a.
            NodePtr right = std::move(stack.back());
            stack.pop_back();
            NodePtr left = std::move(stack.back());
            stack.pop_back();
            item->addChild(std::move(left));
            item->addChild(std::move(right));
            // Tested as each operator joins its operands, since a long chain may itself hold
            // parenthesised chains.
            if (item->height > kMaxHeight) fail(item->token);
        }
        stack.push_back(std::move(item));
    }
    if (stack.size() != 1) fail(cur());
    return std::move(stack.back());
}

// Reads one operand with its prefixes. "!" and "-" apply to the next operand only, so "!a == b" is
// (!a) == b and "-a * b" is (-a) * b.
NodePtr Parser::operand() {
    Nest nest(*this);
    const Token& t = cur();
    switch (t.type) {
        case TokenType::constant: return node(GNodeType::ConstID, &take());
        case TokenType::LParent: {
            ++pos_;
            // Parentheses leave no node of their own: the inner expression is returned as it is.
            NodePtr e = expression();
            expect(TokenType::RParent);
            return e;
        }
        case TokenType::keynew: {
            NodePtr n = node(GNodeType::newClass, &take());
            // Keeps the first token of the name for the node's line, as dottedName moves past it;
            // the word is then replaced by the full dotted name.
            const Token& first = cur();
            NodePtr cls = node(GNodeType::VarID, &first);
            cls->word = dottedName();
            n->addChild(std::move(cls));
            expect(TokenType::LParent);
            if (!at(TokenType::RParent)) n->addChild(arguments());
            expect(TokenType::RParent);
            return n;
        }
        case TokenType::ident: {
            NodePtr path = namePath();
            if (at(TokenType::LParent)) {
                NodePtr call = node(GNodeType::FunCall, &take());
                call->addChild(std::move(path));
                // With no arguments there is no second child, so code that reads a call must check
                // the child count first.
                if (!at(TokenType::RParent)) call->addChild(arguments());
                expect(TokenType::RParent);
                return call;
            }
            if (at(TokenType::INCREMENT)) {
                // The token is the same before and after a name; the node type tells "x++" from
                // "++x", and op is 1 for "++" and 2 for "--".
                NodePtr inc = node(GNodeType::INCREMENT, &take());
                inc->op = opCode(inc->word);
                inc->addChild(std::move(path));
                return inc;
            }
            return path;
        }
        case TokenType::LOPNot: {
            NodePtr n = node(GNodeType::LOPNot, &take());
            n->addChild(operand());
            return n;
        }
        case TokenType::MOP:
            if (t.word == "-") {
                NodePtr n = node(GNodeType::Nagtive, &take());
                n->addChild(operand());
                return n;
            }
            // Throws, so control never falls into the next case.
            fail(t);
        case TokenType::INCREMENT: {
            NodePtr n = node(GNodeType::PREINCREMENT, &take());
            n->op = opCode(n->word);
            n->addChild(operand());
            return n;
        }
        default: fail(t);
    }
}

// For "a.b[i]" the IDENT node has the children a, b and an Index holding i. The flags depend on
// the first name alone, except kHasIndex, which any bracket sets.
NodePtr Parser::namePath() {
    Nest nest(*this);
    // Has no token, so its word stays empty; the name has to be read from the first child.
    NodePtr path = node(GNodeType::IDENT, nullptr);
    path->addChild(node(GNodeType::VarID, &expect(TokenType::ident)));
    if (path->child(0)->word == "this") path->pathFlags |= GNode::kStartsWithThis;
    if (path->child(0)->word == "_super") path->pathFlags |= GNode::kStartsWithSuper;
    if (path->child(0)->word == "trace" || path->child(0)->word == "output") path->pathFlags |= GNode::kIsTrace;
    while (true) {
        if (at(TokenType::DOT)) {
            ++pos_;
            path->addChild(node(GNodeType::VarID, &expect(TokenType::ident)));
        } else if (at(TokenType::LBRACKET)) {
            NodePtr index = node(GNodeType::Index, &take());
            index->addChild(expression());
            expect(TokenType::RBRACKET);
            path->addChild(std::move(index));
            path->pathFlags |= GNode::kHasIndex;
        } else {
            return path;
        }
    }
}

// Reads at least one expression, so callers first check for the closing bracket. A trailing comma
// is an error, because an expression must follow it.
NodePtr Parser::arguments() {
    Nest nest(*this);
    NodePtr list = node(GNodeType::EXPS, &cur());
    list->addChild(expression());
    while (accept(TokenType::COMMA)) list->addChild(expression());
    return list;
}

NodePtr Parser::arrayLiteral() {
    Nest nest(*this);
    NodePtr n = node(GNodeType::newArray, &take());
    if (!at(TokenType::RBRACKET)) n->addChild(arguments());
    expect(TokenType::RBRACKET);
    return n;
}

// Children alternate between key and value: "{a:1, b}" gives a, 1, b and an empty constant. Keys
// must be identifiers.
NodePtr Parser::objectLiteral() {
    Nest nest(*this);
    NodePtr n = node(GNodeType::newObject, &take());
    if (accept(TokenType::RBRACE)) return n;
    accept(TokenType::COMMA);
    while (true) {
        NodePtr key = node(GNodeType::VarID, &expect(TokenType::ident));
        n->addChild(std::move(key));
        if (accept(TokenType::Colon) && !at(TokenType::COMMA) && !at(TokenType::RBRACE)) {
            n->addChild(expression());
        } else {
            // A constant without a token stands for a missing value, and GNode::value gives empty
            // text for it. This keeps the key and value pairs even.
            NodePtr empty = node(GNodeType::ConstID, nullptr);
            n->addChild(std::move(empty));
        }
        if (accept(TokenType::RBRACE)) return n;
        expect(TokenType::COMMA);
    }
}

// Parses a single declaration, block or statement and ignores what follows. A var or function is
// also added to the class, which then shares the returned node.
NodePtr Parser::declareOne() {
    if (at(TokenType::keyvar)) {
        NodePtr n = varDecl("protected");
        cls_.addField(n->gtype == GNodeType::AssignStm ? n->child(0)->word : n->word, n);
        return n;
    }
    if (at(TokenType::keyfunction)) {
        NodePtr fn = function("protected");
        cls_.addMethod(fn->word, fn);
        return fn;
    }
    if (at(TokenType::LBRACE)) return block();
    return statement(false);
}

// Functions go only to the class, while a var goes both to the class and into the list, so its
// initialiser keeps its place among the statements around it.
NodePtr Parser::declareAll() {
    NodePtr list = node(GNodeType::Stms, nullptr);
    while (pos_ < toks_.size()) {
        if (at(TokenType::keyfunction)) {
            NodePtr fn = function("protected");
            cls_.addMethod(fn->word, fn);
            continue;
        }
        if (at(TokenType::keyvar)) {
            NodePtr n = varDecl("protected");
            cls_.addField(n->gtype == GNodeType::AssignStm ? n->child(0)->word : n->word, n);
            list->addChild(n);
            continue;
        }
        list->addChild(statement(false));
    }
    return list;
}

}  // namespace

// ----- GNode -----

namespace GNodeType {
std::string_view getName(int gtype) {
    if (gtype < 0 || gtype >= static_cast<int>(std::size(kNames))) return "";
    return kNames[gtype];
}
}  // namespace GNodeType

GNode::GNode(int type, const Token* t) : gtype(type) {
    if (t == nullptr) return;
    hasToken = true;
    token = *t;
    if (gtype != GNodeType::IDENT) word = t->word;
}

// Returns a reference either to the node's own token or to a static, so a node without a token can
// be asked too.
const pf::Value& GNode::value() const {
    static const pf::Value none = pf::Value::null();
    static const pf::Value emptyText = pf::Value("");
    if (!hasToken) return gtype == GNodeType::ConstID ? emptyText : none;
    return token.value;
}

// For an assignment this is the first name of the target: "a.b = 1" gives "a", and "var x = 1"
// gives "x".
std::string GNode::name() const {
    if (gtype == GNodeType::AssignStm && !childs.empty()) {
        const GNode& target = *childs[0];
        if (target.gtype == GNodeType::IDENT && !target.childs.empty()) return target.childs[0]->word;
        return target.word;
    }
    return hasToken ? token.word : std::string();
}

GNode* GNode::addChild(std::shared_ptr<GNode> child) {
    // The height is taken when the child is attached and is not passed further up later, so a
    // child must be complete before it is added. It is read before the move on the next line
    // empties the pointer.
    height = std::max(height, child->height + 1);
    childs.push_back(std::move(child));
    return childs.back().get();
}

std::string GNode::toString() const {
    std::string out;
    dump(out, 0);
    return out;
}

// One line per node with a dash for each level. Identifiers, and tokens that have parts, print
// their word; others print their value.
void GNode::dump(std::string& out, int depth) const {
    out.append(static_cast<std::size_t>(depth), '-');
    out += GNodeType::getName(gtype);
    if (gtype == GNodeType::VarDecl || gtype == GNodeType::FunDecl) out += " " + vis + " " + vartype;
    if (hasToken) out += " " + (token.type == TokenType::ident || token.parts.size() ? token.word : token.value.toString());
    out += "\n";
    for (const auto& c : childs) c->dump(out, depth + 1);
}

// ----- GenTree -----

std::unordered_map<std::string, ClassRef> GenTree::Branch;
// Gives the text of an app file, or nothing when it cannot be had. While unset, hasScript knows
// only classes already parsed.
std::function<std::optional<std::string>(const std::string& path)> GenTree::readAppFile;
std::function<pf::Value(const std::string& name)> GenTree::lookupClass;

ClassRef GenTree::empty(std::string className) {
    auto cls = std::make_shared<GenTree>(Tag{});
    cls->name = std::move(className);
    // importStm writes into this object during the parse, so it must exist before the parser
    // starts.
    cls->API = pf::Value::object();
    return cls;
}

ClassRef GenTree::parse(Lex& lex) {
    if (!lex.hasWords()) throw pf::ScriptError("null语法错误>行号:0,代码为空");
    ClassRef cls = empty("");
    Parser(lex, *cls).classSource();
    // Entered only after the whole source has parsed, so a syntax error leaves an earlier class of
    // the same name in place; a successful parse replaces it.
    Branch[cls->name] = cls;
    if (cls->name != "____globalclass") Log::debug("脚本类:" + cls->name + "解析完成,可以创建其实例了");
    return cls;
}

ClassRef GenTree::loadFromString(std::string_view source) {
    Lex lex(source);
    // classSource expects "class" right after the imports, so "public class" parses only with the
    // modifiers removed. As a result, every member loaded this way is marked "protected".
    std::erase_if(lex.words, [](const Token& t) {
        return t.type == TokenType::keypublic || t.type == TokenType::keyprivate ||
               t.type == TokenType::keyprotected;
    });
    // Erasing shifted the tokens, so each index is set to the new position again.
    for (std::size_t i = 0; i < lex.words.size(); ++i) lex.words[i].index = static_cast<int>(i);
    return parse(lex);
}

std::shared_ptr<GNode> GenTree::declare(Lex& lex) {
    if (!lex.hasWords()) throw pf::ScriptError(name + "语法错误>行号:0,代码为空");
    return Parser(lex, *this).declareOne();
}

std::shared_ptr<GNode> GenTree::declares(Lex& lex) {
    if (!lex.hasWords()) throw pf::ScriptError(name + "语法错误>行号:0,代码为空");
    return Parser(lex, *this).declareAll();
}

void GenTree::addField(const std::string& fieldName, std::shared_ptr<GNode> node) {
    // A field declared again gets the new node but keeps its first place in the order.
    if (!fields.contains(fieldName)) fieldOrder.push_back(fieldName);
    fields[fieldName] = std::move(node);
    // Both are emptied on every field change, so nothing kept in them outlasts the set of fields
    // it was filled for.
    fieldInits.clear();
    fieldDefaults.reset();
}

void GenTree::addMethod(const std::string& methodName, std::shared_ptr<GNode> node) {
    // A method of the same name replaces the earlier one; there is no overloading by parameters.
    motheds[methodName] = std::move(node);
    ++version;
}

// Not a plain query: a class not yet known is read from its file and parsed here, and a syntax
// error in that file reaches the caller as an exception.
bool GenTree::hasScript(const std::string& className) {
    if (Branch.contains(className)) return true;
    if (!readAppFile) return false;
    // The name becomes part of a path: only a plain identifier may.
    if (!ScriptHost::isIdentifier(className)) {
        Log::debug(className + "不存在");
        return false;
    }
    std::optional<std::string> source = readAppFile("script/" + className + ".as");
    if (!source) {
        Log::debug(className + "不存在");
        return false;
    }
    Log::debug("load==" + className);
    loadFromString(*source);
    // The file may declare a class with a different name, so loading it does not yet mean that the
    // requested one exists.
    return Branch.contains(className);
}

}  // namespace parser
