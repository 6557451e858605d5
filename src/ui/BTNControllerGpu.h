#pragma once
// BTNControllerGpu: a list of display objects on one layer (the items) that
// act as buttons by index, with one pointer tracker on the layer instead of
// one per item. It reports press, release and click by index, shows the
// pressed item on frame 2, lets a press slide from item to item
// (`needSlideAndSelect`), cancels a press on a drag where sliding is not
// wanted (`needSlide` false), reports taps that hit no item, and can keep
// presses from reaching the layer's ancestors (`冒泡方式`).
//
// Items are hit by the bounds they had, in their own space, when the
// controller was made: a point strictly inside (edges miss), on an item whose
// own visibility is on. Scrolling lists, select groups, alerts and the avatar
// choice use it; owners that rebuild their items make a new controller.
//
// Callbacks are functions or objects answering `runWith`; each may destroy
// the controller, which stops at once.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Rectangle.h"

namespace pf::gpu {
class DisplayObject;
class DisplayObjectContainer;
}  // namespace pf::gpu
class MyMouseEventGpu;

class BTNControllerGpu : public pf::Host, public IDestroyable {
public:
    static constexpr std::string_view 冒泡_禁止 = "禁止";
    static constexpr std::string_view 冒泡_触发禁止 = "触发禁止";
    static constexpr unsigned kFrameNormal = 1;
    static constexpr unsigned kFramePressed = 2;

    using Items = std::vector<std::shared_ptr<pf::gpu::DisplayObject>>;

    // Null entries of `items` keep their index without an item.
    static std::shared_ptr<BTNControllerGpu> create(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& layer,
                                                    const Items& items, const pf::Value& fClick,
                                                    const pf::Value& fDown = pf::Value::null(),
                                                    const pf::Value& fUp = pf::Value::null(),
                                                    const pf::Value& fNone = pf::Value::null());
    // The same over a script list of items.
    static Items itemsOf(const pf::Value& list);
    ~BTNControllerGpu() override;
    BTNControllerGpu(const BTNControllerGpu&) = delete;
    BTNControllerGpu& operator=(const BTNControllerGpu&) = delete;

    int now = -1;
    // Null, "禁止" or "触发禁止"; either mode keeps a press on an item that has
    // a press callback from the layer's ancestors.
    std::optional<std::string> 冒泡方式;
    int Min滑动距离 = 2;
    bool needSlide = true;
    bool needSlideAndSelect = true;
    bool autoClear = false;
    bool autoChangeFrame = true;
    Items Arr_tar;
    // Per item: its own frame setter, or null.
    std::vector<pf::Value> Arr_Fun;

    // The index of the item under a stage point, or -1.
    int checkGlobalMouseIn(double x, double y) const;
    // Sets the pause and cancels an active press (false only cancels).
    void pauseF(bool paused);
    void removeIndex(int n);
    void setVisible(bool visible);
    void setValue(std::string_view name, const pf::Value& value) { setProperty(name, value); }
    pf::Value getValue(std::string_view name) const { return getProperty(name); }
    void destroyF() override;

    // The press state: 0 none, 1 active, 2 or more slid off its item.
    int pressState() const { return down_; }
    bool paused() const { return pause_; }

    std::string_view className() const override { return "BTNControllerGpu"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    BTNControllerGpu() = default;

    void onPress();
    void onDrag(const pf::Value& record);
    void onRelease();
    void onClick();
    void changeFrame(int index, unsigned frame);
    // Runs a callback with the index; false when that destroyed the controller.
    bool run(const pf::Value& f, int index);
    bool has(int index) const;

    std::shared_ptr<pf::gpu::DisplayObjectContainer> layer_;
    std::shared_ptr<MyMouseEventGpu> mme_;
    pf::Value funClick_, funDown_, funUp_, funClickNone_;
    std::vector<pf::gpu::Rectangle> Arr_rec;
    int down_ = 0;
    bool pause_ = false;
    int startX_ = 0, startY_ = 0;
    // A release was seen and its click has not come (yet): when the end of
    // the gesture follows without a click, the gesture was a drag.
    bool awaitingClick_ = false;
    bool destroyed_ = false;
};
