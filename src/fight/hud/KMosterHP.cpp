// KMosterHP: the hp bar over a person; see the header.
#include "fight/hud/KMosterHP.h"

#include <algorithm>

#include "fight/sprite/KGameSprite.h"

KMosterHP::KMosterHP(const std::shared_ptr<KGameSprite>& person) : person_(person) {
    if (!person) {
        removed_ = true;
        return;
    }
    color_ = person->group() == "-1" ? kGreen : kRed;
    dieId_ = person->addEventListener(KGameSprite::EVENT_DIE, [this](pf::gpu::Event&) { remove(); });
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
}

void KMosterHP::remove() {
    if (removed_) return;
    removed_ = true;
    if (auto person = person_.lock()) person->removeEventListener(KGameSprite::EVENT_DIE, dieId_);
}
