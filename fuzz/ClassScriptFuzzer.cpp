// Class sources and data texts from arbitrary bytes: the lexer, the parser
// and the data-text reader must answer with an error, never crash or hang;
// a class that parses is made and each of its methods run under a small
// step budget, which must end every run with a result or a script error.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/CoreHooks.h"
#include "script/GenTree.h"
#include "script/Lex.h"
#include "script/Script.h"
#include "script/ScriptHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        CoreHooks::trace = [](const std::string&) {};
        ScriptHost::instance().setLimits(ScriptLimits{20000, 40});
        parser::Script::init(pf::Value());
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    parser::Lex undot(text, true);
    try {
        parser::ClassRef cls = parser::GenTree::loadFromString(text);
        std::vector<std::string> methods;
        for (const auto& [name, node] : cls->motheds) methods.push_back(name);
        auto instance = parser::Script::New(cls->name);
        for (const std::string& name : methods) {
            try {
                instance->callMethod(name, {});
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }
    try {
        parser::Script::decode(text);
    } catch (const std::exception&) {
    }
    parser::GenTree::Branch.clear();
    return 0;
}
