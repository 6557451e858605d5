// The GPU layer's runtime object: context, stage, clock, input and frames.
#include "platform/gpu/GpuRuntime.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Painter.h"
#include "platform/gpu/RedrawTracker.h"
#include "platform/gpu/RenderContext.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/TouchProcessor.h"

namespace pf::gpu {

namespace {

// Live runtimes, newest last.
std::vector<GpuRuntime*>& liveRuntimes() {
    // A local static is built on first use, so it does not depend on the initialisation order of
    // other globals.
    static std::vector<GpuRuntime*> runtimes;
    return runtimes;
}

// Touch ids: 0 is the mouse, fingers count from 1.
constexpr int kMouseTouchId = 0;

// Folds the 64-bit finger id into 1 to 1000000, which keeps it clear of the mouse's 0 and within
// an int: finger 0 becomes 1, finger 999999 becomes 1000000.
int fingerTouchId(SDL_FingerID finger) { return 1 + static_cast<int>(static_cast<std::uint64_t>(finger) % 1000000); }

}  // namespace

GpuRuntime::GpuRuntime(pf::Runtime& runtime, RootFactory rootFactory, Options options)
    : runtime_(runtime), rootFactory_(std::move(rootFactory)), options_(std::move(options)) {
    skipUnchanged_ = options_.skipUnchangedFrames;
    stage_ = std::make_shared<Stage>(options_.stageWidth, options_.stageHeight, options_.stageColor);
    juggler_ = std::make_unique<Juggler>();
    touches_ = std::make_unique<TouchProcessor>(*stage_);
    touches_->setMultitouchEnabled(options_.multitouch);

    viewPort_ = options_.viewPort;
    // Without a given view port the stage fills the window, or its own size when no window size is
    // set.
    if (viewPort_.isEmpty()) {
        const double w = options_.windowWidth > 0 ? options_.windowWidth : options_.stageWidth;
        const double h = options_.windowHeight > 0 ? options_.windowHeight : options_.stageHeight;
        viewPort_ = Rectangle{0, 0, w, h};
    }
    RenderContext::Options ctx;
    ctx.headless = runtime_.isHeadless();
    ctx.width = options_.windowWidth > 0 ? options_.windowWidth : static_cast<int>(std::lround(viewPort_.width));
    ctx.height = options_.windowHeight > 0 ? options_.windowHeight : static_cast<int>(std::lround(viewPort_.height));
    ctx.title = options_.title;
    ctx.profile = options_.profile;
    ctx.resizable = options_.resizable;
    wantedProfile_ = options_.profile;
    // On failure the object stays usable for reading the error, but has no painter, no hooks and
    // no place among the live runtimes. Later methods therefore check the context first.
    context_ = RenderContext::create(ctx, error_);
    if (!context_) {
        if (error_.empty()) error_ = "no drawing context";
        return;
    }
    painter_ = std::make_unique<Painter>(*context_);
    painter_->setAntiAliasing(antiAliasing_);
    liveRuntimes().push_back(this);
    // Both hooks capture this object, so dispose must remove them before it goes away.
    inputHook_ = runtime_.addHook(pf::Phase::Input, [this] { pollInput(); });
    frameHook_ = runtime_.addHook(pf::Phase::AfterFrame, [this] {
        const double now = runtime_.frameTime();
        // Frame time is in milliseconds: 1000 then 1016 gives 0.016 seconds. The first frame has
        // no predecessor and counts as one nominal interval; a clock that runs backwards counts as
        // 0.
        const double seconds =
            lastFrameTime_ < 0 ? pf::Runtime::kFrameIntervalMs / 1000.0 : std::max(0.0, (now - lastFrameTime_) / 1000.0);
        lastFrameTime_ = now;
        nextFrame(seconds);
    });
}

GpuRuntime::~GpuRuntime() { dispose(); }

// The newest live runtime wins; once it is disposed, the one created before it is current again.
GpuRuntime* GpuRuntime::current() { return liveRuntimes().empty() ? nullptr : liveRuntimes().back(); }

void GpuRuntime::start() {
    if (disposed_) return;
    started_ = true;
    rendering_ = true;
    RedrawTracker::touch();
}

void GpuRuntime::stop(bool suspendRendering) {
    started_ = false;
    // Stopping halts time but goes on drawing, unless the caller suspends rendering as well.
    rendering_ = !suspendRendering;
}

void GpuRuntime::setViewPort(const Rectangle& rect) {
    if (rect.isEmpty()) return;
    viewPort_ = rect;
    RedrawTracker::touch();
}

double GpuRuntime::contentScaleFactor() const {
    return stage_->stageWidth() > 0 ? viewPort_.width / stage_->stageWidth() : 1.0;
}

int GpuRuntime::windowWidth() const { return context_ ? context_->windowWidth() : 0; }
int GpuRuntime::windowHeight() const { return context_ ? context_->windowHeight() : 0; }

Point GpuRuntime::windowToStage(double x, double y) const {
    // Window pixels to stage points: with a view port at x = 100, 800 wide, and a stage 400 wide,
    // x = 500 becomes (500 - 100) × 0.5 = 200.
    const double sx = viewPort_.width > 0 ? stage_->stageWidth() / viewPort_.width : 1;
    const double sy = viewPort_.height > 0 ? stage_->stageHeight() / viewPort_.height : 1;
    return Point{(x - viewPort_.x) * sx, (y - viewPort_.y) * sy};
}

// ----- context -----

bool GpuRuntime::hasContext() const { return context_ && context_->isValid(); }

std::string GpuRuntime::driverInfo() const { return hasContext() ? context_->driverInfo() : "Disposed"; }

const std::string& GpuRuntime::profile() const {
    static const std::string none;
    return context_ ? context_->profile() : none;
}

void GpuRuntime::forgetContext() {
    if (!hasContext()) return;
    // The painter and the textures' GL storage belong to this context, so they are let go while it
    // is current and before it is destroyed. The RenderContext object survives, and restoreContext
    // creates the new GL context in it. No event is sent here; that is left to the callers.
    context_->makeCurrent();
    painter_.reset();
    ConcreteTexture::forgetStorageOf(context_->generation());
    context_->disposeGlContext();
}

void GpuRuntime::simulateContextLoss() {
    if (!hasContext()) return;
    forgetContext();
    // Only marks the wish; the next nextFrame does the restoring, so listeners run while there is
    // no context.
    contextWanted_ = true;
    dispatchEventWith(Event::kContextLost);
}

void GpuRuntime::disposeContext(bool recreate) {
    if (hasContext()) {
        context_->makeCurrent();
        // Leaves the window black instead of showing the last picture.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        context_->present();
        forgetContext();
        dispatchEventWith(Event::kContextLost);
    }
    // With false, nothing is restored until requestContext or simulateContextLoss sets the flag.
    contextWanted_ = recreate;
}

void GpuRuntime::requestContext(const std::string& profile) {
    if (!context_ || disposed_) return;
    if (hasContext()) forgetContext();
    // The profile is remembered, and the new context is created by the next nextFrame.
    wantedProfile_ = profile.empty() ? "auto" : profile;
    contextWanted_ = true;
}

void GpuRuntime::restoreContext() {
    // Cleared before the attempt, so a failure is not repeated every frame; it takes another
    // request to try again.
    contextWanted_ = false;
    std::string error;
    if (!context_->createGlContext(wantedProfile_, error)) {
        error_ = error;
        return;
    }
    painter_ = std::make_unique<Painter>(*context_);
    painter_->setAntiAliasing(antiAliasing_);
    // Textures come back before the event goes out, so its listeners find them restored.
    ConcreteTexture::restoreAll();
    RedrawTracker::touch();
    dispatchEventWith(Event::kContextCreated);
}

// ----- frames -----

void GpuRuntime::createRoot() {
    // Called each frame while there is no root, so a factory that returns null is asked again on
    // the next one.
    if (root_ || !rootFactory_ || !hasContext()) return;
    root_ = rootFactory_();
    if (!root_) return;
    // Index 0 puts the root beneath children that are already on the stage.
    stage_->addChildAt(root_, 0);
    dispatchEventWith(Event::kRootCreated, false, pf::Value(root_));
}

void GpuRuntime::replaceRoot(RootFactory factory) {
    if (root_) {
        stage_->removeChild(root_.get());
        root_.reset();
    }
    // The next nextFrame builds the new root, since the old one is gone; an empty factory leaves
    // the stage without one.
    rootFactory_ = std::move(factory);
    RedrawTracker::touch();
}

void GpuRuntime::nextFrame(double seconds) {
    if (disposed_ || !context_) return;
    // The order matters: createRoot needs a context, and time advances before drawing so that the
    // frame shows the new state.
    if (contextWanted_ && !hasContext()) restoreContext();
    if (!root_) createRoot();
    if (started_) advanceTime(seconds);
    if (rendering_) {
        // The counter stops at the interval and returns to 0 only when something was drawn. With
        // an interval of 2, steady changes are drawn every second frame, while a change after a
        // quiet spell is drawn at once.
        if (framesSinceDrawn_ < drawInterval_) ++framesSinceDrawn_;
        if (framesSinceDrawn_ >= drawInterval_ && render(false)) framesSinceDrawn_ = 0;
    }
}

void GpuRuntime::advanceTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    if (hasContext()) context_->makeCurrent();
    // Queued touches go first, so their effects are in place when the stage and the juggler
    // advance.
    touches_->advanceTime(seconds);
    stage_->advanceTime(seconds);
    juggler_->advanceTime(seconds);
}

void GpuRuntime::setSurfaceVisible(bool visible) {
    if (surfaceVisible_ == visible) return;
    surfaceVisible_ = visible;
    RedrawTracker::touch();
}

void GpuRuntime::drawFrame() {
    context_->makeCurrent();
    // With the surface hidden, the stage is replaced by black and the plane callback, which draws
    // in window pixels over the whole window. The batch is finished before the frame returns to
    // stage coordinates, because the queued drawing belongs to the old ones.
    if (!surfaceVisible_) {
        const double w = context_->windowWidth();
        const double h = context_->windowHeight();
        painter_->beginFrame(Rectangle{0, 0, w, h}, w, h);
        painter_->clear(0x000000, 1.0);
        if (plane_) plane_(*painter_);
        painter_->finishBatch();
        painter_->beginFrame(viewPort_, stage_->stageWidth(), stage_->stageHeight());
    } else {
        painter_->beginFrame(viewPort_, stage_->stageWidth(), stage_->stageHeight());
        painter_->clear(stage_->color(), 1.0);
        stage_->render(*painter_);
    }
    // Both branches end in stage coordinates, so the overlay lands in the same place whether the
    // surface is shown or not.
    if (overlay_) overlay_(*painter_);
    painter_->finishFrame();
    lastDrawCount_ = painter_->drawCount();
}

void GpuRuntime::setAntiAliasing(int level) {
    level = std::clamp(level, 0, 16);
    if (level == antiAliasing_) return;
    antiAliasing_ = level;
    if (painter_) painter_->setAntiAliasing(level);
    // The next frame differs even when nothing in the tree does.
    RedrawTracker::touch();
}

bool GpuRuntime::render(bool force) {
    if (!hasContext() || !painter_) return false;
    // An equal change count means the window already shows this state; force skips the test.
    // Returning false also keeps nextFrame from resetting its interval counter.
    if (!force && skipUnchanged_ && RedrawTracker::count() == lastDrawnChange_) return false;
    drawFrame();
    ++framesDrawn_;
    // Drawing may itself touch the tracker (text laid out on first draw):
    // what was drawn is what counts.
    lastDrawnChange_ = RedrawTracker::count();
    context_->present();
    return true;
}

std::shared_ptr<BitmapData> GpuRuntime::drawToBitmap() {
    if (!hasContext() || !painter_) return nullptr;
    drawFrame();
    // Cuts the view port to the window: one from x = -10 with a width of 820 in an 800-pixel
    // window reads columns 0 to 800.
    const int x0 = std::max(0, static_cast<int>(std::lround(viewPort_.x)));
    const int y0 = std::max(0, static_cast<int>(std::lround(viewPort_.y)));
    const int x1 = std::min(context_->windowWidth(), static_cast<int>(std::lround(viewPort_.right())));
    const int y1 = std::min(context_->windowHeight(), static_cast<int>(std::lround(viewPort_.bottom())));
    // Read before presenting, since the back buffer's content is not dependable after a swap.
    auto bitmap = context_->readPixels(x0, y0, x1 - x0, y1 - y0);
    // The bitmap's frame is presented too, so an unchanged tree need not be drawn again by render.
    lastDrawnChange_ = RedrawTracker::count();
    context_->present();
    return bitmap;
}

// ----- input -----

void GpuRuntime::pollInput() {
    if (disposed_ || !context_) return;
    const std::uint32_t window = context_->windowId();
    int winW = 0, winH = 0;
    SDL_Window* sdlWindow = SDL_GetWindowFromID(window);
    if (sdlWindow != nullptr) SDL_GetWindowSize(sdlWindow, &winW, &winH);
    // Mouse positions come in window points; drawing is in drawable pixels.
    const double px = winW > 0 ? double(context_->windowWidth()) / winW : 1.0;
    // A window of 300 points with 600 drawable pixels gives a factor of 2. Without an SDL window
    // the factors stay 1.
    const double py = winH > 0 ? double(context_->windowHeight()) / winH : 1.0;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        // The observer sees every polled event, including those of other windows that the cases
        // below ignore.
        if (eventObserver_) eventObserver_(e);
        switch (e.type) {
            case SDL_QUIT: runtime_.requestExit(0); break;
            case SDL_APP_WILLENTERBACKGROUND: runtime_.setActive(false); break;
            case SDL_APP_DIDENTERFOREGROUND: runtime_.setActive(true); break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID != window) break;
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) runtime_.setActive(false);
                if (e.window.event == SDL_WINDOWEVENT_RESTORED) runtime_.setActive(true);
                if (e.window.event == SDL_WINDOWEVENT_LEAVE) touches_->enqueueMouseLeftStage();
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) runtime_.requestExit(0);
                // The view port is left as it is; a listener that wants the stage to follow the
                // new size has to set it.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    dispatchEventWith(Event::kResize, false,
                                      pf::Value::object({{"width", context_->windowWidth()},
                                                         {"height", context_->windowHeight()}}));
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.windowID != window || e.button.button != SDL_BUTTON_LEFT) break;
                mouseDown_ = true;
                {
                    const Point p = windowToStage(e.button.x * px, e.button.y * py);
                    touches_->enqueue(kMouseTouchId, TouchPhase::Began, p.x, p.y);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                // A release counts only after a press seen here, so no touch ends that never
                // began.
                if (e.button.windowID != window || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
                mouseDown_ = false;
                {
                    const Point p = windowToStage(e.button.x * px, e.button.y * py);
                    touches_->enqueue(kMouseTouchId, TouchPhase::Ended, p.x, p.y);
                    // The mouse stays over the stage after its button is released, so the ended
                    // touch is followed by a hover at the same point.
                    touches_->enqueue(kMouseTouchId, TouchPhase::Hover, p.x, p.y);
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.windowID != window) break;
                {
                    const Point p = windowToStage(e.motion.x * px, e.motion.y * py);
                    touches_->enqueue(kMouseTouchId, mouseDown_ ? TouchPhase::Moved : TouchPhase::Hover, p.x, p.y);
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // SDL gives finger positions as fractions of the window, so they are multiplied by
                // the drawable size and not by the point factors: 0.5 of 800 pixels is 400.
                const Point p = windowToStage(e.tfinger.x * context_->windowWidth(), e.tfinger.y * context_->windowHeight());
                const TouchPhase phase = e.type == SDL_FINGERDOWN   ? TouchPhase::Began
                                         : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                                  : TouchPhase::Moved;
                touches_->enqueue(fingerTouchId(e.tfinger.fingerId), phase, p.x, p.y, e.tfinger.pressure);
                break;
            }
            default: break;
        }
    }
}

// ----- end -----

void GpuRuntime::dispose() {
    // Makes a second call harmless, as the destructor calls this again after an explicit dispose.
    if (disposed_) return;
    overlay_ = nullptr;
    plane_ = nullptr;
    eventObserver_ = nullptr;
    disposed_ = true;
    started_ = false;
    rendering_ = false;
    if (inputHook_ != pf::HookId{}) runtime_.removeHook(inputHook_);
    if (frameHook_ != pf::HookId{}) runtime_.removeHook(frameHook_);
    // GL calls made while the tree is torn down need this context to be current.
    if (hasContext()) context_->makeCurrent();
    juggler_->purge();
    stage_->dispose();
    stage_->removeChildren();
    root_.reset();
    if (hasContext()) {
        // The same order as in forgetContext, but without a lost-context event.
        painter_.reset();
        ConcreteTexture::forgetStorageOf(context_->generation());
        context_->disposeGlContext();
    }
    // The painter was built on the context, so it must go first, also when the GL context was
    // already lost.
    painter_.reset();
    context_.reset();
    // Removes this entry wherever it stands, as runtimes may end in any order; after a failed
    // construction there is none to remove.
    std::erase(liveRuntimes(), this);
    removeEventListeners();
}

}  // namespace pf::gpu
