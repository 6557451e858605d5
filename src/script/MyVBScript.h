#pragma once
// MyVBScript: the Windows key-press helper. `exec` writes its script to
// "temp.vbs" in app storage (every ";" a line break, in the GB2312 code
// page), replacing the file of an earlier call. Opening the file is the
// Windows script host's; on other systems it logs that and stops there. The
// text is run as it is: a caller building it from data quotes that data for
// the script language and keeps ";" out of it. It is not registered for
// scripts.
#include <string>

class MyVBScript {
public:
    static constexpr const char* kFile = "temp.vbs";

    MyVBScript() = delete;
    // Throws pf::ScriptError when the file cannot be written.
    static void exec(const std::string& code);
};
