// Status events of native extensions, carried onto the frame thread.
#include "platform/media/NativeExtension.h"

namespace pf::media {

NativeExtension::NativeExtension(Runtime& runtime) : runtime_(runtime) {
    pollHook_ = runtime_.addHook(Phase::Poll, [this] { deliver(); });
}

NativeExtension::~NativeExtension() { runtime_.removeHook(pollHook_); }

void NativeExtension::dispose() {
    listener_ = nullptr;
    runtime_.removeHook(pollHook_);
    std::lock_guard lock(mutex_);
    disposed_ = true;
    queued_.clear();
}

void NativeExtension::raise(std::string code, std::string level) {
    std::lock_guard lock(mutex_);
    if (disposed_) return;
    queued_.emplace_back(std::move(code), std::move(level));
}

void NativeExtension::deliver() {
    // Only what was queued before this frame's pass: an event raised by a
    // listener waits for the next frame.
    std::deque<std::pair<std::string, std::string>> events;
    {
        std::lock_guard lock(mutex_);
        events.swap(queued_);
    }
    for (auto& [code, level] : events) {
        if (disposed_) return;
        // A copy: the listener may replace itself.
        const StatusListener listener = listener_;
        if (listener) listener(code, level);
    }
}

}  // namespace pf::media
