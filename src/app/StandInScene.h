#pragma once
// StandInScene: a plain screen for a screen name that nothing registers.
// It is an empty sprite under that name on the GPU view layer, so the
// switch still lands on a screen and the control trail and error reports
// name what was asked for.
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
