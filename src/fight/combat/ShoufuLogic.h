#pragma once
// ShoufuLogic: the capture of a defeated monster's soul. The fight pauses,
// the camera zooms onto the monster, the monster brightens to white and
// fades out, its soul is recorded in the role record, and the plug-in's
// handbook view (hook `uiShowHandBook` of Util::pluginObj) opens at the new
// soul; closing it resumes the fight. `show2` captures with the glowing
// crystal ball, which flies into the player once the player taunts.
//
// Captures run one at a time: a sprite given while another is being
// captured waits in the queue (once). The camera's followers are saved
// when a run of captures begins and followed again when it ends; then the
// close listeners are called, the last added first.
//
// Static only: one capture state for the fight.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObject;
class Tween;
}  // namespace pf::gpu
class KGameSprite;

class ShoufuLogic {
public:
    static constexpr std::string_view kBallName = "发光水晶球";

    // Captures the defeated sprite (or queues it behind the running capture).
    static void show(const std::shared_ptr<KGameSprite>& kg);
    // Captures kg with the crystal ball; soul is a record whose `id` names the soul.
    static void show2(const std::shared_ptr<KGameSprite>& kg, const pf::Value& soul);
    // Ends everything: the sprite under capture is disposed, the queue,
    // the saved followers and the running tween are dropped.
    static void init();
    static void addCloseListener(const pf::Value& fun);
    static void removeCloseListener(const pf::Value& fun);

    // The sprite being captured, or null.
    static std::shared_ptr<KGameSprite> kg() { return state().kg; }
    // 0 shows the handbook view after a capture; any other value skips it.
    static inline int showType = 0;
    static const std::shared_ptr<pf::gpu::DisplayObject>& disposeTo() { return state().disposeTo; }
    static void disposeTo(std::shared_ptr<pf::gpu::DisplayObject> d) { state().disposeTo = std::move(d); }
    // Sprites waiting for their capture.
    static std::size_t queued() { return state().queue.size(); }
    // Whether the running capture paused the fight.
    static bool pausedFight() { return state().paused; }

private:
    struct State {
        std::shared_ptr<KGameSprite> kg;
        int kind = 0;
        std::string soulId;
        pf::Value soul = pf::Value::null();
        bool followersSaved = false;
        pf::Value followers = pf::Value::null();
        std::vector<std::shared_ptr<KGameSprite>> queue;
        std::vector<pf::Value> closeListeners;
        std::shared_ptr<pf::gpu::Tween> tween;
        std::shared_ptr<pf::gpu::DisplayObject> disposeTo;
        bool paused = false;
        // The label listener that waits for the player's taunt.
        std::weak_ptr<KGameSprite> tauntWatched;
        std::uint64_t tauntListener = 0;
        double tauntTimer = 0;
    };
    static State& state();
    static void setStage();
    static void fade();
    static void finish();
    static void closeStep();
    static void runTween(std::shared_ptr<pf::gpu::Tween> t);
    static void stopTween();
    static void watchTaunt();
    static void absorb();
    static void dropTauntWatch();
};
