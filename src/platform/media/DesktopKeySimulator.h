#pragma once
// DesktopKeySimulator: the desktop's KeySimulator. There is no OS script host
// here, so each press goes to a sink as a key down and a key up (the app
// points it at its stage's key events) and is recorded.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/KeySimulator.h"

namespace pf::media {

class DesktopKeySimulator final : public KeySimulator {
public:
    using KeySink = std::function<void(const Key& key, bool down)>;

    explicit DesktopKeySimulator(KeySink sink = {}) : sink_(std::move(sink)) {}

    void setSink(KeySink sink) { sink_ = std::move(sink); }
    bool send(const Request& request) override;

    // Every key pressed, in order.
    const std::vector<Key>& pressed() const { return pressed_; }
    // The script of every request, in order.
    const std::vector<std::string>& scripts() const { return scripts_; }

private:
    KeySink sink_;
    std::vector<Key> pressed_;
    std::vector<std::string> scripts_;
};

}  // namespace pf::media
