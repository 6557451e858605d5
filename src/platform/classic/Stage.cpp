// The classic stage: frame loop hooks, input routing and drawing over the
// GPU tree.
#include "platform/classic/Stage.h"

#include "platform/gpu/TouchProcessor.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

#include "platform/classic/Keyboard.h"
#include "platform/classic/KeyboardEvent.h"
#include "platform/classic/MouseEvent.h"
#include "platform/classic/MovieClip.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Painter.h"
#include "platform/gpu/RenderContext.h"
#include "platform/gpu/Stage.h"

namespace pf::classic {

namespace {

// Joins the classic display tree to the runtime's frame loop, the GPU window and SDL input. Each
// enter-frame first advances the timelines and then broadcasts the event, while drawing comes
// through the GPU's overlay callback. SDL events are scaled to drawable pixels and handed to the
// inject methods, which find a target, update the shared hover, press and focus state and
// dispatch. Those targets are held weakly, so the stage does not keep removed objects alive; the
// methods take strong references for as long as listeners run.
constexpr std::string_view kActivate = "activate";
constexpr std::string_view kDeactivate = "deactivate";

// Timelines move on parents first, so a nested clip placed by its parent's
// new frame already follows in the same enter-frame.
void advanceTree(DisplayObject& node) {
    if (auto* clip = dynamic_cast<MovieClip*>(&node)) clip->advanceTimeline();
    auto* c = dynamic_cast<DisplayObjectContainer*>(&node);
    if (c == nullptr) return;
    // The child list is copied after the clip has advanced, so children its new frame or script
    // added are included, and scripts may change the live list during the walk.
    std::vector<std::shared_ptr<DisplayObject>> children;
    for (int i = 0; i < c->numChildren(); ++i) children.push_back(c->sharedChildAt(i));
    // A child that an earlier sibling's script removed or moved elsewhere is skipped.
    for (const auto& child : children)
        if (child->parent() == c) advanceTree(*child);
}

void collect(const std::shared_ptr<DisplayObject>& node, std::vector<std::shared_ptr<DisplayObject>>& out) {
    // A node goes in before its children, so a broadcast reaches parents first.
    out.push_back(node);
    if (auto* c = dynamic_cast<DisplayObjectContainer*>(node.get()))
        for (int i = 0; i < c->numChildren(); ++i) collect(c->sharedChildAt(i), out);
}

std::vector<DisplayObject*> ancestry(DisplayObject* leaf) {
    // The leaf comes first and the root last; updateHover relies on this order.
    std::vector<DisplayObject*> chain;
    for (DisplayObject* p = leaf; p != nullptr; p = p->parent()) chain.push_back(p);
    return chain;
}

}  // namespace

std::shared_ptr<Stage> Stage::create(pf::Runtime& runtime, gpu::GpuRuntime* gpu) {
    // The callbacks registered by attach end up calling sharedFromThis, which needs an owning
    // shared_ptr, so registration waits until one exists.
    std::shared_ptr<Stage> stage(new Stage(runtime, gpu));
    stage->attach();
    return stage;
}

Stage::Stage(pf::Runtime& runtime, gpu::GpuRuntime* gpu) : runtime_(runtime), gpu_(gpu) {
    // The default for the Back key captures the runtime by reference, so the runtime must outlive
    // the stage.
    backDefault_ = [&runtime] { runtime.requestExit(0); };
}

void Stage::attach() {
    frameHook_ = runtime_.addHook(pf::Phase::EnterFrame, [this] { enterFrame(); });
    activationListener_ =
        runtime_.addActivationListener([this](bool active) { broadcast(active ? kActivate : kDeactivate); });
    // Without a GPU the stage still gets frames and activation; its size and input then come
    // through setStageSize and the inject methods.
    if (gpu_ == nullptr) return;
    // The first size is set directly, so no resize event is sent for it.
    width_ = gpu_->windowWidth();
    height_ = gpu_->windowHeight();
    gpu_->setOverlayDrawer([this](gpu::Painter& painter) { draw(painter); });
    gpu_->setEventObserver([this](const SDL_Event& e) { handleSdlEvent(e); });
    resizeListener_ = gpu_->addEventListener(gpu::Event::kResize, [this](gpu::Event&) {
        setStageSize(gpu_->windowWidth(), gpu_->windowHeight());
    });
}

Stage::~Stage() {
    // The registered callbacks hold a bare this, so each must be withdrawn before the stage goes.
    // The runtime and the GPU runtime must therefore still exist here.
    runtime_.removeHook(frameHook_);
    runtime_.removeActivationListener(activationListener_);
    if (gpu_ != nullptr) {
        gpu_->setOverlayDrawer(nullptr);
        gpu_->setEventObserver(nullptr);
        gpu_->removeEventListener(gpu::Event::kResize, resizeListener_);
    }
}

void Stage::setStageSize(double width, double height) {
    // An unchanged size ends here, so listeners hear of real changes only.
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    changed();
    dispatchEventWith(gpu::Event::kResize);
}

DisplayObject* Stage::focus() const {
    auto f = focus_.lock();
    // A focused object that has left the stage counts as no focus, though the weak reference stays
    // and works again if the object returns.
    return f && contains(f.get()) ? f.get() : nullptr;
}

void Stage::setFocus(DisplayObject* object) {
    if (object == nullptr) {
        focus_.reset();
        return;
    }
    focus_ = object->sharedFromThis();
}

// ----- frames and drawing -----

void Stage::enterFrame() {
    // A frame listener may drop the last outside reference to the stage; this one keeps it alive
    // to the end of the call.
    auto keep = sharedFromThis();
    // Timelines move before the broadcast, so enter-frame listeners see the new frame and its
    // children.
    advanceTree(*this);
    broadcast(gpu::Event::kEnterFrame);
}

void Stage::broadcast(std::string_view type) {
    // The nodes are gathered with strong references first, so listeners may change the tree. A
    // node removed by an earlier listener is still reached in this round.
    std::vector<std::shared_ptr<DisplayObject>> all;
    collect(sharedFromThis(), all);
    for (const auto& node : all)
        if (node->hasEventListener(type)) node->dispatchEventWith(type);
}

void Stage::draw(gpu::Painter& painter) {
    if (numChildren() == 0) return;
    // Window pixels into the GPU stage's points.
    gpu::Matrix m;
    if (gpu_ != nullptr) {
        const gpu::Rectangle& vp = gpu_->viewPort();
        const gpu::Stage& s = gpu_->stage();
        const double sx = vp.width > 0 ? s.stageWidth() / vp.width : 1.0;
        const double sy = vp.height > 0 ? s.stageHeight() / vp.height : 1.0;
        // Subtracts the viewport's origin and scales. With a viewport at x 100, 800 wide, over a
        // stage 400 wide, sx is 0.5, and window x 500 becomes 500 * 0.5 - 50 = 200.
        m = gpu::Matrix{sx, 0, 0, sy, -vp.x * sx, -vp.y * sy};
    }
    painter.pushState();
    painter.setModelview(gpu::Matrix{});
    painter.setAlpha(1.0);
    painter.setStateTo(m, 1.0, "normal");
    render(painter);
    // Batched drawing has to go out before popState restores the state it was set up under.
    painter.finishBatch();
    painter.popState();
}

// ----- mouse -----

DisplayObject* Stage::hitTest(const gpu::Point& local) {
    DisplayObject* hit = DisplayObjectContainer::hitTest(local);
    // Falls back to the stage itself, so the result is never null and the inject methods use it
    // without a check.
    return hit != nullptr ? hit : this;
}

DisplayObject* Stage::targetAt(double x, double y) { return hitTest({x, y}); }

void Stage::sendMouse(DisplayObject* target, std::string_view type, double x, double y, bool bubbles, int delta) {
    if (target == nullptr) return;
    // Local coordinates are worked out once, for the target; they are not recomputed for the
    // ancestors the event bubbles to.
    const gpu::Point local = target->globalToLocal({x, y});
    auto e = std::make_shared<MouseEvent>(std::string(type), bubbles, x, y, local.x, local.y);
    e->delta = delta;
    e->buttonDown = buttonDown_;
    e->ctrlKey = ctrlDown_;
    auto keep = target->sharedFromThis();
    target->dispatchEvent(e);
}

void Stage::updateHover(DisplayObject* target, double x, double y) {
    auto old = hovered_.lock();
    if (old.get() == target) return;
    std::vector<DisplayObject*> was;
    // An old target that has left the stage leaves this list empty, so it gets no mouse-out or
    // roll-out.
    if (old && (old.get() == this || contains(old.get()))) was = ancestry(old.get());
    const std::vector<DisplayObject*> now = ancestry(target);
    // Everything of the old chain and the new one stays alive meanwhile.
    std::vector<std::shared_ptr<DisplayObject>> keep;
    for (auto* p : was) keep.push_back(p->sharedFromThis());
    for (auto* p : now) keep.push_back(p->sharedFromThis());
    // Stored before any event goes out, so a listener that causes another mouse move compares
    // against the new target.
    hovered_ = target->sharedFromThis();
    if (!was.empty()) sendMouse(was.front(), MouseEvent::kMouseOut, x, y, true);
    // Only objects missing from the other chain get roll events. Moving from a to b inside one
    // panel sends roll-out to a and roll-over to b, and nothing to the panel or the stage.
    // Roll-outs run from the leaf outward, roll-overs from the outside in.
    for (auto* p : was)
        if (std::find(now.begin(), now.end(), p) == now.end()) sendMouse(p, MouseEvent::kRollOut, x, y, false);
    for (auto it = now.rbegin(); it != now.rend(); ++it)
        if (std::find(was.begin(), was.end(), *it) == was.end()) sendMouse(*it, MouseEvent::kRollOver, x, y, false);
    sendMouse(target, MouseEvent::kMouseOver, x, y, true);
}

void Stage::forgetTargetsWithin(const DisplayObject& root) {
    for (std::weak_ptr<DisplayObject>* target : {&focus_, &pressed_, &rightPressed_, &hovered_}) {
        const auto held = target->lock();
        if (!held) {
            target->reset();
            continue;
        }
        // The walk starts at the held object itself, so root counts as within root. It needs only
        // the links between the two, not root's own place on the stage.
        for (const DisplayObject* at = held.get(); at; at = at->parent())
            if (at == &root) {
                target->reset();
                break;
            }
    }
}

void Stage::injectMouseDown(double x, double y) {
    auto keep = sharedFromThis();
    DisplayObject* target = targetAt(x, y);
    // Hover is brought up to date before the button is marked down, so these roll events still
    // report it as up.
    updateHover(target, x, y);
    buttonDown_ = true;
    // Remembered before the dispatch, so a mouse-down listener that removes the target can have it
    // cleared through forgetTargetsWithin.
    pressed_ = target->sharedFromThis();
    sendMouse(target, MouseEvent::kMouseDown, x, y, true);
}

void Stage::injectMouseUp(double x, double y) {
    auto keep = sharedFromThis();
    DisplayObject* target = targetAt(x, y);
    buttonDown_ = false;
    // The strong reference keeps the pressed object alive through the mouse-up listeners, so the
    // comparison for the click below stays valid.
    auto pressed = pressed_.lock();
    // Cleared before the dispatch, so one press can give at most one click.
    pressed_.reset();
    sendMouse(target, MouseEvent::kMouseUp, x, y, true);
    // A press that ends outside the window still ends at the stage, which
    // the bubbling above reached; a click needs down and up on one object.
    if (pressed && pressed.get() == target && (target == this || contains(target)))
        sendMouse(target, MouseEvent::kClick, x, y, true);
}

void Stage::injectMouseMove(double x, double y) {
    auto keep = sharedFromThis();
    DisplayObject* target = targetAt(x, y);
    updateHover(target, x, y);
    sendMouse(target, MouseEvent::kMouseMove, x, y, true);
}

void Stage::injectMouseWheel(double x, double y, int delta) {
    auto keep = sharedFromThis();
    // The wheel does not update hover; it goes to whatever lies under the given point.
    sendMouse(targetAt(x, y), MouseEvent::kMouseWheel, x, y, true, delta);
}

void Stage::injectRightMouseDown(double x, double y) {
    auto keep = sharedFromThis();
    DisplayObject* target = targetAt(x, y);
    // The right button has its own pressed target, so both buttons can be held without upsetting
    // each other's click. It leaves buttonDown_ alone, which stands for the left button only.
    rightPressed_ = target->sharedFromThis();
    sendMouse(target, MouseEvent::kRightMouseDown, x, y, true);
}

void Stage::injectRightMouseUp(double x, double y) {
    auto keep = sharedFromThis();
    DisplayObject* target = targetAt(x, y);
    auto pressed = rightPressed_.lock();
    rightPressed_.reset();
    sendMouse(target, MouseEvent::kRightMouseUp, x, y, true);
    if (pressed && pressed.get() == target) sendMouse(target, MouseEvent::kRightClick, x, y, true);
}

// ----- keys -----

bool Stage::sendKey(std::string_view type, std::uint32_t keyCode, std::uint32_t charCode, bool ctrl) {
    auto keep = sharedFromThis();
    DisplayObject* target = focus();
    // With no focus on the stage, keys go to the stage itself.
    if (target == nullptr) target = this;
    auto e = std::make_shared<KeyboardEvent>(std::string(type), keyCode, charCode);
    e->ctrlKey = ctrl;
    auto keepTarget = target->sharedFromThis();
    target->dispatchEvent(e);
    // Read after the dispatch has ended, so a preventDefault from any listener along the way
    // counts.
    return e->isDefaultPrevented();
}

bool Stage::injectKeyDown(std::uint32_t keyCode, std::uint32_t charCode, bool ctrl) {
    const bool prevented = sendKey(KeyboardEvent::kKeyDown, keyCode, charCode, ctrl);
    // The Back action runs only after the listeners have had the chance to prevent it.
    if (!prevented && keyCode == Keyboard::BACK && backDefault_) backDefault_();
    return prevented;
}

bool Stage::injectKeyUp(std::uint32_t keyCode, std::uint32_t charCode, bool ctrl) {
    return sendKey(KeyboardEvent::kKeyUp, keyCode, charCode, ctrl);
}

void Stage::handleSdlEvent(const SDL_Event& e) {
    if (gpu_ == nullptr || gpu_->context() == nullptr) return;
    const std::uint32_t window = gpu_->context()->windowId();
    int winW = 0, winH = 0;
    if (SDL_Window* w = SDL_GetWindowFromID(window)) SDL_GetWindowSize(w, &winW, &winH);
    // SDL reports window points; the classic stage counts drawable pixels.
    const double px = winW > 0 ? double(gpu_->windowWidth()) / winW : 1.0;
    const double py = winH > 0 ? double(gpu_->windowHeight()) / winH : 1.0;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Events of other windows are dropped, here and in the cases below.
            if (e.button.windowID != window) break;
            const double x = e.button.x * px, y = e.button.y * py;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (e.button.button == SDL_BUTTON_LEFT) down ? injectMouseDown(x, y) : injectMouseUp(x, y);
            if (e.button.button == SDL_BUTTON_RIGHT) down ? injectRightMouseDown(x, y) : injectRightMouseUp(x, y);
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.windowID == window) injectMouseMove(e.motion.x * px, e.motion.y * py);
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.windowID != window) break;
            int mx = 0, my = 0;
            // The position is asked for separately and comes in window points, so it is scaled
            // like the other events.
            SDL_GetMouseState(&mx, &my);
            // SDL negates the amounts when the direction is flipped; negating again gives the same
            // sign for both settings.
            const int delta = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            injectMouseWheel(mx * px, my * py, delta);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.windowID != window) break;
            const std::uint32_t code = Keyboard::fromSdlKey(e.key.keysym.sym);
            // Mouse events take their ctrlKey from this state, while key events use the modifier
            // bits SDL sends along.
            if (code == Keyboard::CONTROL) ctrlDown_ = e.type == SDL_KEYDOWN;
            // Keys that map to 0 are not sent to listeners.
            if (code == 0) break;
            const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
            if (e.type == SDL_KEYDOWN) injectKeyDown(code, 0, ctrl);
            else injectKeyUp(code, 0, ctrl);
            break;
        }
        default: break;
    }
}

bool Stage::hasProperty(std::string_view name) const {
    return name == "stageWidth" || name == "stageHeight" || DisplayObjectContainer::hasProperty(name);
}

pf::Value Stage::getProperty(std::string_view name) const {
    if (name == "stageWidth") return width_;
    if (name == "stageHeight") return height_;
    return DisplayObjectContainer::getProperty(name);
}

// Drops the input state without sending mouse-up, roll-out or click. A button still held at this
// point gives no click when released, because pressed_ is empty by then.
void Stage::forgetInputTargets() {
    focus_.reset();
    pressed_.reset();
    rightPressed_.reset();
    hovered_.reset();
    buttonDown_ = false;
    // The GPU layer's touches keep their targets too.
    if (gpu_) gpu_->touchProcessor().cancelTouches();
}

}  // namespace pf::classic
