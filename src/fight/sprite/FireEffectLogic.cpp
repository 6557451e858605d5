// FireEffectLogic: the fire trail of a game sprite.
#include "fight/sprite/FireEffectLogic.h"

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/gpu/Event.h"

FireEffectLogic::FireEffectLogic(KGameSprite* sprite, double timeScale) : timeScale_(timeScale), sprite_(sprite) {}

// stopTime holds the last stop or the last start that made a piece. After a piece at 1000 ms, a
// start at 1200 ms makes none, but it still sets isStart, so a piece on show that has yet to reach
// its third frame can carry the trail on.
void FireEffectLogic::start() {
    isStart = true;
    const double now = KMovieClip::nowMs();
    if (now - stopTime > kRestartMs) {
        stopTime = now;
        makePiece();
    }
}

void FireEffectLogic::stop() {
    // A repeated stop must not renew the stamp, or it would lengthen the wait before the next
    // piece.
    if (!isStart) return;
    stopTime = KMovieClip::nowMs();
    isStart = false;
}

void FireEffectLogic::timeScale(double v) {
    timeScale_ = v;
    if (auto c = currFire_.lock()) c->timeScale(v);
}

// Pieces already on show are left to play out; the cleared flag keeps their frame listeners from
// calling back here.
void FireEffectLogic::dispose() {
    stop();
    *alive_ = false;
    sprite_ = nullptr;
}

void FireEffectLogic::makePiece() {
    if (!sprite_ || !sprite_->parent()) return;
    const pf::Value lib = KAssetManager::getInstance().getLibObj("effect.kmc");
    if (lib.isNullish() || KAssetManager::getInstance().getMCObject(lib, "特效火").isNullish()) return;
    KMovieClipOptions options;
    options.set_libScale = 1;
    auto piece = KMovieClip::create(lib, "特效火", 1, options);
    if (!piece) return;
    piece->scale(sprite_->scale());
    piece->setBlendMode(Util::getBlendMode("add"));
    piece->color(kFireColor);
    piece->timeScale(timeScale_);
    piece->touchable(false);
    piece->direction(sprite_->gameDirection() == -1 ? -1 : 1);
    piece->setX(sprite_->x());
    piece->setY(sprite_->floorY());
    KMovieClip* raw = piece.get();
    // A piece can outlive this object: the lock fails once the object is destroyed, and the flag
    // reads false once it is disposed.
    std::weak_ptr<bool> alive = alive_;
    piece->addEventListener(KMovieClip::EVENT_ENTER_FRAME, [this, alive, raw](pf::gpu::Event&) {
        auto a = alive.lock();
        if (a && *a) enterFrameHandle(*raw);
    });
    // Captures only the piece, so it still removes itself at the end of its pass when the trail is
    // gone.
    piece->addEventListener(KMovieClip::EVENT_FRAME_COMPLETE, [raw](pf::gpu::Event&) {
        if (!raw->isDispose()) {
            raw->removeFromParent();
            raw->dispose();
        }
    });
    piece->play();
    sprite_->addChildAtEnd(piece);
    currFire_ = piece;
    ++pieces;
}

void FireEffectLogic::enterFrameHandle(KMovieClip& piece) {
    // Each piece starts one successor, on its third frame.
    if (piece.currentFrame() == 2 && isStart && !piece.kobj.get("fireNext").toBoolean()) {
        // The mark is kept on the piece and set before the next is made, so a further event on the
        // same frame starts no second successor.
        if (!piece.kobj.isObject()) piece.kobj = pf::Value::object();
        piece.kobj.set("fireNext", pf::Value(true));
        makePiece();
    }
}
