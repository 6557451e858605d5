#pragma once
// The coroutine language's code generator. Code is one flat array of cells:
// an opcode cell followed by a fixed number of operand cells. A value
// operand either holds a literal known when compiling or is left empty for
// the instruction that produces it, whose result cell names the empty cell
// to write into. The generator keeps the results whose consumers are not
// emitted yet ("pending") on a stack of result-cell indices, links each to
// its consumer once that is emitted, and back-patches jump labels. Cell 0
// is the sink that receives discarded results.
//
// The parser decides what to emit and folds constants itself; the generator
// emits exactly what it is asked for.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "platform/dyn/Value.h"

// Operations of the machine. The opcode is the operation; its name is what
// the text form of the code shows.
enum class Op : std::uint8_t {
    NOP, SPD, JMP, IF, NIF, CALL, CALLL, CALLM, CALLF, RET, CRET, FUNC, COR, ARG, PUSH, POP, WITH, EWITH,
    LIT, DUP, THIS, ARRAY, OBJ, GETL, SETL, GET, SET, GETM, GETMV, SETM, NEW, DEL, DELL, DELM,
    ADD, SUB, MUL, DIV, MOD, AND, OR, XOR, LSH, RSH, URSH, CEQ, CNE, CSEQ, CSNE, CLT, CGT, CLE, CGE, INSOF,
    NOT, LNOT, INC, DEC, TYPEOF, NUM, STR,
};
std::string_view opName(Op op);
// The number of cells after the opcode.
int operandCount(Op op);

// One cell: empty, an opcode, a literal value, a number (a cell index, a
// count, a position) or a name.
using Cell = std::variant<std::monostate, Op, pf::Value, int, std::string>;
using CellCode = std::vector<Cell>;

// A jump target that may be referred to before it is placed.
struct Label {
    // Before placement: the newest cell referring to the label; after: the target.
    std::optional<int> address;
    bool isExists = false;
    void initialize() {
        address.reset();
        isExists = false;
    }
    void commitAddress(int at) {
        address = at;
        isExists = true;
    }
};

// Where the parser holds a value it has not asked code for yet.
struct ExpressionResult {
    enum class Type : std::uint8_t { Empty, Literal, Variable, Member, Stack };
    Type type = Type::Empty;
    pf::Value value;     // the literal
    std::string name;    // the variable
    std::shared_ptr<ExpressionResult> object, member;
    bool isLeftHandSide = false;

    static ExpressionResult createLiteral(pf::Value v) {
        ExpressionResult r;
        r.setTypeLiteral(std::move(v));
        return r;
    }
    static ExpressionResult createStack() {
        ExpressionResult r;
        r.type = Type::Stack;
        return r;
    }
    ExpressionResult clone() const { return *this; }
    void initialize() { *this = ExpressionResult(); }
    bool isType(Type t) const { return type == t; }
    bool isLiteral() const { return type == Type::Literal; }
    bool isVariable() const { return type == Type::Variable; }
    bool isMember() const { return type == Type::Member; }
    bool isStack() const { return type == Type::Stack; }
    bool isVariableOrMember() const { return isVariable() || isMember(); }
    void setTypeStack() {
        type = Type::Stack;
        object.reset();
        member.reset();
    }
    void setTypeLiteral(pf::Value v) {
        type = Type::Literal;
        value = std::move(v);
        object.reset();
        member.reset();
    }
    void setTypeVariable(std::string n) {
        type = Type::Variable;
        name = std::move(n);
    }
    void setTypeMember(const ExpressionResult& obj, const ExpressionResult& mem) {
        auto o = std::make_shared<ExpressionResult>(obj);
        auto m = std::make_shared<ExpressionResult>(mem);
        type = Type::Member;
        object = std::move(o);
        member = std::move(m);
    }
    ExpressionResult* getObjectExpression() const { return isMember() ? object.get() : nullptr; }
    ExpressionResult* getMemberExpression() const { return isMember() ? member.get() : nullptr; }
};

class CodeGenerator {
public:
    CodeGenerator() { initialize(); }
    void initialize();
    const CellCode& getCode() const { return code; }
    CellCode takeCode() { return std::move(code); }

    // ----- cells and pending results -----
    int put(Cell cell);
    void putStoreStack();
    void putLoadStack();
    int popStack();
    void pushStack(int index) { stackList.push_back(index); }
    void setStackPatch(int index);
    void putCrossLoadStack();
    void swapStack(int a = 0, int b = 1);
    int getStackLength() const { return static_cast<int>(stackList.size()); }
    void cleanUpStack(int begin = 0);
    void popAndDestroyStack();

    // ----- labels -----
    void putLabel(Label& label);
    void setLabel(Label& label) { setLabelAddress(label, static_cast<int>(code.size())); }
    void setLabelAddress(Label& label, int address);

    // ----- scopes -----
    void beginNewScope() { localVariableList.emplace_back(); }
    void closeScope() { localVariableList.pop_back(); }
    bool isLocalVariable(const std::string& name) const;
    void addLocalVariable(const std::string& name) { localVariableList.back().insert(name); }

    // ----- operations -----
    void putExpressionResult(ExpressionResult& er);
    void putSuspend() { put(Op::SPD); }
    void putLiteral(ExpressionResult& er);
    void putCall(const ExpressionResult& id, int n);
    void putCallMember(ExpressionResult& object, ExpressionResult& member, int n);
    void putCallFunctor(int n);
    void putReturnFunction(ExpressionResult& er);
    void putReturnCoroutine(ExpressionResult& er);
    Label putFunction() { return putClosure(Op::FUNC); }
    Label putCoroutine() { return putClosure(Op::COR); }
    // The label is held by the caller and placed after the body; the
    // generator keeps a pointer to nothing, so the caller's label is the one
    // the body's end is patched through.
    void putArgument(int i, const std::string& name);
    void putJump(Label& label);
    void putIf(ExpressionResult& er, Label& label);
    void putNif(ExpressionResult& er, Label& label);
    void putBinaryOperation(Op op, ExpressionResult& left, ExpressionResult& right);
    void putUnaryOperation(Op op, ExpressionResult& er);
    void putIncrement(ExpressionResult& er) { putIncDec(Op::INC, false, er); }
    void putDecrement(ExpressionResult& er) { putIncDec(Op::DEC, false, er); }
    void putPostfixIncrement(ExpressionResult& er) { putIncDec(Op::INC, true, er); }
    void putPostfixDecrement(ExpressionResult& er) { putIncDec(Op::DEC, true, er); }
    void putWith(ExpressionResult& er);
    void putEndWith() { put(Op::EWITH); }
    void putPush(ExpressionResult& er);
    void putPop();
    void putDuplicate(ExpressionResult& er);
    void putThis();
    void putArrayLiteral(int n);
    void putObjectLiteral(int n);
    void putGetVariable(const std::string& name);
    void putSetVariable(const std::string& name, ExpressionResult& right);
    void putSetLocalVariable(const std::string& name, ExpressionResult& right);
    void putGetMember(ExpressionResult& object, ExpressionResult& member);
    void putSetMember(ExpressionResult& object, ExpressionResult& member, ExpressionResult& right);
    void putNew(int n);
    void putDelete(ExpressionResult& er);
    void putDeleteMember(ExpressionResult& object, ExpressionResult& member);

    // Operations of functions and coroutines end where the parser places the
    // label this returns.
    Label putClosure(Op op);

    CellCode code;
    std::vector<int> stackList;
    std::vector<std::unordered_set<std::string>> localVariableList;
    // Set when the code is generated for a given machine.
    const void* vmtarget = nullptr;

private:
    void putValue(ExpressionResult& er);
    void putBinaryValue(ExpressionResult& a, ExpressionResult& b);
    void putIncDec(Op op, bool postfix, ExpressionResult& er);
    [[noreturn]] static void fail(std::string_view what);
};
