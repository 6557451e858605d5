#pragma once
// MyGame_DragToPoint: the game of the kind "拖动". The child drags pictures
// ("mc1", "mc2", ... of the mission area) onto their hidden target spots
// ("po1", "po2", ...); a picture without a spot is a decoy that fits
// nowhere. The drop counts where the finger is, strictly inside the spot;
// a placed picture jumps onto its spot at once, with the spot's scale.
// The mission area is the mission sprite's "combo_mission", or the sprite.
//
// 数据.不交换 present (any value but null) keeps the designed places, else
// the pictures trade places at random; 数据.滑动 present puts them in a list
// scrolling vertically inside the mission sprite's "_layer" rectangle,
// where a drag needs a pull of 5 px to the left first. The mission needs
// "mc1" and at least one picture with a spot.
#include <memory>
#include <vector>

#include "lesson/MyGameFrame.h"
#include "platform/gpu/Point.h"

class DragPictures;
class MyGesture_DragAndCopy;
class MySlideMC;

class MyGame_DragToPoint : public MyGameFrame {
public:
    // The list's leftward pull before a drag starts.
    static constexpr int kListDragNeedX = -5;

    static std::shared_ptr<MyGame_DragToPoint> create(int mission);
    ~MyGame_DragToPoint() override;
    std::string_view className() const override { return "MyGame_DragToPoint"; }

    // Picture N (from 1), its spot, and whether it is placed.
    std::shared_ptr<pf::gpu::DisplayObject> picture(int n) const;
    std::shared_ptr<pf::gpu::DisplayObject> target(int n) const;
    bool placed(int n) const;
    const std::shared_ptr<MySlideMC>& list() const { return list_; }

protected:
    void setup() override;
    void destroyGame() override;

private:
    MyGame_DragToPoint() = default;
    void onStarted(int n);
    void onDropped(int n, MyGesture_DragAndCopy& gesture, const pf::gpu::Point& finger);
    void checkWin(const pf::gpu::Point& point);

    struct Card {
        std::shared_ptr<pf::gpu::DisplayObject> picture;
        std::shared_ptr<pf::gpu::DisplayObject> target;
        pf::gpu::Point start;
        bool placed = false;
    };
    std::shared_ptr<pf::gpu::DisplayObjectContainer> area_;
    std::shared_ptr<pf::gpu::Sprite> layer_;
    std::vector<Card> cards_;
    std::unique_ptr<DragPictures> drags_;
    std::shared_ptr<MySlideMC> list_;
    bool won_ = false;
};
