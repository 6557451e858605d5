#pragma once
// KWorldContent: the scene's content container (`kwc`), which the camera
// moves and scales. Every move hands the camera offset to the background
// groups, which place their layers by their parallax, and sends
// "cameraMove"; a vertical move past the camera's lowest normal position
// also raises the plain children (texts, what scripts append) and tells
// the groups how far it went. The raw position (`superX`, `superY`)
// changes without parallax or event: the camera's re-pivot uses it.
#include <limits>

#include "platform/dyn/Members.h"
#include "platform/gpu/Sprite.h"

class KWorld;

class KWorldContent : public pf::gpu::Sprite {
public:
    static constexpr std::string_view EVENT_CAMERA_MOVE = "cameraMove";

    explicit KWorldContent(KWorld* scene);
    ~KWorldContent() override;

    // Moves with parallax and "cameraMove"; nothing for an unchanged value
    // or once the scene is gone.
    void setX(double v);
    void setY(double v);
    // Rescales the groups' parallax, then the container; no event.
    void setScaleX(double v);
    void setScaleY(double v) { pf::gpu::Sprite::setScaleY(v); }
    double superX() const { return pf::gpu::Sprite::x(); }
    double superY() const { return pf::gpu::Sprite::y(); }
    void superX(double v) { pf::gpu::Sprite::setX(v); }
    void superY(double v) { pf::gpu::Sprite::setY(v); }
    void shakeY(double v);
    // The camera's allowed range: keeps down as maxD; the first call fixes
    // how far the stage reaches below the view.
    void cameraUpdate(double left, double right, double up, double down);

    double floorScale = 0;
    double maxD() const { return maxD_; }
    double srcOverHeight() const { return srcOverHeight_; }
    double otherY() const { return setOtherY_; }
    void forgetScene() { scene_ = nullptr; }
    void dispose() override;

    std::string_view className() const override { return "KWorldContent"; }
    static const pf::Members<KWorldContent>& members();
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    // Whether the child takes the container's vertical offsets (neither a
    // group nor a floor layer nor the touch quad).
    static bool takesOffset(const pf::gpu::DisplayObject& child);
    void placeOthers();

    KWorld* scene_;
    double maxD_ = 0;
    double srcOverHeight_ = std::numeric_limits<double>::quiet_NaN();
    double setOtherY_ = 0;
    double shakeY_ = 0;
};
