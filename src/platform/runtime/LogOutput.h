#pragma once
// pf::LogOutput: the one place the process's log lines leave through. The
// launcher and every module it loads write here, so their lines come out in
// one stream, in order, in one form: the line and a line break on standard
// output, flushed at once (a crash loses no line). A sink set in its place
// (the device's log, or a test) takes the lines instead.
#include <functional>
#include <string_view>

namespace pf {

class LogOutput {
public:
    using Sink = std::function<void(std::string_view line)>;

    static void write(std::string_view line);
    // Replaces where lines go and returns the sink it replaces; an empty sink
    // brings standard output back.
    static Sink setSink(Sink sink);
};

}  // namespace pf
