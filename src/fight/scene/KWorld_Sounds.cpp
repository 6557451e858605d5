// KWorld: the ambient sounds its clips carry (registration and the
// debounced mix) and the floor material under a sprite.
#include "engine/foundation/KSetTimeout.h"
#include "engine/media/PlaySound.h"
#include "fight/scene/AroundSoundPlayLogic.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

// Collects ambient-sound items as entries in aroundSoundV and has the whole list mixed by
// aroundSoundPlayer_. Adding items or marking one as modified leads to modityAroundSound, where
// delayed requests share one timer, while stopAroundSound erases entries and replays the list at
// once. Floor sounds take a separate path: floorMaterialOf finds the material under a display and
// playFloorSound hands it to a hook.
void KWorld::addAroundSoundItems(const pf::Value& items, const pf::Value& clip) {
    auto list = items.asArray();
    auto carrier = clip.asHost<pf::gpu::DisplayObject>();
    if (!list || disposed_) return;
    if (!aroundSoundV.isArray()) aroundSoundV = pf::Value::array();
    auto entries = aroundSoundV.asArray();
    bool added = false;
    // The list is copied and walked backwards, so items a, b are entered as b, a.
    const std::vector<pf::Value> all = list->items();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const pf::Value& o = *it;
        if (!o.isObject()) continue;
        // An endless item is registered once however often its frame comes round.
        if (o.has("num") && o.get("num").toNumber() == 0) {
            bool known = false;
            // Identity is compared, not content: two separate objects with equal fields are both
            // entered.
            for (const pf::Value& e : entries->items()) known = known || e.get("o").identity() == o.identity();
            if (known) continue;
        }
        entries->push(pf::Value::object({{"x", o.get("x")}, {"y", o.get("y")}, {"kmc", clip}, {"o", o}}));
        added = true;
    }
    (void)carrier;
    // One request covers the whole batch, and a batch that added nothing asks for no mix.
    if (added) modityAroundSound();
}

void KWorld::stopAroundSound(const std::string& soundID) {
    auto entries = aroundSoundV.asArray();
    if (!entries) return;
    std::vector<pf::Value>& items = entries->items();
    // Going from the end keeps the indices still to visit valid after an erase: with ids a, b, a,
    // stopping a erases index 2 and then 0.
    for (std::size_t i = items.size(); i-- > 0;) {
        if (items[i].get("o").get("id").toString() != soundID) continue;
        if (auto channel = PlaySound::channelOf(items[i].get("sc"))) PlaySound::stopSoundChannel(channel);
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The music comes back up when a lowering sound is gone.
    if (aroundSoundPlayer_) aroundSoundPlayer_->play(aroundSoundV, true);
}

void KWorld::modityAroundSound(double delayTime, bool isPlayModifyObject) {
    if (!aroundSoundV.isArray() || aroundSoundV.length() == 0) {
        if (delayTime == 0) aroundSoundTimer_ = 0;
        // With no entries left, the player is called only while it still lowers the music.
        if (aroundSoundPlayer_ && aroundSoundPlayer_->lowersMusic()) aroundSoundPlayer_->play(aroundSoundV, true);
        return;
    }
    if (delayTime != 0) {
        // Kind 2 means that only modify requests are waiting, kind 1 that some other request is
        // among them. The sequence modify, plain, modify gives 2, 1, 1, so a full request is not
        // downgraded.
        aroundSoundKind_ = isPlayModifyObject && (aroundSoundKind_ == 0 || aroundSoundKind_ == 2) ? 2 : 1;
        // The first delayed request fixes the time; later ones change only the kind.
        if (aroundSoundTimer_ == 0) {
            // The timer holds the scene weakly, so a waiting mix does not keep it alive.
            std::weak_ptr<KWorld> weak = std::static_pointer_cast<KWorld>(sharedFromThis());
            aroundSoundTimer_ = KSetTimeout::getInstance().setTimeout(
                [weak] {
                    if (auto self = weak.lock(); self && !self->disposed_) self->modityAroundSound(0);
                },
                delayTime);
        }
        return;
    }
    if (KSetTimeout* t = KSetTimeout::instance(); t && aroundSoundTimer_ != 0) t->clearTimeout(aroundSoundTimer_);
    aroundSoundTimer_ = 0;
    const int kind = aroundSoundKind_;
    // Kind and timer are reset before play, so a delayed request made during it starts afresh.
    aroundSoundKind_ = 0;
    if (!aroundSoundPlayer_) aroundSoundPlayer_ = std::make_shared<AroundSoundPlayLogic>(*this, followDisplay);
    aroundSoundPlayer_->play(aroundSoundV, kind == 2);
}

bool KWorld::modifyAroundSoundObj(const pf::Value& o, double) {
    bool found = false;
    if (auto entries = aroundSoundV.asArray())
        for (const pf::Value& e : entries->items())
            if (e.get("o").identity() == o.identity()) {
                e.set("isModify", true);
                found = true;
            }
    // The short delay lets several changed items share one mix.
    if (found) modityAroundSound(1, true);
    return found;
}

std::optional<std::string> KWorld::floorMaterialOf(const pf::gpu::DisplayObject& clip) {
    const auto* sprite = dynamic_cast<const KGameSprite*>(&clip);
    const pf::gpu::DisplayObject* parent = clip.parent();
    if (auto ranges = floorSoundV.asArray()) {
        const std::vector<pf::Value>& items = ranges->items();
        // The range added last wins where ranges overlap. A range without a line suits every
        // display, one with a line only a sprite on that line.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            const pf::Value& r = *it;
            const pf::Value line = r.get("line");
            if (!line.isNullish() && !(sprite && line.toInt32() == sprite->line())) continue;
            auto d = r.get("d").asHost<pf::gpu::DisplayObject>();
            if (!d || !parent) continue;
            const double x = r.get("x").toNumber();
            // Both ends are converted into the clip's parent space, where clip.x() is measured.
            // The bounds are exclusive: without any transform, x 100 and w 50 cover 101 to 149 but
            // neither 100 nor 150.
            const pf::gpu::Point left = parent->globalToLocal(d->localToGlobal({x, 0}));
            if (!(left.x < clip.x())) continue;
            const pf::gpu::Point right = parent->globalToLocal(d->localToGlobal({x + r.get("w").toNumber(), 0}));
            if (right.x > clip.x()) return r.get("id").toString();
        }
    }
    // Outside every range the scene's own dfs property decides; without it there is no material
    // and playFloorSound stays silent.
    const pf::Value dfs = mcObj.get("property").get("dfs");
    if (!dfs.isNullish()) return dfs.toString();
    return std::nullopt;
}

void KWorld::playFloorSound(const pf::Value& type, pf::gpu::DisplayObject& clip) {
    const std::optional<std::string> dm = floorMaterialOf(clip);
    if (dm && playFloorSoundFun) playFloorSoundFun(*dm, type, clip);
}
