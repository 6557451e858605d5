#pragma once
// MyGame_successOneMc: the tick a line game puts where a pair was joined. It
// plays the clip "mc_正确" of "SWF_Default" once and then takes itself off
// the display; the caller only places and adds it.
#include <memory>

#include "platform/gpu/Sprite.h"

class MyGame_successOneMc : public pf::gpu::Sprite {
public:
    static constexpr const char* kSwf = "SWF_Default";
    static constexpr const char* kClip = "mc_正确";

    static std::shared_ptr<MyGame_successOneMc> create();
    void destroyF();
    bool ended() const { return ended_; }

    std::string_view className() const override { return "MyGame_successOneMc"; }

private:
    MyGame_successOneMc() = default;
    bool ended_ = false;
};
