#pragma once
// AlertSmall: short messages (toasts), one at a time. A toast opens, stays
// `stayTime` milliseconds of wall-clock time once its opening has ended, and
// closes itself, or earlier on a tap. A new toast by default closes the
// current one and drops the waiting ones; with `clearOther` false it waits
// its turn.
//
// A toast is a classic clip of `Class_AlertMc` on the classic view layer
// when the app's entry set that class, otherwise the GPU symbol "spr_小提示"
// of the alerts' bundle on the GPU top layer, opened with the pop-in.
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"
#include "platform/runtime/Runtime.h"

class MyMouseEventGpu;
class MyViewTXController;
class MyEffect_WindowAppear_Scale;
namespace pf::gpu {
class DisplayObject;
}
namespace pf::classic {
class DisplayObjectContainer;
class TextField;
}

class AlertSmall : public pf::Host {
public:
    // A toast whose GPU symbol is missing is skipped after this long.
    static constexpr double kSkipMs = 100;
    static constexpr const char* kSymbol = "spr_小提示";

    static void showF(const pf::Value& str, bool clearOther = true);
    static void clearAllF();

    static inline int stayTime = 1500;
    static inline pf::Value Class_AlertMc;
    static inline std::optional<std::deque<std::string>> Arr_waite;
    static inline std::shared_ptr<AlertSmall> NowMC;

    explicit AlertSmall(std::string info);
    ~AlertSmall() override;

    void destroyF();
    void clickF() { destroyF(); }

    std::string INFO;
    std::shared_ptr<pf::classic::DisplayObjectContainer> mcBack;
    pf::classic::TextField* tf = nullptr;
    std::shared_ptr<pf::gpu::DisplayObject> sprMain;
    std::shared_ptr<MyViewTXController> mt;
    std::shared_ptr<MyMouseEventGpu> mme;
    bool isEnd = false;
    // Whether its opening has ended (its stay has begun).
    bool isOpen() const { return open_; }

    std::string_view className() const override { return "AlertSmall"; }
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

    // Drops the queue and the current toast and restores the settings (tests, restart).
    static void restoreDefaults();

private:
    static void next();
    void build();
    void opened();

    bool closed_ = false;
    bool open_ = false;
    std::shared_ptr<MyEffect_WindowAppear_Scale> effect_;
    pf::TimerId timer_{};
};
