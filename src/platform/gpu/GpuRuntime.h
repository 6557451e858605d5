#pragma once
// The runtime object of the GPU layer: it owns the drawing context, the
// stage, the root object, the animation clock and the touch processor, and
// it drives them from the process's frame loop (pf::Runtime).
//
// Each frame of the process:
//   Input       SDL's events: mouse and touches are queued for the touch
//               processor; window events (close, minimise) go to pf::Runtime.
//   ...         the rest of the process's phases (network, timers, the
//               framework's enter-frame) run.
//   AfterFrame  the GPU layer's own frame, in this order:
//               1. a lost or disposed context that is to be rebuilt is made
//                  anew, textures are restored, "context3DCreate" is sent;
//               2. the root is made once the context is ready (the first
//                  frame after start-up), then "rootCreated" is sent;
//               3. while started: queued touches become touch events, the
//                  stage sends "enterFrame" to every listening display
//                  object, the animation clock advances (seconds since the
//                  last frame);
//               4. while rendering: the stage is drawn and shown, unless
//                  nothing changed since the last drawn frame and skipping
//                  unchanged frames is on.
//
// Headless runs (pf::Runtime's headless flag) use SDL's offscreen video
// driver: a real OpenGL ES context through Mesa, so frames can be read back
// and written as PNG files.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/gpu/EventDispatcher.h"
#include "platform/gpu/Rectangle.h"
#include "platform/runtime/Runtime.h"

union SDL_Event;

namespace pf::gpu {

class BitmapData;
class DisplayObject;
class Juggler;
class Painter;
class RenderContext;
class Stage;
class TouchProcessor;

class GpuRuntime : public EventDispatcher {
public:
    using RootFactory = std::function<std::shared_ptr<DisplayObject>()>;

    struct Options {
        // Design size of the stage in points.
        double stageWidth = 1280;
        double stageHeight = 640;
        // Where the stage shows in the window, in window pixels; empty means
        // the whole window.
        Rectangle viewPort{};
        // Window (device) size in pixels; 0 takes the view port's size.
        int windowWidth = 0;
        int windowHeight = 0;
        std::string profile = "auto";
        std::string title = "Ziver";
        std::uint32_t stageColor = 0x000000;
        bool skipUnchangedFrames = true;
        bool multitouch = true;
        bool resizable = false;
    };

    // Makes the window and context at once (headless as the runtime says);
    // the root follows in the first frame. Check isValid() for failure.
    GpuRuntime(pf::Runtime& runtime, RootFactory rootFactory, Options options);
    ~GpuRuntime() override;

    // The most recently made runtime that is not disposed, or null.
    static GpuRuntime* current();

    bool isValid() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // ----- running -----
    void start();
    // Stops advancing; with `suspendRendering` also stops drawing.
    void stop(bool suspendRendering = false);
    bool isStarted() const { return started_; }
    bool isRendering() const { return rendering_; }
    bool skipUnchangedFrames() const { return skipUnchanged_; }
    void setSkipUnchangedFrames(bool v) { skipUnchanged_ = v; }
    // Draws at most one frame in `frames` (1, the default: every frame that
    // changed). A headless run that reads its frames back only at chosen
    // moments (drawToBitmap always draws) spends less on drawing with a
    // larger one, while a fault in drawing still shows within a few frames.
    int drawInterval() const { return drawInterval_; }
    void setDrawInterval(int frames) { drawInterval_ = frames < 1 ? 1 : frames; }

    // ----- the tree -----
    Stage& stage() { return *stage_; }
    const std::shared_ptr<Stage>& sharedStage() const { return stage_; }
    const std::shared_ptr<DisplayObject>& root() const { return root_; }
    // Takes the root off the stage and makes the next one with `factory` in
    // the next frame (none when empty). A module that brings its own root
    // to the host's runtime uses it, and gives the root back when it goes.
    void replaceRoot(RootFactory factory);
    Juggler& juggler() { return *juggler_; }
    TouchProcessor& touchProcessor() { return *touches_; }

    // ----- geometry -----
    const Rectangle& viewPort() const { return viewPort_; }
    void setViewPort(const Rectangle& rect);
    // Window pixels per stage point along x.
    double contentScaleFactor() const;
    int windowWidth() const;
    int windowHeight() const;
    // Turns a window pixel position into stage points.
    Point windowToStage(double x, double y) const;

    // ----- drawing context -----
    RenderContext* context() const { return context_.get(); }
    Painter* painter() const { return painter_.get(); }
    // "Disposed" while there is no GL context.
    std::string driverInfo() const;
    const std::string& profile() const;
    bool hasContext() const;
    // Throws the GL context away, as a phone does when it loses it:
    // "contextLost" now, a new context and restored textures in the next
    // frame.
    void simulateContextLoss();
    // Clears, shows and disposes the context; with `recreate` a new one
    // follows in the next frame, without it only requestContext brings one.
    void disposeContext(bool recreate);
    // Asks for a new context with the profile ("auto" allowed), made in the
    // next frame.
    void requestContext(const std::string& profile);
    // The anti-aliasing level of the drawn frames (0: none; 2, 4, 8, 16:
    // samples per pixel asked for). Kept across lost contexts; the next
    // drawn frame uses it (see Painter for how it is done).
    int antiAliasing() const { return antiAliasing_; }
    void setAntiAliasing(int level);

    // ----- layers above -----
    // Draws after the stage in every drawn frame, with the painter still in
    // the stage's frame (the classic display list draws itself so); empty
    // removes it. Whatever it shows must touch the RedrawTracker on change.
    using OverlayDrawer = std::function<void(Painter&)>;
    void setOverlayDrawer(OverlayDrawer drawer) { overlay_ = std::move(drawer); }
    // The drawing surface can be hidden (the video plane beneath it then
    // shows): a hidden surface draws the window black, then the plane
    // drawer in window pixels (painter frame: the whole window, one point a
    // pixel), then the overlay in the stage's frame; the stage is not drawn.
    using PlaneDrawer = std::function<void(Painter&)>;
    void setPlaneDrawer(PlaneDrawer drawer) { plane_ = std::move(drawer); }
    void setSurfaceVisible(bool visible);
    bool surfaceVisible() const { return surfaceVisible_; }
    // Sees each window event polled in the Input phase before the GPU layer
    // handles it (keys, wheel and the right button are not the GPU layer's).
    using EventObserver = std::function<void(const SDL_Event&)>;
    void setEventObserver(EventObserver observer) { eventObserver_ = std::move(observer); }

    // ----- frames -----
    // One frame of the GPU layer (steps 1 to 4 above) after `seconds`.
    void nextFrame(double seconds);
    void advanceTime(double seconds);
    // Draws when needed (or always with `force`); false when nothing was drawn.
    bool render(bool force = false);
    // Draws the stage now and reads the view port back (clipped to the
    // window); null without a context.
    std::shared_ptr<BitmapData> drawToBitmap();
    // Draw calls of the last drawn frame, and how many frames were drawn.
    int lastDrawCount() const { return lastDrawCount_; }
    std::uint64_t framesDrawn() const { return framesDrawn_; }

    // Ends everything: root and stage are disposed, the window closes, the
    // driver text becomes "Disposed". Later calls do nothing.
    void dispose();
    bool isDisposed() const { return disposed_; }

    std::string_view className() const override { return "GpuRuntime"; }

private:
    void pollInput();
    void restoreContext();
    void createRoot();
    void forgetContext();
    // Draws the stage and the overlay into the back buffer, not yet shown.
    void drawFrame();

    pf::Runtime& runtime_;
    RootFactory rootFactory_;
    Options options_;
    std::string error_;
    std::unique_ptr<RenderContext> context_;
    std::unique_ptr<Painter> painter_;
    std::shared_ptr<Stage> stage_;
    std::shared_ptr<DisplayObject> root_;
    std::unique_ptr<Juggler> juggler_;
    std::unique_ptr<TouchProcessor> touches_;
    Rectangle viewPort_;
    OverlayDrawer overlay_;
    PlaneDrawer plane_;
    bool surfaceVisible_ = true;
    EventObserver eventObserver_;
    pf::HookId inputHook_{};
    pf::HookId frameHook_{};
    double lastFrameTime_ = -1;
    bool started_ = false;
    bool rendering_ = true;
    bool skipUnchanged_ = true;
    int drawInterval_ = 1;
    int framesSinceDrawn_ = 0;
    bool disposed_ = false;
    bool contextWanted_ = false;
    std::string wantedProfile_;
    bool mouseDown_ = false;
    std::uint64_t lastDrawnChange_ = 0;
    std::uint64_t framesDrawn_ = 0;
    int lastDrawCount_ = 0;
    int antiAliasing_ = 0;
};

}  // namespace pf::gpu
