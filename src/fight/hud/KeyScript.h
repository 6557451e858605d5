#pragma once
// KeyScript: a replayable fight input, one pad key pressed or let go per
// line, "MS KEY down|up" (MS after the first frame); "#" starts a comment.
// The fight demo replays such scripts ("--keys=FILE") into the player's
// sprite through KContral::contral.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class KeyScript {
public:
    struct Key {
        double ms = 0;
        std::string key;
        bool down = true;
    };
    // A line that does not read: its number (from 1) and what it lacks.
    using Report = std::function<void(int line, const std::string& why)>;

    // The keys of the text in their order; lines that do not read are
    // reported and skipped.
    static KeyScript parse(std::string_view text, const Report& report = {});

    const std::vector<Key>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }
    // Hands every key not sent yet whose time is at or before ms to send,
    // in order.
    void sendDue(double ms, const std::function<void(const std::string& key, bool down)>& send);

private:
    std::vector<Key> keys_;
    std::size_t next_ = 0;
};
