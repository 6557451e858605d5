#pragma once
// MyGame_GameFindpic: the game of the kind "找出目标". Things are hidden in
// the picture: every direct child of the mission sprite that is a bundle
// image or frame clip whose link name holds "_圆圈" is a target, hidden at
// the start. A tap inside a hidden target's rectangle (edges included)
// shows it and counts it, spoken with the record's "数字音频" when it names
// a sound for that count; any other tap is wrong. The optional counter
// "计数" of the mission sprite and the prompt bar "spr_ui_find" of
// "SWF_GameMain" show the count.
//
// With 数据.开场 the opening clip "mc_动画" of "SWF_donghua_21ti" shows the
// choices ("img_选择01" to "img_选择05" of the mission bundle) first; taps
// wait for its end, when "mc1" to "mc5" pop in. A mission sprite without a
// target, or an opening without its clip or choices, does not start.
#include <memory>
#include <vector>

#include "lesson/MyGameFrame.h"
#include "platform/gpu/Point.h"

class MyEffect_WindowAppear_Scale;
class MyMouseEventGpu;
class MySoundManagerOne;
class MyViewAllCompsController;

class MyGame_GameFindpic : public MyGameFrame {
public:
    static constexpr const char* kIntroSwf = "SWF_donghua_21ti";
    static constexpr int kChoices = 5;

    static std::shared_ptr<MyGame_GameFindpic> create(int mission);
    ~MyGame_GameFindpic() override;
    std::string_view className() const override { return "MyGame_GameFindpic"; }

    const std::vector<std::shared_ptr<pf::gpu::DisplayObject>>& targets() const { return targets_; }
    int found() const { return found_; }
    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& promptBar() const { return bar_; }
    bool introRunning() const { return introRunning_; }

protected:
    Fit fitMode() const override { return Fit::Window; }
    double windowFitMode() const override;
    std::string missingSpriteAlert() const override { return swfName() + "中缺少spr_mission"; }
    void beforeFit() override;
    void setup() override;
    void destroyGame() override;

private:
    MyGame_GameFindpic() = default;
    void onTap(const pf::gpu::Point& p);
    void playIntro();

    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> targets_;
    std::vector<std::string> numberSounds_;
    int found_ = 0;
    bool done_ = false;
    bool introRunning_ = false;
    std::shared_ptr<MyViewAllCompsController> counter_;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> bar_;
    std::shared_ptr<MyViewAllCompsController> barAc_;
    std::shared_ptr<MyMouseEventGpu> tracker_;
    std::unique_ptr<MySoundManagerOne> sounds_;
    std::shared_ptr<pf::gpu::DisplayObject> intro_;
    std::vector<std::shared_ptr<MyEffect_WindowAppear_Scale>> popIns_;
};
