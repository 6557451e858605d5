#pragma once
// StandInScene: a plain screen that holds the place of a screen not built
// yet (the login screen, the home screen, the lesson player and the
// mini-game host). It is an empty sprite under the screen's name on
// the GPU view layer, so screen switches, the control trail and error
// reports read as they will with the real screen.
#include <memory>
#include <string>

#include "core/tools/IDestroyable.h"
#include "platform/gpu/Sprite.h"

class StandInScene : public pf::gpu::Sprite, public IDestroyable {
public:
    explicit StandInScene(std::string name, std::string argument = {})
        : name_(std::move(name)), argument_(std::move(argument)) {}
    static std::shared_ptr<StandInScene> create(std::string name, std::string argument = {}) {
        return std::make_shared<StandInScene>(std::move(name), std::move(argument));
    }

    std::string_view className() const override { return name_; }
    // What the screen was opened with (an animation name, a subject).
    const std::string& argument() const { return argument_; }
    void destroyF() override { removeFromParent(); }

private:
    std::string name_;
    std::string argument_;
};
