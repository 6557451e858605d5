#pragma once
// NetTrace: the debug lines of the server link. A debug line goes to the
// development console only (the runtime's trace output), never to the log
// hook or the on-screen log that a log line (`Config.Log`) also reaches. Its
// values take the same text forms as log lines, secrets masked.
#include <span>

#include "platform/dyn/Value.h"

class NetTrace {
public:
    NetTrace() = delete;

    template <class... A>
    static void line(const A&... values) {
        if constexpr (sizeof...(A) > 0) {
            const pf::Value list[] = {pf::Value(values)...};
            lineValues(list);
        }
    }
    static void lineValues(std::span<const pf::Value> values);
};
