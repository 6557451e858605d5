#include "script/Log.h"

#include "core/TraceOutput.h"

namespace parser {

void Log::debug(const std::string& text, int /*level*/) {
    TraceOutput::write(text);
}

}  // namespace parser
