#pragma once
// Hall_ClassOne: one lesson on the course map. It takes the place of the map
// sprite's child "cN", shows the lesson's name and number, whether it can be
// played, and zero to three stars for the player's progress, and plays the
// star-gain animation when the map asks for it.
#include <map>
#include <memory>
#include <string>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

class MyViewAllCompsController;
class SwfMovieClip;

class Hall_ClassOne : public pf::gpu::Sprite, public IDestroyable {
public:
    // The star-gain clip of the hall bundle.
    static constexpr const char* kStarSwf = "SWF_Hall";
    static constexpr const char* kStarClip = "mc_获得星星";

    // Wraps `child` (the map child "c" + number) as node `number`.
    static std::shared_ptr<Hall_ClassOne> create(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& child,
                                                 int number);
    ~Hall_ClassOne() override;

    void checkLock();
    void onLock(bool locked);
    void onshowStep();
    // Plays the gain of the stars first..last (kept within 1..3), 0.1 s
    // apart; `onEnd` runs when the last one's clip ends, or at once when no
    // star is kept.
    void onPlayStarAni(int first, int last, const pf::Value& onEnd);
    void destroyF() override;

    // The star count of a lesson: its steps, the player's progress and task step.
    static int starCount(const pf::Value& steps, int progress, int taskStep);
    // The lesson's record in the class table, or undefined.
    pf::Value record() const;

    std::string_view className() const override { return "Hall_ClassOne"; }
    // "ID", "step" (the stars shown) and "isLocked" read as the node's own.
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;

    int ID = 0;
    int number = 0;
    bool isLocked = false;
    int step = 0;
    std::string mapName;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprBack;
    std::shared_ptr<MyViewAllCompsController> ac;
    std::map<int, std::shared_ptr<SwfMovieClip>> dicMc;
    // The gain clips made so far (they stay until the node goes).
    int gainClips = 0;

private:
    Hall_ClassOne() = default;
    void showStar(int star, const pf::Value& onEnd);
    std::shared_ptr<pf::gpu::DisplayObject> childOf(const std::string& name) const;
    bool destroyed_ = false;
};
