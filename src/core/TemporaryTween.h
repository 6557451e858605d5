#pragma once
// TemporaryTween: a tween that the tween driver steps once per frame until it
// ends (the temporary GPU-layer tweens, `TmpTween`, and the screen fade).
// The tween classes live in the bundle layer above the core and implement this.
class TemporaryTween {
public:
    virtual ~TemporaryTween();

    // Advances the tween by one frame of the frame loop.
    virtual void enterF() = 0;
    // True once the tween has run its course or was ended.
    virtual bool isEnd() const = 0;
    // Ends the tween without calling its completion.
    virtual void destroyF() = 0;
};
