// Toasts, one at a time.
#include "ui/AlertSmall.h"

#include "bundle/layers/LayerGpuManager.h"
#include "bundle/source/MySourceManager.h"
#include "core/AppStage.h"
#include "core/Config.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/classic/MouseEvent.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/TextField.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/RedrawTracker.h"
#include "platform/gpu/Stage.h"
#include "ui/AlertWindow.h"
#include "ui/ClassicClips.h"
#include "ui/MyEffect_WindowAppear_Scale.h"
#include "ui/MyMouseEventGpu.h"
#include "ui/MyTextInput.h"
#include "ui/MyViewTXController.h"

namespace {
pf::Runtime& appRuntime() { return Config::mStage ? Config::mStage->runtime() : pf::Runtime::instance(); }
}  // namespace

// A null str queues nothing, so with clearOther it only closes the current toast and empties the
// queue. Without clearOther the text opens at once if no toast is up, otherwise after those
// already waiting.
void AlertSmall::showF(const pf::Value& str, bool clearOther) {
    if (clearOther) clearAllF();
    if (!Arr_waite) Arr_waite.emplace();
    if (!str.isNullish()) Arr_waite->push_back(str.toString());
    next();
}

void AlertSmall::clearAllF() {
    // The queue goes first because destroyF ends in next(), which would otherwise open a waiting
    // toast straight away.
    Arr_waite.reset();
    if (NowMC) NowMC->destroyF();
}

void AlertSmall::restoreDefaults() {
    clearAllF();
    NowMC = nullptr;
    stayTime = 1500;
    Class_AlertMc = pf::Value::null();
}

// Opens the front text when no toast is up. showF calls it after queueing and destroyF after
// closing, which is what moves the queue along. An absent Arr_waite means nothing is waiting.
void AlertSmall::next() {
    if (!Arr_waite || NowMC) return;
    if (Arr_waite->empty()) {
        Arr_waite.reset();
        return;
    }
    std::string text = Arr_waite->front();
    Arr_waite->pop_front();
    if (Arr_waite->empty()) Arr_waite.reset();
    try {
        // The toast needs a shared owner before build runs, since build calls shared_from_this;
        // that is why the work is not done in the constructor.
        NowMC = std::make_shared<AlertSmall>(std::move(text));
        NowMC->build();
    } catch (...) {
        Config::Log("AlertSmall报错！");
        Arr_waite.reset();
    }
}

AlertSmall::AlertSmall(std::string info) : INFO(std::move(info)) {}

AlertSmall::~AlertSmall() {
    if (timer_ != pf::TimerId{}) appRuntime().cancelTimer(timer_);
}

void AlertSmall::build() {
    // Paired with onHideF(false) in destroyF, so a toast that was built has to go through destroyF
    // to undo this.
    MyTextInput::onHideF(true);
    // Timers, listeners and effects capture this weak pointer, so none of them keeps a closed
    // toast alive.
    const std::weak_ptr<AlertSmall> weak = std::static_pointer_cast<AlertSmall>(shared_from_this());
    if (!Class_AlertMc.isNullish()) {
        mcBack = std::dynamic_pointer_cast<pf::classic::DisplayObjectContainer>(ClassicClips::make(Class_AlertMc));
        auto layer = ClassicClips::viewLayer();
        if (!mcBack || !layer) throw std::runtime_error("no classic toast");
        tf = ClassicClips::textField(mcBack.get(), "t1");
        if (tf) tf->setText("");
        layer->addChild(mcBack);
        auto* timeline = dynamic_cast<pf::classic::MovieClip*>(mcBack.get());
        // With no frames to play there is no opening to wait for, so the stay begins at once.
        if (!timeline || timeline->totalFrames() <= 1) {
            opened();
            return;
        }
        // Frame scripts count from 0 while gotoAndPlay counts from 1: in a clip of 10 frames the
        // script sits at index 9, the tenth frame.
        timeline->addFrameScript(timeline->totalFrames() - 1, pf::Fn::make([weak] {
            if (auto self = weak.lock(); self && !self->closed_ && !self->open_) self->opened();
        }));
        timeline->gotoAndPlay(1);
        return;
    }
    if (MySourceManager::instance)
        sprMain = MySourceManager::getInstance().getSprFromSwf(AlertWindow::STR_DefaultSWF, kSymbol);
    if (!sprMain || !LayerGpuManager::instance) {
        sprMain = nullptr;
        // The text is not shown in this case. The delayed destroyF frees the place and starts the
        // next waiting toast.
        timer_ = appRuntime().setTimeout(kSkipMs, [weak] {
            if (auto self = weak.lock()) {
                self->timer_ = {};
                self->destroyF();
            }
        });
        return;
    }
    mt = std::make_shared<MyViewTXController>(std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(sprMain));
    mt->setText("tx_info", pf::Value(INFO));
    LayerGpuManager::instance->LayerTop->addChild(sprMain);
    effect_ = std::make_shared<MyEffect_WindowAppear_Scale>(sprMain, pf::Value(pf::Fn::make([weak] {
                                                                if (auto self = weak.lock()) {
                                                                    // The finished effect is let go first, so a later
                                                                    // destroyF does not destroy it again.
                                                                    self->effect_ = nullptr;
                                                                    self->opened();
                                                                }
                                                            })));
}

void AlertSmall::opened() {
    if (closed_) return;
    open_ = true;
    const std::weak_ptr<AlertSmall> weak = std::static_pointer_cast<AlertSmall>(shared_from_this());
    if (mcBack) {
        if (auto* timeline = dynamic_cast<pf::classic::MovieClip*>(mcBack.get())) timeline->stop();
        if (tf) {
            tf->setHtmlText(INFO);
            // Makes the space below the text equal to that above it: a text 40 high that starts 10
            // below the top of "_b" gives 40 + 2 * 10 = 60.
            if (auto* back = mcBack->getChildByName("_b")) back->setHeight(tf->textHeight() + 2 * (tf->y() - back->y()));
        }
        for (auto type : {pf::classic::MouseEvent::kMouseDown, pf::classic::MouseEvent::kMouseMove})
            mcBack->addEventListener(type, [](pf::gpu::Event& e) { e.stopPropagation(); });
        mcBack->addEventListener(pf::classic::MouseEvent::kMouseUp, [weak](pf::gpu::Event& e) {
            e.stopPropagation();
            if (auto self = weak.lock()) self->destroyF();
        });
    } else if (pf::gpu::GpuRuntime* gpu = pf::gpu::GpuRuntime::current()) {
        // This tracker is set on the whole stage, whereas the classic form listens on its own clip
        // only.
        mme = MyMouseEventGpu::create(gpu->sharedStage());
        mme->setValue("点击", pf::Value(pf::Fn::make([weak](const pf::Value&) {
                          if (auto self = weak.lock()) self->destroyF();
                      })));
        mme->setValue("停止冒泡", pf::Value(true));
    }
    // The stay is timed from here, so the length of the opening does not shorten it. isEnd becomes
    // true only when this timer runs out, not on a tap.
    timer_ = appRuntime().setTimeout(stayTime, [weak] {
        auto self = weak.lock();
        if (!self || self->closed_) return;
        self->timer_ = {};
        self->isEnd = true;
        if (self->mcBack) self->mcBack->removeEventListeners();
        self->destroyF();
    });
}

void AlertSmall::destroyF() {
    if (closed_) return;
    closed_ = true;
    // Clearing NowMC below may drop the last owner; keep holds the object until next() has
    // returned.
    const auto keep = shared_from_this();
    // The id is cleared as it is cancelled, so the destructor does not cancel it a second time.
    if (timer_ != pf::TimerId{}) appRuntime().cancelTimer(std::exchange(timer_, pf::TimerId{}));
    if (effect_) effect_->destroyF();
    effect_ = nullptr;
    if (mcBack) {
        mcBack->removeEventListeners();
        if (auto* parent = mcBack->parent()) parent->removeChild(mcBack.get());
        mcBack = nullptr;
        tf = nullptr;
        pf::gpu::RedrawTracker::touch();
    }
    if (mt) mt->destroyF();
    mt = nullptr;
    if (sprMain) Tool_ObjUtils::destroyDisplayObj(pf::Value(std::exchange(sprMain, nullptr)));
    if (mme) mme->destroyF();
    mme = nullptr;
    if (NowMC.get() == this) NowMC = nullptr;
    MyTextInput::onHideF(false);
    // This must follow the clearing of NowMC, because next() does nothing while a toast is
    // registered.
    next();
}

pf::Value AlertSmall::callMethod(std::string_view name, std::span<const pf::Value> args) {
    if (name == "destroyF" || name == "clickF") {
        destroyF();
        return pf::Value();
    }
    return pf::Host::callMethod(name, args);
}
