#pragma once
// FrameTween: a frame tween of one target (`MyTween`), stepped once per frame
// by the tween driver while it is stored there. The tween class lives in the
// bundle layer above the core and implements this.
class FrameTween {
public:
    virtual ~FrameTween();

    // Advances the tween by one frame of the frame loop.
    virtual void moveF() = 0;
};
