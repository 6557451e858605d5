// The quad light renderer: one coloured quad darkens the scene; the
// registered lights and the persons' lights brighten it from a holder above.
#include <cmath>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/KParticle.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/scene/StageLight.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Stage.h"

namespace {
// The detour through a signed 64-bit integer keeps a negative number defined, and the mask then
// keeps its low 24 bits: -1 becomes 0xFFFFFF.
std::uint32_t rgbOf(double col) { return static_cast<std::uint32_t>(static_cast<std::int64_t>(col)) & 0xFFFFFF; }
}  // namespace

StageLight3::StageLight3(KWorld& world, StageLight& controller) : LightRenderer(world, controller, 10) {
    const pf::Value property = world.mcObj.get("property");
    lbc_col = fight_detail::readNum(property, "lbc_col", 16777215);
    lba = fight_detail::readNum(property, "lba", 0.5);
    l_col = fight_detail::readNum(property, "l_col", 16777215);
    la = fight_detail::readNum(property, "la", 1);
    ls = fight_detail::readNum(property, "ls", 1);
    // Counts the light clips that fillPersonLight stacks for each person.
    lightStrengthNum = controller.lightStrength();
}

StageLight3::~StageLight3() = default;

// May run again: the quad is built once and each world listener is registered once, guarded by its
// flag, while the holder is put back on the light layer on every call.
void StageLight3::stageStype(int t) {
    if (disposed_) return;
    type_ = t;
    makeHolder();
    if (!quad_) {
        quad_ = std::make_shared<pf::gpu::Quad>(100, 100, 0xFFFFFF);
        quad_->setTouchable(false);
        // The 100 by 100 quad is moved and stretched over the covered area once, when it is made;
        // later calls leave its bounds alone.
        const pf::gpu::Rectangle area = stage_light::coveredArea(*world_);
        quad_->setX(area.x);
        quad_->setY(area.y);
        quad_->setWidth(area.width);
        quad_->setHeight(area.height);
        quad_->setBlendMode(Util::getBlendMode(stage_light::kMultiplyTwice));
        holder_->addChild(quad_);
    }
    world_->getLightSp()->addChild(holder_);
    flush();
    // The world's listeners hold the renderer weakly, so they neither keep it alive nor act once
    // it is gone. weak_from_this yields an empty pointer until a shared_ptr owns the object, which
    // is why the listeners are registered here and not in the constructor.
    std::weak_ptr<LightRenderer> weak = weak_from_this();
    // Registered only when a light holder exists by this point; otherwise a later call of
    // stageStype tries again.
    if (lightHolder_ && !cameraListening_) {
        cameraListening_ = true;
        cameraId_ = world_->addEventListener(KWorld::EVENT_CAMERA_MOVE, [weak](pf::gpu::Event&) {
            if (auto r = weak.lock()) r->flush();
        });
    }
    const pf::Value property = world_->mcObj.get("property");
    // The presence of the key turns the person lights on, not its value: 1 lights only the sprite
    // named "user", and any other number, 0 included, lights every person.
    personType = property.has("personLType") ? property.get("personLType").toInt32() : 0;
    if (property.has("personLType")) {
        addPersonLights();
        if (!addPersonListening_) {
            addPersonListening_ = true;
            addPersonId_ = world_->addEventListener(KWorld::EVENT_ADD_PERSON, [weak](pf::gpu::Event&) {
                if (auto r = std::static_pointer_cast<StageLight3>(weak.lock())) r->addPersonLights();
            });
        }
    }
}

// Rescales the lights already standing; those made later take ls in addPersonLights.
void StageLight3::lightSize(double v) {
    ls = v;
    for (auto& [person, pl] : persons_) {
        pl.holder->setScaleX(ls);
        pl.holder->setScaleY(ls);
    }
}

// Rebuilds every person's stack with the new count. The colour of the new clips and the holder's
// alpha follow at the next updatePersonLight.
void StageLight3::lightStrength(int n) {
    if (disposed_) return;
    lightStrengthNum = n;
    for (auto& [person, pl] : persons_) fillPersonLight(pl);
}

// Made on first need. addChild appends, so a light holder made after the quad lies above it and is
// not darkened by it.
void StageLight3::makeLightHolder() {
    if (lightHolder_) return;
    lightHolder_ = std::make_shared<pf::gpu::Sprite>();
    lightHolder_->setTouchable(false);
    if (holder_) holder_->addChild(lightHolder_);
}

std::shared_ptr<pf::gpu::Sprite> StageLight3::personLight(const KGameSprite* person) const {
    auto it = persons_.find(person);
    return it == persons_.end() ? nullptr : it->second.holder;
}

// Can be called repeatedly: persons that already have a light are skipped, so only newcomers get
// one.
void StageLight3::addPersonLights() {
    if (disposed_) return;
    // Copying the list keeps each person alive and the iteration valid while listeners and lights
    // are set up.
    const std::vector<std::shared_ptr<KGameSprite>> persons = world_->persons;
    for (auto it = persons.rbegin(); it != persons.rend(); ++it) {
        const std::shared_ptr<KGameSprite>& person = *it;
        if (!person || (personType == 1 && person->name() != "user")) continue;
        if (persons_.count(person.get())) continue;
        PersonLight pl;
        pl.person = person;
        // The raw pointer serves only as a map key in the listeners and is not followed there.
        // Capturing the shared pointer instead would make the person own a listener that owns the
        // person.
        const KGameSprite* key = person.get();
        std::weak_ptr<LightRenderer> weak = weak_from_this();
        // Serves both the dispose and the turn event. After a turn the person stays without a
        // light until addPersonLights runs again; on dispose the entry must go, since a later
        // sprite could get the same address.
        auto drop = [weak, key](pf::gpu::Event&) {
            if (auto r = std::static_pointer_cast<StageLight3>(weak.lock())) r->dropPersonLight(key);
        };
        pl.listeners.emplace_back(KMovieClip::EVENT_MC_DISPOSE, person->addEventListener(KMovieClip::EVENT_MC_DISPOSE, drop));
        pl.listeners.emplace_back(KGameSprite::EVENT_TURN_GAME_SPRITE,
                                  person->addEventListener(KGameSprite::EVENT_TURN_GAME_SPRITE, drop));
        pl.listeners.emplace_back(KGameSprite::EVENT_SPRITE_MOVE_LISTENER,
                                  person->addEventListener(KGameSprite::EVENT_SPRITE_MOVE_LISTENER, [weak, key](pf::gpu::Event&) {
                                      auto r = std::static_pointer_cast<StageLight3>(weak.lock());
                                      if (!r) return;
                                      // Looked up afresh on each move, because the entry may have
                                      // been dropped since the listener was registered.
                                      auto found = r->persons_.find(key);
                                      if (found != r->persons_.end()) r->updatePersonLight(found->second);
                                  }));
        pl.holder = std::make_shared<pf::gpu::Sprite>();
        pl.holder->setTouchable(false);
        pl.holder->setScaleX(ls);
        pl.holder->setScaleY(ls);
        fillPersonLight(pl);
        makeLightHolder();
        lightHolder_->addChild(pl.holder);
        auto& stored = persons_[key] = std::move(pl);
        // Comes after fillPersonLight, because the alpha is worked out from the number of clips in
        // the holder.
        updatePersonLight(stored);
    }
}

void StageLight3::fillPersonLight(PersonLight& pl) {
    auto person = pl.person.lock();
    if (!person || !pl.holder) return;
    // The old clips are disposed first, so lowering the strength from 5 to 2 leaves two clips and
    // not seven. If the library is not there, the holder stays empty.
    pl.holder->removeChildren(0, -1, true);
    const pf::Value lib = KAssetManager::getInstance().getLibObj("effect");
    if (!lib.isObject()) return;
    const double w = person->getAreaWidth(), h = person->getAreaHeight();
    for (int i = 0; i < lightStrengthNum; ++i) {
        auto clip = KMovieClip::create(lib, "光");
        // Written as a negated comparison so that a NaN size is skipped too; the size is a divisor
        // below. The stack can therefore hold fewer clips than lightStrengthNum.
        if (!clip || !(clip->width() > 0) || !(clip->height() > 0)) continue;
        // The light spans four times the person's longer side. An area 100 wide and 200 high at
        // scale 1, with a clip 400 high, gives 200 * 4 / 400 = 2. A mirrored person has a negative
        // scale, hence the absolute value.
        const double s = w > h ? w * person->scaleX() * 4 / clip->width() : h * person->scaleY() * 4 / clip->height();
        clip->setScale(std::abs(s));
        clip->play();
        clip->setBlendMode(Util::getBlendMode(stage_light::kBrighten));
        pl.holder->addChild(clip);
    }
}

void StageLight3::updatePersonLight(PersonLight& pl) {
    // An exception ends the update of this light only, so the loop in draw goes on to the other
    // persons.
    try {
        auto person = pl.person.lock();
        if (!person || !pl.holder) return;
        pl.holder->setX(person->x());
        // Half the height, cut to a whole number, lifts the light from the person's y to the
        // middle of the body: a height of 125 lifts it by 62.
        pl.holder->setY(person->superY() - static_cast<int>(person->height() / 2));
        // The alpha falls with each stacked clip: la 0.8 with three clips gives 0.512. An empty
        // holder gets 1.
        pl.holder->setAlpha(std::pow(la, pl.holder->numChildren()));
        for (int i = 0; i < pl.holder->numChildren(); ++i)
            if (auto clip = std::dynamic_pointer_cast<KMovieClip>(pl.holder->getChildAt(i))) clip->color(l_col);
    } catch (...) {
    }
}

// Dropping a person who has no entry does nothing. The listeners come off only while the person
// still lives, and the entry is erased last because everything before reads it.
void StageLight3::dropPersonLight(const KGameSprite* person) {
    auto it = persons_.find(person);
    if (it == persons_.end()) return;
    if (auto p = it->second.person.lock())
        for (const auto& [type, id] : it->second.listeners) p->removeEventListener(type, id);
    if (it->second.holder) it->second.holder->removeFromParent(true);
    persons_.erase(it);
}

void StageLight3::draw() {
    // There is nothing to draw before stageStype has made the quad or after dispose has released
    // it.
    if (!quad_) return;
    quad_->setColor(rgbOf(lbc_col));
    quad_->setAlpha(lba);
    for (auto& [person, pl] : persons_) updatePersonLight(pl);
    // A reference to the world's own list: the records erased below are gone for the world as
    // well.
    std::vector<KWorld::LightRecord>& lights = world_->lightV;
    // Runs backwards so that erasing entry i shifts only entries already handled.
    for (std::size_t i = lights.size(); i-- > 0;) {
        KWorld::LightRecord& rec = lights[i];
        auto* clip = dynamic_cast<KMovieClip*>(rec.d.get());
        auto* particle = dynamic_cast<KParticle*>(rec.d.get());
        if (!rec.d || rec.d->isDisposed() || (clip && clip->isDisposed()) || (particle && particle->isDisposed())) {
            lights.erase(lights.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        makeLightHolder();
        applyOverride(*rec.d);
        auto p = rec.p.lock();
        // A light whose anchor object is gone, disposed or off the stage loses its record.
        if (!p || !p->stage() || p->isDisposed()) {
            lights.erase(lights.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        pf::gpu::DisplayObject& d = *rec.d;
        // Lights anchored to one of these four layers keep their own coordinates; for the others
        // the anchor point is converted through the stage into the light holder's space on every
        // draw.
        const bool sameSpace = p == std::static_pointer_cast<pf::gpu::DisplayObject>(world_->floorSp) ||
                               p == std::static_pointer_cast<pf::gpu::DisplayObject>(world_->mosterSp) ||
                               p == std::static_pointer_cast<pf::gpu::DisplayObject>(world_->mosterSp2) ||
                               p == std::static_pointer_cast<pf::gpu::DisplayObject>(world_->mosterSp3);
        if (!sameSpace) {
            const pf::gpu::Point a = lightHolder_->globalToLocal(p->localToGlobal(rec.p1));
            d.setX(a.x);
            d.setY(a.y);
            // NaN in pw marks a scale not yet measured. A second point 100 units further along
            // both axes shows how the anchor's space is scaled: if 100 units become 50, an sx of 2
            // becomes 1. Setting pw to 0 makes this happen once, while the position keeps
            // following.
            if (std::isnan(rec.pw)) {
                const pf::gpu::Point b =
                    lightHolder_->globalToLocal(p->localToGlobal({rec.p1.x + 100, rec.p1.y + 100}));
                d.setScaleX(rec.sx * (b.x - a.x) / 100);
                d.setScaleY(rec.sy * (b.y - a.y) / 100);
                rec.pw = 0;
            }
        }
        d.setVisible(true);
        // Blend mode and parent are set only when the light first enters the holder, so later
        // draws do not restack it.
        if (d.parent() != lightHolder_.get()) {
            d.setBlendMode(Util::getBlendMode(stage_light::kBrighten));
            lightHolder_->addChild(rec.d);
        }
    }
}

void StageLight3::dispose() {
    if (disposed_) return;
    LightRenderer::dispose();
    if (quad_) quad_->removeFromParent(true);
    quad_.reset();
    if (lightHolder_) lightHolder_->removeFromParent(true);
    lightHolder_.reset();
    if (cameraListening_) world_->removeEventListener(KWorld::EVENT_CAMERA_MOVE, cameraId_);
    if (addPersonListening_) world_->removeEventListener(KWorld::EVENT_ADD_PERSON, addPersonId_);
    // The person lights are dropped one by one afterwards, because dropPersonLight also takes the
    // listeners off the persons, which removing the holder does not.
    cameraListening_ = addPersonListening_ = false;
    while (!persons_.empty()) dropPersonLight(persons_.begin()->first);
}
