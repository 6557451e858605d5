// ZhengTuo: the break-free prompt; see the header.
#include "fight/hud/ZhengTuo.h"

#include <cmath>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/movie/KMovieClip.h"
#include "platform/dyn/Fn.h"
#include "engine/foundation/Util.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/Touch.h"
#include "platform/gpu/TouchEvent.h"

namespace {

// Owns the single prompt. The close timer empties this pointer, which destroys the prompt, and
// getInstance() then makes a fresh one, so a reference to it should not be kept across a close.
std::unique_ptr<ZhengTuo>& thePrompt() {
    static std::unique_ptr<ZhengTuo> prompt;
    return prompt;
}

constexpr std::string_view kHitLabel = "挨打";
constexpr std::string_view kBreakEffect = "顶招";

}  // namespace

ZhengTuo* ZhengTuo::instance() { return thePrompt().get(); }

ZhengTuo& ZhengTuo::getInstance() {
    if (!thePrompt()) thePrompt() = std::make_unique<ZhengTuo>();
    return *thePrompt();
}

ZhengTuo::~ZhengTuo() {
    removeClip();
    // The touch listener captures this, so it has to leave the stage before the object is gone.
    if (touchId_ != pf::gpu::EventListenerId{} && Util::stage) Util::stage->removeEventListener("touch", touchId_);
    if (closeTimer_ != 0)
        if (KSetTimeout* t = KSetTimeout::instance()) t->clearTimeout(closeTimer_);
}

void ZhengTuo::show(const std::shared_ptr<KGameSprite>& kg, int clickFinNum) {
    // Opening again within the close delay cancels the pending close, so the same object and its
    // clip live on.
    if (closeTimer_ != 0) {
        if (KSetTimeout* t = KSetTimeout::instance()) t->clearTimeout(closeTimer_);
        closeTimer_ = 0;
    }
    // While open, a further call changes neither the sprite nor the count; only after hidden()
    // does a call start again from zero.
    if (listening_) return;
    kg_ = kg;
    clickFinNum_ = clickFinNum;
    clickNum_ = 0;
    listening_ = true;
    if (Util::stage && touchId_ == pf::gpu::EventListenerId{})
        touchId_ = Util::stage->addEventListener("touch", [this](pf::gpu::Event& e) {
            auto* touch = dynamic_cast<pf::gpu::TouchEvent*>(&e);
            if (!touch) return;
            // Each finger that lands counts, so two fingers starting in one event make two clicks,
            // while a finger held or moved adds nothing.
            for (const auto& t : touch->touches())
                if (t->phase() == pf::gpu::TouchPhase::Began) click();
        });
    // A clip left from a prompt that was reopened before its close is used again.
    if (view_) return;
    KAssetManager& assets = KAssetManager::getInstance();
    if (const pf::Value lib = assets.getLibObj(kLibName); lib.isObject()) {
        showClip(lib);
        return;
    }
    assets.addLoad(kLibName, pf::Value(kLibFolder), pf::Fn::make([](const pf::Value& lib, const pf::Value&) {
                       // The load may finish after the prompt was closed, destroyed or given a
                       // clip, so the callback looks the prompt up again instead of capturing
                       // this.
                       if (ZhengTuo* p = instance(); p && p->listening_ && !p->view_) p->showClip(lib);
                   }));
    assets.loadStart();
}

void ZhengTuo::showClip(const pf::Value& lib) {
    auto sprite = kg_.lock();
    if (!lib.isObject() || !Util::stage) return;
    view_ = KMovieClip::create(lib, kLibName);
    if (!view_) return;
    view_->setTouchable(false);
    // Over the held sprite's head, on the stage.
    if (sprite && sprite->parent()) {
        const double body = std::isnan(sprite->waitHeight) ? sprite->height() : sprite->waitHeight;
        // The clip is a child of the stage, so the point above the sprite is converted from the
        // parent's coordinates to global ones.
        const pf::gpu::Point at = sprite->parent()->localToGlobal({sprite->x(), sprite->y() - body});
        view_->setX(at.x);
        view_->setY(at.y);
    } else {
        view_->setX(Util::stage->stageWidth() / 2);
        view_->setY(Util::stage->stageHeight() / 2);
    }
    Util::stage->addChild(view_);
}

void ZhengTuo::removeClip() {
    if (!view_) return;
    view_->removeFromParent();
    view_->dispose();
    view_.reset();
}

void ZhengTuo::click() {
    if (!listening_) return;
    if (auto sprite = kg_.lock()) {
        if (sprite->getIsExistLabel("挣扎")) sprite->gotoAndPlayLabel("挣扎");
        // The held sprite's own clips (limbs, weapon) show their struggle frames.
        for (int i = 0; i < sprite->numChildren(); ++i)
            if (auto clip = std::dynamic_pointer_cast<KMovieClip>(sprite->getChildAt(i));
                clip && clip->getIsExistLabel("挣扎"))
                clip->gotoAndPlayLabel("挣扎");
    }
    // The count is raised first and must exceed the limit: with the default of 20, the 21st click
    // breaks free.
    if (++clickNum_ > clickFinNum_) breakFree();
}

void ZhengTuo::breakFree() {
    // The prompt closes even when the sprite is already gone. Since hidden() clears listening_
    // first, no further click can come in during the steps below.
    std::shared_ptr<KGameSprite> sprite = kg_.lock();
    hidden();
    if (!sprite) return;
    const pf::Value effectLib = KAssetManager::getInstance().getLibObj("effect.kmc");
    if (effectLib.isObject() && Util::getMcObject(effectLib, kBreakEffect).isObject())
        if (auto clip = sprite->showEffectLib(effectLib, std::string(kBreakEffect)))
            clip->play();
    if (auto holder = sprite->p_kgs.lock())
        if (holder->getIsExistLabel("弹刀") && !holder->isUnderAttack() &&
            holder->getCurrLabel() != std::optional<std::string>(kHitLabel)) {
            holder->_isHoleMovie = false;
            holder->gotoAndPlayLabel("弹刀");
        }
    sprite->cancelPast();
    // A person breaks free with its skill for it (on the ground, else any),
    // which ends its hit reaction.
    for (const char* skill : {"地面挣脱", "挣脱"}) {
        // A flying sprite skips the ground skill and tries only the second one.
        if (std::string_view(skill) == "地面挣脱" && sprite->isFly()) continue;
        if (!sprite->hasProperty("execSkillAction")) break;
        // The hit state is lifted for the attempt and put back if the skill does not start, so the
        // next attempt begins from the same state.
        const bool wasHit = sprite->isUnderAttack();
        sprite->_isHoleMovie = false;
        sprite->isUnderAttack(false);
        const pf::Value args[] = {pf::Value(skill)};
        if (sprite->callMethod("execSkillAction", args).toBoolean()) return;
        sprite->isUnderAttack(wasHit);
    }
    // Reached only when neither skill started.
    if (sprite->getIsExistLabel("击倒")) {
        sprite->_isHoleMovie = false;
        sprite->gotoAndPlayLabel("击倒");
    }
}

void ZhengTuo::hidden() {
    listening_ = false;
    if (touchId_ != pf::gpu::EventListenerId{} && Util::stage) Util::stage->removeEventListener("touch", touchId_);
    // Clearing the id lets a later show() add the listener again.
    touchId_ = {};
    // A close already pending keeps its time, so repeated calls do not put it off.
    if (closeTimer_ != 0) return;
    closeTimer_ = KSetTimeout::getInstance().setTimeout(
        [] {
            // The prompt goes away unless it was opened again meanwhile.
            if (ZhengTuo* p = instance(); p && !p->listening_) {
                // Zeroed before the reset, so the destructor does not try to clear the timer that
                // is now running.
                p->closeTimer_ = 0;
                thePrompt().reset();
            }
        },
        kCloseDelayMs);
}
