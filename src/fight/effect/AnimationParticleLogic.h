#pragma once
// AnimationParticleLogic: a scene area's drifting clips. Placed at the
// area's corner and named like it, it keeps `pnum` clips moving across the
// area's width and height in the direction `dp` ("u", "d", "l" or "r") at
// about `speed` area units a second; a clip that leaves the area comes back
// in at the opposite edge somewhere else along it. The clips come from the
// area's `oi`: entries of a symbol name, or of a symbol name, ":" and a
// library name, joined by ";" or "；" (a bare name is of the layer's
// library). The area's other keys set these properties. It runs on the
// animation clock until it is disposed.
#include <memory>
#include <string>
#include <vector>

#include "platform/dyn/Value.h"
#include "platform/gpu/Animatable.h"
#include "platform/gpu/Sprite.h"

class KMovieClip;

class AnimationParticleLogic : public pf::gpu::Sprite, public pf::gpu::Animatable {
public:
    static constexpr int kDefaultNum = 5;
    static constexpr double kDefaultSpeed = 60;

    static std::shared_ptr<AnimationParticleLogic> create(const pf::Value& area, const pf::Value& libObj);
    AnimationParticleLogic() = default;
    ~AnimationParticleLogic() override;

    int pnum = kDefaultNum;
    std::string dp = "r";
    double speed = kDefaultSpeed;

    struct Piece {
        std::shared_ptr<KMovieClip> mc;
        double vx = 0, vy = 0;
    };
    const std::vector<Piece>& pieces() const { return pieces_; }
    double areaWidth() const { return w_; }
    double areaHeight() const { return h_; }
    bool isRunning() const { return onClock_; }

    void advanceTime(double seconds) override;
    void dispose() override;

    std::string_view className() const override { return "AnimationParticleLogic"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;

private:
    struct Entry {
        pf::Value lib;
        std::string symbol;
    };
    void build(const pf::Value& area, const pf::Value& libObj);
    void fill();
    void launch(Piece& p, bool anywhere);
    std::vector<Entry> entries_;
    std::vector<Piece> pieces_;
    double w_ = 0, h_ = 0;
    bool onClock_ = false, disposed_ = false;
};
