// Debug lines to the trace output.
#include "net/NetTrace.h"

#include "core/TraceOutput.h"
#include "core/ValueTextForm.h"

void NetTrace::lineValues(std::span<const pf::Value> values) {
    if (values.empty()) return;
    const std::string text = ValueTextForm().line(values);
    TraceOutput::write(text);
}
