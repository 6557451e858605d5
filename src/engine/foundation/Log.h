#pragma once
// Log: the engine's log entry point. Every engine class reports errors, tips
// and timings through `debug` (text, level). In this system the log is
// silent: `debug` returns at once and records nothing, so the buffer, the
// append listeners and the text dump around it work on an empty buffer.
// Callers that must see a line (tests, the asset manager's `logFun`) hook in
// above it.
//
// The debug link may turn keeping on (only while the app's debug setting is
// on): then each line becomes an entry {str} of the buffer, at most MAX_NUM
// of them (the oldest leaves first), the append listeners hear it (last
// registered first), and the stop switch of clearAndStop holds lines back
// until start().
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
    // Off by default: the log stays silent.
    static void keepLines(bool on);
    static bool isKeepingLines() { return keep_; }

    static const std::vector<Entry>& debugCatch() { return debugCatch_; }
    static std::size_t appendLogFunCount() { return appendLogV_.size(); }

private:
    static inline std::vector<Entry> debugCatch_;
    static inline std::vector<std::pair<int, AppendLogFun>> appendLogV_;
    static inline int nextListener_ = 1;
    static inline bool stop_ = false;
    static inline bool keep_ = false;
    static inline bool inListener_ = false;
};
