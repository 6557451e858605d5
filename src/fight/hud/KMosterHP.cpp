// KMosterHP: the hp bar over a person; see the header.
#include "fight/hud/KMosterHP.h"

#include <algorithm>

#include <cmath>

#include "engine/foundation/KAssetManager.h"
#include "fight/hud/KFightUI.h"
#include "fight/sprite/KGameSprite.h"

namespace {

// Ties a small hp bar to one person: the constructor listens for hp changes and death and hangs
// the bar on the person as a child, flush() recomputes the fraction, and remove() undoes all of
// it. Without the library symbol there is no view, but the fraction is still tracked.
constexpr double kOverHead = 16;

}  // namespace

KMosterHP::KMosterHP(const std::shared_ptr<KGameSprite>& person) : person_(person) {
    if (!person) {
        // Marks the bar as already removed, so later calls of remove(), the destructor's included,
        // have nothing to undo.
        removed_ = true;
        return;
    }
    color_ = person->group() == "-1" ? kGreen : kRed;
    dieId_ = person->addEventListener(KGameSprite::EVENT_DIE, [this](pf::gpu::Event&) { remove(); });
    hpId_ = person->addEventListener(KGameSprite::EVENT_MODIFY_HP, [this](pf::gpu::Event&) { flush(); });
    const pf::Value lib = KAssetManager::getInstance().getLibObj(KFightUI::kLibName);
    if (lib.isObject() && lib.get("mcObjs").has("怪物血条")) {
        view_ = KMovieClip::create(lib, "怪物血条");
        // The bar is a child and scales with the person, so the measured height is divided by the
        // scale: 120 at scale -1.5 gives 80, and the bar sits at y -96.
        const double body = std::isnan(person->waitHeight) ? person->height() / std::abs(person->scaleY()) : person->waitHeight;
        view_->setY(-body - kOverHead);
        view_->setTouchable(false);
        person->addChild(view_);
    }
    flush();
}

KMosterHP::~KMosterHP() { remove(); }

void KMosterHP::flush() {
    auto person = person_.lock();
    if (!person || person->isDie) {
        remove();
        return;
    }
    const double max = person->maxHP;
    fraction_ = max > 0 ? std::clamp(person->hp / max, 0.0, 1.0) : 0;
    if (!view_) return;
    for (const char* fill : {"绿血", "红血"})
        if (auto bar = view_->getChildByName(fill)) {
            // Shows the fill whose colour matches: for a red bar, "红血" compares false with false
            // and is shown, while "绿血" is hidden.
            const bool mine = (color_ == kGreen) == (std::string_view(fill) == "绿血");
            bar->setVisible(mine);
            bar->setScaleX(fraction_);
        }
}

void KMosterHP::remove() {
    // Death, flush() and the destructor can each get here, so the flag makes every call after the
    // first do nothing.
    if (removed_) return;
    removed_ = true;
    if (auto person = person_.lock()) {
        person->removeEventListener(KGameSprite::EVENT_DIE, dieId_);
        person->removeEventListener(KGameSprite::EVENT_MODIFY_HP, hpId_);
    }
    if (view_) {
        view_->removeFromParent();
        view_->dispose();
        view_.reset();
    }
}
