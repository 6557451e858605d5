/*
 * Wraps one virtual machine so that script text can be compiled, run and called by name.
 * addFunction compiles and executes a program, which leaves its functions as globals; runFunction
 * looks them up there and lends them the context's keys for the length of the call. doScriptOnce
 * rewrites a snippet into a function named a, sends it through addFunction and then calls itself
 * with null to run it.
 */
#include "script/CorviScriptOne.h"

#include "core/Config.h"
#include "core/CoreHooks.h"
#include "platform/dyn/Object.h"
#include "script/CorviScript_component.h"
#include "script/Parser.h"
#include "script/Scanner.h"

namespace {

constexpr std::string_view kReturn = "return ";
constexpr std::string_view kResult = "_return_result";

}  // namespace

CorviScriptOne::CorviScriptOne() {
    vm.installRuntimeGlobals();
    vm.setGlobal("trace", pf::Value(pf::Fn::variadic([](std::span<const pf::Value> args) {
        std::string line;
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (i) line += ' ';
            line += args[i].toString();
        }
        Config::Log(line);
        return pf::Value::undefined();
    })));
}

void CorviScriptOne::addToGlobalObject(std::string_view type, const pf::Value& tar) { vm.setGlobal(type, tar); }

bool CorviScriptOne::addFunction(const std::string& code) {
    if (!code.starts_with("function ")) {
        Config::Log("ERROR！addFunction应该传入function");
        return false;
    }
    CellCode cells;
    try {
        Scanner scanner(code);
        Parser parser(scanner);
        cells = parser.parse(&vm);
    } catch (const VMSyntaxError& e) {
        Config::Log(e.what());
        return false;
    }
    // Stands outside the try, so an error thrown while the program runs goes to the caller,
    // whereas a syntax error is logged and gives false.
    vm.setByteCode(cells);
    vm.execute();
    return true;
}

void CorviScriptOne::applyContext(const pf::Value& context, bool clear) {
    auto object = context.asObject();
    if (!object) return;
    // Clearing writes null; a value the global had before the call is not brought back.
    for (const auto& [key, value] : *object) vm.setGlobal(key, clear ? pf::Value::null() : value);
}

pf::Value CorviScriptOne::runFunction(std::string_view funName, const pf::Value& context, std::span<const pf::Value> args) {
    pf::Value fn = vm.getGlobal(funName);
    if (!VirtualMachine::isCallable(fn)) {
        Config::Log("没有找到Function：" + std::string(funName));
        return pf::Value::null();
    }
    applyContext(context, false);
    std::span<const pf::Value> passed = args.first(std::min(args.size(), kMaxArguments));
    pf::Value result;
    try {
        result = vm.callGlobal(funName, passed).value_or(pf::Value::null());
    } catch (...) {
        // The keys are cleared on the error path too, so a failed call does not leave its context
        // behind.
        applyContext(context, true);
        throw;
    }
    applyContext(context, true);
    return result;
}

// Null means: run the program already loaded. Text is rewritten, compiled and then run by a second
// call with null.
bool CorviScriptOne::doScriptOnce(const pf::Value& codestring, const pf::Value& cb, const pf::Value& context) {
    (void)cb;
    if (codestring.isNullish()) {
        applyContext(context, false);
        vm.setGlobal(kResult, pf::Value(0));
        if (VirtualMachine::isCallable(vm.getGlobal("a"))) {
            runFunction("a", pf::Value::object());
        } else {
            vm.rewind();
            vm.execute();
        }
        applyContext(context, true);
        return vm.getLocal(kResult).toBoolean();
    }
    std::string text = codestring.toString();
    if (text.starts_with("function ")) {
        Config::Log("ERROR！doScriptOnce不应该传入function");
        return false;
    }
    if (text.empty() || (text.back() != '}' && text.back() != ';')) text += ';';
    if (text.find(kReturn) == std::string::npos) text.insert(0, kReturn);
    // Turns returns into assignments: "x>1" has become "return x>1;" and ends as
    // "{_return_result=x>1;return;}". The added "return;" has no space after it, so the search
    // does not find it again.
    for (std::size_t at = text.find(kReturn); at != std::string::npos; at = text.find(kReturn)) {
        std::size_t semicolon = text.find(';', at);
        if (semicolon == std::string::npos) semicolon = text.size() - 1;
        std::size_t after = text.find_first_not_of(" \n\t", semicolon + 1);
        if (after != std::string::npos && text[after] == '}') {
            text.insert(semicolon + 1, "return;");
        } else {
            // The braces keep assignment and return together under an "if" without braces of its
            // own.
            text.insert(semicolon + 1, "return;}");
            text.insert(at, "{");
            ++at;
        }
        text.replace(at, kReturn.size(), std::string(kResult) + "=");
    }
    std::string program = CorviScript_component::rebuildFunctionStr("function a(){" + text + "}");
    addFunction(program);
    return doScriptOnce(pf::Value::null(), cb, context);
}
