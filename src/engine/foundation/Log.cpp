// Log: the engine's silent log and its (empty) buffer.
#include "engine/foundation/Log.h"

#include <algorithm>

void Log::debug(std::string_view, int) {}

std::string Log::getDebugString() {
    std::string out;
    for (const Entry& e : debugCatch_) {
        out += e.str;
        out += '\n';
    }
    return out;
}

int Log::addAppendLogFun(AppendLogFun fun) {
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
