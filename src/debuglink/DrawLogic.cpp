// The debug channel's stroke recogniser and its hidden input box.
#include "debuglink/DrawLogic.h"

#include <cmath>
#include <numbers>

#include "engine/foundation/SaveLogic.h"
#include "engine/foundation/Util.h"
#include "platform/classic/Keyboard.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/TouchEvent.h"
#include "platform/media/TextInputField.h"

namespace {

// Turns one finger's touches on the GPU stage into a list of directions and opens a text box when
// that list equals inputGesture(). start() hooks onTouch to the stage, onTouch feeds positions to
// step(), and a matching stroke calls showInput(), whose Enter handler passes the text to enter().
// finger_ is the state that ties these together: -1 means no stroke is being followed. The box is
// made once and then attached and detached, with closing put off to a zero-delay timer.
std::unique_ptr<DrawLogic>& recogniser() {
    static std::unique_ptr<DrawLogic> one;
    return one;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

DrawLogic& DrawLogic::getInstance() {
    // The constructor is private, so std::make_unique could not reach it; hence reset(new ...).
    if (!recogniser()) recogniser().reset(new DrawLogic());
    return *recogniser();
}

DrawLogic* DrawLogic::instance() { return recogniser().get(); }

void DrawLogic::dispose() { recogniser().reset(); }

DrawLogic::~DrawLogic() {
    stopListening();
    // Taking the box away loses its focus, which asks for a later close:
    // the timer goes after it, so none outlives the recogniser.
    if (input_) input_->detach();
    if (timers_) timers_->cancelTimer(closeTimer_);
}

const std::vector<DrawLogic::Direction>& DrawLogic::inputGesture() {
    static const std::vector<Direction> z = {Direction::Right, Direction::DownLeft, Direction::Right};
    return z;
}

void DrawLogic::start() {
    // Read again on each call, before the early returns, so a changed powerScale takes effect even
    // when the stage is the same.
    minStep_ = kStrokeStep * Util::powerScale;
    if (!Util::stage) return;
    std::shared_ptr<pf::gpu::DisplayObject> stage = Util::stage->sharedFromThis();
    // Without this test a second start() on one stage would register onTouch twice.
    if (stage_.lock() == stage) return;
    stopListening();
    stage_ = stage;
    listener_ = stage->addEventListener(pf::gpu::Event::kTouch, [this](pf::gpu::Event& e) { onTouch(e); });
}

void DrawLogic::stopListening() {
    if (std::shared_ptr<pf::gpu::DisplayObject> stage = stage_.lock())
        stage->removeEventListener(pf::gpu::Event::kTouch, listener_);
    stage_.reset();
    // A stroke under way is dropped too; its finger's later moves are ignored until a new touch
    // begins.
    finger_ = -1;
}

void DrawLogic::onTouch(pf::gpu::Event& e) {
    auto* event = dynamic_cast<pf::gpu::TouchEvent*>(&e);
    if (!event) return;
    for (const std::shared_ptr<pf::gpu::Touch>& touch : event->touches()) {
        const pf::gpu::TouchPhase phase = touch->phase();
        if (finger_ < 0) {
            // Waiting for Began means a finger that was already down when listening started, or
            // when a stroke was cancelled, cannot start a stroke halfway.
            if (phase != pf::gpu::TouchPhase::Began) continue;
            finger_ = touch->id();
            anchorX_ = touch->globalX();
            anchorY_ = touch->globalY();
            stroke_.clear();
            continue;
        }
        if (touch->id() != finger_) {
            // A second finger is no stroke.
            if (phase == pf::gpu::TouchPhase::Began) {
                finger_ = -1;
                stroke_.clear();
                return;
            }
            continue;
        }
        if (phase == pf::gpu::TouchPhase::Moved) {
            step(touch->globalX(), touch->globalY());
        } else if (phase == pf::gpu::TouchPhase::Ended) {
            // The lift position counts as a last step before the comparison, so a final leg seen
            // only on release still joins the stroke.
            step(touch->globalX(), touch->globalY());
            finger_ = -1;
            if (stroke_ == inputGesture()) showInput();
        }
    }
}

void DrawLogic::step(double x, double y) {
    const double dx = x - anchorX_, dy = y - anchorY_;
    // Written as a negated >= so that a NaN distance is refused as well. The anchor stays put on a
    // refusal, so small moves add up until they reach minStep_.
    if (!(std::hypot(dx, dy) >= minStep_)) return;
    const double eighth = std::numbers::pi / 4;
    // atan2 gives -π to π, so sector runs from -4 to 4 and the modulo folds it onto the enum's
    // order. A move of (-40, 40) gives 3, DownLeft; (0, -60) gives -2, which becomes 6, Up; -4 and
    // 4 both become 4, Left.
    const int sector = static_cast<int>(std::lround(std::atan2(dy, dx) / eighth));
    const auto direction = static_cast<Direction>((sector % 8 + 8) % 8);
    if (stroke_.empty() || stroke_.back() != direction) stroke_.push_back(direction);
    anchorX_ = x;
    anchorY_ = y;
}

bool DrawLogic::isInputShown() const { return input_ && input_->attached(); }

void DrawLogic::showInput() {
    if (isInputShown()) return;
    if (!input_) {
        input_ = pf::media::TextInputField::create(Util::runtime(), false);
        if (!input_) return;
        pf::media::TextInputField::Events events;
        events.keyDown = [this](std::uint32_t keyCode, bool& preventDefault) {
            if (keyCode != pf::classic::Keyboard::ENTER) return;
            preventDefault = true;
            enter(input_->text());
            closeInputLater();
        };
        events.focusOut = [this] { closeInputLater(); };
        input_->setEvents(std::move(events));
        input_->setColor(0xFFFFFF);
    }
    int w = 640, h = 360;
    if (pf::gpu::GpuRuntime* gpu = pf::gpu::GpuRuntime::current()) {
        w = gpu->windowWidth();
        h = gpu->windowHeight();
    }
    // A 640 × 360 window gives a box 30 high at (160, 15), 320 wide, with font size 21.
    const int boxHeight = std::max(24, h / 12);
    input_->setViewPort({w / 4, boxHeight / 2, w / 2, boxHeight});
    input_->setFontSize(boxHeight * 0.7);
    input_->setText("");
    input_->attach();
    input_->setVisible(true);
    input_->assignFocus();
}

// The box closes after its own event has run.
void DrawLogic::closeInputLater() {
    pf::Runtime& runtime = Util::runtime();
    // Enter and the loss of focus can both ask for a close; one pending timer serves both. If the
    // runtime has changed, the old timer is cancelled on the runtime that made it.
    if (timers_ == &runtime && runtime.hasTimer(closeTimer_)) return;
    if (timers_) timers_->cancelTimer(closeTimer_);
    timers_ = &runtime;
    closeTimer_ = runtime.setTimeout(0, [this] {
        closeTimer_ = {};
        if (input_) input_->detach();
    });
}

void DrawLogic::enter(const std::string& text) {
    const std::string entry = trimmed(text);
    constexpr std::string_view kServer = "server";
    if (entry.rfind(kServer, 0) != 0) return;
    if (entry.size() == kServer.size()) {
        SaveGlobalLogic::getInstance().saveObject(std::string(kServer), pf::Value::null());
        return;
    }
    // Refuses longer words such as "serverlist", which pass the prefix test above.
    if (entry[kServer.size()] != ' ') return;
    const std::string value = trimmed(entry.substr(kServer.size() + 1));
    SaveGlobalLogic::getInstance().saveObject(std::string(kServer), value.empty() ? pf::Value::null() : pf::Value(value));
}
