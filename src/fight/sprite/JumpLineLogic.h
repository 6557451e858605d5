#pragma once
// JumpLineLogic: a game sprite's jump from one walking line to the other.
// The scene sets the depth scale of sprites on the back line here when it
// reads its symbol. A person makes one on its first lane jump; until the
// jump itself is built it counts the jumps asked of it.
struct JumpLineLogic {
    // The scale of a sprite on walking line 2 when the scene names none.
    static constexpr double srcJumpTargetScale = 0.85;
    static inline double jumpTargetScale = srcJumpTargetScale;

    int jumps = 0;
    void jump() { ++jumps; }
};
