#pragma once
// ApartLogic: a clip shatters. Every picture it is drawn from becomes a
// piece of its own (a container turning about the picture's middle),
// lifted out of its containers into the first stage, scene background or
// scene floor/line layer above it, keeping its place on the screen. Once
// started, each piece flies, spins and falls once per displayed frame,
// bounces on the floor line with 95 % of its last throw and fades; the
// clip is disposed when the last piece is gone. A clip without a single
// picture ends at once (disposed when started).
#include <limits>
#include <memory>
#include <vector>

#include "platform/gpu/Animatable.h"

namespace pf::gpu {
class DisplayObject;
class DisplayObjectContainer;
class Sprite;
}  // namespace pf::gpu
class KMovieClip;

class ApartLogic : public pf::gpu::Animatable, public std::enable_shared_from_this<ApartLogic> {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    // The largest spin of a piece per frame: 20 degrees.
    static constexpr double rotationNum = 0.3490658503988659;

    struct Piece {
        std::shared_ptr<pf::gpu::Sprite> d;
        double a = 0, xp = 0, yp = 0, r = 0, spy = 0;
        bool isAl = false;
    };

    // Speeds in design units (× powerScale at the first piece); floorY 0
    // asks for the default floor (a game sprite's floor y, the scene's
    // floor, else the clip's bottom).
    ApartLogic(const std::shared_ptr<KMovieClip>& km, double xp = 0, double yp = 0, double floorY = 0,
               std::vector<std::shared_ptr<pf::gpu::DisplayObject>> apartV = {}, int apartType = 0, int alType = 0,
               double modifyAL = 0.05);
    ~ApartLogic() override;

    // Puts the pieces in motion on the animation clock.
    void start();
    // One frame of flight for every piece; the elapsed time is not used.
    void advanceTime(double seconds) override;

    const std::vector<Piece>& pieces() const { return powerArr_; }
    double floorY() const { return floorY_; }
    double gravity() const { return zl_; }
    bool isDone() const { return done_; }

private:
    void cut(const std::shared_ptr<pf::gpu::DisplayObject>& d);
    void finish();

    std::shared_ptr<KMovieClip> km_;
    std::vector<Piece> powerArr_;
    double zl_ = 0, xp_ = 0, yp_ = 0, floorY_ = 0, ps_ = 1, modifyAL_ = 0.05;
    int apartType_ = 0, alType_ = 0, dir_ = 1;
    // The layers that took the first and the last piece (used while cutting).
    pf::gpu::DisplayObjectContainer* droot_ = nullptr;
    pf::gpu::DisplayObjectContainer* dc_ = nullptr;
    bool first_ = true, done_ = false;
};
