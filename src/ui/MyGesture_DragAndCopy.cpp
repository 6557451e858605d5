// The drag-and-copy gesture.
#include "ui/MyGesture_DragAndCopy.h"

#include <cmath>

#include "bundle/layers/LayerGpuManager.h"
#include "bundle/tools/Tool_ImgUtils.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "core/tools/Point.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Image.h"
#include "ui/MyMouseEventGpu.h"

// Turns the records of one tracker on the GPU root into a drag of a copy. A press goes to onPress,
// which decides whether it counts; slide records then pass through onRecord to onMove, where
// startsDrag may hold the drag back and makeCopy brings up the copy, and at last to onEnd, which
// reports and drops it. pressCounts_ spans a counted press, dragging_ the drag within it.
MyGesture_DragAndCopy::MyGesture_DragAndCopy(const std::shared_ptr<pf::gpu::DisplayObject>& target,
                                             const pf::Value& callback, const pf::Value& value)
    : MyGesture(target, callback, value) {}

MyGesture_DragAndCopy::~MyGesture_DragAndCopy() {
    if (copyTar) copyTar->removeFromParent(true);
}

std::shared_ptr<MyGesture_DragAndCopy> MyGesture_DragAndCopy::create(
    const std::shared_ptr<pf::gpu::DisplayObject>& target, const pf::Value& callback, const pf::Value& value) {
    std::shared_ptr<MyGesture_DragAndCopy> self(new MyGesture_DragAndCopy(target, callback, value));
    if (target) self->bounds_ = target->getBounds(target.get());
    if (!LayerGpuManager::instance) return self;
    self->mme_ = MyMouseEventGpu::create(LayerGpuManager::instance);
    self->Arr_MME.push_back(self->mme_);
    // The gesture owns the tracker and the tracker keeps these handlers, so they hold the gesture
    // weakly; a strong reference would keep both alive in a cycle.
    std::weak_ptr<MyGesture_DragAndCopy> weak = self;
    self->mme_->addDownHandler(pf::Value(pf::Fn::make([weak](const pf::Value&) {
        if (auto s = weak.lock()) s->onPress();
    })));
    // Set before the slide handler, because the tracker copies the distance into its slide record
    // when a slide is installed.
    self->mme_->_开始移动距离 = kStartDistance;
    self->mme_->addSlideHandler(pf::Value(pf::Fn::make([weak](const pf::Value& record) {
        if (auto s = weak.lock()) s->onRecord(record);
    })));
    return self;
}

void MyGesture_DragAndCopy::onPress() {
    if (pressCounts_ || pause || !Tar || !mme_) return;
    // The tracker stores worldXY before it calls the down handler, so this is already the new
    // press point.
    const pf::gpu::Point p = Tar->globalToLocal(mme_->worldXY);
    const pf::gpu::Rectangle& b = bounds_;
    pressCounts_ = p.x > b.x && p.x < b.x + b.width && p.y > b.y && p.y < b.y + b.height;
    last_ = mme_->worldXY;
}

void MyGesture_DragAndCopy::onRecord(const pf::Value& record) {
    if (pause || !pressCounts_ || !record.isObject()) return;
    // Whatever is not a move is the end record. The tracker sends it even when no slide started,
    // which is how a plain press reaches onEnd and becomes "点击".
    if (record["类型"].toString() == "移动") onMove(record["x"].toNumber(), record["y"].toNumber());
    else onEnd();
}

bool MyGesture_DragAndCopy::startsDrag(double stepX, double stepY) {
    // The first record of a slide has steps of 0, which cannot start a drag that waits for a
    // direction. With startDragNeedX at 10, steps (4, 1), (4, 1), (4, 0) bring savedX_ to 4, 8, 12
    // and savedY_ to 1, 2, 2, so the third starts it. A step of 0 or backwards clears savedX_,
    // while savedY_ keeps its sum until the press ends.
    if (startDragNeedX != 0) {
        savedY_ += stepY;
        if (startDragNeedX > 0 ? stepX <= 0 : stepX >= 0) {
            savedX_ = 0;
            return false;
        }
        if (std::abs(stepY) > std::abs(stepX)) return false;
        savedX_ += stepX;
        return std::abs(savedX_) >= std::abs(startDragNeedX) && std::abs(savedX_) >= std::abs(savedY_);
    }
    if (startDragNeedY != 0) {
        if (startDragNeedY > 0 ? stepY <= 0 : stepY >= 0) return false;
        return std::abs(stepX) <= std::abs(stepY);
    }
    return true;
}

void MyGesture_DragAndCopy::onMove(double stepX, double stepY) {
    if (!dragging_) {
        if (!startsDrag(stepX, stepY)) return;
        dragging_ = true;
        movedXY = {0, 0};
    }
    const pf::gpu::Point at = mme_->worldXY;
    if (!copyTar) {
        makeCopy();
        if (!copyTar) return;
        // Following begins here: travel made before the copy appeared is not added to it.
        last_ = at;
        report("开始移动");
        return;
    }
    const double dx = at.x - last_.x, dy = at.y - last_.y;
    copyTar->setX(copyTar->x() + dx);
    copyTar->setY(copyTar->y() + dy);
    movedXY.x += dx;
    movedXY.y += dy;
    last_ = at;
}

void MyGesture_DragAndCopy::makeCopy() {
    if (!Tar || !LayerGpuManager::instance || !LayerGpuManager::instance->LayerTop) return;
    if (auto* image = dynamic_cast<pf::gpu::Image*>(Tar.get())) copyTar = Tool_ImgUtils::cloneImage(*image);
    else copyTar = Tool_SpriteUtils::cloneSprite(Tar);
    if (!copyTar) return;
    const double x = Tar->x(), y = Tar->y(), w = Tar->width(), h = Tar->height();
    // Both corners are converted, so the copy gets the size seen on screen. A target at (10, 20)
    // of 100 by 50, in a parent at the origin scaled by 2, gives corners (20, 40) and (220, 140)
    // and a copy of 200 by 100.
    pf::gpu::Point from{x, y}, to{x + w, y + h};
    if (auto* parent = Tar->parent()) {
        from = parent->localToGlobal(from);
        to = parent->localToGlobal(to);
    }
    copyTar->setX(from.x);
    copyTar->setY(from.y);
    copyTar->setWidth(to.x - from.x);
    copyTar->setHeight(to.y - from.y);
    Tar->setVisible(false);
    LayerGpuManager::instance->LayerTop->addChild(copyTar);
}

void MyGesture_DragAndCopy::dropCopy() {
    if (!copyTar) return;
    auto copy = std::move(copyTar);
    copyTar = nullptr;
    Tool_ObjUtils::destroyF_One(pf::Value(std::static_pointer_cast<pf::Host>(copy)));
}

void MyGesture_DragAndCopy::onEnd() {
    if (Tar) Tar->setVisible(true);
    resetTravel();
    pressCounts_ = false;
    // The report comes before dropCopy, so the callback can still read copyTar; if it destroys the
    // gesture, dropCopy finds no copy and returns.
    auto keep = shared_from_this();
    if (dragging_) {
        dragging_ = false;
        report("停止", Point::make(mme_->worldXY.x, mme_->worldXY.y));
    } else {
        report("点击");
    }
    dropCopy();
}

void MyGesture_DragAndCopy::stopDrag() {
    pressCounts_ = false;
    dragging_ = false;
    resetTravel();
    // Stopping the tracker sends its end record straight back into onRecord. The pause and the
    // cleared pressCounts_ make that return early, so nothing is reported; the caller's own pause
    // setting is then put back.
    const bool was = pause;
    pause = true;
    if (mme_) mme_->setValue("停止本次");
    pause = was;
    if (Tar) Tar->setVisible(true);
    dropCopy();
}

void MyGesture_DragAndCopy::destroyF() {
    movedXY = {0, 0};
    dropCopy();
    mme_ = nullptr;
    MyGesture::destroyF();
}

// ----- by name -----

bool MyGesture_DragAndCopy::hasProperty(std::string_view name) const {
    return name == "copyTar" || name == "startDragNeedX" || name == "startDragNeedY" || name == "movedXY" ||
           MyGesture::hasProperty(name);
}

pf::Value MyGesture_DragAndCopy::getProperty(std::string_view name) const {
    if (name == "copyTar") return copyTar ? pf::Value(copyTar) : pf::Value::null();
    if (name == "startDragNeedX") return pf::Value(startDragNeedX);
    if (name == "startDragNeedY") return pf::Value(startDragNeedY);
    if (name == "movedXY") return Point::make(movedXY.x, movedXY.y);
    return MyGesture::getProperty(name);
}

// copyTar and movedXY can be read by name but not set: they fall through to the base, which
// returns false.
bool MyGesture_DragAndCopy::setProperty(std::string_view name, const pf::Value& value) {
    if (name == "startDragNeedX") startDragNeedX = value.toInt32();
    else if (name == "startDragNeedY") startDragNeedY = value.toInt32();
    else return MyGesture::setProperty(name, value);
    return true;
}

pf::Value MyGesture_DragAndCopy::callMethod(std::string_view name, std::span<const pf::Value> args) {
    if (name == "stopDrag") {
        stopDrag();
        return pf::Value();
    }
    return MyGesture::callMethod(name, args);
}
