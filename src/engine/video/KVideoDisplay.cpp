// The engine's video display: one KVideoImage at a time.
#include "engine/video/KVideoDisplay.h"

#include "engine/foundation/Util.h"
#include "engine/video/KVideoImage.h"

// Shows one KVideoImage at a time and passes its events on as its own. playFromPath() replaces the
// image, and disposeImage() unhooks the display's listeners by their stored ids before disposing
// of it. The stage-turn registration made here holds the display weakly, and both dispose() and
// the destructor withdraw it.
std::shared_ptr<KVideoDisplay> KVideoDisplay::create() {
    std::shared_ptr<KVideoDisplay> display(new KVideoDisplay());
    std::weak_ptr<KVideoDisplay> weak = display;
    Util::addTurnStageDispose(display.get(), [weak] {
        if (auto self = weak.lock()) Util::disposeDisplay(self);
    });
    return display;
}

KVideoDisplay::~KVideoDisplay() { Util::removeTurnStageDispose(this); }

void KVideoDisplay::disposeImage() {
    if (!image_) return;
    // Moved out first, so image_ is already empty if disposing of the image leads back here.
    std::shared_ptr<KVideoImage> image = std::move(image_);
    // Only the display's own listeners go: the image still tells others.
    for (const auto& [type, id] : listeners_) image->removeEventListener(type, id);
    listeners_.clear();
    image->dispose();
}

void KVideoDisplay::playFromPath(const std::string& path) {
    if (disposed_) return;
    path_ = path;
    disposeImage();
    auto image = KVideoImage::create();
    std::weak_ptr<KVideoDisplay> weak = std::static_pointer_cast<KVideoDisplay>(shared_from_this());
    // Listeners go on before the image starts playing, so an event sent during that call is not
    // missed.
    listeners_.emplace_back(EVENT_PLAY_COMPLETE, image->addEventListener(EVENT_PLAY_COMPLETE, [weak](pf::gpu::Event&) {
        auto self = weak.lock();
        if (!self) return;
        self->dispatchEventWith(EVENT_PLAY_COMPLETE);
        // Read after the dispatch, so a listener can still change the flag; self keeps the display
        // alive through both steps.
        if (self->playCompleteDispose) self->dispose();
    }));
    listeners_.emplace_back(EVENT_INIT_FIN, image->addEventListener(EVENT_INIT_FIN, [weak](pf::gpu::Event&) {
        if (auto self = weak.lock()) self->dispatchEventWith(EVENT_INIT_FIN);
    }));
    listeners_.emplace_back(EVENT_PLAY_FAIL, image->addEventListener(EVENT_PLAY_FAIL, [weak](pf::gpu::Event&) {
        if (auto self = weak.lock()) self->dispatchEventWith(EVENT_PLAY_FAIL);
    }));
    image->playFromPath(path);
    addChild(image);
    image_ = image;
    image_->isLoop(isLoop);
}

void KVideoDisplay::dispose() {
    if (disposed_) return;
    disposed_ = true;
    // Leaving the parent may drop the last reference, so this one holds the object until the
    // method ends. Unlike shared_from_this(), lock() gives null rather than throwing when there is
    // no owner.
    const std::shared_ptr<pf::Host> self = weak_from_this().lock();
    Util::removeTurnStageDispose(this);
    removeFromParent();
    obj = pf::Value::null();
    disposeImage();
    isLoop = false;
    Sprite::dispose();
}
