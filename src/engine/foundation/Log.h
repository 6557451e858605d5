#pragma once
// Log: the engine's log entry point. Every engine class reports errors, tips
// and timings through `debug` (text, level). In this system the log is
// silent: `debug` returns at once and records nothing, so the buffer, the
// append listeners and the text dump around it work on an empty buffer.
// Callers that must see a line (tests, the asset manager's `logFun`) hook in
// above it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dyn/Value.h"

class Log {
public:
    Log() = delete;

    static constexpr int MAX_NUM = 500;
    static constexpr int ERROR = -1;
    static constexpr int TIP = 1;

    struct Entry {
        std::string str;
    };
    using AppendLogFun = std::function<void(const Entry&)>;

    // Never fails and never blocks; records nothing in this system.
    static void debug(std::string_view str, int type = 0);

    // Every entry's text followed by "\n"; "" for the empty buffer.
    static std::string getDebugString();
    // Returns an id that removes the listener; a listener is called with
    // every recorded entry (none in this system).
    static int addAppendLogFun(AppendLogFun fun);
    static void removeAppendLogFun(int id);
    static void clearAndStop();
    static void start();

    static const std::vector<Entry>& debugCatch() { return debugCatch_; }
    static std::size_t appendLogFunCount() { return appendLogV_.size(); }

private:
    static inline std::vector<Entry> debugCatch_;
    static inline std::vector<std::pair<int, AppendLogFun>> appendLogV_;
    static inline int nextListener_ = 1;
    static inline bool stop_ = false;
};
