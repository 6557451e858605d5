#pragma once
// FireEffectLogic: the fire trail a game sprite leaves when it comes down
// near the floor (`fel`), made on a frame's first "特效火". Until the trail
// itself is drawn it keeps what the sprite asks of it: whether it runs and
// at what speed.
class KGameSprite;

class FireEffectLogic {
public:
    FireEffectLogic(KGameSprite* sprite, double timeScale) : timeScale(timeScale), sprite_(sprite) {}
    void start() {
        isStart = true;
        ++starts;
    }
    void stop() { isStart = false; }
    void dispose() {
        stop();
        sprite_ = nullptr;
    }
    KGameSprite* sprite() const { return sprite_; }

    double timeScale = 1;
    bool isStart = false;
    int starts = 0;

private:
    KGameSprite* sprite_;
};
