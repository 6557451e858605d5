#pragma once
// KPDParticleSystem: a layer element running one particle effect of the
// particle-description system from a movie library's particle table
// (`pObj`: {xml, imgName, t}). The name is an instance name containing
// "粒子_" or an entry reference: after "粒子_", "entry" (in the given
// library) or "library_entry" (a loaded library). The system exists while
// the element is on the stage; a stop lets the particles live out and
// releases the system 3000 ms later; emitter moves merge into one update a
// frame (the first after a new system at once, later ones over 0.1 s).
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "engine/movie/IDisplay.h"
#include "engine/movie/KSprite.h"
#include "platform/dyn/Value.h"

namespace pf::media {
class ParticleSystem;
}
namespace pf::gpu {
class Tween;
}

class KPDParticleSystem : public KSprite, public IDisplay {
public:
    KPDParticleSystem(const pf::Value& libObj, const std::string& mcName);
    ~KPDParticleSystem() override;
    static std::shared_ptr<KPDParticleSystem> create(const pf::Value& libObj, const std::string& mcName);

    void start();
    void stop();
    bool isStop() const { return isStop_; }
    // Move the emitter and turn its emit angle; the element stays put.
    void setX(double v);
    void setY(double v);
    void setRotation(double v);
    // Scale the element; the emitter keeps its place in the parent's space.
    void setScale(double v);
    void setScaleX(double v);
    void setScaleY(double v);
    void dispose() override;

    int img_depth() const override { return imgDepth_; }
    void img_depth(int depth) override { imgDepth_ = depth; }
    std::optional<std::string> displayLibName() const override { return dln_; }
    void displayLibName(const std::string& name) override { dln_ = name; }
    std::optional<std::string> displaySrcLibName() const override { return std::nullopt; }
    void setDisplayLinkName(const std::string&, const pf::Value&) override {}

    pf::Value libObj = pf::Value::null();
    pf::Value obj = pf::Value::null();
    pf::Value op = pf::Value::null();
    pf::Value l_obj = pf::Value::null();
    const std::shared_ptr<pf::media::ParticleSystem>& pds() const { return pds_; }
    double emitterX() const;
    double emitterY() const;

    std::string_view className() const override { return "KPDParticleSystem"; }

private:
    void makeSystem();
    void releaseSystem();
    void scheduleFlush();
    void flushEmitter();

    std::shared_ptr<pf::media::ParticleSystem> pds_;
    std::shared_ptr<pf::gpu::Tween> glide_;
    bool isStop_ = false;
    double disposeTimeout_ = 0;
    double x_ = std::numeric_limits<double>::quiet_NaN();
    double y_ = std::numeric_limits<double>::quiet_NaN();
    double r_ = 0;
    bool isInit_ = false;
    double flushP_ = 0;
    std::optional<std::string> dln_;
    int imgDepth_ = 0;
    bool registered_ = false;
    bool isDispose_ = false;
};
