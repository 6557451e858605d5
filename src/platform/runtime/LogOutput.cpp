// pf::LogOutput: log lines to standard output or the sink set in its place.
#include "platform/runtime/LogOutput.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace pf {

namespace {

std::mutex& lock() {
    static std::mutex m;
    return m;
}

LogOutput::Sink& sink() {
    static LogOutput::Sink s;
    return s;
}

}  // namespace

void LogOutput::write(std::string_view line) {
    Sink current;
    {
        std::lock_guard guard(lock());
        current = sink();
    }
    if (current) {
        current(line);
        return;
    }
    std::lock_guard guard(lock());
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

LogOutput::Sink LogOutput::setSink(Sink replacement) {
    std::lock_guard guard(lock());
    return std::exchange(sink(), std::move(replacement));
}

}  // namespace pf
