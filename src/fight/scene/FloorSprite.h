#pragma once
// FloorSprite: a layer of the scene that stands on its floor: the floor,
// shadow, walking-line and top layers. Its y is its own (the zoom pulse's
// pivot compensation plus the shake offset), so the content container's
// vertical parallax never moves it; layers made with isNoShake (the
// walking lines) also ignore the shake.
#include <limits>
#include <string_view>

#include "platform/dyn/Members.h"
#include "platform/gpu/Sprite.h"

class FloorSprite : public pf::gpu::Sprite {
public:
    explicit FloorSprite(bool isNoShake = false);
    ~FloorSprite() override;

    const bool isNoShake;
    double py() const { return py_; }
    double shakeOffset() const { return s_y_; }
    void shakeY(double v);
    // The zoom pulse: the layer scales to num about the followed sprite
    // and the middle of the stage, and returns to 1 after time ms. Only on
    // the stage; a smaller pulse than the running one is ignored.
    void setScale(double num, double time);
    void dispose() override;

    std::string_view className() const override { return "FloorSprite"; }
    static const pf::Members<FloorSprite>& members();
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    void place();
    double py_ = 0;
    double s_y_ = 0;
    double delayBack_ = 0;
};
