#pragma once
// FireEffectLogic: the fire trail a game sprite leaves on the floor (`fel`),
// made on a frame's first "特效火". Each piece is an additive clip of the
// symbol "特效火" of the library "effect", placed at the sprite's x on its
// floor line (its height left out) just above the sprite; a piece makes the
// next one when it shows its third frame while the trail runs, and is
// disposed at the end of its pass. A start less than 300 ms of wall clock
// after the last stop (or the last piece-making start) makes no piece.
#include <memory>
#include <vector>

class KGameSprite;
class KMovieClip;

class FireEffectLogic {
public:
    static constexpr double kRestartMs = 300;
    static constexpr double kFireColor = 3368601;

    FireEffectLogic(KGameSprite* sprite, double timeScale);
    void start();
    void stop();
    // The newest piece and every later one play at this speed.
    void timeScale(double v);
    double timeScale() const { return timeScale_; }
    void dispose();
    KGameSprite* sprite() const { return sprite_; }
    // The newest piece, or null.
    std::shared_ptr<KMovieClip> currFire() const { return currFire_.lock(); }

    bool isStart = false;
    double stopTime = 0;
    // Pieces made so far.
    int pieces = 0;

private:
    void makePiece();
    void enterFrameHandle(KMovieClip& piece);
    double timeScale_ = 1;
    KGameSprite* sprite_;
    std::weak_ptr<KMovieClip> currFire_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
