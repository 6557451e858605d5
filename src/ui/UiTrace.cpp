// Debug lines of the UI controls.
#include "ui/UiTrace.h"

#include <iostream>

#include "core/CoreHooks.h"

void UiTrace::line(const std::string& text) {
    if (CoreHooks::trace)
        CoreHooks::trace(text);
    else
        std::cout << text << '\n';
}
