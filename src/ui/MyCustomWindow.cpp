// Custom windows: content from a bundle symbol or a sprite, bound by prefix,
// closed by the first tap after the pop-in.
#include "ui/MyCustomWindow.h"

#include "bundle/layers/LayerGpuManager.h"
#include "bundle/source/MySourceManager.h"
#include "bundle/source/MySourceManagerOne.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "ui/LoadingSmall.h"
#include "ui/MyEffect_WindowAppear_Scale.h"
#include "ui/MyMouseEventGpu.h"
#include "ui/MyViewAllCompsController.h"
#include "ui/MyViewBtnController.h"

namespace {

// Scaled into the visible area, the backdrop stretched over the screen.
constexpr double kFitWindow = 4;

}  // namespace

// Puts the window on the top layer first and then starts it, because loaded gives up on a window
// without a parent. The content is a sprite handed over, a symbol of a loaded bundle, or a symbol
// whose bundle is loaded first. These routes meet in finish, which binds taps, runs the init
// callback and starts the pop-in. `busy` blocks taps until the pop-in ends, and `closed_` makes
// closing final. Callbacks held by the loader, the tap handlers and the effect capture the window
// weakly, since the window owns those objects.
std::shared_ptr<MyCustomWindow> MyCustomWindow::create(const std::string& swf, const pf::Value& tar,
                                                       const pf::Value& fun, const std::optional<std::string>& str,
                                                       const pf::Value& funInit) {
    std::shared_ptr<MyCustomWindow> self(new MyCustomWindow());
    self->swf = swf;
    self->FunClick = fun;
    self->strInfo = str;
    self->Fun_init = funInit;
    if (LayerGpuManager::instance && LayerGpuManager::instance->LayerTop)
        LayerGpuManager::instance->LayerTop->addChild(self);
    self->start(tar);
    return self;
}

MyCustomWindow::~MyCustomWindow() = default;

void MyCustomWindow::start(const pf::Value& tar) {
    if (auto sprite = tar.asHost<pf::gpu::Sprite>()) {
        if (sprite->parent()) Tool_SpriteUtils::onAddchild_ChangeParent(
            std::static_pointer_cast<pf::gpu::DisplayObjectContainer>(shared_from_this()), sprite);
        else addChild(sprite);
        sprite->setX(0);
        sprite->setY(0);
        sprView = sprite;
        Tool_ViewFit::onWindowFitScreen(sprView, kFitWindow);
        finish();
        return;
    }
    url = tar.toString();
    // With the bundle at hand no indicator is shown, and `showedBusy_` stays false so that loaded
    // takes no count back.
    if (MySourceManager::instance && MySourceManager::getInstance().getSwf(swf)) {
        loaded();
        return;
    }
    LoadingSmall::showF();
    // Remembers the one count this window owes. Whichever comes first, loaded or destroyF, gives
    // it back and clears the flag, so it is returned once.
    showedBusy_ = true;
    mso = MySourceManagerOne::make();
    const std::weak_ptr<MyCustomWindow> weak = std::static_pointer_cast<MyCustomWindow>(shared_from_this());
    mso->addSource(pf::Value::array({pf::Value::array({pf::Value(swf), pf::Value("swf")})}),
                   pf::Value(pf::Fn::make([weak] {
                       if (auto self = weak.lock()) self->loaded();
                   })),
                   pf::Value(false));
}

void MyCustomWindow::loaded() {
    // Only what this window showed is taken back: other callers' requests stand.
    if (showedBusy_) LoadingSmall::removeF(1);
    showedBusy_ = false;
    // Stops before any content, init callback or pop-in when the window was closed or taken off
    // during the load.
    if (closed_ || !parent()) return;
    sprView = MySourceManager::getInstance().getSprFromSwf(swf, url);
    // A symbol that is not found leaves the view null. finish still runs the init callback then,
    // but starts no pop-in.
    if (sprView) {
        addChild(sprView);
        Tool_ViewFit::onWindowFitScreen(sprView, kFitWindow);
    }
    finish();
}

void MyCustomWindow::finish() {
    auto content = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(sprView);
    const std::weak_ptr<MyCustomWindow> weak = std::static_pointer_cast<MyCustomWindow>(shared_from_this());
    if (content) {
        Tool_Function::onTouchable(pf::Value(std::static_pointer_cast<pf::Host>(content)));
        ac = MyViewAllCompsController::create(content);
        // With a button controller only its clicks close the window, and they carry the button's
        // name. Otherwise the whole content is one tap target.
        if (ac->MBC) {
            ac->setFun_mbc_click(pf::Value(pf::Fn::make([weak](const pf::Value& btn) {
                if (auto self = weak.lock()) self->clickF(btn.toString());
            })));
        } else {
            mme = MyMouseEventGpu::create(content);
            mme->setValue("点击", pf::Value(pf::Fn::make([weak](const pf::Value&) {
                              if (auto self = weak.lock()) self->tapNone();
                          })));
        }
        if (strInfo) ac->setText("tx_info", pf::Value(*strInfo));
    }
    const pf::Value self(std::static_pointer_cast<pf::Host>(shared_from_this()));
    // Runs after binding and before the pop-in, so the callback can reach the bound children while
    // the window has not yet started to appear.
    if (!Fun_init.isNullish()) Tool_Function::onRunFunction(Fun_init, self);
    // Also catches an init callback that closed the window, as destroyF has cleared the view by
    // then.
    if (!sprView) return;
    // Must be set before the effect is made. Without a GPU runtime the effect ends inside its
    // constructor, and setting the flag afterwards would block taps for good.
    busy = true;
    effect_ = std::make_shared<MyEffect_WindowAppear_Scale>(sprView, pf::Value(pf::Fn::make([weak] {
        auto window = weak.lock();
        if (!window || window->closed_) return;
        // Cleared before the shared callback runs, so that callback can already use clickF.
        window->busy = false;
        window->effect_ = nullptr;
        if (!FunInit.isNullish())
            Tool_Function::onRunFunction(FunInit, pf::Value(std::static_pointer_cast<pf::Host>(window)));
    })));
}

void MyCustomWindow::clickF(const std::string& btn) {
    if (busy || closed_) return;
    // The callback may close the window or drop its last reference. This one keeps it alive for
    // the destroyF below, which does nothing if the window is already closed.
    auto keep = shared_from_this();
    Tool_Function::onRunFunction(FunClick, pf::Value(btn));
    destroyF();
}

void MyCustomWindow::tapNone() {
    if (busy || closed_) return;
    auto keep = shared_from_this();
    Tool_Function::onRunFunction(FunClick);
    destroyF();
}

void MyCustomWindow::destroyF() {
    if (closed_) return;
    // Set before anything is released, so a nested call returns at once.
    closed_ = true;
    auto keep = shared_from_this();
    FunClick = pf::Value::null();
    if (showedBusy_) LoadingSmall::removeF(1);
    showedBusy_ = false;
    // The effect goes before the content: its destroyF drops the pop-in callback and moves the
    // content out of the temporary wrapper, back into this window.
    if (effect_) effect_->destroyF();
    effect_ = nullptr;
    if (mme) mme->destroyF();
    mme = nullptr;
    if (ac) ac->destroyF();
    ac = nullptr;
    if (sprView) sprView->removeFromParent(true);
    sprView = nullptr;
    if (mso) mso->destroyF();
    mso = nullptr;
    removeFromParent(true);
}

pf::Value MyCustomWindow::callMethod(std::string_view name, std::span<const pf::Value> args) {
    // A call by name obeys the same `busy` and `closed_` tests as a tap; a missing argument
    // becomes an empty name.
    if (name == "clickF") clickF(args.empty() ? std::string() : args[0].toString());
    else if (name == "destroyF") destroyF();
    else return pf::gpu::Sprite::callMethod(name, args);
    return pf::Value();
}
