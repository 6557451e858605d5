#pragma once
// KParticleMovieClip: a container whose particles are whole movie clips,
// symbols picked at random (mcArr) from a particle library (libName,
// default "粒子库", loaded from the "effect" folder), each with random
// rotation (rminadd..rmaxadd, degrees), scale (minsx..maxsx, minsy..maxsy),
// speed (mints..maxts), alpha (minal..maxal) and with randcol a random
// tint. Each particle is replaced by a new one when it completes a pass,
// so num stay alive. With fld the particles fade out over 0.5 s when the
// owner leaves the label it played at the start or is disposed.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/movie/KSprite.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/EventDispatcher.h"

namespace pf::gpu {
class Tween;
}
class KMovieClip;

class KParticleMovieClip : public KSprite {
public:
    KParticleMovieClip();
    ~KParticleMovieClip() override;

    void start(const pf::Value& obj, KMovieClip* km = nullptr);
    void dispose() override;

    pf::Value obj = pf::Value::null();
    KMovieClip* km = nullptr;
    std::optional<std::string> kmLabel;
    std::string libName;
    std::vector<std::string> mcArr;
    std::shared_ptr<pf::gpu::Tween> t;
    bool isDispose = false;

    std::string_view className() const override { return "KParticleMovieClip"; }

private:
    void makeParticles();
    void makeOne();
    void ownerChanged(bool disposed);
    void unsubscribe();

    std::weak_ptr<pf::gpu::DisplayObject> kmRef_;
    pf::gpu::EventListenerId labelListener_{};
    pf::gpu::EventListenerId disposeListener_{};
    bool registered_ = false;
};
