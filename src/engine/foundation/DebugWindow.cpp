// The engine's log viewer.
#include "engine/foundation/DebugWindow.h"

#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "platform/classic/MouseEvent.h"
#include "platform/classic/Stage.h"
#include "platform/classic/TextField.h"
#include "platform/classic/TextFormat.h"
#include "platform/media/Clipboard.h"

// Shows the log's text in a stage-sized window and turns mouse events into copy and close. show()
// takes the runtime from the stage into timers_, which the delayed refresh and the hold-to-close
// timer then share. Their callbacks hold the window weakly, so the window must be owned by a
// shared_ptr, as it is here.
DebugWindow& DebugWindow::getInstance() {
    if (!instance_) instance_ = std::make_shared<DebugWindow>();
    return *instance_;
}

void DebugWindow::disposeInstance() {
    // The local pointer keeps the window alive until it has left its parent, while instance_ is
    // already empty.
    std::shared_ptr<DebugWindow> window = std::move(instance_);
    if (window && window->parent()) window->parent()->removeChild(window.get());
}

DebugWindow::DebugWindow() {
    debugTf_ = std::make_shared<pf::classic::TextField>();
    pf::classic::TextFormat format = pf::classic::TextFormat::defaults();
    format.color = 0xFFFFFF;
    debugTf_->setDefaultTextFormat(format);
    debugTf_->setMultiline(true);
    debugTf_->setWordWrap(true);
    // The text covers the window, so it must let the mouse through for the listeners below to get
    // the events.
    debugTf_->setMouseEnabled(false);
    addChild(debugTf_);
    addEventListener(pf::classic::MouseEvent::kMouseDown, [this](pf::gpu::Event&) { press(); });
    addEventListener(pf::classic::MouseEvent::kMouseUp, [this](pf::gpu::Event&) { release(); });
    addEventListener(pf::classic::MouseEvent::kClick, [this](pf::gpu::Event&) { click(); });
}

DebugWindow::~DebugWindow() {
    cancelClose();
    if (timers_) timers_->cancelTimer(flashDelay_);
}

bool DebugWindow::isShown() const { return parent() != nullptr; }

void DebugWindow::show() {
    std::shared_ptr<pf::classic::Stage> on = stage.lock();
    if (!on) return;
    timers_ = &on->runtime();
    on->addChild(sharedFromThis());  // on top, also when already shown
    const double w = on->stageWidth(), h = on->stageHeight();
    debugTf_->setBoxSize(w, h);
    debugTf_->setText(Log::getDebugString());
    graphics().clear();
    graphics().beginFill(0x000000, 0.8);
    graphics().drawRect(0, 0, w, h);
    graphics().endFill();
}

void DebugWindow::flush(double delay) {
    if (!isShown() || !timers_) return;
    if (delay > 0) {
        // A pending refresh is left to run, so a burst of log lines costs one text update per
        // delay.
        if (timers_->hasTimer(flashDelay_)) return;
        std::weak_ptr<pf::classic::DisplayObject> weak = sharedFromThis();
        flashDelay_ = timers_->setTimeout(delay, [this, weak] {
            if (weak.expired()) return;
            flashDelay_ = {};
            flush(0);
        });
        return;
    }
    // An immediate refresh makes the waiting one needless.
    timers_->cancelTimer(flashDelay_);
    flashDelay_ = {};
    debugTf_->setText(Log::getDebugString());
}

void DebugWindow::press() {
    cancelClose();
    pf::Runtime& runtime = timers_ ? *timers_ : Util::runtime();
    timers_ = &runtime;
    std::weak_ptr<pf::classic::DisplayObject> weak = sharedFromThis();
    // copyID_ holds the close timer, which release() cancels when the button comes up before
    // kCloseHoldMs.
    copyID_ = runtime.setTimeout(kCloseHoldMs, [this, weak] {
        if (weak.expired()) return;
        copyID_ = {};
        if (parent()) parent()->removeChild(this);
    });
}

void DebugWindow::release() { cancelClose(); }

void DebugWindow::cancelClose() {
    if (timers_) timers_->cancelTimer(copyID_);
    copyID_ = {};
}

void DebugWindow::click() {
    const double now = (timers_ ? *timers_ : Util::runtime()).now();
    // Clicks at 1000 and 1250 ms are 250 apart and copy; a third at 1400 copies again, since
    // clickTime_ moves with each click.
    if (hasClicked_ && now - clickTime_ < kDoubleClickMs && isShown()) {
        std::shared_ptr<pf::media::Clipboard> board = clipboard;
        if (!board) board = pf::media::Clipboard::create(timers_ ? *timers_ : Util::runtime());
        if (board) board->setText(debugTf_->text());
    }
    clickTime_ = now;
    hasClicked_ = true;
}
