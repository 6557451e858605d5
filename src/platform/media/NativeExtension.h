#pragma once
// NativeExtension: a context of one of the app's own native extensions (the
// app has one, "ff.corvi.myane", with the one function "MyFun"). A call
// answers at once; later answers come as status events of a code and a
// level, which the device side may raise from any thread and which are
// delivered on the frame thread, in the order raised, by the next Poll phase
// of the runtime that has not begun yet (never during the raising call).
//
// A device build implements the extension natively; the desktop has
// DesktopNativeExtension.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/dyn/Value.h"
#include "platform/runtime/Runtime.h"

namespace pf::media {

class NativeExtension {
public:
    using StatusListener = std::function<void(const std::string& code, const std::string& level)>;

    // The context of extension `id` with context type `type`, or null when
    // this build has no such extension.
    static std::shared_ptr<NativeExtension> open(std::string_view id, std::string_view type,
                                                 Runtime& runtime = Runtime::instance());

    explicit NativeExtension(Runtime& runtime);
    virtual ~NativeExtension();
    NativeExtension(const NativeExtension&) = delete;
    NativeExtension& operator=(const NativeExtension&) = delete;

    // Calls a function of the extension; its result, undefined when it gives
    // none or has no such function.
    virtual Value call(std::string_view function, std::span<const Value> args) = 0;

    void setStatusListener(StatusListener listener) { listener_ = std::move(listener); }
    // No call answers and no event arrives afterwards.
    virtual void dispose();
    bool isDisposed() const { return disposed_; }

protected:
    // Queues a status event; safe from any thread.
    void raise(std::string code, std::string level);
    Runtime& runtime() const { return runtime_; }

private:
    void deliver();

    Runtime& runtime_;
    HookId pollHook_{};
    StatusListener listener_;
    bool disposed_ = false;
    std::mutex mutex_;
    std::deque<std::pair<std::string, std::string>> queued_;
};

}  // namespace pf::media
