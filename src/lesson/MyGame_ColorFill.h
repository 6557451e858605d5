#pragma once
// MyGame_ColorFill: the game of the kind "填色". The child picks a colour
// from the swatches ("color_RRGGBB...") and taps the parts of the picture
// ("fill_...", each a `FillItem`) to colour them. The parts named
// "fill_tar..." must all be coloured; the others take colour and never
// count. With 数据.sameColor the parts of one group (the character after
// "fill_tar") must also end in one colour: the group's first part in child
// order gives it. The picture is the mission sprite's own "spr_mission",
// or the mission sprite. It sends "课程开始" once its picture is up, so the
// host speaks the task as it does for every other kind (a child who cannot
// read the title is told what to colour), and no step events: only
// "课程完成" when the picture is done. It needs a swatch and a part.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lesson/MyGameFrame.h"

class FillItem;
class MyMouseEventGpu;

class MyGame_ColorFill : public MyGameFrame {
public:
    // How much a chosen swatch grows.
    static constexpr double kChosenGrowth = 0.1;
    static constexpr double kGlowBlur = 3;

    // A swatch and the colour its name gives.
    struct ColorItem {
        std::shared_ptr<pf::gpu::DisplayObject> view;
        std::uint32_t color = 0;
    };

    static std::shared_ptr<MyGame_ColorFill> create(int mission);
    ~MyGame_ColorFill() override;
    std::string_view className() const override { return "MyGame_ColorFill"; }

    // The colour of a swatch name: the hexadecimal digits after "color_".
    static std::uint32_t swatchColor(const std::string& name);

    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& fillArea() const { return area_; }
    const std::vector<std::shared_ptr<FillItem>>& items() const { return items_; }
    const std::vector<ColorItem>& swatches() const { return swatches_; }
    std::optional<std::size_t> chosen() const { return chosen_; }
    bool done() const { return done_; }

    void chooseSwatch(std::size_t index);
    void tapItem(std::size_t index);

protected:
    std::string missingSpriteAlert() const override { return swfName() + "里没有找到spr_mission"; }
    void setup() override;
    void destroyGame() override;

private:
    MyGame_ColorFill() = default;
    bool solved() const;
    bool isTarget(std::size_t index) const;

    std::shared_ptr<pf::gpu::DisplayObjectContainer> area_;
    std::vector<std::shared_ptr<FillItem>> items_;
    std::vector<ColorItem> swatches_;
    std::vector<std::shared_ptr<MyMouseEventGpu>> trackers_;
    std::optional<std::size_t> chosen_;
    std::set<std::size_t> filledTargets_;
    bool sameColor_ = false;
    bool done_ = false;
};
