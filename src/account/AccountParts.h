#pragma once
// AccountParts: what the account and service screens share: a bundle
// sprite by name, one server command with its one reply, the busy
// indicator shown and taken back by its own count, and the player's texts.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObjectContainer;
}

namespace account {

// A new copy of the bundle's sprite, or null.
std::shared_ptr<pf::gpu::DisplayObjectContainer> sprite(const std::string& bundle, const std::string& link);

// Sends command `number` with these fields; `onReply` gets the reply (a
// result object, or the channel's local failure) exactly once.
void sendCommand(int number, std::initializer_list<std::pair<std::string_view, pf::Value>> fields,
                 std::function<void(const pf::Value& reply)> onReply);

bool succeeded(const pf::Value& reply);
// The reply's 失败原因, "" without one.
std::string reason(const pf::Value& reply);

// The busy indicator of one request: shown once, and taken back once by the
// count it added, so another caller's indicator stays.
class Busy {
public:
    void show(const pf::Value& text = pf::Value::null());
    void remove();
    bool shown() const { return shown_; }
    ~Busy();

private:
    bool shown_ = false;
};

// An alert with the text; `onOk` runs on its OK (may be empty).
void alert(const std::string& text, std::function<void()> onOk = {});

// Makes `scene` the scene with the fade (null does nothing).
void fadeTo(const pf::Value& scene);

std::string playerNick();
std::string playerHead();

}  // namespace account
