#include "script/Parser.h"

#include <array>
#include <cmath>
#include <utility>

#include "script/VirtualMachine.h"

namespace {

constexpr std::array<std::string_view, 20> kExpressionStarts = {
    "delete", "typeof", "++", "--", "+", "-", "~", "!", "new", "function",
    "this", "identifier", "string", "number", "bool", "undefined", "null", "{", "[", "("};
constexpr std::array<std::string_view, 15> kStatementStarts = {
    "{", "var", ";", "if", "do", "while", "for", "continue", "break", "return", "with", "switch",
    "yield", "suspend", "loop"};

struct BinaryOperator {
    std::string_view token;
    Op op;
};

// Levels 6 (bitwise or) to 13 (multiplicative), loosest first.
const std::vector<std::vector<BinaryOperator>>& binaryLevels() {
    static const std::vector<std::vector<BinaryOperator>> levels = {
        {{"|", Op::OR}},
        {{"^", Op::XOR}},
        {{"&", Op::AND}},
        {{"==", Op::CEQ}, {"!=", Op::CNE}, {"===", Op::CSEQ}, {"!==", Op::CSNE}},
        {{"<", Op::CLT}, {">", Op::CGT}, {"<=", Op::CLE}, {">=", Op::CGE}, {"instanceof", Op::INSOF}},
        {{"<<", Op::LSH}, {">>", Op::RSH}, {">>>", Op::URSH}},
        {{"+", Op::ADD}, {"-", Op::SUB}},
        {{"*", Op::MUL}, {"/", Op::DIV}, {"%", Op::MOD}},
    };
    return levels;
}

const std::array<BinaryOperator, 11> kCompound = {{{"*=", Op::MUL}, {"/=", Op::DIV}, {"%=", Op::MOD},
                                                   {"+=", Op::ADD}, {"-=", Op::SUB}, {"<<=", Op::LSH},
                                                   {">>=", Op::RSH}, {">>>=", Op::URSH}, {"&=", Op::AND},
                                                   {"^=", Op::XOR}, {"|=", Op::OR}}};

// Relational comparison of two constants; empty for "undefined" (a NaN side).
std::optional<bool> lessThan(const pf::Value& a, const pf::Value& b) {
    if (a.isString() && b.isString()) return a.toString() < b.toString();
    double x = a.toNumber(), y = b.toNumber();
    if (std::isnan(x) || std::isnan(y)) return std::nullopt;
    return x < y;
}

}  // namespace

std::optional<pf::Value> foldBinary(Op op, const pf::Value& a, const pf::Value& b) {
    switch (op) {
        case Op::ADD:
            if (a.isString() || b.isString()) return pf::Value(a.toString() + b.toString());
            return pf::Value(a.toNumber() + b.toNumber());
        case Op::SUB: return pf::Value(a.toNumber() - b.toNumber());
        case Op::MUL: return pf::Value(a.toNumber() * b.toNumber());
        case Op::DIV: return pf::Value(a.toNumber() / b.toNumber());
        case Op::MOD: return pf::Value(std::fmod(a.toNumber(), b.toNumber()));
        case Op::AND: return pf::Value(a.toInt32() & b.toInt32());
        case Op::OR: return pf::Value(a.toInt32() | b.toInt32());
        case Op::XOR: return pf::Value(a.toInt32() ^ b.toInt32());
        case Op::LSH: return pf::Value(static_cast<std::int32_t>(a.toUint32() << (b.toUint32() & 31)));
        case Op::RSH: return pf::Value(a.toInt32() >> (b.toUint32() & 31));
        case Op::URSH: return pf::Value(static_cast<double>(a.toUint32() >> (b.toUint32() & 31)));
        case Op::CEQ: return pf::Value(looseEquals(a, b));
        case Op::CNE: return pf::Value(!looseEquals(a, b));
        case Op::CSEQ: return pf::Value(strictEquals(a, b));
        case Op::CSNE: return pf::Value(!strictEquals(a, b));
        case Op::CLT: return pf::Value(lessThan(a, b).value_or(false));
        case Op::CGT: return pf::Value(lessThan(b, a).value_or(false));
        case Op::CLE: {
            auto r = lessThan(b, a);
            return pf::Value(r.has_value() && !*r);
        }
        case Op::CGE: {
            auto r = lessThan(a, b);
            return pf::Value(r.has_value() && !*r);
        }
        default: return std::nullopt;
    }
}

// ----- tokens -----

void Parser::advance() { token = scanner.getToken(); }

bool Parser::canBeginExpression() const {
    if (!token) return false;
    for (std::string_view t : kExpressionStarts)
        if (token->type == t) return true;
    return false;
}

bool Parser::canBeginStatement() const {
    if (!token) return false;
    for (std::string_view t : kStatementStarts)
        if (token->type == t) return true;
    return canBeginExpression() && token->type != "function";
}

void Parser::error(std::string_view message) const {
    std::string kind = token ? token->type : "end of text";
    throw VMSyntaxError("Parser [causeSyntaxError] on line " + std::to_string(scanner.getLineNumber()) + " " +
                        std::string(message) + " (" + kind + ") " + scanner.getLine());
}

// ----- programs and declarations -----

CellCode Parser::parse(VirtualMachine* target) {
    scanner.rewind();
    generator = std::make_unique<CodeGenerator>();
    breakLabelList.clear();
    continueLabelList.clear();
    functionStack.clear();
    hasLastReturn = false;
    lastReturnCaution = 0;
    withDepth = 0;
    nesting = 0;
    advance();
    vmtarget = target;
    if (target) {
        generator->vmtarget = target;
        target->optimized = true;
    }
    parse_program();
    CellCode code = generator->takeCode();
    generator.reset();
    return code;
}

void Parser::parse_program() { parse_sourceElements(); }

void Parser::parse_sourceElements() {
    Nesting nest(*this);
    parse_sourceElement();
    while (token && !is("}")) parse_sourceElement();
}

// Every rule that can call itself, directly or through others, passes one
// of these, so a deeply nested text (a statement inside a statement, an
// operand inside an operator, a function inside a function, an assignment
// or a conditional on the right of another) ends in a syntax error long
// before the native stack does.
Parser::Nesting::Nesting(Parser& p) : parser(p) {
    if (++parser.nesting > kMaxNesting) parser.error("nesting too deep");
}

Parser::Nesting::~Nesting() { --parser.nesting; }

void Parser::parse_sourceElement() {
    Nesting nest(*this);
    hasLastReturn = false;
    if (is("function") && parseForceCoroutine) token->type = "coroutine";
    if (is("function"))
        parse_functionDeclaration(false);
    else if (is("coroutine"))
        parse_functionDeclaration(true);
    else if (canBeginStatement())
        parse_statement();
    else
        error("SourceElement found an unexpected token");
}

Parser::BodyContext Parser::enterBody(bool isFunction) {
    BodyContext saved{std::move(breakLabelList), std::move(continueLabelList), hasLastReturn, lastReturnCaution,
                      withDepth};
    functionStack.push_back(isFunction);
    breakLabelList.clear();
    continueLabelList.clear();
    hasLastReturn = false;
    lastReturnCaution = 0;
    withDepth = 0;
    generator->beginNewScope();
    return saved;
}

void Parser::leaveBody(BodyContext saved) {
    functionStack.pop_back();
    breakLabelList = std::move(saved.breaks);
    continueLabelList = std::move(saved.continues);
    hasLastReturn = saved.hasLastReturn;
    lastReturnCaution = saved.lastReturnCaution;
    withDepth = saved.withDepth;
    generator->closeScope();
}

void Parser::parse_functionRest(bool coroutine, std::string_view kind) {
    Nesting nest(*this);
    const std::string where = std::string(" in ") + std::string(kind);
    if (!is("(")) error("'(' not found" + where);
    advance();
    if (is("identifier")) {
        int i = 0;
        generator->putArgument(i, token->value.toString());
        advance();
        while (is(",")) {
            if (!nextIs("identifier")) error("Parameter name is required");
            generator->putArgument(++i, token->value.toString());
            advance();
        }
    }
    if (!is(")")) error("')' not found" + where);
    if (!nextIs("{")) error("'{' not found" + where);
    advance();
    if (!is("}")) parse_sourceElements();
    if (!hasLastReturn) {
        ER undefined = ER::createLiteral(pf::Value::undefined());
        if (coroutine)
            generator->putReturnCoroutine(undefined);
        else
            generator->putReturnFunction(undefined);
    }
    if (!is("}")) error("'}' not found" + where);
}

void Parser::parse_functionDeclaration(bool coroutine) {
    Nesting nest(*this);
    std::string_view kind = coroutine ? "coroutine declaration" : "function declaration";
    if (!nextIs("identifier"))
        error(coroutine ? "coroutine name not found in coroutine declaration"
                        : "function name not found in function declaration");
    std::string name = token->value.toString();
    Label end = coroutine ? generator->putCoroutine() : generator->putFunction();
    BodyContext saved = enterBody(!coroutine);
    advance();
    parse_functionRest(coroutine, kind);
    leaveBody(std::move(saved));
    generator->setLabel(end);
    ER value = ER::createStack();
    generator->putSetLocalVariable(name, value);
    generator->popAndDestroyStack();
    advance();
}

// ----- statements -----

void Parser::parse_statement() {
    Nesting nest(*this);
    hasLastReturn = false;
    int pending = generator->getStackLength();
    if (is("{"))
        parse_block();
    else if (is("var"))
        parse_variableStatement();
    else if (is(";"))
        advance();
    else if (is("if"))
        parse_ifStatement();
    else if (is("for"))
        parse_forStatement();
    else if (is("while"))
        parse_whileStatement();
    else if (is("do"))
        parse_doStatement();
    else if (is("loop"))
        parse_loopStatement();
    else if (is("continue"))
        parse_jumpStatement(false);
    else if (is("break"))
        parse_jumpStatement(true);
    else if (is("return"))
        parse_returnStatement();
    else if (is("with"))
        parse_withStatement();
    else if (is("switch"))
        parse_switchStatement();
    else if (is("yield") || is("suspend"))
        parse_suspendStatement(token->type);
    else if (is("function"))
        error("Functions are not defined in statements");
    else if (canBeginExpression())
        parse_expressionStatement();
    else
        error("Unexpected statement token");
    generator->cleanUpStack(pending);
}

void Parser::parse_block() {
    Nesting nest(*this);
    advance();
    parse_statement();
    while (canBeginStatement() && !is("}")) parse_statement();
    if (!is("}")) error("'}' not found in block");
    advance();
}

void Parser::parse_variableDeclaration() {
    Nesting nest(*this);
    if (!nextIs("identifier")) error("Variable name not found in variable declaration");
    std::string name = token->value.toString();
    advance();
    ER value;
    if (is("=")) {
        advance();
        parse_assignmentExpression(value);
        generator->putExpressionResult(value);
    } else {
        value = ER::createLiteral(pf::Value::undefined());
    }
    generator->putSetLocalVariable(name, value);
    generator->popAndDestroyStack();
}

void Parser::parse_variableStatement() {
    Nesting nest(*this);
    parse_variableDeclaration();
    while (is(",")) parse_variableDeclaration();
    if (!is(";")) error("Variable declaration must end with ;");
    advance();
}

void Parser::parse_expressionStatement() {
    Nesting nest(*this);
    ER value;
    parse_expression(value);
    generator->putExpressionResult(value);
    if (!is(";")) error("';' not found in expression statement");
    advance();
}

void Parser::parse_ifStatement() {
    Nesting nest(*this);
    ++lastReturnCaution;
    if (!nextIs("(")) error("'(' not found in if statement");
    advance();
    ER condition;
    parse_expression(condition);
    if (!is(")")) error("')' not found in if statement");
    generator->putExpressionResult(condition);
    Label otherwise;
    generator->putIf(condition, otherwise);
    advance();
    parse_statement();
    if (is("else")) {
        Label end;
        generator->putJump(end);
        generator->setLabel(otherwise);
        advance();
        parse_statement();
        generator->setLabel(end);
    } else {
        generator->setLabel(otherwise);
    }
    --lastReturnCaution;
}

void Parser::parse_forStatement() {
    Nesting nest(*this);
    ++lastReturnCaution;
    if (!nextIs("(")) error("'(' not found in for statement");
    Label condition, update, body, end;
    breakLabelList.push_back({&end, withDepth});
    continueLabelList.push_back({&update, withDepth});
    if (nextIs("var")) {
        parse_variableDeclaration();
    } else if (!is(";")) {
        int pending = generator->getStackLength();
        ER init;
        parse_expression(init);
        generator->putExpressionResult(init);
        generator->cleanUpStack(pending);
    }
    if (!is(";")) error("';' not found in for statement");
    generator->setLabel(condition);
    if (!nextIs(";")) {
        int pending = generator->getStackLength();
        ER test;
        parse_expression(test);
        generator->putExpressionResult(test);
        generator->putIf(test, end);
        generator->cleanUpStack(pending);
    }
    if (!is(";")) error("';' not found in for statement");
    generator->putJump(body);
    generator->setLabel(update);
    if (!nextIs(")")) {
        int pending = generator->getStackLength();
        ER step;
        parse_expression(step);
        generator->putExpressionResult(step);
        generator->cleanUpStack(pending);
    }
    generator->putJump(condition);
    if (!is(")")) error("')' not found in for statement");
    advance();
    generator->setLabel(body);
    parse_statement();
    generator->putJump(update);
    generator->setLabel(end);
    breakLabelList.pop_back();
    continueLabelList.pop_back();
    --lastReturnCaution;
}

void Parser::parse_whileStatement() {
    Nesting nest(*this);
    ++lastReturnCaution;
    if (!nextIs("(")) error("'(' not found in while statement");
    advance();
    Label condition, end;
    breakLabelList.push_back({&end, withDepth});
    continueLabelList.push_back({&condition, withDepth});
    generator->setLabel(condition);
    ER test;
    parse_expression(test);
    generator->putExpressionResult(test);
    generator->putIf(test, end);
    if (!is(")")) error("')' not found in while statement");
    advance();
    parse_statement();
    generator->putJump(condition);
    generator->setLabel(end);
    breakLabelList.pop_back();
    continueLabelList.pop_back();
    --lastReturnCaution;
}

void Parser::parse_doStatement() {
    Nesting nest(*this);
    ++lastReturnCaution;
    advance();
    Label top, condition, end;
    breakLabelList.push_back({&end, withDepth});
    continueLabelList.push_back({&condition, withDepth});
    generator->setLabel(top);
    parse_statement();
    if (!is("while")) error("'while' not found in do statement");
    if (!nextIs("(")) error("'(' not found in do-while statement");
    advance();
    generator->setLabel(condition);
    ER test;
    parse_expression(test);
    generator->putExpressionResult(test);
    generator->putIf(test, end);
    generator->putJump(top);
    if (!is(")")) error("')' not found in do-while statement");
    generator->setLabel(end);
    breakLabelList.pop_back();
    continueLabelList.pop_back();
    advance();
    --lastReturnCaution;
}

void Parser::parse_loopStatement() {
    Nesting nest(*this);
    ++lastReturnCaution;
    advance();
    Label top, end;
    breakLabelList.push_back({&end, withDepth});
    continueLabelList.push_back({&top, withDepth});
    generator->setLabel(top);
    parse_statement();
    generator->putJump(top);
    generator->setLabel(end);
    breakLabelList.pop_back();
    continueLabelList.pop_back();
    --lastReturnCaution;
}

void Parser::parse_jumpStatement(bool isBreak) {
    std::string_view kind = isBreak ? "break" : "continue";
    if (!nextIs(";")) error("';' not found in " + std::string(kind) + " statement");
    auto& targets = isBreak ? breakLabelList : continueLabelList;
    if (targets.empty()) error(std::string(kind) + " cannot be used here");
    // Leaving a with statement by a jump ends its scope as its end would.
    for (int depth = withDepth; depth > targets.back().withDepth; --depth) generator->putEndWith();
    generator->putJump(*targets.back().label);
    advance();
}

void Parser::parse_returnStatement() {
    Nesting nest(*this);
    if (functionStack.empty()) error("return is only used in functions or coroutines");
    advance();
    ER value;
    if (canBeginExpression()) {
        parse_expression(value);
        generator->putExpressionResult(value);
    } else {
        value = ER::createLiteral(pf::Value::undefined());
    }
    if (functionStack.back())
        generator->putReturnFunction(value);
    else
        generator->putReturnCoroutine(value);
    if (!is(";")) error("';' not found in return statement");
    if (lastReturnCaution == 0) hasLastReturn = true;
    advance();
}

void Parser::parse_withStatement() {
    Nesting nest(*this);
    if (!nextIs("(")) error("'(' not found in with statement");
    advance();
    ER object;
    parse_expression(object);
    generator->putExpressionResult(object);
    generator->putWith(object);
    generator->beginNewScope();
    if (!is(")")) error("')' not found in with statement");
    advance();
    ++withDepth;
    parse_statement();
    --withDepth;
    generator->closeScope();
    generator->putEndWith();
}

void Parser::parse_switchStatement() {
    Nesting nest(*this);
    ++lastReturnCaution;
    if (!nextIs("(")) error("'(' not found in switch statement");
    advance();
    ER value;
    parse_expression(value);
    generator->putExpressionResult(value);
    if (!is(")")) error("')' not found in switch statement");
    Label end;
    breakLabelList.push_back({&end, withDepth});
    advance();
    if (!is("{")) error("'{' not found in switch-case statement");
    Label test, next;
    bool anyCase = false;
    advance();
    while (is("case")) {
        parse_caseClause(value, test, next);
        anyCase = true;
    }
    if (is("default")) {
        if (!anyCase) generator->putJump(test);
        Label deflt;
        generator->setLabel(deflt);
        if (!nextIs(":")) error("':' not found in default statement");
        generator->setLabel(next);
        next.initialize();
        advance();
        parse_clauseStatements();
        generator->putJump(next);
        while (is("case")) parse_caseClause(value, test, next);
        generator->setLabelAddress(test, *deflt.address);
        generator->setLabel(next);
    } else {
        generator->setLabel(test);
        generator->setLabel(next);
    }
    if (!is("}")) error("'}' not found in switch-case statement");
    advance();
    generator->setLabel(end);
    breakLabelList.pop_back();
    --lastReturnCaution;
}

void Parser::parse_caseClause(ER& value, Label& test, Label& next) {
    Nesting nest(*this);
    generator->setLabel(test);
    test.initialize();
    ER left = value;
    if (!value.isLiteral()) {
        generator->putDuplicate(value);
        left = ER::createStack();
    }
    advance();
    ER label;
    parse_expression(label);
    generator->putExpressionResult(label);
    generator->putBinaryOperation(Op::CSEQ, left, label);
    ER comparison = ER::createStack();
    generator->putIf(comparison, test);
    if (!is(":")) error("':' not found in case statement");
    generator->setLabel(next);
    next.initialize();
    advance();
    parse_clauseStatements();
    generator->putJump(next);
}

void Parser::parse_clauseStatements() {
    Nesting nest(*this);
    while (canBeginStatement()) parse_statement();
}

void Parser::parse_suspendStatement(std::string_view keyword) {
    std::string kind(keyword);
    if (!nextIs(";")) error("';' not found in " + kind + " statement");
    if (!functionStack.empty() && functionStack.back()) error(kind + " statement can only be used in a coroutine");
    generator->putSuspend();
    advance();
}

// ----- expressions -----

void Parser::parse_expression(ER& r) {
    Nesting nest(*this);
    parse_assignmentExpression(r);
    while (is(",")) {
        advance();
        generator->putExpressionResult(r);
        if (r.isStack()) generator->popAndDestroyStack();
        r.initialize();
        parse_assignmentExpression(r);
    }
}

void Parser::parse_assignmentExpression(ER& r) {
    Nesting nest(*this);
    parse_conditionalExpression(r);
    if (is("=")) {
        advance();
        if (r.isMember()) {
            ER object = *r.object, key = *r.member;
            generator->putExpressionResult(key);
            ER right;
            parse_assignmentExpression(right);
            generator->putExpressionResult(right);
            generator->putSetMember(object, key, right);
        } else if (r.isVariable()) {
            std::string name = r.name;
            ER right;
            parse_assignmentExpression(right);
            generator->putExpressionResult(right);
            generator->putSetVariable(name, right);
        } else {
            error("L-value must be a variable or property");
        }
        r.setTypeStack();
        return;
    }
    const BinaryOperator* compound = nullptr;
    for (const auto& candidate : kCompound)
        if (is(candidate.token)) compound = &candidate;
    if (!compound) return;
    Op op = compound->op;
    advance();
    ER stack = ER::createStack();
    if (r.isVariable()) {
        std::string name = r.name;
        generator->putGetVariable(name);
        ER right;
        parse_assignmentExpression(right);
        generator->putExpressionResult(right);
        generator->putBinaryOperation(op, stack, right);
        generator->putSetVariable(name, stack);
    } else if (r.isMember()) {
        ER object = *r.object, key = *r.member;
        generator->putExpressionResult(key);
        if (key.isLiteral()) {
            generator->putDuplicate(object);
            generator->putGetMember(stack, key);
            ER right;
            parse_assignmentExpression(right);
            generator->putExpressionResult(right);
            generator->putBinaryOperation(op, stack, right);
            generator->putSetMember(stack, key, stack);
        } else {
            int k = generator->popStack();
            generator->putDuplicate(object);
            generator->pushStack(k);
            generator->putDuplicate(stack);
            generator->swapStack(1, 2);
            generator->putGetMember(stack, stack);
            ER right;
            parse_assignmentExpression(right);
            generator->putExpressionResult(right);
            generator->putBinaryOperation(op, stack, right);
            generator->putSetMember(stack, stack, stack);
        }
    } else {
        error("L-value must be a variable or property");
    }
    r.setTypeStack();
}

void Parser::parse_conditionalExpression(ER& r) {
    Nesting nest(*this);
    parse_logicalORExpression(r);
    if (!is("?")) return;
    generator->putExpressionResult(r);
    Label otherwise, end;
    generator->putIf(r, otherwise);
    advance();
    auto branch = [this](ER& value) {
        value.initialize();
        parse_assignmentExpression(value);
        if (value.isLiteral())
            generator->putLiteral(value);
        else
            generator->putExpressionResult(value);
        value.setTypeStack();
    };
    branch(r);
    int first = generator->popStack();
    generator->putJump(end);
    generator->setLabel(otherwise);
    if (!is(":")) error("':' not found in ?: statement");
    advance();
    branch(r);
    generator->setStackPatch(first);
    generator->setLabel(end);
}

void Parser::parse_logicalORExpression(ER& r) {
    Nesting nest(*this);
    parse_logicalANDExpression(r);
    while (is("||")) {
        advance();
        generator->putExpressionResult(r);
        generator->putDuplicate(r);
        int copy = generator->popStack();
        r.setTypeStack();
        Label end;
        generator->putNif(r, end);
        r.initialize();
        parse_logicalANDExpression(r);
        if (r.isLiteral())
            generator->putLiteral(r);
        else
            generator->putExpressionResult(r);
        generator->setStackPatch(copy);
        r.setTypeStack();
        generator->setLabel(end);
    }
}

void Parser::parse_logicalANDExpression(ER& r) {
    Nesting nest(*this);
    parse_binaryLevel(r, 0);
    while (is("&&")) {
        advance();
        generator->putExpressionResult(r);
        generator->putDuplicate(r);
        int copy = generator->popStack();
        r.setTypeStack();
        Label end;
        generator->putIf(r, end);
        r.initialize();
        parse_binaryLevel(r, 0);
        if (r.isLiteral())
            generator->putLiteral(r);
        else
            generator->putExpressionResult(r);
        generator->setStackPatch(copy);
        r.setTypeStack();
        generator->setLabel(end);
    }
}

void Parser::parse_binaryLevel(ER& r, int level) {
    // The levels below the first are a fixed number of frames deep, so only
    // the entry counts as a level of nesting.
    std::optional<Nesting> nest;
    if (level == 0) nest.emplace(*this);
    const auto& levels = binaryLevels();
    if (level == static_cast<int>(levels.size())) {
        parse_unaryExpression(r);
        return;
    }
    parse_binaryLevel(r, level + 1);
    while (true) {
        const BinaryOperator* found = nullptr;
        for (const auto& candidate : levels[level])
            if (is(candidate.token)) found = &candidate;
        if (!found) return;
        Op op = found->op;
        advance();
        generator->putExpressionResult(r);
        ER right;
        parse_binaryLevel(right, level + 1);
        generator->putExpressionResult(right);
        if (r.isLiteral() && right.isLiteral()) {
            if (auto folded = foldBinary(op, r.value, right.value)) {
                r.setTypeLiteral(*folded);
                continue;
            }
        }
        generator->putBinaryOperation(op, r, right);
        r.setTypeStack();
    }
}

void Parser::parse_unaryExpression(ER& r) {
    Nesting nest(*this);
    if (is("delete")) {
        advance();
        parse_unaryExpression(r);
        if (r.isMember()) {
            ER object = *r.object, key = *r.member;
            generator->putExpressionResult(key);
            generator->putDeleteMember(object, key);
        } else if (r.isVariable()) {
            generator->putDelete(r);
        } else {
            generator->putExpressionResult(r);
            generator->putDelete(r);
        }
        r.setTypeStack();
    } else if (is("typeof")) {
        advance();
        parse_unaryExpression(r);
        generator->putExpressionResult(r);
        if (r.isLiteral()) {
            r.setTypeLiteral(pf::Value(std::string(r.value.typeOf())));
        } else {
            generator->putUnaryOperation(Op::TYPEOF, r);
            r.setTypeStack();
        }
    } else if (is("++") || is("--")) {
        bool increment = is("++");
        advance();
        parse_unaryExpression(r);
        if (!r.isVariableOrMember()) error("L-value must be a variable or property");
        if (increment)
            generator->putIncrement(r);
        else
            generator->putDecrement(r);
        r.setTypeStack();
    } else if (is("+")) {
        advance();
        parse_unaryExpression(r);
    } else if (is("-") || is("~") || is("!")) {
        std::string op = token->type;
        advance();
        parse_unaryExpression(r);
        generator->putExpressionResult(r);
        if (r.isLiteral()) {
            if (op == "-")
                r.setTypeLiteral(pf::Value(-r.value.toNumber()));
            else if (op == "~")
                r.setTypeLiteral(pf::Value(~r.value.toInt32()));
            else
                r.setTypeLiteral(pf::Value(!r.value.toBoolean()));
            return;
        }
        if (op == "-") {
            ER zero = ER::createLiteral(pf::Value(0));
            generator->putBinaryOperation(Op::SUB, zero, r);
        } else {
            generator->putUnaryOperation(op == "~" ? Op::NOT : Op::LNOT, r);
        }
        r.setTypeStack();
    } else {
        parse_postfixExpression(r);
    }
}

void Parser::parse_postfixExpression(ER& r) {
    Nesting nest(*this);
    parse_callExpression(r);
    if (is("++") || is("--")) {
        if (!r.isVariableOrMember()) error("L-value must be a variable or property");
        if (is("++"))
            generator->putPostfixIncrement(r);
        else
            generator->putPostfixDecrement(r);
        r.setTypeStack();
        advance();
    }
}

int Parser::parse_arguments() {
    Nesting nest(*this);
    int n = 0;
    if (!nextIs(")")) {
        while (true) {
            ER argument;
            parse_assignmentExpression(argument);
            generator->putExpressionResult(argument);
            generator->putPush(argument);
            ++n;
            if (!is(",")) break;
            advance();
        }
    }
    if (!is(")")) error("')' not found in argument list");
    advance();
    return n;
}

void Parser::parse_callExpression(ER& r) {
    Nesting nest(*this);
    parse_memberExpression(r);
    while (is("(")) {
        int n = parse_arguments();
        if (r.isMember()) {
            ER object = *r.object, key = *r.member;
            generator->putExpressionResult(key);
            generator->putCallMember(object, key, n);
        } else if (r.isStack()) {
            generator->putCallFunctor(n);
        } else {
            generator->putCall(r, n);
        }
        r.setTypeStack();
    }
}

void Parser::parse_memberExpression(ER& r) {
    Nesting nest(*this);
    if (is("function") && parseForceCoroutine) token->type = "coroutine";
    if (is("function")) {
        parse_functionExpression(r, false);
    } else if (is("coroutine")) {
        parse_functionExpression(r, true);
    } else if (is("new")) {
        advance();
        parse_memberExpression(r);
        generator->putExpressionResult(r);
        if (r.isLiteral()) error("unexpected token");
        int n = 0;
        if (is("(")) n = parse_arguments();
        generator->putNew(n);
        r.setTypeStack();
    } else {
        parse_primaryExpression(r);
    }
    while (true) {
        if (is("[")) {
            advance();
            generator->putExpressionResult(r);
            ER index;
            parse_expression(index);
            if (index.isMember()) generator->putExpressionResult(index);
            ER object = r.clone();
            r.setTypeMember(object, index);
            if (!is("]")) error("']' not found in array access");
            advance();
        } else if (is(".")) {
            generator->putExpressionResult(r);
            if (!nextIs("identifier")) error("'.' not found in property access");
            ER object = r.clone();
            r.setTypeMember(object, ER::createLiteral(token->value));
            advance();
        } else {
            return;
        }
    }
}

void Parser::parse_functionExpression(ER& r, bool coroutine) {
    Nesting nest(*this);
    std::string_view kind = coroutine ? "coroutine expression" : "function expression";
    advance();
    std::string name;
    if (is("identifier")) {
        name = token->value.toString();
        advance();
    }
    Label end = coroutine ? generator->putCoroutine() : generator->putFunction();
    BodyContext saved = enterBody(!coroutine);
    parse_functionRest(coroutine, kind);
    leaveBody(std::move(saved));
    generator->setLabel(end);
    if (!name.empty()) {
        ER value = ER::createStack();
        generator->putSetLocalVariable(name, value);
    }
    r.setTypeStack();
    advance();
}

void Parser::parse_primaryExpression(ER& r) {
    Nesting nest(*this);
    if (is("this")) {
        generator->putThis();
        r.setTypeStack();
        advance();
    } else if (is("identifier")) {
        r.setTypeVariable(token->value.toString());
        advance();
    } else if (is("string") || is("number") || is("bool") || is("null") || is("undefined")) {
        r.setTypeLiteral(token->value);
        advance();
    } else if (is("[")) {
        parse_arrayLiteral(r);
    } else if (is("{")) {
        parse_objectLiteral(r);
    } else if (is("(")) {
        advance();
        parse_expression(r);
        if (!is(")")) error("matching ')' not found in expression");
        advance();
    } else {
        error("unexpected token");
    }
}

void Parser::parse_arrayLiteral(ER& r) {
    Nesting nest(*this);
    advance();
    int n = 0;
    bool afterComma = true, elision = false;
    auto pushUndefined = [this, &n] {
        ER undefined = ER::createLiteral(pf::Value::undefined());
        generator->putPush(undefined);
        ++n;
    };
    while (true) {
        if (is("]")) {
            if (afterComma && elision) pushUndefined();
            break;
        }
        if (is(",")) {
            elision = afterComma;
            if (afterComma) pushUndefined();
            afterComma = true;
            advance();
            continue;
        }
        if (!afterComma) error("']' not found in array initializer");
        ER element;
        parse_assignmentExpression(element);
        generator->putExpressionResult(element);
        generator->putPush(element);
        ++n;
        afterComma = false;
        elision = false;
        if (!is(",") && !is("]")) error("']' not found in array initializer");
    }
    advance();
    generator->putArrayLiteral(n);
    r.setTypeStack();
}

void Parser::parse_objectLiteral(ER& r) {
    Nesting nest(*this);
    advance();
    int n = 0;
    if (!is("}")) {
        while (true) {
            ER key;
            if (is("identifier") || is("string") || is("number"))
                key = ER::createLiteral(token->value);
            else
                error("unexpected token in property name");
            generator->putPush(key);
            if (!nextIs(":")) error("':' not found in object name-value initializer");
            advance();
            ER value;
            parse_assignmentExpression(value);
            generator->putExpressionResult(value);
            generator->putPush(value);
            ++n;
            if (!is(",")) break;
            advance();
        }
    }
    if (!is("}")) error("'}' not found in object initializer");
    advance();
    generator->putObjectLiteral(n);
    r.setTypeStack();
}
