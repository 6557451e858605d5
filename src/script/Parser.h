#pragma once
// The coroutine language's parser: compiles a whole text in one pass into
// the machine's cell code. It reads one token at a time with the current
// token as its only look-ahead and asks the code generator for operations as
// soon as it recognises them; there is no syntax tree. Expressions travel as
// `ExpressionResult` descriptors, so names and members are read only once
// their use is known and constants fold before they reach the generator.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "script/CodeGenerator.h"
#include "script/Scanner.h"

class VirtualMachine;

class IParser {
public:
    virtual ~IParser() = default;
    virtual CellCode parse(VirtualMachine* target = nullptr) = 0;
};

class Parser : public IParser {
public:
    explicit Parser(IScanner& scanner) : scanner(scanner) {}

    // Compiles the whole text; raises VMSyntaxError on the first syntax error.
    CellCode parse(VirtualMachine* target = nullptr) override;
    // Compiles every function as a coroutine while set.
    void setForceCoroutine(bool flag) { parseForceCoroutine = flag; }

private:
    using ER = ExpressionResult;
    // A break or continue target with the number of with statements that
    // enclosed the loop, so a jump out of a with leaves its scope first.
    struct JumpTarget {
        Label* label;
        int withDepth;
    };
    struct BodyContext {
        std::vector<JumpTarget> breaks, continues;
        bool hasLastReturn;
        int lastReturnCaution;
        int withDepth;
    };

    // ----- tokens -----
    void advance();
    bool is(std::string_view type) const { return token && token->type == type; }
    bool nextIs(std::string_view type) {
        advance();
        return is(type);
    }
    bool canBeginExpression() const;
    bool canBeginStatement() const;
    [[noreturn]] void error(std::string_view message) const;

    // ----- programs and statements -----
    void parse_program();
    void parse_sourceElements();
    void parse_sourceElement();
    void parse_functionDeclaration(bool coroutine);
    // Parameters, body and implicit return of a function or coroutine; the
    // current token is the one after the name. Leaves the closing "}" current.
    void parse_functionRest(bool coroutine, std::string_view kind);
    void parse_statement();
    void parse_block();
    void parse_variableStatement();
    void parse_variableDeclaration();
    void parse_expressionStatement();
    void parse_ifStatement();
    void parse_forStatement();
    void parse_whileStatement();
    void parse_doStatement();
    void parse_loopStatement();
    void parse_jumpStatement(bool isBreak);
    void parse_returnStatement();
    void parse_withStatement();
    void parse_switchStatement();
    void parse_caseClause(ER& value, Label& test, Label& next);
    void parse_clauseStatements();
    void parse_suspendStatement(std::string_view keyword);
    BodyContext enterBody(bool isFunction);
    void leaveBody(BodyContext saved);

    // ----- expressions -----
    void parse_expression(ER& r);
    void parse_assignmentExpression(ER& r);
    void parse_conditionalExpression(ER& r);
    void parse_logicalORExpression(ER& r);
    void parse_logicalANDExpression(ER& r);
    void parse_binaryLevel(ER& r, int level);
    void parse_unaryExpression(ER& r);
    void parse_postfixExpression(ER& r);
    void parse_callExpression(ER& r);
    void parse_memberExpression(ER& r);
    void parse_primaryExpression(ER& r);
    void parse_functionExpression(ER& r, bool coroutine);
    void parse_arrayLiteral(ER& r);
    void parse_objectLiteral(ER& r);
    int parse_arguments();

    IScanner& scanner;
    std::unique_ptr<CodeGenerator> generator;
    std::optional<Token> token;
    bool parseForceCoroutine = false;
    VirtualMachine* vmtarget = nullptr;
    std::vector<JumpTarget> breakLabelList, continueLabelList;
    std::vector<bool> functionStack;
    bool hasLastReturn = false;
    int lastReturnCaution = 0;
    int withDepth = 0;

    // Frames of the parser's own rules that may stand on the native stack at
    // once, well within what it survives. A level of parentheses takes a
    // dozen (the rules from expression down to primary), a nested block two.
    static constexpr int kMaxNesting = 1200;
    struct Nesting {
        explicit Nesting(Parser& p);
        ~Nesting();
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        Parser& parser;
    };
    int nesting = 0;
};

// The value an operator gives for two (or one) constants, exactly as the
// machine computes it at run time; empty when the operator does not fold.
std::optional<pf::Value> foldBinary(Op op, const pf::Value& a, const pf::Value& b);
