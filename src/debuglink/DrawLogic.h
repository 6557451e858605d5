#pragma once
// DrawLogic: the debug channel's stroke-gesture recogniser, made on first
// use. Every engine setStage calls start(): the recogniser listens to the
// touches on the GPU stage and samples one finger's stroke in steps of at
// least 50 × Util::powerScale; each step's direction (one of eight) joins
// the stroke unless it repeats the one before. A stroke that ends as the
// "Z" (right, down-left, right) opens the hidden input box at the top of
// the window. An entry "server" followed by a blank and a value stores the
// value under "server" in the engine's global store; "server" alone deletes
// the key; the box closes on the Enter key either way and on losing the
// focus. Any other entry does nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/EventDispatcher.h"
#include "platform/runtime/Runtime.h"

namespace pf::gpu {
class DisplayObject;
class Event;
}  // namespace pf::gpu
namespace pf::media {
class TextInputField;
}

class DrawLogic {
public:
    static constexpr double kStrokeStep = 50;
    // Directions in stage space (y grows downwards), a quarter of a right
    // angle each side.
    enum class Direction : std::uint8_t { Right, DownRight, Down, DownLeft, Left, UpLeft, Up, UpRight };

    static DrawLogic& getInstance();
    static DrawLogic* instance();
    // Stops listening, closes the box and forgets the recogniser.
    static void dispose();

    ~DrawLogic();
    DrawLogic(const DrawLogic&) = delete;
    DrawLogic& operator=(const DrawLogic&) = delete;

    // Takes the step from Util::powerScale and listens on Util::stage (once,
    // moving to a new stage when it changed).
    void start();
    double minStep() const { return minStep_; }
    // The directions of the stroke being drawn, or of the last one.
    const std::vector<Direction>& stroke() const { return stroke_; }
    static const std::vector<Direction>& inputGesture();

    bool isInputShown() const;
    pf::media::TextInputField* input() const { return input_.get(); }
    // What the box does with an entry.
    static void enter(const std::string& text);

private:
    DrawLogic() = default;
    void onTouch(pf::gpu::Event& e);
    void step(double x, double y);
    void showInput();
    void closeInputLater();
    void stopListening();

    double minStep_ = 0;
    std::weak_ptr<pf::gpu::DisplayObject> stage_;
    pf::gpu::EventListenerId listener_{};
    int finger_ = -1;
    double anchorX_ = 0, anchorY_ = 0;
    std::vector<Direction> stroke_;
    std::unique_ptr<pf::media::TextInputField> input_;
    pf::TimerId closeTimer_{};
    pf::Runtime* timers_ = nullptr;
};
