// Debug lines of the UI controls.
#include "ui/UiTrace.h"

#include "core/TraceOutput.h"

void UiTrace::line(const std::string& text) {
    TraceOutput::write(text);
}
