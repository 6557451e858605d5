#pragma once
// AroundSoundPlayLogic: the scene's ambient mix. Each entry of the scene's
// `aroundSoundV` is a sound placed at a point of a clip, heard at full
// volume inside its inner ring and fading to silence at its outer ring,
// panned to its side through the four stereo gains of the channel (the
// near speaker carries both input sides at the near level, the far one at
// the far level). A sound out of earshot holds no channel, only its time:
// when it comes back it resumes where it would be had it played all along.
// Items with `scaleBg` lower the background music while heard; the music
// comes back up as soon as none is heard (or none is left), and at dispose.
//
// With `isShowDebug` on, every update redraws an overlay on top of the
// stage: a red line 3 pixels wide from each source placed by distance to
// the listener, the source's levels in white at its end ("v:" near, " v2:"
// far when not 0), and the music's scale ("bgSoundScale:") at the
// listener when a `scaleBg` item is in the list. Switched off, the next
// update takes the overlay away.
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/StereoMix.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Point.h"

class KSoundChannel;
class KWorld;
class MutilePersonCamera;
namespace pf::gpu {
class Shape;
class Sprite;
}  // namespace pf::gpu

class AroundSoundPlayLogic {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    static constexpr int kContinuousLoops = 10000;
    static inline bool isShowDebug = false;

    struct Levels {
        double nearL = 0, farL = 0;
        // The source lies to the right of the listener (or straight at it).
        bool right = true;
    };
    // The levels of a source dist away (rings r1, r2 in the same units).
    static Levels levels(double dist, double r1, double r2, bool iap, double volume, bool right);
    // The channel's gains and overall volume for these levels.
    static pf::audio::StereoMix mixFor(const Levels& l, bool iap, double& volume);
    // Where an unheard sound stands after `elapsed` ms (stopped at
    // stopPosition after playNum of its num plays; num 0: endless), or
    // nothing when its plays ran out meanwhile.
    static std::optional<double> resumePosition(double stopPosition, double elapsed, double totalTime, double playNum,
                                                double num);

    AroundSoundPlayLogic(KWorld& world, const std::shared_ptr<MutilePersonCamera>& followCamera);
    ~AroundSoundPlayLogic();

    void play(const pf::Value& list, bool isPlayModifyObject = false);
    void dispose();
    bool isDisposed() const { return disposed_; }
    // Whether this mix lowered the background music.
    bool lowersMusic() const { return lowered_; }

private:
    void forget(const pf::Value& entry);
    void removeEntry(const pf::Value& entry);
    bool startChannel(const pf::Value& entry, double pos, int loops);
    void onComplete(const pf::Value& entry);
    void restart(const pf::Value& entry);
    // The music's new scale from the loudest `scaleBg` entry (1 − its
    // level), or NaN when the list holds none.
    double updateMusic();
    struct DebugMark {
        pf::gpu::Point source;
        double nearL = 0, farL = 0;
    };
    void drawDebug(const pf::gpu::Point& listener, const std::vector<DebugMark>& marks, double bgScale);
    void removeDebug();

    KWorld* world_;
    std::weak_ptr<MutilePersonCamera> follow_;
    struct Playing {
        std::shared_ptr<KSoundChannel> channel;
        int listener = 0;
    };
    std::map<const void*, Playing> channels_;
    pf::Value list_ = pf::Value::null();
    bool disposed_ = false, lowered_ = false;
    pf::audio::StereoMix mix_;
    double mixVolume_ = 0;
    std::shared_ptr<pf::gpu::Sprite> debug_;
    std::shared_ptr<pf::gpu::Shape> debugLines_;
};
