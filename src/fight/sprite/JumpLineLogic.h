#pragma once
// JumpLineLogic: a game sprite's jump from one walking line to the other.
// The floor y slides to the other line and the depth scale to that line's
// over half a second (or the frame's "跳界时间") on the animation clock;
// the sprite is untouchable, holds its action and skips its border checks
// meanwhile, then lands on the new line. The scene sets the depth scale of
// sprites on the back line here when it reads its symbol. A person makes
// one on its first lane jump and keeps it; the running jump is kept too,
// so a new jump or the sprite's disposal cancels it. A jump that ends in
// the air watches the sprite every 50 ms of the engine clock: once its drawn
// y stops changing it falls; the watch ends when it stands on the floor
// again, at the next jump and at disposal.
#include <memory>
#include <optional>
#include <string>

#include "platform/gpu/EventDispatcher.h"

namespace pf::gpu {
class Tween;
}
class KGameSprite;

class JumpLineLogic {
public:
    // The scale of a sprite on walking line 2 when the scene names none.
    static constexpr double srcJumpTargetScale = 0.85;
    static inline double jumpTargetScale = srcJumpTargetScale;
    static constexpr double kJumpSeconds = 0.5;

    explicit JumpLineLogic(KGameSprite* bp) : bp_(bp) {}
    ~JumpLineLogic();
    JumpLineLogic(const JumpLineLogic&) = delete;
    JumpLineLogic& operator=(const JumpLineLogic&) = delete;

    // Jumps started (frame scripts and evades 0, keys and AI 1).
    int jumps = 0;
    int jumpType = 0;
    int toLine = 1;
    double targetY = 0, targetScale = 1;
    void jump(int type = 0);
    // Cancels a running jump without ending it, and the fall watch.
    void dispose();
    bool isJumping() const { return tween_ != nullptr; }
    bool isWatchingFall() const { return checkFallInterval_ != 0; }
    static constexpr double kFallWatchMs = 50;

private:
    void end();
    void startFallWatch();
    void fallWatch();
    void stopFallWatch();
    double checkFallInterval_ = 0;
    double parentY_ = 0;
    pf::gpu::EventListenerId touchFloorId_{};
    KGameSprite* bp_;
    std::shared_ptr<pf::gpu::Tween> tween_;
    bool srcIsHold_ = false, srcCheckBorder_ = false;
    std::optional<std::string> srcLabel_;
};
