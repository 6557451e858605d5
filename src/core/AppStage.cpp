// The stage events of the main module, made from the runtime's phases.
#include "core/AppStage.h"

AppStage::AppStage(pf::Runtime& runtime) : runtime_(runtime) {
    enterFrameHook_ = runtime_.addHook(pf::Phase::EnterFrame, [this] { listOf(Event::EnterFrame).run(); });
    afterFrameHook_ = runtime_.addHook(pf::Phase::AfterFrame, [this] { afterFrame(); });
    activationListener_ = runtime_.addActivationListener(
        [this](bool active) { listOf(active ? Event::Activate : Event::Deactivate).run(); });
}

AppStage::~AppStage() {
    runtime_.removeHook(enterFrameHook_);
    runtime_.removeHook(afterFrameHook_);
    runtime_.removeActivationListener(activationListener_);
}

AppStage::ListenerId AppStage::addEventListener(Event event, std::function<void()> listener) {
    const ListenerId id = nextId_++;
    listOf(event).add(id, std::move(listener));
    return id;
}

bool AppStage::removeEventListener(ListenerId id) {
    for (auto& list : lists_)
        if (list.remove(id)) return true;
    return false;
}

bool AppStage::hasEventListener(Event event) const {
    return lists_[static_cast<std::size_t>(event)].size() != 0;
}

void AppStage::dispatchMouseUp() { listOf(Event::MouseUp).run(); }

// The runtime ends its loop after the frame in which exit was asked for, so
// the end of that frame is the last moment to tell the app it is exiting.
void AppStage::afterFrame() {
    if (exitingRaised_ || !runtime_.exitRequested()) return;
    exitingRaised_ = true;
    listOf(Event::Exiting).run();
}

void AppStage::resize(int width, int height) {
    stageWidth = width;
    stageHeight = height;
    listOf(Event::Resize).run();
}

AppStage::ListenerId AppStage::addKeyListener(bool down, KeyListener listener) {
    const ListenerId id = nextId_++;
    keyListeners_.emplace(id, std::make_pair(down, std::move(listener)));
    return id;
}

bool AppStage::removeKeyListener(ListenerId id) { return keyListeners_.erase(id) != 0; }

// Same rule as the other events: a listener added during the dispatch waits
// for the next key, one removed is not called again.
bool AppStage::dispatchKey(bool down, int keyCode) {
    KeyEvent event{keyCode, false};
    const ListenerId last = nextId_;
    for (auto it = keyListeners_.begin(); it != keyListeners_.end();) {
        const ListenerId id = it->first;
        if (id >= last) break;
        if (it->second.first == down) {
            const KeyListener listener = it->second.second;
            listener(event);
        }
        it = keyListeners_.upper_bound(id);
    }
    return event.defaultPrevented;
}
