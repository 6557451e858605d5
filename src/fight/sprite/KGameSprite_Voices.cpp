// KGameSprite: one voice at a time (scripted lines, attack shouts, hurt
// cries), the ambient sounds its frames carry, faces and speech bubbles,
// and the display names its frames announce.
//
// Which voice may cut which: a scripted line cuts any voice; an attack
// shout cuts lines and hurt cries; a hurt cry cuts lines and attack
// shouts; within a family only a heavy voice cuts a light one.
#include <cmath>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/media/PlaySound.h"
#include "engine/media/SoundPlayCompleteCheck.h"
#include "engine/movie/KMovieClip.h"
#include "fight/hud/TalkBubbleLogic.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"

namespace {

// Kinds of voice kept in pscType. The light and heavy forms of hurt cry and shout are apart so
// that a heavy one can cut a light one.
constexpr int kLine = 0, kHurt = 1, kHeavyHurt = 2, kShout = 3, kHeavyShout = 4;

// Hurt cries map to 1, shouts to 2 and the rest to 0, so a light and a heavy shout match while a
// scripted line matches neither shout nor cry.
bool sameFamily(int a, int b) {
    auto family = [](int k) { return k == kHurt || k == kHeavyHurt ? 1 : k == kShout || k == kHeavyShout ? 2 : 0; };
    return family(a) == family(b);
}

bool isHeavy(int k) { return k == kHeavyHurt || k == kHeavyShout; }

// A value that is not a string counts as empty, so a missing sound property reads as "no sound"
// instead of as the text of null.
std::string textOf(const pf::Value& v) { return v.isString() ? v.toString() : std::string(); }

}  // namespace

// Turns a map of library to "a|b|c" into a flat list of {l, m} pairs. Within one library the names
// come out last first and empty pieces are dropped: "a||b" gives b, then a. Options that are not
// an object give an empty array, not null.
pf::Value KGameSprite::formatUobj(const pf::Value& options) {
    pf::Value list = pf::Value::array();
    auto* all = options.objectPtr();
    if (!all) return list;
    for (const auto& [lib, names] : *all) {
        std::vector<std::string> parts;
        std::string text = names.toString(), part;
        for (char c : text) {
            if (c == '|') parts.push_back(part), part.clear();
            else part += c;
        }
        // The last name has no bar after it, so it is still waiting in part when the loop ends.
        parts.push_back(part);
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            if (!it->empty()) list.asArray()->push(pf::Value::object({{"l", pf::Value(lib)}, {"m", pf::Value(*it)}}));
    }
    return list;
}

// pscType keeps its old value after a voice ends, so psc decides whether a voice is playing at
// all.
int KGameSprite::voiceKind() const { return psc.isNullish() ? -1 : pscType; }

// psc is cleared before the channel is stopped, so code that runs during the stop already finds
// the sprite without a voice, and a stop that throws leaves the state consistent.
void KGameSprite::stopVoice() {
    if (psc.isNullish()) return;
    auto channel = PlaySound::channelOf(psc);
    psc = pf::Value::null();
    if (!channel) return;
    SoundPlayCompleteCheck::stopCheck(channel);
    try {
        PlaySound::stopSoundChannel(channel);
    } catch (...) {
    }
}

void KGameSprite::personSoundPlay(const std::string& soundName, const pf::Value& libName, double volume,
                                  double playTimeout) {
    stopVoice();
    pscType = kLine;
    startVoice(soundName, libName, volume, playTimeout);
}

// Overwrites psc without stopping what it held, so callers run stopVoice and set pscType first.
void KGameSprite::startVoice(const std::string& soundName, const pf::Value& libName, double volume, double playTimeout) {
    SoundPlay play;
    play.volume = volume;
    psc = Util::playSound(soundName, libName, play);
    auto channel = PlaySound::channelOf(psc);
    // Without a channel no completion would come to clear psc, and a stale voice would block later
    // shouts and cries.
    if (!channel) {
        psc = pf::Value::null();
        return;
    }
    // The voice counts as playing until it completes or its time-out passes.
    std::weak_ptr<KGameSprite> weak = std::static_pointer_cast<KGameSprite>(sharedFromThis());
    // The weak pointer lets the sprite go while the check is pending. Comparing channels keeps the
    // late completion of an older voice from clearing a newer one.
    SoundPlayCompleteCheck::check(channel, pf::Fn::make([weak, channel](const pf::Value&, const pf::Value&) {
        if (auto self = weak.lock(); self && PlaySound::channelOf(self->psc) == channel) self->psc = pf::Value::null();
    }), playTimeout);
}

void KGameSprite::playPersonSound(const pf::Value& list, int type, double playTimeout) {
    // Tested before stopVoice, so an empty list leaves the current voice playing.
    if (!list.isArray() || list.length() == 0) return;
    stopVoice();
    pscType = type;
    const pf::Value choice = Util::getRandomObj(list);
    startVoice(choice.get("m").toString(), choice.get("l"), 2, playTimeout);
}

// Accepts either a record that wraps its box in "o" or the box itself. A heavy shout needs a
// launch or knock-down mark together with the guard-break mark: "击飞" alone gives the plain shout,
// "击飞" with "破防" the heavy one, provided attackSound2 has text.
void KGameSprite::attackShout(const pf::Value& hitRecord) {
    const pf::Value property = mcObj().get("property");
    if (!property.isObject()) return;
    const pf::Value box = hitRecord.get("o").isObject() ? hitRecord.get("o") : hitRecord;
    const std::string oi = textOf(box.get("oi"));
    int kind = kShout;
    std::string key = "attackSound", cacheKey = "asarr";
    const bool heavy = (oi.find("击飞") != std::string::npos || oi.find("击倒") != std::string::npos) &&
                       oi.find("破防") != std::string::npos;
    if (heavy && !textOf(property.get("attackSound2")).empty()) {
        kind = kHeavyShout;
        key = "attackSound2";
        cacheKey = "asarr2";
    }
    const std::string text = textOf(property.get(std::string_view(key)));
    pf::Value list = pf::Value::null();
    if (!text.empty()) {
        // The parsed list is stored on the frame's property object, so the text is parsed once and
        // later shouts reuse the array.
        list = property.get(std::string_view(cacheKey));
        if (!list.isArray()) {
            list = formatUobj(Util::formatParams(std::string_view(text)));
            property.set(std::string_view(cacheKey), list);
        }
    }
    // Comes before the list check, so an attack without a shout of its own still silences a line
    // or a hurt cry.
    if (!psc.isNullish() && !sameFamily(pscType, kShout)) stopVoice();
    if (!list.isArray()) return;
    // After the cut above, a voice still playing is a shout. Only heavy over light replaces it; a
    // light shout, or a heavy one over a heavy one, is dropped.
    if (psc.isNullish() || (kind == kHeavyShout && pscType == kShout))
        playPersonSound(list, kind, kind == kHeavyShout ? 2000 : 1000);
}

void KGameSprite::hurtCry(const std::string& label) {
    const pf::Value property = mcObj().get("property");
    if (!property.isObject()) return;
    int kind = kHurt;
    std::string key = "unAttackSound", cacheKey = "uoarr";
    // The label must begin with the mark, whereas attackShout looks for its marks anywhere in the
    // text.
    const bool heavyLabel = label.rfind("击飞", 0) == 0 || label.rfind("击倒", 0) == 0;
    if (heavyLabel && !textOf(property.get("unAttackSound2")).empty()) {
        kind = kHeavyHurt;
        key = "unAttackSound2";
        cacheKey = "uoarr2";
    }
    const std::string text = textOf(property.get(std::string_view(key)));
    // As in attackShout, the other family is cut even when this hurt has no sound to play.
    if (!psc.isNullish() && !sameFamily(pscType, kHurt)) stopVoice();
    if (text.empty()) return;
    pf::Value list = property.get(std::string_view(cacheKey));
    if (!list.isArray()) {
        list = formatUobj(Util::formatParams(std::string_view(text)));
        property.set(std::string_view(cacheKey), list);
    }
    if (psc.isNullish() || (isHeavy(kind) && !isHeavy(pscType)))
        playPersonSound(list, kind, kind == kHeavyHurt ? 2000 : 1000);
}

// ----- ambient sounds the sprite carries -----

void KGameSprite::addAroundSoundArr(const pf::Value& data) {
    const pf::Value arr = data.get("arr");
    if (!arr.isArray()) return;
    // The flag keeps the move listener from being added twice; it stays set after the list has
    // emptied, and so does the listener.
    if (!aroundMoveListening_) {
        aroundMoveListening_ = true;
        addEventListener(EVENT_SPRITE_MOVE_LISTENER, [this](pf::gpu::Event&) { flushAroundSound(); });
    }
    if (!aroundSoundArrs_.isArray()) aroundSoundArrs_ = pf::Value::array();
    // Compared by identity: the same array announced again is ignored, while two arrays with equal
    // contents are both kept.
    for (const pf::Value& kept : aroundSoundArrs_.asArray()->items())
        if (kept.identity() == arr.identity()) return;
    aroundSoundArrs_.asArray()->push(arr);
    flushAroundSound();
}

void KGameSprite::flushAroundSound() {
    KWorld* w = world();
    if (!w || !aroundSoundArrs_.isArray()) return;
    std::vector<pf::Value>& arrs = aroundSoundArrs_.asArray()->items();
    // Walks backwards, so an erase shifts only entries already visited.
    for (std::size_t i = arrs.size(); i-- > 0;) {
        // An array is kept while the world accepts at least one of its entries. The call stands
        // before "|| held" so that later entries are still updated after one has been accepted.
        bool held = false;
        if (auto entries = arrs[i].asArray())
            for (const pf::Value& o : entries->items()) held = w->modifyAroundSoundObj(o) || held;
        if (!held) arrs.erase(arrs.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // arrs refers into the array that this field holds, so the field is cleared last.
    if (arrs.empty()) aroundSoundArrs_ = pf::Value::null();
}

// ----- faces and bubbles -----

void KGameSprite::showFace(const std::string& faceStr) {
    if (faceStr.empty()) return;
    // The load may finish after the sprite is gone, hence the weak pointer and the disposing test
    // in the callback.
    std::weak_ptr<KGameSprite> weak = std::static_pointer_cast<KGameSprite>(sharedFromThis());
    KAssetManager& assets = KAssetManager::getInstance();
    assets.addLoad(faceStr, pf::Value("face"), pf::Fn::make([weak](const pf::Value& lib, const pf::Value&) {
        if (auto self = weak.lock(); self && !self->isDisposing()) self->loadFaceRet(lib);
    }));
    assets.loadStart();
}

void KGameSprite::loadFaceRet(const pf::Value& lib) {
    if (!lib.isObject()) return;
    const std::string name = KAssetManager::getInstance().getLibName(lib).toString();
    // A disposed clip skips the name test, so a face that has ended can be shown again; one still
    // showing is left to run without a restart.
    if (faceKM_ && !faceKM_->isDisposed()) {
        if (name == faceLib_) return;
        faceKM_->dispose();
    }
    faceKM_ = KMovieClip::create(lib, "root");
    faceLib_ = name;
    faceKM_->maxEffectScale = maxEffectScale;
    faceKM_->volumeScale(volumeScale());
    faceKM_->completeDispose = true;
    faceKM_->play();
    addEffect(faceKM_);
    // Face and bubble exclude each other: a new face hides the bubble, and talkBubble disposes the
    // face.
    hiddenBubble();
}

void KGameSprite::talkBubble(const std::string& contIn, int maxW, const std::string& nameIn, bool isKeep, int p,
                             double autoHiddenTime) {
    // Text after this prefix names a face instead of words to say. The offset is the prefix's
    // length in bytes, as its characters take several bytes each.
    if (contIn.rfind("表情:", 0) == 0) {
        showFace(contIn.substr(std::string("表情:").size()));
        return;
    }
    const std::string cont = Util::formatTalkContent ? Util::formatTalkContent(contIn) : contIn;
    std::string name = nameIn;
    if (name.empty() && talkObj.isObject()) name = textOf(talkObj.get("name"));
    if (!tbl_) tbl_ = std::make_shared<TalkBubbleLogic>(std::static_pointer_cast<KGameSprite>(sharedFromThis()));
    // A p of 0 puts the bubble opposite to the facing, so facing 1 gives direction -1; another p
    // is used as it is.
    const bool automatic = p == 0;
    const int direction = automatic ? -gameDirection() : p;
    if (faceKM_) {
        faceKM_->dispose();
        faceKM_.reset();
    }
    tbl_->talkBubble(cont, maxW, name, isKeep, direction, automatic, autoHiddenTime);
}

// Hiding keeps the bubble object for the next talk; disposeTBL drops it, and talkBubble then makes
// a new one.
void KGameSprite::hiddenBubble() {
    if (tbl_) tbl_->hidden();
}

bool KGameSprite::isTalkShowing() const { return tbl_ && tbl_->isShowing(); }

void KGameSprite::disposeTBL() {
    if (tbl_) tbl_->dispose();
    tbl_.reset();
}

// ----- names -----

void KGameSprite::nameListener(const std::shared_ptr<pf::gpu::DisplayObject>& d, double delay) {
    KGameMovieClip::nameListener(d, delay);
    if (!d || KMovieClip::displayNameListenerCount() == 0 || d->name().find("擦除光_") == std::string::npos) return;
    if (!lightDisplayCatch.isArray()) lightDisplayCatch = pf::Value::array();
    const pf::Value v(d);
    for (const pf::Value& kept : lightDisplayCatch.asArray()->items())
        if (kept.identity() == v.identity()) return;
    lightDisplayCatch.asArray()->push(v);
}

// Announces the caught displays again, for listeners that came after the first announcement.
void KGameSprite::flushLight() {
    if (!lightDisplayCatch.isArray()) return;
    std::vector<pf::Value>& kept = lightDisplayCatch.asArray()->items();
    // Those no longer on the stage are forgotten.
    std::erase_if(kept, [](const pf::Value& v) {
        auto d = v.asHost<pf::gpu::DisplayObject>();
        return !d || !d->stage();
    });
    // Iterates over a copy, because a listener could cause another display to be caught and so
    // grow the vector during the loop. The qualified call skips this class's own nameListener.
    const std::vector<pf::Value> shown = kept;
    for (const pf::Value& v : shown) KMovieClip::nameListener(v.asHost<pf::gpu::DisplayObject>(), 0);
}
