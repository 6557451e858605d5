#pragma once
// Helpers of the coroutine-language tests: compiling texts, reading the
// cells of a code array and running programs on a machine.
#include <string>
#include <vector>

#include "script/CodeGenerator.h"
#include "script/Parser.h"
#include "script/Scanner.h"
#include "script/VirtualMachine.h"

namespace script_test {

inline CellCode compile(const std::string& text, VirtualMachine* target = nullptr) {
    Scanner scanner(text);
    Parser parser(scanner);
    return parser.parse(target);
}

// The message of the syntax error the text raises, or "" when it compiles.
inline std::string syntaxError(const std::string& text) {
    try {
        compile(text);
    } catch (const VMSyntaxError& e) {
        return e.what();
    }
    return "";
}

// Cells as text: opcodes by name, literals quoted by kind, empty as "_".
inline std::vector<std::string> cellTexts(const CellCode& code) {
    std::vector<std::string> out;
    for (const Cell& cell : code) {
        if (std::holds_alternative<std::monostate>(cell)) out.push_back("_");
        if (auto* op = std::get_if<Op>(&cell)) out.push_back(std::string(opName(*op)));
        if (auto* v = std::get_if<pf::Value>(&cell)) out.push_back("=" + v->toString());
        if (auto* i = std::get_if<int>(&cell)) out.push_back(std::to_string(*i));
        if (auto* s = std::get_if<std::string>(&cell)) out.push_back("'" + *s);
    }
    return out;
}

// Compiles the text for the machine, sets it and runs the top level.
inline bool load(VirtualMachine& vm, const std::string& text) {
    vm.setByteCode(compile(text, &vm));
    return vm.execute();
}

}  // namespace script_test
