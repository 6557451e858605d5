// KGameSprite: the blink move, breaking apart and pop-up texts over the
// sprite, with their script face.
#include <cmath>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/KWorldContent.h"
#include "fight/sprite/ApartLogic.h"
#include "fight/sprite/KGameSprite.h"
#include "fight/sprite/WinkMoveLogic.h"
#include "platform/dyn/Members.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Tween.h"

// Gives a sprite three effects and offers them to scripts. The blink move is handed to a logic
// object that is made once and reused. Breaking apart collects the displays registered beforehand
// through addApart, strips the hit boxes and then lets the sprite die. Pop-up texts are built from
// a library clip and passed to the world's layer. Each of them does nothing once the sprite is
// being disposed.
void KGameSprite::magicMove(double x, int line, const pf::Fn& finRet) {
    if (disposing_) return;
    if (!wml) wml = std::make_shared<WinkMoveLogic>(std::static_pointer_cast<KGameSprite>(sharedFromThis()));
    wml->start(x, line, finRet);
}

void KGameSprite::addApart(const std::shared_ptr<pf::gpu::DisplayObject>& d) {
    if (!d) return;
    // The list holds weak pointers, so a registered display may vanish before apart, which then
    // skips it. The same display is taken once.
    for (const auto& w : apartV_)
        if (w.lock() == d) return;
    apartV_.push_back(d);
}

void KGameSprite::apart(double xp, double yp, int apartType) {
    // A sprite breaks apart once; later calls do nothing.
    if (isApart || disposing_) return;
    // No body boxes: the sprite can no longer be hit.
    u_area = pf::Value::null();
    u_area2 = pf::Value::null();
    hitBoxes_.clear();
    boxesChanged();
    setRotation(0);
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> more;
    for (const auto& w : apartV_)
        if (auto d = w.lock()) more.push_back(d);
    apartV_.clear();
    auto logic = std::make_shared<ApartLogic>(std::static_pointer_cast<KMovieClip>(sharedFromThis()), xp, yp, 0,
                                              std::move(more), apartType);
    isApart = true;
    logic->start();
    // The shadow fades with the sprite.
    if (auto shadow = shadowImg.asHost<pf::gpu::DisplayObject>())
        if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) {
            // Runs on the animation clock by itself, apart from the break-up logic.
            auto fade = std::make_shared<pf::gpu::Tween>(shadow, 1.0);
            fade->fadeTo(0);
            clock->add(fade);
        }
    // Checked again, since the steps above may already have disposed the sprite.
    if (!disposing_) die();
}

void KGameSprite::showEffectTextByLib(const pf::Value& libIn, const std::string& mcName, int moveType) {
    KWorld* w = world();
    if (!w || disposing_) return;
    pf::Value lib = libIn;
    // A name is resolved to its library first; if none is found, the error is logged and no text
    // appears.
    if (lib.isString()) lib = KAssetManager::getInstance().getLibObj(lib.toString());
    if (!lib.isObject()) {
        Log::debug("没有找到库文件:" + (libIn.isNullish() ? std::string() : libIn.toString()), Log::ERROR);
        return;
    }
    auto km = KMovieClip::create(lib, mcName);
    if (!km) return;
    km->play();
    const pf::gpu::Rectangle b = km->getBounds(km.get());
    // Puts the pivot in the middle of the clip: bounds from -20 with width 100 give 30.
    km->setPivotX(b.x + b.width / 2);
    km->setPivotY(b.y + b.height / 2);
    // At the sprite's x and 0.8 of its height, in the pop-up layer's units.
    pf::gpu::Point at{x(), superY() - height() * 0.8};
    // The sprite's place is in its parent's units, so it goes through screen units into the pop-up
    // layer's.
    if (parent() && w->kwc) at = w->kwc->globalToLocal(parent()->localToGlobal(at));
    km->setX(at.x);
    km->setY(at.y);
    w->showEffectTextByDisplay(km, -gameDirection(), moveType);
}

void KGameSprite::peripheryMembers(pf::Members<KGameSprite>& t) {
    using S = KGameSprite;
    // method() is called on a moved table, so the finished chain must be assigned back to t.
    t = std::move(t).method("magicMove",
             [](S& s, const pf::Args& a) {
                 // Missing arguments become NaN for x, -1 for the line and an empty function for
                 // the callback.
                 s.magicMove(a.num(0, NaN), static_cast<int>(a.num(1, -1)), (a.val(2).asFunction() ? *a.val(2).asFunction() : pf::Fn()));
                 return pf::Value::null();
             })
        .method("apart",
                [](S& s, const pf::Args& a) {
                    s.apart(a.num(0, 0), a.num(1, 0), static_cast<int>(a.num(2, 0)));
                    return pf::Value::null();
                })
        .method("addApart",
                [](S& s, const pf::Args& a) {
                    s.addApart(a.val(0).asHost<pf::gpu::DisplayObject>());
                    return pf::Value::null();
                })
        .method("showEffectTextByLib", [](S& s, const pf::Args& a) {
            s.showEffectTextByLib(a.val(0), a.str(1), static_cast<int>(a.num(2, 0)));
            return pf::Value::null();
        });
}
