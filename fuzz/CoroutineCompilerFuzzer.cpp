// Feeds arbitrary text to the coroutine language's scanner, parser and code
// generator, lowers what compiles into the machine's instructions and runs
// it under a small step budget.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dyn/ScriptError.h"
#include "script/Parser.h"
#include "script/Scanner.h"
#include "script/ScriptHost.h"
#include "script/VirtualMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ScriptHost::instance().setLimits(ScriptLimits{20000, 64});
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        VirtualMachine vm;
        Scanner scanner(text);
        Parser parser(scanner);
        CellCode code = parser.parse(&vm);
        vm.setByteCode(code);
        vm.execute();
    } catch (const pf::ScriptError&) {
        // Syntax errors, generator errors and script errors are the expected outcomes.
    }
    return 0;
}
