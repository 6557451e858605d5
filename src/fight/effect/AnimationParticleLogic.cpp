// AnimationParticleLogic: clips drifting across a scene area.
#include "fight/effect/AnimationParticleLogic.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Juggler.h"

namespace {

// Keys of the area that are its geometry and bookkeeping, not properties.
bool isAreaKey(std::string_view k) {
    // Every area key not listed here goes to `setProperty`, so a new key that only describes the
    // area has to be added.
    for (std::string_view own : {"id", "x", "y", "w", "h", "oi", "isF", "km", "areaType", "dc", "setObj", "type"})
        if (k == own) return true;
    return false;
}

// Empty entries are dropped: "a;;b:lib；c" gives "a", "b:lib" and "c".
std::vector<std::string> entriesOf(const std::string& oi) {
    std::vector<std::string> out;
    std::string cur;
    const std::string wide = "；";
    for (std::size_t i = 0; i < oi.size();) {
        if (oi[i] == ';' || oi.compare(i, wide.size(), wide) == 0) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
            // The wide separator takes several bytes in UTF-8, so it is compared and skipped
            // whole; stepping one byte would leave its tail in the next entry.
            i += oi[i] == ';' ? 1 : wide.size();
            continue;
        }
        cur += oi[i++];
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

bool hasSymbol(const pf::Value& lib, const std::string& name) {
    return lib.isObject() && !KAssetManager::getInstance().getMCObject(lib, name).isNullish();
}

}  // namespace

std::shared_ptr<AnimationParticleLogic> AnimationParticleLogic::create(const pf::Value& area,
                                                                       const pf::Value& libObj) {
    auto self = std::make_shared<AnimationParticleLogic>();
    // Kept out of the constructor because `build` calls `sharedFromThis`, which needs a shared
    // pointer that already owns the object.
    self->build(area, libObj);
    return self;
}

AnimationParticleLogic::~AnimationParticleLogic() {
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock(); clock && onClock_) clock->remove(this);
}

void AnimationParticleLogic::build(const pf::Value& area, const pf::Value& libObj) {
    setX(area.get("x").toNumber());
    setY(area.get("y").toNumber());
    setName(area.get("id").isNullish() ? std::string() : area.get("id").toString());
    w_ = std::max(0.0, area.get("w").toNumber());
    h_ = std::max(0.0, area.get("h").toNumber());
    // The size must be a number: against a NaN width `x > w_` is false, and a clip drifting right
    // would never come back.
    if (std::isnan(w_)) w_ = 0;
    if (std::isnan(h_)) h_ = 0;
    // Setting `pnum` here calls `fill`, which returns at once while `entries_` is empty; the clips
    // are made by the call further down, when `dp` and `speed` are set too.
    if (auto keys = area.asObject())
        for (const auto& [k, v] : *keys)
            if (!isAreaKey(k)) setProperty(k, v);
    for (const std::string& e : entriesOf(area.get("oi").isNullish() ? std::string() : area.get("oi").toString())) {
        const std::size_t colon = e.find(':');
        Entry entry;
        entry.symbol = e.substr(0, colon);
        // The first colon splits the entry, so "a:b:c" is symbol "a" of library "b:c".
        entry.lib = colon == std::string::npos ? libObj : KAssetManager::getInstance().getLibObj(e.substr(colon + 1));
        // An entry whose library or symbol is missing shows nothing.
        if (!entry.symbol.empty() && hasSymbol(entry.lib, entry.symbol)) entries_.push_back(std::move(entry));
    }
    setTouchable(false);
    fill();
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (clock && !entries_.empty()) {
        clock->add(std::static_pointer_cast<AnimationParticleLogic>(sharedFromThis()));
        onClock_ = true;
    }
}

void AnimationParticleLogic::fill() {
    if (entries_.empty() || disposed_) return;
    while (static_cast<int>(pieces_.size()) < pnum) {
        // The `min` keeps the index valid should the random number reach 1: with 3 entries, 0.5
        // picks index 1, and 1.0 would give 3 but is held at 2.
        const Entry& e = entries_[std::min(entries_.size() - 1, static_cast<std::size_t>(Util::getRandom() * entries_.size()))];
        Piece p;
        p.mc = KMovieClip::create(e.lib, e.symbol);
        // Ends the whole fill, leaving fewer than `pnum` clips until the next call; retrying here
        // could loop forever.
        if (!p.mc) return;
        if (p.mc->isMovie()) p.mc->play();
        p.mc->setTouchable(false);
        addChild(p.mc);
        launch(p, true);
        pieces_.push_back(std::move(p));
    }
    while (static_cast<int>(pieces_.size()) > std::max(0, pnum)) {
        pieces_.back().mc->dispose();
        pieces_.pop_back();
    }
}

void AnimationParticleLogic::launch(Piece& p, bool anywhere) {
    // Each launch draws its own pace, half to one and a half times `speed`: 60 gives 30 to 90
    // units a second. The velocity is stored in the piece, so a new `speed` or `dp` reaches a
    // moving clip only at its next launch.
    const double v = speed * (0.5 + Util::getRandom());
    p.vx = dp == "l" ? -v : dp == "r" ? v : 0;
    p.vy = dp == "u" ? -v : dp == "d" ? v : 0;
    double x = Util::getRandom() * w_, y = Util::getRandom() * h_;
    // Back in at the edge it drifts away from.
    if (!anywhere) {
        // The edge follows the sign of the velocity, not `dp`, so a negative `speed` with "r"
        // enters at the right edge and drifts left.
        if (p.vx > 0) x = 0;
        else if (p.vx < 0) x = w_;
        if (p.vy > 0) y = 0;
        else if (p.vy < 0) y = h_;
    }
    p.mc->setX(x);
    p.mc->setY(y);
}

void AnimationParticleLogic::advanceTime(double seconds) {
    if (disposed_ || !(seconds > 0)) return;
    for (Piece& p : pieces_) {
        p.mc->setX(p.mc->x() + p.vx * seconds);
        p.mc->setY(p.mc->y() + p.vy * seconds);
        const double x = p.mc->x(), y = p.mc->y();
        // A clip exactly on an edge counts as inside, otherwise one relaunched at 0 would already
        // be out.
        if (x < 0 || x > w_ || y < 0 || y > h_) launch(p, false);
    }
}

void AnimationParticleLogic::dispose() {
    if (disposed_) return;
    // From here on `fill` does nothing, so setting `pnum` later adds no clips.
    disposed_ = true;
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock(); clock && onClock_) clock->remove(this);
    onClock_ = false;
    pieces_.clear();
    pf::gpu::Sprite::dispose();
}

bool AnimationParticleLogic::hasProperty(std::string_view name) const {
    return name == "pnum" || name == "dp" || name == "speed" || pf::gpu::Sprite::hasProperty(name);
}

pf::Value AnimationParticleLogic::getProperty(std::string_view name) const {
    if (name == "pnum") return pf::Value(pnum);
    if (name == "dp") return pf::Value(dp);
    if (name == "speed") return pf::Value(speed);
    return pf::gpu::Sprite::getProperty(name);
}

bool AnimationParticleLogic::setProperty(std::string_view name, const pf::Value& value) {
    if (name == "pnum") {
        const double n = value.toNumber();
        // NaN is handled first because converting it to int is undefined. Otherwise 3.7 becomes 3
        // and 500 becomes 200.
        pnum = std::isnan(n) ? kDefaultNum : static_cast<int>(std::clamp(n, 0.0, 200.0));
        fill();
        return true;
    }
    if (name == "dp") {
        const std::string d = value.toString();
        // An unknown direction keeps the current one, yet still counts as handled.
        if (d == "u" || d == "d" || d == "l" || d == "r") dp = d;
        return true;
    }
    if (name == "speed") {
        const double s = value.toNumber();
        if (!std::isnan(s)) speed = s;
        return true;
    }
    return pf::gpu::Sprite::setProperty(name, value);
}
