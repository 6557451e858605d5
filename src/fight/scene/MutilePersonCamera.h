#pragma once
// MutilePersonCamera: the scene's follow camera (`KWorld::followDisplay`).
// It follows one display, or several at once, and on every refresh
// chooses the scene point for the centre of the view and, for several,
// the zoom that keeps them on screen with the main display always inside;
// the scene camera then eases there. It has no motion of its own and is
// never shown: its point (`x`, `y`) stands for the centre of the action.
//
// The followed displays are named weakly: a display that went away is
// passed over until it is removed.
#include <limits>
#include <memory>
#include <vector>

#include "platform/dyn/Members.h"
#include "platform/gpu/EventDispatcher.h"

namespace pf::gpu {
class DisplayObject;
class Tween;
}
class KWorld;
class KGameSprite;

class MutilePersonCamera : public pf::gpu::EventDispatcher {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    static constexpr std::string_view EVENT_MOVE = "kmove_camera";
    static constexpr std::string_view EVENT_MODIFY_CAMERA_NUM = "EVENT_MODIFY_CAMERA_NUM";

    explicit MutilePersonCamera(KWorld* scene);
    ~MutilePersonCamera() override;

    // tween > 0: the follow speed ramps from 0.01 to followSpeed over tween
    // seconds (linear, on the animation clock).
    void addDisplayObject(const std::shared_ptr<pf::gpu::DisplayObject>& d, double followSpeed = 0.2,
                          bool isSetDefault = false, double tween = 2);
    // How many displays are left.
    int removeDisplayObjec(const pf::gpu::DisplayObject* d);
    // Release records {kg, isMainFollow} of the game sprites, last
    // followed first.
    pf::Value removeAllFollowCameraDisplay();
    void flushCamera();
    bool getIsMainFollow(const pf::gpu::DisplayObject* d) const;
    int getCameraNum() const { return static_cast<int>(disV_.size()); }
    std::shared_ptr<pf::gpu::DisplayObject> mainDisplay() const { return followDisplay_.lock(); }
    bool isCameraModify() const;
    bool isFollowCamera() const;
    bool stopCameraScale = false;
    double x() const { return x_; }
    double y() const { return y_; }
    double followSpeed() const { return followSpeed_; }
    bool isDispose() const { return isDispose_; }
    void dispose();

    std::string_view className() const override { return "MutilePersonCamera"; }
    static const pf::Members<MutilePersonCamera>& members();
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    void stopSpeedTween();
    KGameSprite* mainSprite() const;

    KWorld* scene_;
    std::vector<std::weak_ptr<pf::gpu::DisplayObject>> disV_;
    std::weak_ptr<pf::gpu::DisplayObject> followDisplay_;
    double x_ = 0, y_ = 0;
    double checkW_ = 0;
    double followSpeed_ = 0.2;
    std::shared_ptr<pf::gpu::Tween> speedTween_;
    std::shared_ptr<pf::Host> speedRecord_;
    bool isDispose_ = false;
};
