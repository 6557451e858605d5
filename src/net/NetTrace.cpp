// Debug lines to the trace output.
#include "net/NetTrace.h"

#include <iostream>

#include "core/CoreHooks.h"
#include "core/ValueTextForm.h"

void NetTrace::lineValues(std::span<const pf::Value> values) {
    if (values.empty()) return;
    const std::string text = ValueTextForm().line(values);
    if (CoreHooks::trace)
        CoreHooks::trace(text);
    else
        std::cout << text << '\n';
}
