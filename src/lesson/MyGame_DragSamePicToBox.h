#pragma once
// MyGame_DragSamePicToBox: the game of the kind "拖动相同". The pictures
// ("mc1", "mc2", ...) are alike, so any picture fits any box ("box1",
// "box2", ...); each box fills its hidden slots ("po1", "po2", ... inside the
// box) in order, and the game is solved when every box is full. The drop
// counts where the dragged copy's centre is; the first box holding it
// decides, and a full box refuses it even when a later one has room. A
// placed picture glides to its slot (0.5 s) and cannot be dragged again;
// pictures left over after the win can still be dropped, each drop wrong.
// The mission needs "mc1" and a "box1" with a "po1".
#include <memory>
#include <vector>

#include "lesson/MyGameFrame.h"
#include "platform/gpu/Point.h"

class DragPictures;
class MyGesture_DragAndCopy;
class TmpTween;

class MyGame_DragSamePicToBox : public MyGameFrame {
public:
    // How long a placed picture takes to reach its slot, seconds.
    static constexpr double kToSlotSeconds = 0.5;

    static std::shared_ptr<MyGame_DragSamePicToBox> create(int mission);
    ~MyGame_DragSamePicToBox() override;
    std::string_view className() const override { return "MyGame_DragSamePicToBox"; }

    std::shared_ptr<pf::gpu::DisplayObject> picture(int index) const;
    // Box N (from 1): its wrapper, its filled count and its slot count.
    std::shared_ptr<pf::gpu::DisplayObjectContainer> box(int n) const;
    int filled(int n) const;
    int slots(int n) const;
    bool completed() const { return completed_; }

protected:
    double windowFitMode() const override { return 4; }
    Fit fitMode() const override { return Fit::Window; }
    void setup() override;
    void destroyGame() override;

private:
    MyGame_DragSamePicToBox() = default;
    void onStarted(int index, MyGesture_DragAndCopy& gesture);
    void onDropped(int index, MyGesture_DragAndCopy& gesture);
    void checkWin(const pf::gpu::Point& c);

    struct Box {
        std::shared_ptr<pf::gpu::DisplayObjectContainer> wrapper;
        std::vector<std::shared_ptr<pf::gpu::DisplayObject>> slots;
        int filled = 0;
    };
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> pictures_;
    std::vector<Box> boxes_;
    std::unique_ptr<DragPictures> drags_;
    std::vector<std::shared_ptr<TmpTween>> moves_;
    bool completed_ = false;
};
