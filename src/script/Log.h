#pragma once
// parser::Log: the debug output of the class-source script language (not the
// engine's log). Lines go to the runtime's trace output.
#include <string>

namespace parser {

class Log {
public:
    static constexpr int MAX_NUM = 500;
    static constexpr int ERROR = -1;
    static constexpr int TIP = 1;

    static void debug(const std::string& text, int level = 0);
};

}  // namespace parser
