// HitTextEffect: the damage-number batch.
#include "fight/effect/HitTextEffect.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureValue.h"
#include "platform/gpu/Transitions.h"

namespace {

// A powerScale not yet set is NaN and counts as 1.
double ps() { return std::isnan(Util::powerScale) ? 1 : Util::powerScale; }

// How far a number rises, × powerScale.
constexpr double kRise = 200;

bool allDigits(std::string_view s) {
    // An empty text is no number. The unsigned char matters because isdigit is undefined for
    // negative values, which bytes of non-ASCII text can be.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

double ease(std::string_view name, double t) {
    const pf::gpu::Transitions::Function* f = pf::gpu::Transitions::get(name);
    // A name without a transition runs linearly.
    return f ? (*f)(t) : t;
}

}  // namespace

HitTextEffect::HitTextEffect(std::weak_ptr<pf::gpu::DisplayObjectContainer> container)
    : container_(std::move(container)) {
    setTouchable(false);
    lib_ = KAssetManager::getInstance().getLibObj("effect");
    if (lib_.isObject()) return;
    loading_ = true;
    // The callback holds a bare this; the weak pointer to alive_ expires with the object and tells
    // a late answer to do nothing.
    KAssetManager::getInstance().addLoad(
        "effect", pf::Value("effect"), pf::Fn::make([this, alive = std::weak_ptr<bool>(alive_)](const pf::Value& lib) {
            if (alive.expired() || disposed_) return;
            loading_ = false;
            lib_ = lib;
            // The queue is emptied whatever came back. Without a library its texts are dropped,
            // and so are later ones, since loading_ is now false.
            std::vector<Queued> q = std::move(queue_);
            queue_.clear();
            if (lib_.isObject())
                for (const Queued& t : q) showEffectText(t.str, t.x, t.y, t.color, t.scale);
        }));
    KAssetManager::getInstance().loadStart();
}

HitTextEffect::~HitTextEffect() {
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock(); clock && onClock_) clock->remove(this);
}

// Fills the glyphs and settles isNumber. On false the text may hold part of its glyphs, and
// showEffectText discards it whole.
bool HitTextEffect::build(Text& t) {
    KAssetManager& assets = KAssetManager::getInstance();
    auto texture = [&](const std::string& name) { return TextureValue::of(assets.getLibTexture(lib_, name)); };
    const double p = ps();
    // Lays the textures out at height h, each step being gap times the glyph's width. Three digits
    // of 40 × 80 at h 60 are 30 wide and start at 0, 18 and 36; the line is 66 wide, so centring
    // moves them to -33, -15 and 3.
    auto line = [&](const std::vector<std::string>& names, double h, double gap) {
        double x = 0;
        for (const std::string& n : names) {
            auto tx = texture(n);
            // One missing texture drops the whole text; a height of 0 would divide by zero below.
            if (!tx || tx->height() <= 0) return false;
            const double w = tx->width() * h / tx->height();
            t.glyphs.push_back({tx, x, w, h});
            x += w * gap;
        }
        // Centred on the text's point.
        const double total = t.glyphs.empty() ? 0 : t.glyphs.back().x + t.glyphs.back().w;
        for (Glyph& g : t.glyphs) g.x -= total / 2;
        return true;
    };
    const std::string& s = t.str;
    if (allDigits(s)) {
        std::vector<std::string> names;
        for (char c : s) names.push_back(std::string("_") + c);
        return line(names, 60 * p, 0.6);
    }
    // The length test leaves a bare "hit" to the named texts. "12hit" becomes "h_1", "h_2", "hit",
    // while "12 hit" fails the digit test for its space and is looked up as a name.
    if (s.size() > 3 && s.compare(s.size() - 3, 3, "hit") == 0 && allDigits(std::string_view(s).substr(0, s.size() - 3))) {
        std::vector<std::string> names;
        for (char c : s.substr(0, s.size() - 3)) names.push_back(std::string("h_") + c);
        names.push_back("hit");
        return line(names, 60 * p, 0.6);
    }
    // Sends the text down the floating path of advanceTime and past placeNumber.
    t.isNumber = false;
    return line({s}, (s == "levelup" ? 80 : 50) * p, 1);
}

namespace {

// A number's box at its full size, grown by the overshoot of its pop
// ("easeOutBack" goes 10 % past its end).
constexpr double kOvershoot = 1.1;

double halfWidth(const HitTextEffect::Text& t) {
    if (t.glyphs.empty()) return 0;
    // Uses targetScale, not the current scale, so a number still popping up already claims its
    // full room. The 66 wide line above gives 33 × 1.1 = 36.3 at scale 1.
    return (t.glyphs.back().x + t.glyphs.back().w - t.glyphs.front().x) / 2 * t.targetScale * kOvershoot;
}

double halfHeight(const HitTextEffect::Text& t) {
    double h = 0;
    for (const HitTextEffect::Glyph& g : t.glyphs) h = std::max(h, g.h);
    return h / 2 * t.targetScale * kOvershoot;
}

}  // namespace

void HitTextEffect::placeNumber(Text& t) const {
    // Every number rises the same way from its start, so an older number
    // is always at least as far up its path as a newer one (up to the 10 %
    // overshoot of the rise, which the vertical gap covers): a newer number
    // that starts beside an older one, or below it, stays clear of it for
    // their whole lives. The asked place when it is free; else the nearest
    // free place in a few columns beside it, or one row lower (lower still
    // would cover the target's body); where even those are taken, the one
    // that meets the fewest numbers. Named texts float their own way and
    // are left where they are asked.
    std::vector<const Text*> up;
    // The new text is not in texts_ yet, so it does not meet itself.
    for (const Text& o : texts_)
        if (o.isNumber && o.alpha > 0) up.push_back(&o);
    if (up.empty()) return;
    const double w = halfWidth(t), h = halfHeight(t);
    // With powerScale 1 and scale 1, h is 33 and gapY is 20 + 3.3 = 23.3.
    const double gapX = 0.1 * w, gapY = 0.1 * kRise * ps() + 0.1 * h;
    const double lowest = t.y0 + 2 * h + gapY;
    // Counts the older numbers that a start at (x, y) clears neither sideways nor from below. It
    // compares starts (y0), not current heights, and a start above an older number counts as a
    // meeting, since that one may still rise through it.
    auto met = [&](double x, double y) {
        int n = 0;
        for (const Text* o : up) {
            const bool beside = std::abs(x - o->x) >= w + halfWidth(*o) + gapX;
            const bool below = y >= o->y0 + h + halfHeight(*o) + gapY;
            if (!beside && !below) ++n;
        }
        return n;
    };
    std::vector<double> rows{t.y0};
    // Each older number offers the row just clear below it. With the sizes above, one that started
    // 10 higher gives a row 79.3 under the asked y, within the limit of 89.3.
    for (const Text* o : up)
        if (const double y = o->y0 + h + halfHeight(*o) + gapY; y > t.y0 && y <= lowest) rows.push_back(y);
    double bestX = t.x, bestY = t.y0, bestCost = std::numeric_limits<double>::infinity();
    int bestMet = std::numeric_limits<int>::max();
    constexpr int kColumns = 4;
    for (int c = -kColumns; c <= kColumns; ++c) {
        // A column step of 2 × (w + gapX) clears a number of the same width at the asked x: 79.9
        // against the 76.2 needed when w is 36.3.
        const double x = t.x + c * 2 * (w + gapX);
        for (double y : rows) {
            const int n = met(x, y);
            const double cost = std::abs(x - t.x) + (y - t.y0);
            // Fewest meetings first, then the shortest way. The test is strict, so on a tie the
            // earlier candidate stays, and columns run from left to right.
            if (n < bestMet || (n == bestMet && cost < bestCost)) {
                bestMet = n;
                bestCost = cost;
                bestX = x;
                bestY = y;
            }
        }
    }
    t.x = bestX;
    // y0 moves as well, because the rise and the placing of later numbers are measured from it.
    t.y = t.y0 = bestY;
}

void HitTextEffect::showEffectText(const std::string& str, double x, double y, double color, double scale) {
    if (disposed_ || str.empty()) return;
    if (!lib_.isObject()) {
        if (loading_) queue_.push_back({str, x, y, color, scale});
        return;
    }
    Text t;
    t.str = str;
    t.x = x;
    t.y = t.y0 = y;
    t.targetScale = std::isnan(scale) || scale <= 0 ? 1 : scale;
    // NaN means white. Other values must fit 32 unsigned bits, as the conversion is undefined
    // outside them.
    t.color = static_cast<std::uint32_t>(std::isnan(color) ? 0xFFFFFF : color);
    if (!build(t)) return;
    // Needs the glyphs from build and targetScale, and must come before the text enters texts_.
    if (t.isNumber) placeNumber(t);
    // 0.1 is also where the pop in advanceTime begins, so the first tick makes no jump.
    t.scale = t.isNumber ? 0.1 : t.targetScale;
    t.wait = Util::getRandom() * 0.5;
    t.fadeTime = 0.3 + Util::getRandom() * 0.5;
    texts_.push_back(std::move(t));
    if (!parent())
        if (auto c = container_.lock()) c->addChild(sharedFromThis());
    joinClock();
    // Draws at once, so the text does not wait for the next tick.
    redraw();
}

void HitTextEffect::joinClock() {
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    // Without a clock onClock_ stays false and the next text tries again.
    if (onClock_ || !clock) return;
    onClock_ = true;
    // Sprite and Animatable are separate bases, so getting from one to the other takes a dynamic
    // cast.
    clock->add(std::dynamic_pointer_cast<pf::gpu::Animatable>(sharedFromThis()));
}

void HitTextEffect::advanceTime(double seconds) {
    if (disposed_) return;
    const double rise = kRise * ps();
    for (Text& t : texts_) {
        t.time += seconds;
        if (t.isNumber) {
            if (t.time <= 1) {
                const double k = ease("easeOutBack", std::min(t.time, 1.0));
                // The overshoot shows in both values: at k = 1.1, scale 1 and powerScale 1 the
                // number is at 1.09 and 220 up, then settles at 1 and 200.
                t.scale = 0.1 + (t.targetScale - 0.1) * k;
                t.y = t.y0 - rise * k;
            } else {
                t.scale = t.targetScale;
                t.y = t.y0 - rise;
                // Negative during the wait, then the share of the fade done. With wait 0.2 and
                // fadeTime 0.5, time 1.45 gives 0.5: half the alpha and half the size.
                const double f = (t.time - 1 - t.wait) / t.fadeTime;
                if (f > 0) {
                    t.alpha = std::max(0.0, 1 - f);
                    t.scale = t.targetScale * std::max(0.0, 1 - f);
                }
            }
        } else {
            // Moves per tick, not per second. At powerScale 1 the text is 200 up after 40 ticks,
            // starts fading on the 41st and is gone about ten ticks later.
            t.y -= 5 * ps();
            if (t.y0 - t.y > rise) t.alpha -= 0.1;
        }
    }
    std::erase_if(texts_, [](const Text& t) { return t.alpha <= 0; });
    // Also runs when the last text has just gone, which clears its glyphs from the batches before
    // the sprite leaves. A later showEffectText joins container and clock again.
    redraw();
    if (texts_.empty()) {
        if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(this);
        onClock_ = false;
        removeFromParent();
    }
}

KQuadBatch& HitTextEffect::batchFor(const pf::gpu::Texture& t) {
    // The root serves only as an identity: textures cut from one root share a batch. Batches are
    // kept for later texts until dispose.
    const void* root = t.root();
    for (auto& [r, b] : batches_)
        if (r == root) return *b;
    auto b = std::make_shared<KQuadBatch>();
    addChild(b);
    batches_.emplace_back(root, b);
    return *b;
}

void HitTextEffect::redraw() {
    for (auto& [r, b] : batches_) b->reset();
    for (const Text& t : texts_) {
        for (const Glyph& g : t.glyphs) {
            pf::gpu::Image img(g.t);
            img.setColor(t.color);
            pf::gpu::Matrix m;
            m.scale(g.w / g.t->width(), g.h / g.t->height());
            // Centres the glyph vertically on the text's point before the text's scale is applied,
            // so the text grows about that point. A glyph at x -33 in a text at x 100 and scale
            // 0.5 starts at 83.5.
            m.translate(g.x, -g.h / 2);
            m.scale(t.scale, t.scale);
            m.translate(t.x, t.y);
            batchFor(*g.t).addImage(img, t.alpha, m);
        }
    }
}

void HitTextEffect::dispose() {
    if (disposed_) return;
    // Set first, so that showEffectText, advanceTime and a late library answer do nothing from
    // here on.
    disposed_ = true;
    texts_.clear();
    queue_.clear();
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock(); clock && onClock_) clock->remove(this);
    onClock_ = false;
    removeFromParent();
    batches_.clear();
    pf::gpu::Sprite::dispose();
}
