#pragma once
// MyVBScript: the Windows key-press helper. On the desktop build it only
// logs the script it was given; it writes and runs nothing, and it is not
// registered for scripts.
#include <string>

class MyVBScript {
public:
    MyVBScript() = delete;
    static void exec(const std::string& code);
};
