// GPU-layer tweens stepped by the app's frame loop.
#include "bundle/tween/TmpTween.h"

#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/MainManager.h"
#include "core/MyTweenerManager.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Tween.h"

// Lets the app's frame loop drive a GPU-layer tween. create puts its own handler on the tween and
// hands the wrapper to the driver; enterF then advances the tween by one frame's share of a
// second. When the tween finishes, the handler reaches onComplete, which marks the end, drops the
// tween and runs FunEnd, while destroyF ends it early without that call. The hooks let core code
// start such tweens.
std::shared_ptr<TmpTween> TmpTween::create(std::shared_ptr<pf::gpu::Tween> t, const pf::Value& fend,
                                           const pf::Value& arrvalue) {
    auto wrapper = std::make_shared<TmpTween>(std::move(t), fend, arrvalue);
    if (wrapper->T) {
        // The wrapper owns the tween and the tween stores this handler, so a shared pointer here
        // would form a cycle that keeps both alive.
        std::weak_ptr<TmpTween> self = wrapper;
        wrapper->T->setOnComplete([self] {
            if (auto w = self.lock()) w->onComplete();
        });
    }
    if (MainManager::_instence && MainManager::_instence->MTM) MainManager::_instence->MTM->addTmpTween(wrapper);
    return wrapper;
}

void TmpTween::installHooks() {
    CoreHooks::makeTmpTween = [](const pf::Value& target, double seconds,
                                 const pf::Value& properties) -> std::shared_ptr<TemporaryTween> {
        const std::shared_ptr<pf::Host> host = target.asHost();
        if (!host) return nullptr;
        auto tween = std::make_shared<pf::gpu::Tween>(host, seconds);
        if (const std::shared_ptr<pf::Object> props = properties.asObject())
            for (const auto& [name, value] : *props)
                if (value.isNumber()) tween->animate(name, value.toNumber());
        return create(tween);
    };
    CoreHooks::fadeTo = [](const pf::Value& target, double seconds, double alpha, std::function<void()> onEnd) {
        const std::shared_ptr<pf::Host> host = target.asHost();
        if (!host) return false;
        auto tween = std::make_shared<pf::gpu::Tween>(host, seconds);
        tween->animate("alpha", alpha);
        pf::Value fend = pf::Value::null();
        if (onEnd) fend = pf::Value(pf::Fn::make([onEnd] { onEnd(); }));
        create(tween, fend);
        return true;
    };
}

TmpTween::TmpTween(std::shared_ptr<pf::gpu::Tween> t, const pf::Value& fend, const pf::Value& arrvalue)
    : T(std::move(t)), FunEnd(fend), endValues(arrvalue) {}

void TmpTween::enterF() {
    if (!T) {
        isEnd_ = true;
        return;
    }
    const std::shared_ptr<pf::gpu::Tween> t = T;  // completion drops T inside the advance
    // At playSpeedTrue 60 a call advances 1/60 s, so a 0.5 s tween takes about 30 calls, however
    // long those frames really lasted.
    t->advanceTime(1.0 / Config::playSpeedTrue);
}

// The state is settled and FunEnd emptied before the function runs, so it may call destroyF or set
// a new FunEnd without disturbing this call. The isEnd_ test keeps a second completion from
// running it again.
void TmpTween::onComplete() {
    if (isEnd_) return;
    isEnd_ = true;
    T = nullptr;
    const pf::Value f = FunEnd;
    FunEnd = pf::Value::null();
    if (f.isNullish()) return;
    if (endValues.toBoolean())
        Tool_Function::onRunFunction(f, endValues);
    else
        Tool_Function::onRunFunction(f);
}

void TmpTween::destroyF() {
    isEnd_ = true;
    // Others may still hold the tween, such as a script that read T, so its handler must go before
    // T does.
    if (T) T->clearOnComplete();
    T = nullptr;
    FunEnd = pf::Value::null();
}

// ----- members reached by name -----

bool TmpTween::hasProperty(std::string_view name) const {
    return name == "isEnd" || name == "T" || name == "FunEnd" || name == "endValues";
}

pf::Value TmpTween::getProperty(std::string_view name) const {
    if (name == "isEnd") return pf::Value(isEnd_);
    if (name == "T") return T ? pf::Value(std::static_pointer_cast<pf::Host>(T)) : pf::Value::null();
    if (name == "FunEnd") return FunEnd;
    if (name == "endValues") return endValues;
    return pf::Value();
}

// isEnd and T can be read but not set; for them, as for unknown names, the result is false.
bool TmpTween::setProperty(std::string_view name, const pf::Value& value) {
    if (name == "FunEnd") FunEnd = value;
    else if (name == "endValues") endValues = value;
    else return false;
    return true;
}

pf::Value TmpTween::callMethod(std::string_view name, std::span<const pf::Value> args) {
    if (name == "enterF") {
        // enterF may run FunEnd, which may release the last other reference to this wrapper.
        auto keep = shared_from_this();
        enterF();
        return pf::Value();
    }
    if (name == "destroyF") {
        destroyF();
        return pf::Value();
    }
    return pf::Host::callMethod(name, args);
}
