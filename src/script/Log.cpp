#include "script/Log.h"

#include <iostream>

#include "core/CoreHooks.h"

namespace parser {

void Log::debug(const std::string& text, int /*level*/) {
    if (CoreHooks::trace)
        CoreHooks::trace(text);
    else
        std::cout << text << '\n';
}

}  // namespace parser
