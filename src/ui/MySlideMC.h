#pragma once
// MySlideMC: the kinetic list of the GPU layer. A content layer shows through
// a rectangular mask; the user drags it along one or both axes, a released
// drag goes on as a decelerating flick (the frame tween's "xy" flick), the
// content may overshoot its bounds and spring back (or stops hard at them),
// items outside the view are hidden (neither drawn nor hit, never created or
// destroyed while scrolling), taps on items become index callbacks, split
// lines can stand between rows, the window's wheel scrolls in fixed steps,
// and an optional scroll bar follows.
//
// Positions: `maxX`/`maxY` is the start edge (the layer position at which the
// content's start stands at the view's start), `minX`/`minY` the end edge,
// always at most the start edge. Drag steps and flick speeds are stage pixels
// applied to the layer's position as they are.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Rectangle.h"
#include "platform/gpu/Sprite.h"

class BTNControllerGpu;
class MyMouseEventGpu;
class MyScoll;

class MySlideMC : public pf::gpu::Sprite, public IDestroyable {
public:
    using Items = std::vector<std::shared_ptr<pf::gpu::DisplayObject>>;
    // Steps of the mouse wheel, stage pixels.
    static constexpr double kWheelStep = 50;
    // Where onSlideToOne brings an item, from the view's start.
    static constexpr double kSlideToInset = 20;
    // Edge mode "max": the far edge may come up to this far from the view's start.
    static constexpr double kMaxModeReach = 100;

    static std::shared_ptr<MySlideMC> create(const std::shared_ptr<pf::gpu::Sprite>& layer, bool canX, bool canY,
                                             const pf::gpu::Rectangle& rec, std::string showType = "mid",
                                             bool canOut = true);
    ~MySlideMC() override;

    // "rec", "按钮集", "按钮集2", "按钮集自动清理", "透明图", "移动事件", "down事件",
    // "x滑动", "y滑动", "回弹", "底层", "点击事件", "暂停", "滑动条", "改变x", "改变y",
    // "控制元件", "停止冒泡", "自动销毁", "分割线"; other keys are ignored.
    void setValue(std::string_view key, const pf::Value& value = pf::Value::null());
    // The item set of C++ owners: the same as "按钮集" with a list made of them.
    void setItems(const Items& items, const pf::Value& onItemClick, const pf::Value& clickValue = pf::Value());
    void addedToStageF();
    void checkMINXY();
    void rejuseSize();
    void onStopSlide();
    void pause(bool on);
    void onSlideToOne(int index);
    void onCheckVisible();
    void removeAt(int index, bool destroyItem = false);
    void moveAllOnes(int dx, int dy, int start);
    void addMouseRollController();
    // The tracker's slide records: "移动" steps and the "滑动" release.
    void slideF(const pf::Value& record);
    pf::gpu::Rectangle getNowShowArea() const;
    std::shared_ptr<pf::gpu::DisplayObject> getNowFirstOne() const;
    pf::Value getValue(std::string_view name) const { return getProperty(name); }
    void destroyF() override;

    std::shared_ptr<pf::gpu::Sprite> Layer;
    pf::gpu::Rectangle showRec;
    std::string ST = "mid";
    bool canGoOut = true;
    bool canX = false, canY = false;
    int maxX = 0, maxY = 0, minX = 0, minY = 0;
    Items Arr_one;
    int numOneRow = 1;
    int w0 = 0, h0 = 0;
    bool isDefaultOne = false;
    bool busy = false;
    bool noSlide = false;
    bool autoClearLayer = true;
    int nowFirstIndex = 0;
    pf::Value FunBottom, FunTop, FunStop;
    std::shared_ptr<BTNControllerGpu> BC, BC2;
    std::shared_ptr<MyScoll> Scroll;
    const std::shared_ptr<MyMouseEventGpu>& tracker() const { return MME; }
    const std::vector<std::shared_ptr<pf::gpu::DisplayObject>>& splitLines() const { return Arr_SplitLines; }
    // Items currently shown (visible).
    int visibleItemCount() const;

    std::string_view className() const override { return "MySlideMC"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    MySlideMC() = default;
    void setItemSet(const pf::Value& list, const Items& items, const pf::Value& onItemClick,
                    const pf::Value& clickValue);
    void destroyItems();
    void makeController();
    void drawSplitLines();
    void dragStep(double dx, double dy);
    void release(double vx, double vy);
    void xyChange();
    void onTStop();
    void clickBtn(int i);
    void clickBtn2(int i);
    void clickNoneF(const pf::Value& point);
    void setScroll(const std::shared_ptr<MyScoll>& bar);
    void moveTo(bool xAxis, double v);
    double itemHeight(const pf::gpu::DisplayObject& item) const;
    pf::Value self() { return pf::Value(shared_from_this()); }

    std::shared_ptr<MyMouseEventGpu> MME;
    std::shared_ptr<pf::gpu::DisplayObject> MC_Control;
    std::shared_ptr<pf::gpu::DisplayObject> imgTouming;
    std::shared_ptr<pf::gpu::DisplayObject> Canv;
    pf::Value arrOneList_;  // the owner's list, whose identity decides whether items are kept
    pf::Value Fun_clickBtn, Fun_clickValue, Fun_clickBtn2;
    pf::Value Fun_click, Fun_move, Fun_down;
    bool needSplitLine = false;
    pf::Value infoSplitLine;
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> Arr_SplitLines;
    bool measured_ = false;
    bool destroyed_ = false;
};
