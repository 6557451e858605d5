// KGameSprite: set-up from the symbol's clip properties (physics defaults,
// idle label, shadow, weight factor, icon offset, push flag, stature, the
// options of `other`, drawn facing and half-width), stature and weight,
// skills of the skill table by id, and the named elements "复制" and
// "特效..." that the clip places.
#include <cmath>
#include <exception>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "fight/hud/KGameUtil.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/BufferRunner.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Event.h"

namespace {

using pf::Value;
using fight_detail::readNum;

// Fills the sprite's fields from its symbol's `property` object and does the work that depends on
// them. init writes defaults first and lets present keys replace them, then settles pivot, facing
// and half-width in that order, since each step reads the one before. NaN in stature_ and
// bodyWeight_ means "not worked out yet"; stature and bodyWeight fill them on first use. What is
// parsed or measured goes back into the symbol's shared data for its later sprites. execSkillById
// walks the skill table, and mcNameHandle swaps specially named children for objects that live
// beside the sprite in its parent.
bool present(const Value& o, std::string_view key) { return o.isObject() && !o.get(key).isNullish(); }

// Empty pieces are kept: "a||b" gives "a", "", "b", and an empty text gives one empty piece.
// Callers have to skip the empty ones, as execSkillById does.
std::vector<std::string> splitBar(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    // The `<=` lets a trailing bar yield its last empty piece: for "a|" the second round starts at
    // 2, which equals the size, and substr accepts that position.
    while (from <= text.size()) {
        const std::size_t at = text.find('|', from);
        out.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return out;
}

}  // namespace

// ----- set-up -----

void KGameSprite::init() {
    const double ps = Util::powerScale;
    head = Util::getTextureByName(libObj(), "Head");
    parentFrame = -1;
    defaultJumpY = 0;
    // NaN rather than 0, because 0 is a valid measured result; stature() and bodyWeight() compute
    // while they find NaN.
    stature_ = NaN;
    weightFactor_ = 1;
    bodyWeight_ = NaN;
    d_gravity = 2;
    d_force = 1;
    icoX = 0;
    // Icon offsets are kept multiplied by the power scale. With a scale of 2 the default is -60,
    // and an `icoy` of -40 becomes -80.
    icoY = -30 * ps;
    const Value symbol = mcObj();
    if (const Value property = symbol.get("property"); property.isObject()) {
        // A present key counts even at 0; `noShadow` only when true.
        if (property.has("gravity")) d_gravity = readNum(property, "gravity", 2);
        if (property.get("noShadow").toBoolean()) shadowType = -1;
        if (present(property, "defaultWait")) {
            defaultWait = property.get("defaultWait").toString();
            daiji = *defaultWait;
        }
        if (property.has("force")) d_force = readNum(property, "force", 1);
        if (property.has("wbl")) weightFactor_ = readNum(property, "wbl", 1);
        if (property.has("icox")) icoX = readNum(property, "icox", 0) * ps;
        if (property.has("icoy")) icoY = readNum(property, "icoy", -30) * ps;
        if (property.has("noPush")) isNoPush = property.get("noPush").toBoolean();
        if (present(property, "personCM")) stature_ = readNum(property, "personCM", NaN);
        Value other = property.get("other");
        if (other.isString()) {
            // Parsed once for every sprite of the symbol.
            other = Util::formatParams(other);
            property.set("other", other);
        }
        if (other.isObject()) {
            if (present(other, "id")) {
                const std::string id = other.get("id").toString();
                // The load starts through a timer, after init has returned, so the id is captured
                // by value; the local string is gone by then.
                later(loadTimeout, 100, [this, id] { loadMosterID(id); });
            }
            if (present(other, "color")) setImageColorByStr(other.get("color").toString());
            if (present(other, "属性")) {
                const std::string kind = other.get("属性").toString();
                dam_type = kind;
                // The effect name is the kind followed by a fixed ending, so a kind "火" asks for
                // "火刀光特效". dam_type keeps the bare kind, which the skill icons compare with a
                // skill's own "属性".
                setGlobalEffect("刀光", Value(kind + "刀光特效"));
            }
        }
    }
    // The anchor: the symbol's own; our libraries draw around the feet, so
    // a symbol without one keeps its origin.
    if (present(symbol, "pivotX")) setPivotX(readNum(symbol, "pivotX", 0));
    // The vertical anchor comes from the key `floor`, so the pivot lies on the line the feet stand
    // on.
    if (present(symbol, "floor")) setPivotY(readNum(symbol, "floor", 0));
    mcDir = 1;
    if (readNum(symbol, "direction", 1) == -1) {
        mcDir = -1;
        direction(-1);
    }
    gameDirection_ = 1;
    delayDirection = 1;
    // A scale of 0 would make the division below fail, so 1 stands in. The sign is dropped because
    // a mirrored sprite has a negative scale.
    const double sx = std::abs(scaleX()) > 0 ? std::abs(scaleX()) : 1;
    // Half the width is rounded down on screen and then taken back to scale 1. With a width of 101
    // and a scale of 2 that is floor(50.5) = 50, so srcHalfX is 25 and halfX is 50.
    srcHalfX = std::abs(std::floor(width() / 2) / sx);
    halfX = srcHalfX * sx;
    p_x = pivotX() * realScale();
    p_y = pivotY() * realScale();
    // A facing asked for before set-up is applied last, once gameDirection_ holds 1: -1 turns the
    // sprite, 1 changes nothing. Setting 0 afterwards marks the request as used, so another init
    // does not turn it again.
    if (initDir == -1 || initDir == 1) {
        if (initDir != gameDirection_) turnDirection(true);
        initDir = 0;
    }
}

double KGameSprite::stature() {
    // The measured height is the sprite's share of the symbol's screen height, in centimetres: an
    // area 150 high on a `screenH` of 600 gives a quarter of DEFAULT_HEIGHT_CM. Without a positive
    // `screenH` the stature is 0. The cached number leaves out scaleS_, which is applied on
    // return, so the value shared through `personCM` fits sprites of another scale.
    if (std::isnan(stature_)) {
        const Value symbol = mcObj();
        const double screenH = readNum(symbol, "screenH", 0);
        stature_ = screenH > 0 ? getAreaHeight() / screenH * KWorld::DEFAULT_HEIGHT_CM : 0;
        // Later sprites of the symbol take it without measuring.
        Value property = symbol.get("property");
        if (!property.isObject() && symbol.isObject()) {
            property = Value::object();
            symbol.set("property", property);
        }
        if (property.isObject()) property.set("personCM", stature_);
    }
    return stature_ * scaleS_;
}

double KGameSprite::bodyWeight() {
    // Computed once from the scaled stature; a later change of weightFactor_ or of the scale shows
    // only after bodyWeight_ is NaN again.
    if (std::isnan(bodyWeight_)) bodyWeight_ = KGameUtil::getWeight(stature()) * weightFactor_;
    return bodyWeight_;
}

// ----- skills by id -----

Value KGameSprite::execSkillById(const Value& ids, bool isSkillFun) {
    if (ids.isNullish()) return Value::null();
    const Value table = KAssetManager::getInstance().getLibObj("jinengbiao.jobj");
    if (!table.isObject()) return Value::null();
    const Value skills = table.get("技能"), functions = table.get("技能功能");
    Value result = Value::null();
    const std::vector<std::string> list = splitBar(ids.toString());
    // Ids run from last to first, and so do the rows below, so for "1|2" the result lists the rows
    // of 2 before those of 1.
    for (std::size_t i = list.size(); i-- > 0;) {
        const std::string& id = list[i];
        if (id.empty()) continue;
        const Value rows = skills.get(std::string_view(id));
        // An id without rows in "技能" is looked up in "技能功能" instead. Such ids act but add nothing
        // to the result, which stays null when no row was found at all.
        if (isSkillFun || !rows.isArray() || rows.asArray()->length() == 0) {
            execSkillFun(functions.get(std::string_view(id)), id);
            continue;
        }
        // A copy, so that the loop keeps its rows even if an effect or a buffer started below
        // changes the table's list.
        const std::vector<Value> items = rows.asArray()->items();
        for (std::size_t j = items.size(); j-- > 0;) {
            const Value& row = items[j];
            if (!result.isArray()) result = Value::array();
            result.asArray()->push(row);
            if (present(row, "eid")) {
                if (!ebl_ && bufferRunnerFactory) ebl_ = bufferRunnerFactory(*this);
                if (ebl_) ebl_->playEffect(row.get("eid"));
            }
            // Passing true sends these ids straight to execSkillFun, so the recursion ends after
            // one level even if a buffer names its own skill.
            if (present(row, "buffer")) execSkillById(row.get("buffer"), true);
        }
    }
    return result;
}

void KGameSprite::execSkillFun(const Value& rows, const std::string& id) {
    pf::Array* list = rows.arrayPtr();
    if (!list) return;
    const std::vector<Value> items = list->items();
    // Rows of countType "3" run at once; the others are stored under the id plus "_prop", for
    // example "12_prop" for id "12".
    for (std::size_t i = items.size(); i-- > 0;) {
        const Value& row = items[i];
        if (row.get("countType").toString() == "3") execBuffer(row);
        else addBufferCatch(id + "_prop", row);
    }
}

// ----- named elements -----

void KGameSprite::formatCopyPosition(KGameSprite& copy, const pf::gpu::DisplayObject& d) {
    if (copy.gameDirection() != gameDirection_) copy.turnDirection(true);
    copy.setLibScale(getLibScale());
    copy.scale(scale());
    const double rs = realScale(), f = gameDirection_;
    // The child's offset from its pivot is subtracted, scaled and mirrored by the facing. At x 100
    // and scale 1, a child at x 10 with pivot 4 puts the copy at 94 when facing 1 and at 106 when
    // facing -1.
    copy.setX(x() - d.x() * rs * f + d.pivotX() * rs * f);
    copy.setFloorY(superY() + d.y() * rs - d.pivotY() * rs);
    copy.setRotation(d.rotation() * f);
}

void KGameSprite::addChildAtEnd(const std::shared_ptr<pf::gpu::DisplayObject>& d) {
    pf::gpu::DisplayObjectContainer* layer = parent();
    if (!layer || !d) return;
    // One place above the sprite in its parent, so the object is drawn directly in front of it.
    // Without a parent there is no such place and nothing is added.
    layer->addChildAt(d, layer->getChildIndex(this) + 1);
}

std::shared_ptr<pf::gpu::DisplayObject> KGameSprite::mcNameHandle(const Value& data, bool) {
    // Returns the object that was made for the child, or null when the value is no display object,
    // the sprite is being disposed or the name asks for nothing here.
    auto d = data.asHost<pf::gpu::DisplayObject>();
    if (!d || disposing_) return nullptr;
    const std::string& n = d->name();
    // Light children belong to the name listener.
    if (n.find("擦除光") != std::string::npos) return nullptr;
    if (n == "复制") {
        pf::gpu::DisplayObjectContainer* layer = parent();
        if (!layer) return nullptr;
        auto copy = create(libObj(), mcName(), 1, false, false, getLibScale(), Value::null());
        copy->maxEffectScale = maxEffectScale;
        copy->volumeScale(volumeScale());
        copy->timeScale(timeScale());
        formatCopyPosition(*copy, *d);
        // Drawn just behind the sprite; it plays by itself, outside the
        // scene's sprite lists.
        layer->addChildAt(copy, layer->getChildIndex(this));
        return copy;
    }
    // The name has to begin with "特效", and only direct children count: the matrix below joins just
    // two levels, the element's and the sprite's.
    if (n.rfind("特效", 0) == 0 && d->parent() == this) {
        auto* element = dynamic_cast<KMovieClip*>(d.get());
        if (!element || !parent()) return nullptr;
        auto effect = KMovieClip::create(element->libObj(), element->mcName());
        effect->maxEffectScale = maxEffectScale;
        effect->volumeScale(volumeScale());
        // The effect is placed in the sprite's parent, so the element's matrix is joined with the
        // sprite's to keep the same spot and size. The qualified calls take the base class's
        // matrix, passing by any override in the derived classes.
        pf::gpu::Matrix m = element->pf::gpu::DisplayObject::transformationMatrix();
        m.concat(pf::gpu::DisplayObject::transformationMatrix());
        effect->transformationMatrix(m);
        effect->timeScale(element->timeScale());
        addChildAtEnd(effect);
        effect->setBlendMode(element->blendMode());
        element->stop();
        effect->play();
        // It plays once where the element stood and goes at its first end.
        auto listener = std::make_shared<pf::gpu::EventListenerId>();
        // The listener is stored on the effect itself, so a strong pointer would keep the effect
        // alive in a circle. The listener id is shared because it is known only after
        // addEventListener returns, while the callback needs it to remove itself.
        std::weak_ptr<KMovieClip> weak = effect;
        *listener = effect->addEventListener(EVENT_FRAME_COMPLETE, [weak, listener](pf::gpu::Event&) {
            auto clip = weak.lock();
            if (!clip) return;
            try {
                clip->removeEventListener(EVENT_FRAME_COMPLETE, *listener);
                clip->stop();
                clip->dispose();
            } catch (const std::exception&) {
            }
        });
        d->removeFromParent();
        return effect;
    }
    return nullptr;
}
