// The pop-in of GPU-layer windows.
#include "ui/MyEffect_WindowAppear_Scale.h"

#include "core/Config.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Tween.h"

// Starts the content small and faint, then tweens it to full size and opacity. By default a
// temporary wrapper takes the content's place and is animated about the screen's centre; "self" or
// another true value animates the content directly. Every finish goes through end, which runs
// once, undoes the wrapper and calls `Fun`. destroyF and the destructor empty `Fun` first, so an
// effect cut short calls nobody.
MyEffect_WindowAppear_Scale::MyEffect_WindowAppear_Scale(const std::shared_ptr<pf::gpu::DisplayObject>& mc,
                                                         const pf::Value& f, const pf::Value& selfIsLayer)
    : Fun(f), MC(mc) {
    if (!mc) {
        // Nothing to animate counts as already ended, so `Fun` is not called in this case.
        ended_ = true;
        return;
    }
    double endX = 0, endY = 0;
    const bool selfMode = selfIsLayer.isString() && selfIsLayer.toString() == "self";
    if (selfMode) {
        layer = mc;
        startS = mc->scaleX();
        S = kStartScale * startS;
        W = static_cast<int>(mc->width() * startS);
        H = static_cast<int>(mc->height() * startS);
        endX = mc->x();
        endY = mc->y();
        mc->setX(endX + W * (1 - S) / 2);
        mc->setY(endY + H * (1 - S) / 2);
    } else if (selfIsLayer.toBoolean()) {
        layer = mc;
    } else {
        pf::gpu::DisplayObjectContainer* parent = mc->parent();
        wrapper_ = std::make_shared<pf::gpu::Sprite>();
        // The wrapper takes the content's own index, which keeps the stacking order among its
        // siblings.
        if (parent) parent->addChildAt(wrapper_, parent->getChildIndex(mc.get()));
        wrapper_->addChild(mc);
        layer = wrapper_;
        W = Config::stageRealW;
        H = Config::stageRealH;
        // Centres the shrunken screen area: at width 800 and scale 0.5 it is 400 wide and starts
        // at 200. The tween brings it to 0.
        wrapper_->setX(W * (1 - S) / 2);
        wrapper_->setY(H * (1 - S) / 2);
    }
    layer->setScale(S);
    layer->setAlpha(kStartAlpha);
    tween = std::make_shared<pf::gpu::Tween>(layer, time, "easeOutBack");
    tween->fadeTo(1);
    tween->scaleTo(startS);
    // A layer passed with a true value other than "self" keeps its position and grows from its own
    // origin.
    if (selfMode || wrapper_) tween->moveTo(endX, endY);
    tween->setOnComplete([this] { end(); });
    // With no juggler nothing would advance the tween, so it ends here and `Fun` runs before the
    // constructor returns.
    if (pf::gpu::GpuRuntime* gpu = pf::gpu::GpuRuntime::current()) gpu->juggler().add(tween);
    else end();
}

MyEffect_WindowAppear_Scale::~MyEffect_WindowAppear_Scale() {
    Fun = pf::Value::null();
    // The tween's callback holds a plain pointer to this object, so end must detach the tween
    // before the object goes.
    end();
}

void MyEffect_WindowAppear_Scale::end() {
    if (ended_) return;
    ended_ = true;
    if (tween) {
        // The tween's own completion is what runs this; its callback stays.
        if (!tween->isComplete()) tween->clearOnComplete();
        if (pf::gpu::GpuRuntime* gpu = pf::gpu::GpuRuntime::current()) gpu->juggler().remove(tween.get());
    }
    // Needed when the effect is cut short, as the tween has not reached the final scale then.
    if (layer) layer->setScale(startS);
    if (wrapper_) {
        wrapper_->setX(0);
        wrapper_->setY(0);
        // The content returns to the wrapper's index. If the wrapper has already left its parent,
        // the content is only taken out of it.
        if (pf::gpu::DisplayObjectContainer* parent = wrapper_->parent())
            parent->addChildAt(MC, parent->getChildIndex(wrapper_.get()));
        else
            wrapper_->removeChild(MC);
        // Comes after the content has left, so the content is not destroyed along with the
        // wrapper.
        Tool_ObjUtils::destroyF_One(std::exchange(wrapper_, nullptr));
    }
    layer = nullptr;
    tween = nullptr;
    // Moved into a local because the callback may release this effect, as MyCustomWindow's does.
    // No member is touched after the call.
    const pf::Value f = std::exchange(Fun, pf::Value::null());
    Tool_Function::onRunFunction(f);
}

void MyEffect_WindowAppear_Scale::destroyF() {
    Fun = pf::Value::null();
    end();
}

pf::Value MyEffect_WindowAppear_Scale::callMethod(std::string_view name, std::span<const pf::Value> args) {
    if (name == "destroyF") {
        destroyF();
        return pf::Value();
    }
    return pf::Host::callMethod(name, args);
}
