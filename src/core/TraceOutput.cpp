// Log and debug lines to the trace hook or the log output.
#include "core/TraceOutput.h"

#include "core/CoreHooks.h"
#include "platform/runtime/LogOutput.h"

void TraceOutput::write(const std::string& line) {
    if (CoreHooks::trace)
        CoreHooks::trace(line);
    else
        pf::LogOutput::write(line);
}
