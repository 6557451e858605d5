// Log: the engine's log, silent unless keeping is on.
#include "engine/foundation/Log.h"

#include <algorithm>
#include <exception>

// Keeps the latest log lines in a bounded buffer and passes each one to the registered listeners.
// A line counts only while keeping is on, the log is not stopped and no listener is running; the
// other functions switch those states, manage the listeners or dump the buffer.
void Log::debug(std::string_view str, int) {
    if (!keep_ || stop_ || inListener_) return;
    debugCatch_.push_back(Entry{std::string(str)});
    // The 501st entry pushes out the oldest one.
    if (debugCatch_.size() > static_cast<std::size_t>(MAX_NUM))
        debugCatch_.erase(debugCatch_.begin(), debugCatch_.end() - MAX_NUM);
    if (appendLogV_.empty()) return;
    // A copy, because a listener may empty the buffer through clearAndStop while the others still
    // wait for the entry.
    const Entry entry = debugCatch_.back();
    // A listener may remove itself; one that logs does not feed itself.
    const auto listeners = appendLogV_;
    inListener_ = true;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        try {
            it->second(entry);
        } catch (const std::exception&) {
        }
    }
    inListener_ = false;
}

void Log::keepLines(bool on) { keep_ = on; }

std::string Log::getDebugString() {
    std::string out;
    for (const Entry& e : debugCatch_) {
        out += e.str;
        out += '\n';
    }
    return out;
}

int Log::addAppendLogFun(AppendLogFun fun) {
    // 0 is never a listener's id, as ids count up from 1.
    if (!fun) return 0;
    int id = nextListener_++;
    appendLogV_.emplace_back(id, std::move(fun));
    return id;
}

void Log::removeAppendLogFun(int id) {
    std::erase_if(appendLogV_, [id](const auto& p) { return p.first == id; });
}

void Log::clearAndStop() {
    debugCatch_.clear();
    stop_ = true;
}

void Log::start() { stop_ = false; }
