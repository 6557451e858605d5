#pragma once
// CameraLogic: the scene camera. It brings the content container to a
// target position and scale on the display layer's animation clock, by
// easing (a share of the remaining distance per clock advance: moves by
// `moveSpeed` in every advance, zooms by `cameraTime` per sixtieth of a
// second elapsed) or in a counted number of equal steps (one per advance),
// and it keeps the container inside the limits that let the view show
// nothing outside the scene's content rectangle:
//
//     horizontally  [-sleft, -sleft + stageWidth]
//     vertically    [-stageUp, stageDown]           (scene coordinates)
//
// The scene (KWorld) turns requests in scene coordinates into container
// targets; this class only knows the container. Events: "cameraScale"
// after every advance with a zoom pending, "EVENT_CAMERA_FIN" when every
// target is reached.
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "platform/dyn/Members.h"
#include "platform/gpu/Animatable.h"
#include "platform/gpu/EventDispatcher.h"
#include "platform/gpu/Point.h"

class KWorldContent;
class KWorld;

class CameraLogic : public pf::gpu::EventDispatcher, public pf::gpu::Animatable {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    static constexpr std::string_view EVENT_CAMERA_SCALE = "cameraScale";
    static constexpr std::string_view EVENT_CAMERA_FIN = "EVENT_CAMERA_FIN";
    // Camera durations count in sixtieths of a second: steps = ms / 1000 × 60.
    static constexpr double kStepsPerSecond = 60;
    // A clock advance counts at most this long, so a stall does not make a zoom jump.
    static constexpr double kMaxAdvanceSeconds = 0.5;
    // Eased moves stop within this many pixels, eased zooms within this much scale.
    static constexpr double kMoveRest = 0.01;
    static constexpr double kScaleRest = 0.001;
    // One wheel notch of the drag mode changes the scale by this much.
    static constexpr double kWheelStep = 0.05;

    using CameraUpdate = std::function<void(double maxLeft, double maxRight, double maxUp, double maxDown)>;

    static std::shared_ptr<CameraLogic> create(KWorldContent* d);
    explicit CameraLogic(KWorldContent* d);
    ~CameraLogic() override;

    // Steps of a counted move or zoom of ms milliseconds (at least 1).
    static int stepsOf(double ms);

    void moveTo(double x, double y, double moveSpeed = 0.2, double scale = NaN, double moveNum = 0);
    void cameraScale(double cs, double tx, double ty, double cameraTime = 0.05, double moveSpeed = 0.2,
                     double moveTime = NaN);
    void resize(double w, double h, double stageWidth, double stageHeight, double stageUp, double stageDown,
                CameraUpdate cameraUpdateFun);
    void updateMaxRightLeft(double left, double stageWidth);
    void cameraDeviation(double x = NaN, double y = NaN);

    // The pending container target (NaN at rest).
    double cameraX() const { return targetX; }
    double cameraY() const { return targetY; }
    // The view's centre, edges and size in scene coordinates.
    pf::gpu::Point cameraPoint();
    double left();
    double right();
    double top();
    double bottom();
    double cameraWidth();
    double cameraHeight();
    // Forgets the cached edges and size.
    void cameraMove();

    void advanceTime(double seconds) override;
    void stop();
    // The drag mode: a touch on the container drags it; with a scene, a
    // wheel notch (wheel) zooms about the point under the pointer.
    void touchStart(KWorld* scene = nullptr);
    void wheel(double delta, double stageX, double stageY);
    void dispose();

    // ----- state (public: the scene and its helpers read it) -----
    double targetX = NaN, targetY = NaN;
    double moveSpeed = 0.2;
    double speedX = NaN, speedY = NaN;
    double targetScale = NaN;
    double speedS = NaN;
    double cameraTime = 0.05;
    double scaleToX = NaN, scaleToY = NaN;
    double scaleMoveSpeed = 0.2;
    double scaleMoveTime = NaN, startScaleMoveTime = NaN;
    double cdx = 0, cdy = 0;
    double _w = NaN, _h = NaN;
    double stageWidth = NaN, stageHeight = NaN, stageUp = 0, stageDown = NaN, sleft = 0;
    double maxLeft = NaN, maxRight = NaN, maxUp = NaN, maxDown = NaN;
    double minCameraScale = 0;
    double cameraScaleNum = 1;
    double parentAdvTime = NaN;
    double stageW = NaN, setageH = NaN;
    bool isOnClock() const { return onClock_; }
    KWorldContent* content() const { return d_; }

    std::string_view className() const override { return "CameraLogic"; }
    static const pf::Members<CameraLogic>& members();
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    void updateLimits();
    void completeZoom();
    void joinClock();
    void leaveClock();
    void dropCentre() { centre_.reset(); }
    void cacheEdges();

    KWorldContent* d_;
    CameraUpdate cameraUpdateFun_;
    bool onClock_ = false;
    std::optional<pf::gpu::Point> centre_;
    struct Edges {
        double left, right, top, bottom, width, height;
    };
    std::optional<Edges> edges_;
    // Drag mode.
    bool isBegin_ = false;
    int beginX_ = 0, beginY_ = 0, srcX_ = 0, srcY_ = 0;
    bool dragging_ = false;
    KWorld* wheelScene_ = nullptr;
};
