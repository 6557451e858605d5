// KeyScript: reading and replaying key scripts.
#include "fight/hud/KeyScript.h"

#include <sstream>

// Parses key scripts and replays them against a clock. `parse` keeps the good lines in text order
// without sorting; `sendDue` moves `next_` forward and stops at the first later key. Times should
// therefore ascend: a key at 50 written after one at 100 waits until 100.
KeyScript KeyScript::parse(std::string_view text, const Report& report) {
    KeyScript script;
    std::istringstream in{std::string(text)};
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        Key k;
        std::string state;
        if (!(words >> k.ms)) {
            // Blank and comment-only lines are skipped without a report.
            if (report && line.find_first_not_of(" \t\r") != std::string::npos) report(n, "no time");
            continue;
        }
        if (!(words >> k.key >> state) || (state != "down" && state != "up")) {
            if (report) report(n, "want \"MS KEY down|up\"");
            continue;
        }
        k.down = state == "down";
        script.keys_.push_back(std::move(k));
    }
    return script;
}

void KeyScript::sendDue(double ms, const std::function<void(const std::string& key, bool down)>& send) {
    for (; next_ < keys_.size() && keys_[next_].ms <= ms; ++next_) send(keys_[next_].key, keys_[next_].down);
}
