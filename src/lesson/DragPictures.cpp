/*
 * Turns the raw callbacks of several gestures into one start and one drop report. Each gesture
 * made by add calls back with its kind, value and perhaps a finger point; onGesture looks the
 * gesture up by value and uses dragging_ to let one drag through at a time.
 */
#include "lesson/DragPictures.h"

#include <span>
#include <string>

#include "platform/dyn/Fn.h"
#include "ui/MyGesture_DragAndCopy.h"

DragPictures::DragPictures(Handlers handlers) : handlers_(std::move(handlers)) {}

DragPictures::~DragPictures() { destroyF(); }

std::shared_ptr<MyGesture_DragAndCopy> DragPictures::add(const std::shared_ptr<pf::gpu::DisplayObject>& picture,
                                                         int value) {
    std::weak_ptr<bool> alive = alive_;
    auto callback = pf::Value(pf::Fn::variadic(
        [this, alive](std::span<const pf::Value> args) {
            // The callback holds a bare `this`, so the expired token must be checked before any
            // member is touched.
            if (alive.expired() || args.size() < 2) return pf::Value();
            pf::gpu::Point finger;
            if (args.size() > 2) finger = {args[2].get("x").toNumber(), args[2].get("y").toNumber()};
            onGesture(args[1].toInt32(), args[0].toString(), finger);
            return pf::Value();
        },
        0));
    auto gesture = MyGesture_DragAndCopy::create(picture, callback, pf::Value(value));
    gestures_.push_back(gesture);
    values_.push_back(value);
    return gesture;
}

// gestures_ and values_ run in parallel and must grow and empty together. If a value was added
// twice, the first gesture is found.
std::shared_ptr<MyGesture_DragAndCopy> DragPictures::gesture(int value) const {
    for (std::size_t i = 0; i < values_.size(); ++i)
        if (values_[i] == value) return gestures_[i];
    return nullptr;
}

void DragPictures::onGesture(int value, const std::string& kind, const pf::gpu::Point& finger) {
    auto g = gesture(value);
    if (!g) return;
    if (kind == "开始移动") {
        if (dragging_ && *dragging_ != value) {
            g->stopDrag();
            return;
        }
        dragging_ = value;
        if (handlers_.started) handlers_.started(value, *g);
        return;
    }
    if (kind != "停止" && kind != "点击") return;
    dragging_.reset();
    // A stop without a copy has nothing to drop, so it frees dragging_ but is not reported.
    if (kind == "点击" || !g->copyTar) return;
    if (handlers_.dropped) handlers_.dropped(value, *g, finger);
}

void DragPictures::pauseAll() {
    for (auto& g : gestures_) g->pause = true;
}

void DragPictures::destroyF() {
    // The token goes first, so a callback raised while the gestures are being destroyed is
    // ignored. A second call finds empty lists and does nothing more.
    alive_.reset();
    for (auto& g : gestures_) g->destroyF();
    gestures_.clear();
    values_.clear();
    dragging_.reset();
}
