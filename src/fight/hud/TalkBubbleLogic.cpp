// TalkBubbleLogic: speech bubbles; see the header.
#include "fight/hud/TalkBubbleLogic.h"

#include <algorithm>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/text/KTextField.h"
#include "fight/hud/KFightUI.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Tween.h"

namespace {

// The open bubble that another one closes (a kept bubble is never it).
TalkBubbleLogic* openBubble = nullptr;

constexpr double kHeadGap = 30;
constexpr double kFadeSeconds = 1;
constexpr double kTextSize = 24;
constexpr double kDefaultTextWidth = 240;

}  // namespace

TalkBubbleLogic::TalkBubbleLogic(const std::shared_ptr<KGameSprite>& kg) : kg_(kg) {}

TalkBubbleLogic::~TalkBubbleLogic() { dispose(); }

void TalkBubbleLogic::talkBubble(const std::string& cont, double maxW, const std::string& name, bool isKeep,
                                 int /*direction*/, bool isAutoPosition, double autoHiddenTime) {
    // Reopening on the same object skips hidden(), since removeView() and the timer reset below
    // already clear its own earlier bubble.
    if (openBubble && openBubble != this) openBubble->hidden();
    text_ = cont;
    name_ = name;
    keep_ = isKeep;
    showing_ = true;
    autoPosition_ = isAutoPosition;
    // An unkept bubble that is reopened as kept gives up the slot too, so the next speaker leaves
    // it open.
    openBubble = isKeep ? nullptr : this;
    Util::playSound("气泡通知");
    removeView();
    // A maxW of 100 gives 100 and 500 gives 240; NaN, infinity, zero and negative widths fall back
    // to 240.
    draw(std::isfinite(maxW) && maxW > 0 ? std::min(maxW, kDefaultTextWidth) : kDefaultTextWidth);
    // The timer of the previous text has to go first, or it would close the new bubble early.
    if (hideTimer_ != 0)
        if (KSetTimeout* t = KSetTimeout::instance()) t->clearTimeout(hideTimer_);
    hideTimer_ = 0;
    if (!std::isnan(autoHiddenTime))
        hideTimer_ = KSetTimeout::getInstance().setTimeout(
            [this] {
                // Zeroed before hidden(), which would otherwise try to clear the very timer that
                // is firing.
                hideTimer_ = 0;
                hidden();
            },
            autoHiddenTime);
}

void TalkBubbleLogic::draw(double textW) {
    // Kept so that setKG() can draw the same text at the same width over another sprite.
    textW_ = textW;
    auto kg = kg_.lock();
    const pf::Value lib = KAssetManager::getInstance().getLibObj(KFightUI::kLibName);
    // When nothing can be drawn, showing_ stays true and the hide timer still runs; only view_
    // remains null.
    if (!kg || !kg->parent() || !lib.isObject() || !lib.get("mcObjs").has("气泡")) return;
    view_ = KMovieClip::create(lib, "气泡");
    KTextField::Settings settings;
    settings.color = 0x4A3728;
    settings._w = textW;
    if (auto tf = KTextField::create(text_, kTextSize, settings)) {
        tf->setName("气泡文字");
        // Centres the text on the symbol's origin: a width of 240 starts at -120.
        tf->setX(-textW / 2);
        tf->setY(-96);
        view_->addChild(tf);
    }
    view_->setTouchable(false);
    place();
    view_->setAlpha(0);
    kg->parent()->addChild(view_);
    // It follows the sprite and the camera each frame the sprite shows.
    frameId_ = kg->addEventListener(KMovieClip::EVENT_ENTER_FRAME, [this](pf::gpu::Event&) { place(); });
    // With no animation clock nothing would raise the alpha from 0, so the bubble is made opaque
    // at once.
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) {
        fade_ = std::make_shared<pf::gpu::Tween>(view_, kFadeSeconds, "easeOutBack");
        fade_->fadeTo(1);
        clock->add(fade_);
    } else {
        view_->setAlpha(1);
    }
}

void TalkBubbleLogic::place() {
    if (!view_) return;
    double x = bubbleX();
    if (autoPosition_)
        if (auto world = KWorld::instance; world && world->cl) {
            // Clamping the centre by half the width keeps both edges in view: with a camera from 0
            // to 960 and a bubble 200 wide, x = 20 becomes 100. A bubble wider than the view is
            // left unclamped, as std::clamp needs left <= right.
            const double half = view_->width() / 2;
            const double left = world->getCameraLeft() + half, right = world->getCameraRight() - half;
            if (left <= right) x = std::clamp(x, left, right);
        }
    view_->setX(x);
    view_->setY(bubbleY());
}

void TalkBubbleLogic::removeView() {
    // frameId_ belongs to the sprite in kg_, so this must run before kg_ changes. The listener
    // captures this and must not outlive the object.
    if (auto kg = kg_.lock(); kg && frameId_ != pf::gpu::EventListenerId{})
        kg->removeEventListener(KMovieClip::EVENT_ENTER_FRAME, frameId_);
    frameId_ = {};
    if (fade_)
        if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(fade_.get());
    fade_.reset();
    if (!view_) return;
    view_->removeFromParent();
    view_->dispose();
    view_.reset();
}

void TalkBubbleLogic::hidden() {
    showing_ = false;
    removeView();
    if (openBubble == this) openBubble = nullptr;
    if (hideTimer_ != 0)
        if (KSetTimeout* t = KSetTimeout::instance()) t->clearTimeout(hideTimer_);
    hideTimer_ = 0;
}

void TalkBubbleLogic::setKG(const std::shared_ptr<KGameSprite>& kg) {
    // Read before removeView(), which resets view_.
    const bool drawn = view_ != nullptr;
    removeView();
    kg_ = kg;
    if (drawn && showing_) draw(textW_);
}

void TalkBubbleLogic::dispose() {
    // Must come before kg_ is released, because removeView() needs the sprite to take its frame
    // listener off.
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
    // Both branches give a height without scale: a sprite 300 high at scaleY 1.5 has a body of
    // 200, which the return line scales up again.
    const double body = std::isnan(kg->waitHeight) ? kg->height() / std::abs(kg->scaleY()) : kg->waitHeight;
    const double icoY = std::isnan(kg->icoY) ? 0 : kg->icoY;
    // With floorY 500, jumpY -50, icoY 0, scale 1, body 200 and scaleY 1 this gives 500 - 50 + 30
    // - 200 = 280.
    return kg->floorY() + kg->jumpY() + icoY + kHeadGap * scale - body * kg->scaleY();
}
