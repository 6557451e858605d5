#pragma once
// CorviScriptOne: one script instance of the coroutine language, a virtual
// machine with its globals plus what the script component needs of it: set
// a global, compile and run function text, call a script function by name
// and evaluate a short piece of code once. One program at a time: a new
// program replaces the one before.
#include <span>
#include <string>
#include <string_view>

#include "platform/dyn/Value.h"
#include "script/VirtualMachine.h"

class CorviScriptOne {
public:
    // Arguments past this many are dropped by runFunction.
    static constexpr std::size_t kMaxArguments = 5;

    CorviScriptOne();

    void addToGlobalObject(std::string_view type, const pf::Value& tar);
    // Compiles and runs a program of function text; false (with a debug
    // line) for text that is not function text or does not compile.
    bool addFunction(const std::string& code);
    // Calls the script function held by the global funName, with the keys
    // of context visible as globals during the call; null when there is none.
    pf::Value runFunction(std::string_view funName, const pf::Value& context, std::span<const pf::Value> args = {});
    // Evaluates a piece of code once and gives its result as a Boolean.
    bool doScriptOnce(const pf::Value& codestring, const pf::Value& cb = pf::Value::null(),
                      const pf::Value& context = pf::Value::null());

    VirtualMachine vm;

private:
    void applyContext(const pf::Value& context, bool clear);
};
