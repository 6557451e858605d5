// Class sources and data texts from arbitrary bytes: the lexer, the parser
// and the data-text reader must answer with an error, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "core/CoreHooks.h"
#include "script/GenTree.h"
#include "script/Lex.h"
#include "script/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        CoreHooks::trace = [](const std::string&) {};
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    parser::Lex undot(text, true);
    try {
        parser::GenTree::loadFromString(text);
    } catch (const std::exception&) {
    }
    try {
        parser::Script::decode(text);
    } catch (const std::exception&) {
    }
    parser::GenTree::Branch.clear();
    return 0;
}
