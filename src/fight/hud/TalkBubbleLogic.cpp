// TalkBubbleLogic: speech bubbles; see the header.
#include "fight/hud/TalkBubbleLogic.h"

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "fight/sprite/KGameSprite.h"

namespace {

// The open bubble that another one closes (a kept bubble is never it).
TalkBubbleLogic* openBubble = nullptr;

constexpr double kHeadGap = 30;

}  // namespace

TalkBubbleLogic::TalkBubbleLogic(const std::shared_ptr<KGameSprite>& kg) : kg_(kg) {}

TalkBubbleLogic::~TalkBubbleLogic() { dispose(); }

void TalkBubbleLogic::talkBubble(const std::string& cont, double /*maxW*/, const std::string& name, bool isKeep,
                                 int /*direction*/, bool /*isAutoPosition*/, double autoHiddenTime) {
    if (openBubble && openBubble != this) openBubble->hidden();
    text_ = cont;
    name_ = name;
    keep_ = isKeep;
    showing_ = true;
    openBubble = isKeep ? nullptr : this;
    Util::playSound("气泡通知");
    if (hideTimer_ != 0)
        if (KSetTimeout* t = KSetTimeout::instance()) t->clearTimeout(hideTimer_);
    hideTimer_ = 0;
    if (!std::isnan(autoHiddenTime))
        hideTimer_ = KSetTimeout::getInstance().setTimeout(
            [this] {
                hideTimer_ = 0;
                hidden();
            },
            autoHiddenTime);
}

void TalkBubbleLogic::hidden() {
    showing_ = false;
    if (openBubble == this) openBubble = nullptr;
    if (hideTimer_ != 0)
        if (KSetTimeout* t = KSetTimeout::instance()) t->clearTimeout(hideTimer_);
    hideTimer_ = 0;
}

void TalkBubbleLogic::setKG(const std::shared_ptr<KGameSprite>& kg) { kg_ = kg; }

void TalkBubbleLogic::dispose() {
    hidden();
    kg_.reset();
}

double TalkBubbleLogic::bubbleX() const {
    auto kg = kg_.lock();
    return kg ? kg->x() : 0;
}

double TalkBubbleLogic::bubbleY() const {
    auto kg = kg_.lock();
    if (!kg) return 0;
    const double scale = std::isnan(Util::powerScale) ? 1 : Util::powerScale;
    const double body = std::isnan(kg->waitHeight) ? kg->height() / std::abs(kg->scaleY()) : kg->waitHeight;
    const double icoY = std::isnan(kg->icoY) ? 0 : kg->icoY;
    return kg->floorY() + kg->jumpY() + icoY + kHeadGap * scale - body * kg->scaleY();
}
