#pragma once
// TmpTween: a GPU-layer tween advanced by the app's frame loop instead of the
// GPU layer's animation clock: each app frame moves it by one app frame's
// worth of seconds, so its duration counts app frames and it stands still
// whenever the frame loop does.
#include <memory>

#include "core/TemporaryTween.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace pf::gpu {
class Tween;
}

class TmpTween : public pf::Host, public TemporaryTween {
public:
    // Takes the tween over (its completion handler becomes the wrapper's) and
    // registers the wrapper with the frame loop's tween driver.
    static std::shared_ptr<TmpTween> create(std::shared_ptr<pf::gpu::Tween> t, const pf::Value& fend = pf::Value::null(),
                                            const pf::Value& arrvalue = pf::Value::null());
    // Lets the core make fades through `CoreHooks::makeTmpTween`.
    static void installHooks();

    TmpTween(std::shared_ptr<pf::gpu::Tween> t, const pf::Value& fend, const pf::Value& arrvalue);

    void enterF() override;
    bool isEnd() const override { return isEnd_; }
    void destroyF() override;

    // Scripts read isEnd and T, read and write FunEnd and endValues, and
    // call enterF and destroyF.
    std::string_view className() const override { return "TmpTween"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

    std::shared_ptr<pf::gpu::Tween> T;
    pf::Value FunEnd;
    pf::Value endValues;

private:
    void onComplete();
    bool isEnd_ = false;
};
