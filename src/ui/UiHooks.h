#pragma once
// UiHooks: what the UI layer plugs into the layers below it when it starts:
// the control factories of the sprite helpers (SpriteControlHooks), so that
// the bundle layer's name-binding helpers make real buttons and numbers, and
// the pannable map's pointer tracker (PointerTracker), and the on-screen
// debug log behind the core's log (CoreHooks::debugTrace).
class UiHooks {
public:
    static void install();
};
