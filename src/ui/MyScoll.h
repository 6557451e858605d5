#pragma once
// MyScoll: a scroll bar drawn in a bundle: a track ("_back", which also gives
// the axis: horizontal when wider than high), a thumb ("_滑块", a sprite) and
// optionally the stretch the thumb travels in ("_区域"). In display mode a
// scrolling list sets it up at every measure (`init`) and reports its scroll
// distance after every position change (`changeNow`); the bar hides while the
// content (nearly) fits the view. In drive mode (`initLayer`) it follows a
// layer every frame by itself, and dragging or tapping the bar moves the layer.
//
// A thumb whose symbol begins with "s9_" takes the visible share as its
// length. In drive mode there is no visible length; a scaled thumb keeps the
// length it was drawn with there.
#include <memory>
#include <string_view>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/EventDispatcher.h"
#include "platform/gpu/Sprite.h"

class MainManagerOne;
class MyMouseEventGpu;

class MyScoll : public pf::gpu::Sprite, public IDestroyable {
public:
    // A bar is full, and hidden, from this visible share on.
    static constexpr double kFullShare = 0.95;

    static std::shared_ptr<MyScoll> create(const std::shared_ptr<pf::gpu::Sprite>& bar);
    ~MyScoll() override;

    void init(double all, double can);
    void changeNow(double now);
    void initLayer(const std::shared_ptr<pf::gpu::DisplayObject>& layer, bool horizontal, int min, int max);
    void autoRemove();
    void destroyF() override;

    bool isFull() const;
    bool isXside = false;
    bool canScale = false;
    double sMain = 1;
    double min = 0, max = 0;
    double AllNum = 0, CanNum = 0, NowNum = 0;
    int layerMin = 0, layerMax = 0;
    const std::shared_ptr<pf::gpu::DisplayObject>& thumb() const { return Mc_slide; }

    std::string_view className() const override { return "MyScoll"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    MyScoll() = default;
    void computeRange();
    void follow();
    void onDrive(const pf::Value& record);
    void driveTo(double stageX, double stageY);
    double axisPos(const pf::gpu::DisplayObject& o) const { return isXside ? o.x() : o.y(); }
    double axisLen(const pf::gpu::DisplayObject& o) const { return isXside ? o.width() : o.height(); }

    std::shared_ptr<pf::gpu::Sprite> spr_;
    std::shared_ptr<pf::gpu::DisplayObject> Mc_slide, Img_back, Mc_Area;
    std::weak_ptr<pf::gpu::DisplayObject> Layer;
    std::unique_ptr<MainManagerOne> mmo;
    std::shared_ptr<MyMouseEventGpu> mme;
    pf::Fn followFn_;
    pf::gpu::EventListenerId removedListener_{};
    bool autoRemoving_ = false;
    bool destroyed_ = false;
};
