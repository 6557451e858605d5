#pragma once
// MyGesture_DragAndCopy: pressing the target and moving drags a copy of it
// on the GPU top layer while the target is hidden; the release reports
// where the copy was let go. The tracker sits on the GPU root, so every
// touch of the layer reaches every gesture (unless a button lower down keeps
// it); each gesture counts only presses strictly inside its target's bounds
// as they were when it was made.
//
// A drag can be made to wait for a direction: `startDragNeedX` (when not 0)
// asks for that much horizontal travel in the direction of its sign, made
// mostly sideways; else `startDragNeedY` (when not 0) asks for a first step
// in the direction of its sign that is mostly vertical. The copy appears in
// the target's place at the step that starts the drag and follows the
// pointer from there.
//
// Callback calls: ("开始移动"[, value]) when a drag starts, ("停止"[, value],
// release point in stage coordinates) when it ends, ("点击"[, value]) when a
// counted press ends without a drag.
#include <memory>
#include <span>
#include <string_view>

#include "platform/gpu/Point.h"
#include "platform/gpu/Rectangle.h"
#include "ui/MyGesture.h"

class MyGesture_DragAndCopy : public MyGesture {
public:
    // The tracker's slide start distance: a drag can start at 2 stage pixels.
    static constexpr int kStartDistance = 1;

    static std::shared_ptr<MyGesture_DragAndCopy> create(const std::shared_ptr<pf::gpu::DisplayObject>& target,
                                                         const pf::Value& callback,
                                                         const pf::Value& value = pf::Value::null());
    ~MyGesture_DragAndCopy() override;

    std::shared_ptr<pf::gpu::DisplayObject> copyTar;
    int startDragNeedX = 0;
    int startDragNeedY = 0;
    pf::gpu::Point movedXY;

    bool pressed() const { return pressCounts_; }
    bool dragging() const { return dragging_; }
    // Cancels the press and the drag without a callback.
    void stopDrag();
    void destroyF() override;

    std::string_view className() const override { return "MyGesture_DragAndCopy"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    MyGesture_DragAndCopy(const std::shared_ptr<pf::gpu::DisplayObject>& target, const pf::Value& callback,
                          const pf::Value& value);
    void onPress();
    void onRecord(const pf::Value& record);
    void onMove(double stepX, double stepY);
    void onEnd();
    // Whether this step lets the drag start.
    bool startsDrag(double stepX, double stepY);
    void makeCopy();
    void dropCopy();
    void resetTravel() { savedX_ = savedY_ = 0; }

    std::shared_ptr<MyMouseEventGpu> mme_;
    pf::gpu::Rectangle bounds_;
    bool pressCounts_ = false;
    bool dragging_ = false;
    double savedX_ = 0, savedY_ = 0;
    pf::gpu::Point last_;
};
