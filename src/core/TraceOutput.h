#pragma once
// TraceOutput: where the log lines (`Config.Log`) and the debug lines of
// every layer (the server link's, the UI controls', the class-source
// script's) leave: the runtime's trace hook (`CoreHooks::trace`) when one
// is set, else the process's log output (`pf::LogOutput`), the one stream
// of the launcher and its modules. A reader of that stream (the desktop
// launcher's scripted waits, a device log) so sees every line.
#include <string>

class TraceOutput {
public:
    TraceOutput() = delete;

    static void write(const std::string& line);
};
