#pragma once
// Dust: an ambient field of 500 drifting, fading motes over a rectangle of
// a scene background, all drawn from one shared image of the texture
// "灰尘" of the engine library "effect" into one quad batch, at most 20
// times a second. Motes drift right and down, each up to maxWH (5 ×
// powerScale stage pixels in the parent's units) a step, and start over
// when faded. An emitter runs only while its area is on the screen and it
// is not disabled; `checkDust` (the scene calls it after every camera move)
// stops the ones that scrolled out and starts the ones that came back,
// their motes where they were.
#include <memory>
#include <vector>

#include "engine/movie/LayerElements.h"
#include "platform/gpu/Animatable.h"
#include "platform/gpu/Matrix.h"

namespace pf::gpu {
class Image;
}

class Dust : public KQuadBatch, public pf::gpu::Animatable {
public:
    static constexpr int kMotes = 500;
    static constexpr double kStepMs = 50;

    Dust();
    ~Dust() override;

    // Every live emitter checks whether its area is on the screen.
    static void checkDust();
    static std::size_t liveCount();

    void setWidth(double v) override;
    void setHeight(double v) override;
    double areaWidth() const { return w_; }
    double areaHeight() const { return h_; }
    bool disable() const { return disabled_; }
    void disable(bool b);
    void advanceTime(double seconds) override;
    void dispose() override;

    // Scripts switch an emitter by `disable`.
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;

    bool isRunning() const { return onClock_; }
    bool isOffScreen() const { return offScreen_; }
    bool isMade() const { return made_; }
    double maxWH() const { return maxWH_; }
    struct Mote {
        double x = 0, y = 0, size = 0, sx = 0, sy = 0, alpha = 0, loss = 0;
    };
    const std::vector<Mote>& motes() const { return motes_; }

private:
    void onStage();
    void make();
    void setUp(Mote& m);
    void check();
    void run(bool b);
    void joinPool();
    std::vector<Mote> motes_;
    std::shared_ptr<pf::gpu::Image> img_;
    double w_ = 0, h_ = 0, stageW_ = 0, stageH_ = 0, maxWH_ = 0, lastStep_ = -1e18;
    bool disabled_ = false, offScreen_ = true, made_ = false, onClock_ = false, disposed_ = false, pooled_ = false;
    static inline std::vector<std::weak_ptr<Dust>> pool_;
};
