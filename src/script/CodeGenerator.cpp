/*
 * Emits the flat cell array of one program and ties its instructions together as it grows. A
 * producing method ends with putStoreStack, which leaves an empty result cell and pushes its
 * index; a consuming method pops that index through putValue or putLoadStack and writes its
 * operand's own index into the result cell. Callers therefore emit producers before consumers and
 * keep pending results in operand order, the last operand on top. Jump labels use the same trick:
 * unresolved references form a chain through the code cells until setLabelAddress fills them in.
 */
#include "script/CodeGenerator.h"

#include <array>
#include <utility>

#include "platform/dyn/ScriptError.h"

namespace {

struct OpInfo {
    std::string_view name;
    int operands;
};

// Indexed by the numeric value of Op, so the rows have to stand in the order of the enum; a row
// out of place would give opcodes a wrong name and operand count. The count takes in the result
// cell: ADD has 3, for left, right and result.
constexpr std::array<OpInfo, 61> kOps = {{
    {"NOP", 0},  {"SPD", 0},   {"JMP", 1},   {"IF", 2},    {"NIF", 2},   {"CALL", 3},  {"CALLL", 3},
    {"CALLM", 4}, {"CALLF", 3}, {"RET", 1},  {"CRET", 1},  {"FUNC", 2},  {"COR", 2},   {"ARG", 2},
    {"PUSH", 1}, {"POP", 1},   {"WITH", 1},  {"EWITH", 0}, {"LIT", 2},   {"DUP", 3},   {"THIS", 1},
    {"ARRAY", 2}, {"OBJ", 2},  {"GETL", 2},  {"SETL", 3},  {"GET", 2},   {"SET", 3},   {"GETM", 3},
    {"GETMV", 4}, {"SETM", 4}, {"NEW", 3},   {"DEL", 2},   {"DELL", 2},  {"DELM", 3},  {"ADD", 3},
    {"SUB", 3},  {"MUL", 3},   {"DIV", 3},   {"MOD", 3},   {"AND", 3},   {"OR", 3},    {"XOR", 3},
    {"LSH", 3},  {"RSH", 3},   {"URSH", 3},  {"CEQ", 3},   {"CNE", 3},   {"CSEQ", 3},  {"CSNE", 3},
    {"CLT", 3},  {"CGT", 3},   {"CLE", 3},   {"CGE", 3},   {"INSOF", 3}, {"NOT", 2},   {"LNOT", 2},
    {"INC", 2},  {"DEC", 2},   {"TYPEOF", 2}, {"NUM", 2},  {"STR", 2},
}};

}  // namespace

std::string_view opName(Op op) { return kOps[static_cast<std::size_t>(op)].name; }
int operandCount(Op op) { return kOps[static_cast<std::size_t>(op)].operands; }

void CodeGenerator::fail(std::string_view what) { throw pf::ScriptError("CodeGenerator [error] " + std::string(what)); }

void CodeGenerator::initialize() {
    code.clear();
    // Cell 0 is taken before any instruction, so real result and operand cells start at 1 and the
    // 0 written by popAndDestroyStack can only mean the sink.
    code.emplace_back();
    stackList.clear();
    localVariableList.clear();
    // The outermost scope, so that addLocalVariable has a set to insert into before a function
    // opens its own.
    localVariableList.emplace_back();
}

int CodeGenerator::put(Cell cell) {
    code.push_back(std::move(cell));
    return static_cast<int>(code.size()) - 1;
}

// The empty cell means that no consumer is known yet; it is also the end mark of the chains that
// putLoadStack and setStackPatch walk.
void CodeGenerator::putStoreStack() { stackList.push_back(put(std::monostate{})); }

// Makes the next cell the operand of the newest pending result. Where setStackPatch has joined
// several producers, their result cells form a chain: with cell 9 holding 5 and cell 5 empty, an
// operand at 12 turns both into 12, so either producer writes to the same place.
void CodeGenerator::putLoadStack() {
    int p = popStack();
    int c = put(std::monostate{});
    while (true) {
        // The old content is the link to the next producer, so it is read before the cell is
        // overwritten.
        Cell held = code[p];
        code[p] = c;
        if (!std::holds_alternative<int>(held)) break;
        p = std::get<int>(held);
    }
}

int CodeGenerator::popStack() {
    if (stackList.empty()) fail("putValueError");
    int top = stackList.back();
    stackList.pop_back();
    return top;
}

// Adds index at the end of the top result's chain without popping it, so that two producers can
// feed one operand. The cell at index has to be a result cell itself, for later walks go on into
// it.
void CodeGenerator::setStackPatch(int index) {
    if (stackList.empty()) fail("putValueError");
    int p = stackList.back();
    while (std::holds_alternative<int>(code[p])) p = std::get<int>(code[p]);
    code[p] = index;
}

// With left below right on the stack, the swap brings left to the top, so the operand cells come
// out as left, right.
void CodeGenerator::putCrossLoadStack() {
    swapStack(0, 1);
    putLoadStack();
    putLoadStack();
}

void CodeGenerator::swapStack(int a, int b) {
    int n = getStackLength();
    if (a >= n || b >= n) fail("putValueError");
    std::swap(stackList[n - 1 - a], stackList[n - 1 - b]);
}

// begin is the depth to keep: with 5 results pending and begin 2, three go to the sink.
void CodeGenerator::cleanUpStack(int begin) {
    while (getStackLength() > begin) popAndDestroyStack();
}

void CodeGenerator::popAndDestroyStack() {
    int p = popStack();
    while (true) {
        Cell held = code[p];
        code[p] = 0;
        if (!std::holds_alternative<int>(held)) break;
        p = std::get<int>(held);
    }
}

// A placed label is written directly. Otherwise the new cell stores the previous reference and
// becomes the head of the chain: references at cells 4 and 9 leave cell 4 empty, cell 9 holding 4,
// and address 9.
void CodeGenerator::putLabel(Label& label) {
    if (label.isExists) {
        put(*label.address);
        return;
    }
    Cell previous = label.address ? Cell(*label.address) : Cell(std::monostate{});
    label.address = put(previous);
}

// Writes the target into the references from the newest back to the empty first one; placing that
// label at 20 puts 20 into cells 9 and 4. The commit comes last because address holds the head of
// the chain until then.
void CodeGenerator::setLabelAddress(Label& label, int address) {
    if (!label.isExists && label.address) {
        int p = *label.address;
        while (true) {
            Cell held = code[p];
            code[p] = address;
            if (!std::holds_alternative<int>(held)) break;
            p = std::get<int>(held);
        }
    }
    label.commitAddress(address);
}

// Looks in the innermost scope alone, so a name of an enclosing function is not local here and
// gets the GET, SET and CALL forms.
bool CodeGenerator::isLocalVariable(const std::string& name) const {
    return !localVariableList.empty() && localVariableList.back().contains(name);
}

// Accepts a literal or a pending result. Variables and members have to go through
// putExpressionResult first, otherwise this throws.
void CodeGenerator::putValue(ExpressionResult& er) {
    if (er.isLiteral())
        put(er.value);
    else if (er.isStack())
        putLoadStack();
    else
        fail("putValueError");
}

void CodeGenerator::putBinaryValue(ExpressionResult& a, ExpressionResult& b) {
    if (a.isLiteral() && b.isLiteral()) {
        put(a.value);
        put(b.value);
    } else if (a.isStack() && b.isStack()) {
        putCrossLoadStack();
    } else if (a.isStack() && b.isLiteral()) {
        putLoadStack();
        put(b.value);
    } else if (a.isLiteral() && b.isStack()) {
        put(a.value);
        putLoadStack();
    } else {
        fail("putBinaryValueError");
    }
}

// Emits the read of a variable or member and marks er as pending; other kinds stay as they are, so
// a second call emits nothing more.
void CodeGenerator::putExpressionResult(ExpressionResult& er) {
    if (er.isVariable()) {
        putGetVariable(er.name);
        er.setTypeStack();
    } else if (er.isMember()) {
        putGetMember(*er.object, *er.member);
        er.setTypeStack();
    }
}

void CodeGenerator::putLiteral(ExpressionResult& er) {
    put(Op::LIT);
    putValue(er);
    putStoreStack();
}

void CodeGenerator::putCall(const ExpressionResult& id, int n) {
    std::string name = id.isVariable() ? id.name : id.value.toString();
    put(isLocalVariable(name) ? Op::CALLL : Op::CALL);
    put(name);
    put(n);
    putStoreStack();
}

void CodeGenerator::putCallMember(ExpressionResult& object, ExpressionResult& member, int n) {
    put(Op::CALLM);
    putBinaryValue(object, member);
    put(n);
    putStoreStack();
}

// The function value is taken from the stack, so it must be the newest pending result at this
// point.
void CodeGenerator::putCallFunctor(int n) {
    put(Op::CALLF);
    putLoadStack();
    put(n);
    putStoreStack();
}

void CodeGenerator::putReturnFunction(ExpressionResult& er) {
    put(Op::RET);
    putValue(er);
}

void CodeGenerator::putReturnCoroutine(ExpressionResult& er) {
    put(Op::CRET);
    putValue(er);
}

// The returned label already holds its one reference. The caller has to place this same label
// after the body; a fresh one would leave the end operand empty.
Label CodeGenerator::putClosure(Op op) {
    Label end;
    put(op);
    putLabel(end);
    putStoreStack();
    return end;
}

void CodeGenerator::putArgument(int i, const std::string& name) {
    put(Op::ARG);
    put(i);
    put(name);
    addLocalVariable(name);
}

void CodeGenerator::putJump(Label& label) {
    put(Op::JMP);
    putLabel(label);
}

void CodeGenerator::putIf(ExpressionResult& er, Label& label) {
    put(Op::IF);
    putValue(er);
    putLabel(label);
}

void CodeGenerator::putNif(ExpressionResult& er, Label& label) {
    put(Op::NIF);
    putValue(er);
    putLabel(label);
}

void CodeGenerator::putBinaryOperation(Op op, ExpressionResult& left, ExpressionResult& right) {
    put(op);
    putBinaryValue(left, right);
    putStoreStack();
}

void CodeGenerator::putUnaryOperation(Op op, ExpressionResult& er) {
    put(op);
    putValue(er);
    putStoreStack();
}

void CodeGenerator::putWith(ExpressionResult& er) {
    put(Op::WITH);
    putValue(er);
}

void CodeGenerator::putPush(ExpressionResult& er) {
    put(Op::PUSH);
    putValue(er);
}

void CodeGenerator::putPop() {
    put(Op::POP);
    putStoreStack();
}

// Turns one value into two pending results, so that it can be consumed twice though its expression
// runs once.
void CodeGenerator::putDuplicate(ExpressionResult& er) {
    put(Op::DUP);
    putValue(er);
    putStoreStack();
    putStoreStack();
}

void CodeGenerator::putThis() {
    put(Op::THIS);
    putStoreStack();
}

void CodeGenerator::putArrayLiteral(int n) {
    put(Op::ARRAY);
    put(n);
    putStoreStack();
}

void CodeGenerator::putObjectLiteral(int n) {
    put(Op::OBJ);
    put(n);
    putStoreStack();
}

void CodeGenerator::putGetVariable(const std::string& name) {
    put(isLocalVariable(name) ? Op::GETL : Op::GET);
    put(name);
    putStoreStack();
}

void CodeGenerator::putSetVariable(const std::string& name, ExpressionResult& right) {
    put(isLocalVariable(name) ? Op::SETL : Op::SET);
    put(name);
    putValue(right);
    putStoreStack();
}

void CodeGenerator::putSetLocalVariable(const std::string& name, ExpressionResult& right) {
    put(Op::SETL);
    put(name);
    putValue(right);
    putStoreStack();
    addLocalVariable(name);
}

void CodeGenerator::putGetMember(ExpressionResult& object, ExpressionResult& member) {
    // A variable as member needs no read of its own: the instruction carries GETL or GET and the
    // name as operands. Only the object is taken from the stack.
    if (member.isVariable()) {
        put(Op::GETMV);
        putValue(object);
        put(isLocalVariable(member.name) ? Op::GETL : Op::GET);
        put(member.name);
        putStoreStack();
        return;
    }
    put(Op::GETM);
    putBinaryValue(object, member);
    putStoreStack();
}

// The operand cells must come out as object, member, value, while pending ones lie in that order
// with the value on top. So the deepest is brought up first: with all three pending, swapping 0
// and 2 puts the object on top, and member and value follow.
void CodeGenerator::putSetMember(ExpressionResult& object, ExpressionResult& member, ExpressionResult& right) {
    put(Op::SETM);
    bool o = object.isStack(), m = member.isStack(), v = right.isStack();
    auto place = [this](ExpressionResult& er) {
        if (er.isStack())
            putLoadStack();
        else
            putValue(er);
    };
    if (o && m && v) {
        swapStack(0, 2);
        putLoadStack();
        putLoadStack();
        putLoadStack();
    } else if (o && v) {
        swapStack(0, 1);
        putLoadStack();
        putValue(member);
        putLoadStack();
    } else if (o && m) {
        putBinaryValue(object, member);
        putValue(right);
    } else if (m && v) {
        putValue(object);
        putBinaryValue(member, right);
    } else {
        place(object);
        place(member);
        place(right);
    }
    putStoreStack();
}

void CodeGenerator::putNew(int n) {
    put(Op::NEW);
    putLoadStack();
    put(n);
    putStoreStack();
}

void CodeGenerator::putDelete(ExpressionResult& er) {
    if (er.isVariable() || er.isLiteral()) {
        std::string name = er.isVariable() ? er.name : er.value.toString();
        if (isLocalVariable(name)) {
            put(Op::DELL);
            put(name);
        } else {
            put(Op::DEL);
            // DEL takes a value operand, as the pending form below shows, so the name goes in as a
            // literal; DELL takes a name cell.
            put(pf::Value(name));
        }
        putStoreStack();
        return;
    }
    put(Op::DEL);
    putLoadStack();
    putStoreStack();
}

void CodeGenerator::putDeleteMember(ExpressionResult& object, ExpressionResult& member) {
    put(Op::DELM);
    putBinaryValue(object, member);
    putStoreStack();
}

// Reads, changes and writes back, leaving one pending result: the write's result for the prefix
// form, the old value for the postfix form. The variable value is only a marker for the top
// pending result, so it can be reused from step to step.
void CodeGenerator::putIncDec(Op op, bool postfix, ExpressionResult& er) {
    ExpressionResult value = ExpressionResult::createStack();
    if (er.isVariable()) {
        putGetVariable(er.name);
        if (postfix) putDuplicate(value);
        putUnaryOperation(op, value);
        putSetVariable(er.name, value);
        if (postfix) popAndDestroyStack();
        er.setTypeStack();
        return;
    }
    if (!er.isMember()) fail("putIncDecError");
    ExpressionResult& object = *er.object;
    ExpressionResult& member = *er.member;
    ExpressionResult objectCopy = object.isStack() ? ExpressionResult::createStack() : object;
    if (member.isLiteral()) {
        if (object.isStack()) putDuplicate(objectCopy);
        putGetMember(objectCopy, member);
        if (postfix) {
            putDuplicate(value);
            // The old value goes below the object copy, out of the write's way.
            if (object.isStack()) swapStack(1, 2);
        }
        putUnaryOperation(op, value);
        putSetMember(objectCopy, member, value);
    } else {
        ExpressionResult key = member;
        putExpressionResult(key);
        if (key.isLiteral()) {
            // A name that folded to a literal key is handled as one.
            ExpressionResult literalMember = key;
            er.member = std::make_shared<ExpressionResult>(literalMember);
            putIncDec(op, postfix, er);
            return;
        }
        // The key is set aside so that a pending object lies on top for DUP, then put back. After
        // both duplications the stack is object, object, key, key; the swap makes it object, key,
        // object, key, so the read takes the upper pair and the write finds the lower one.
        int k = popStack();
        // A literal object is duplicated into two pending copies as well, so
        // the steps below see pending values only.
        putDuplicate(object);
        objectCopy = ExpressionResult::createStack();
        pushStack(k);
        putDuplicate(value);
        swapStack(1, 2);
        ExpressionResult stackKey = ExpressionResult::createStack();
        putGetMember(objectCopy, stackKey);
        if (postfix) {
            putDuplicate(value);
            // From object, key, old, old the two swaps give old, object, key, old. The saved value
            // ends up at the bottom, and the write later consumes what lies above it.
            swapStack(1, 2);
            swapStack(2, 3);
        }
        putUnaryOperation(op, value);
        putSetMember(objectCopy, stackKey, value);
    }
    if (postfix) popAndDestroyStack();
    er.setTypeStack();
}
