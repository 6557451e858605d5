// KGameSprite: how a body relates to other bodies. Sticking (one sprite
// holds others: grabs, throws, being carried or pulled in), shapeshift (a
// new sprite of another library takes over every piece of state of the old
// one), afterimages drawn behind a moving sprite (`Ghost`), and the
// shatter of a defeated sprite.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "fight/combat/Ghost.h"
#include "fight/hud/TalkBubbleLogic.h"
#include "fight/hud/ZhengTuo.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/BoxRecords.h"
#include "fight/sprite/KGameSprite.h"
#include "fight/sprite/KMoveLogic.h"
#include "hanzi/PinYinUtil.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/SubTexture.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/TextureValue.h"
#include "platform/gpu/Tween.h"

namespace {

using pf::Value;
using fight_detail::isPerson;
using fight_detail::readNum;

// An unset power scale is held as NaN; reading it as 1 keeps ghostOnce's texture size from turning
// into NaN.
double powerScale() { return std::isnan(Util::powerScale) ? 1 : Util::powerScale; }

}  // namespace

// ----- sticking -----

void KGameSprite::past(const Value&, const std::shared_ptr<KGameSprite>& carrier) {
    // Passing the present carrier again just clears the flag. Any other value, null included,
    // first leaves the old carrier through cancelPast, so no stale entry stays in that carrier's
    // list. The new carrier's own list is not filled here; addPast does that.
    if (carrier) isCancelPast = false;
    if (carrier && p_kgs.lock() == carrier) return;
    cancelPast(false);
    setP_kgs(carrier);
}

// Changes the carrier link and, for a sprite under player control, shows or hides the break-free
// prompt with it. It leaves the carrier's pastArr alone, so callers pair it with addPast or
// removePast.
void KGameSprite::setP_kgs(const std::shared_ptr<KGameSprite>& carrier) {
    if (isUnderPlayerControl())
        if (ZhengTuo* prompt = ZhengTuo::instance()) {
            if (carrier) prompt->show(std::static_pointer_cast<KGameSprite>(sharedFromThis()));
            else prompt->hidden();
        }
    p_kgs = carrier;
}

// Undoes both halves of the link: p_kgs on this sprite and the entry in the carrier's list. The
// local shared pointer keeps the carrier alive until removePast has run. When there is no living
// carrier, just pastObj is cleared, and rotation and label stay as they are.
void KGameSprite::cancelPast(bool) {
    if (auto carrier = p_kgs.lock()) {
        setP_kgs(nullptr);
        setRotation(0);
        // A freed sprite is no longer placed by its carrier.
        carrier->removePast(this);
        // Set by pastMoveTo alone in this flow, so a sprite that was pulled in falls over on
        // release, while one attached through past keeps the label it is playing.
        if (isPastMoveLabel) {
            isPastMoveLabel.reset();
            _isHoleMovie = false;
            if (getIsExistLabel("击倒")) gotoAndPlayLabel("击倒");
        }
    }
    pastObj = Value::null();
}

// A sprite already in the list is not added twice, so pastNum counts each held sprite once. A null
// sprite still clears isCancelPast.
void KGameSprite::addPast(const std::shared_ptr<KGameSprite>& kg) {
    isCancelPast = false;
    if (!kg) return;
    if (!pastArr.isArray()) pastArr = Value::array();
    for (const Value& v : pastArr.asArray()->items())
        if (v.asHost<KGameSprite>() == kg) return;
    pastArr.asArray()->push(Value(std::static_pointer_cast<pf::Host>(kg)));
}

// Matches by address, so a plain pointer is enough and cancelPast can pass this. The pull tween
// started by pastMoveTo leaves the clock here too; its completion callback then does not run.
void KGameSprite::removePast(const KGameSprite* kg) {
    if (auto list = pastArr.asArray()) {
        std::erase_if(list->items(), [kg](const Value& v) { return v.asHost<KGameSprite>().get() == kg; });
        if (pastT_)
            if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(pastT_.get());
        // An emptied list goes back to null, which is why addPast checks for an array before it
        // pushes.
        if (list->length() == 0) pastArr = Value::null();
    }
}

void KGameSprite::releaseStuck() {
    if (auto stuck = pastArr.asArray()) {
        // Works on a copy, because each cancelPast calls back into removePast, which erases from
        // this very list and may replace it with null.
        const std::vector<Value> held = stuck->items();
        for (const Value& v : held)
            if (auto s = v.asHost<KGameSprite>()) s->cancelPast();
    }
    pastArr = Value::null();
}

int KGameSprite::pastNum() const { return static_cast<int>(pastArr.length()); }

// Tells whether kg is light enough to be held: its weight divided by this sprite's may be at most
// num. With the default 0.8 and an own weight of 100, a body of 80 passes and one of 81 does not.
// Without a property record, without kg, or when the own weight is not positive, the answer is
// true.
bool KGameSprite::pastEnable(KGameSprite* kg, double num) {
    const Value property = mcObj().get("property");
    if (!kg || !property.isObject()) return true;
    if (std::isnan(num)) num = readNum(property, "zts", 0.8);
    if (std::isnan(num) || !property.has("zts")) num = std::isnan(num) ? 0.8 : num;
    const double mine = bodyWeight();
    if (!(mine > 0)) return true;
    return kg->bodyWeight() / mine <= num;
}

// Puts a held sprite where its carrier's current frame wants it. An areaRotation entry for that
// frame gives an exact point and angle; otherwise the body is centred on the area box named by
// pastObj. With neither, the sprite stays where it is.
void KGameSprite::flushThisPastPosition() {
    auto carrier = p_kgs.lock();
    if (!carrier || !parent()) return;
    // pastObj may name a separate movie clip whose frames steer the hold; without one, the
    // carrier's own frames do.
    std::shared_ptr<KMovieClip> hold = pastObj.get("km").asHost<KMovieClip>();
    if (!hold) hold = carrier;
    const Value table = hold->mcObj().get("areaRotation");
    const Value entry = table.isObject() ? table.get(std::string_view(std::to_string(hold->currentFrame()))) : Value();
    double wantX = NaN;
    if (entry.isObject()) {
        const double r = readNum(entry, "r", 0);
        // A carrier facing left adds half a turn to the angle, but an angle of exactly 0 stays 0,
        // so an upright hold is not flipped upside down.
        setRotation(r + (carrier->direction() == -1 && r != 0 ? std::numbers::pi : 0));
        pf::gpu::Point p = hold->localToGlobal({readNum(entry, "x", 0), readNum(entry, "y", 0)});
        p = parent()->globalToLocal(p);
        // The body may have a grip point of its own, and then that point, not the origin, must
        // land on the target. It is measured after setRotation, since turning the body moves it.
        // With x at 100, the grip at 130 and the target at 400, the body goes to 370.
        const Value grip = getCurrPositionByName("坐标点");
        if (grip.isObject()) {
            const pf::gpu::Point g =
                parent()->globalToLocal(localToGlobal({readNum(grip, "x", 0), readNum(grip, "y", 0)}));
            p.x -= g.x - x();
            p.y -= g.y - superY();
        }
        wantX = p.x;
        moveToX(p.x);
        // jumpY is the offset from the sprite's floor line, negative above it, so the floor is
        // taken off the wanted y.
        jumpY(p.y - floorY());
    } else {
        const Value box = carrier->getFormatAreaObj(pastObj);
        if (!box.isObject()) return;
        const double bx = readNum(box, "x", 0), by = readNum(box, "y", 0);
        const int bw = static_cast<int>(readNum(box, "w", 0)), bh = static_cast<int>(readNum(box, "h", 0));
        wantX = bx + (bw >> 1);
        moveToX(wantX);
        // Lines up the middle of the body with the middle of the box. With box y 200, box height
        // 40, carrier floor 300 and body height 100, the result is 200 - 300 + 20 + 50 = -30: the
        // feet are at 270 and the middle at 220, the centre of the box.
        jumpY(by - carrier->floorY() + (bh >> 1) + (static_cast<int>(height()) >> 1));
    }
    // When the sprite did not reach the wanted x, the shortfall goes to the carrier, so the two
    // keep their distance. Wanted 500 but stopped at 480 gives the carrier -20.
    if (!isNoMoveX && isPerson(*carrier) && !std::isnan(wantX) && x() != wantX)
        carrier->addOppsitMove(x() - wantX);
}

bool KGameSprite::pastMoveTo(const std::string& pointID, double time, const std::shared_ptr<KGameSprite>& kg,
                             const Value& finRet, int, const std::string& lIn) {
    // Pulls kg to the named point of this sprite over the given time, then lets it go and calls
    // finRet. False means that nothing on kg was changed.
    if (!kg) return false;
    std::string l = lIn;
    bool holdLast = false;
    // A missing label falls back to the lying label, held on its end frame instead of played. If
    // that is missing as well, the check below refuses the pull.
    if (!kg->getIsExistLabel(l)) {
        l = "击倒落地";
        holdLast = true;
    }
    const Value point = getCurrPositionByName(pointID);
    // All refusals come before the first change to kg. A sprite with a carrier is refused too,
    // which is why setP_kgs can be called directly further down without cancelPast.
    if (!point.isObject() || kg->p_kgs.lock() || kg->isDie || kg->isDisposing() || !pastEnable(kg.get()) ||
        !kg->getIsExistLabel(l))
        return false;
    KWorld* w = world();
    pf::gpu::Point target = localToGlobal({readNum(point, "x", 0), readNum(point, "y", 0)});
    // The tween drives kg's own x, so the target is brought from screen units into those of the
    // layer mosterSp.
    if (w && w->mosterSp) target = w->mosterSp->globalToLocal(target);
    if (kg->line() != line()) {
        const double before = kg->floorY();
        kg->jScale(std::abs(jScale()));
        kg->setFloorY(floorY());
        kg->line(line());
        // Moving to a lower floor line would make the body drop at once; the jump offset keeps it
        // at its former height. From floor 300 to 350 the offset is -50.
        if (before < floorY()) kg->jumpY(before - floorY());
    }
    // Makes kg face the puller: standing to the right it must face left, otherwise right. It turns
    // only if it does not already.
    if ((kg->x() > x()) != (kg->gameDirection() < 0)) kg->turnDirection(true);
    kg->_isHoleMovie = false;
    kg->gotoAndPlayLabel(l);
    // Remembered so that cancelPast knows this sprite was pulled and plays the fall on release.
    kg->isPastMoveLabel = l;
    kg->isUnderAttack(true);
    kg->isCheckBorder = false;
    kg->isCheckWorldBorder = false;
    if (holdLast) {
        const Value rec = kg->getLabelObj(l);
        // The frame before the label's end is shown, so an end of 40 stops on 39. A record without
        // an end reads as 0 and leads to the movie's last frame.
        const int end = rec.get("end").toInt32();
        kg->gotoAndStop(end > 0 ? end - 1 : kg->totalFrame() - 1);
    }
    kg->setP_kgs(std::static_pointer_cast<KGameSprite>(sharedFromThis()));
    addPast(kg);
    // A player's sprite pulled in can tap its way free.
    if (kg->isUnderPlayerControl()) ZhengTuo::getInstance().show(kg);
    // Lays the body flat, the turn depending on its facing; cancelPast sets the rotation back to
    // 0.
    kg->setRotation(kg->gameDirection() == 1 ? std::numbers::pi / 2 : -std::numbers::pi / 2);
    // The height of the standing pose is preferred, because height() follows the frame being
    // shown.
    const double standing = std::isnan(kg->waitHeight) ? kg->height() : kg->waitHeight;
    // Lifts the body by half its standing height: 200 at scale 1 takes 100 off jumpY.
    kg->jumpY(kg->jumpY() - (static_cast<int>(standing * kg->scaleY()) >> 1));
    // The end offset is counted from this sprite's floor, which kg now shares, and lies a fifth of
    // the standing height below the point. Target y 250, floor 300 and height 200 give -50 + 40 =
    // -10.
    const double endJump = target.y - floorY() + standing * kg->scaleY() * 0.2;
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    std::weak_ptr<pf::gpu::DisplayObject> weakKg = kg->sharedFromThis();
    // Holds kg weakly, since it may be gone before the pull ends. The release comes before finRet,
    // so the callback gets a sprite that is already free. An exception from the callback is logged
    // and goes no further.
    auto finish = [weakKg, finRet] {
        auto k = std::static_pointer_cast<KGameSprite>(weakKg.lock());
        if (!k || k->isDisposing()) return;
        k->cancelPast();
        if (const pf::Fn* f = finRet.asFunction()) {
            try {
                (*f)(Value(std::static_pointer_cast<pf::Host>(k)));
            } catch (const std::exception& e) {
                Log::debug(std::string("pastFinErr:") + e.what(), Log::ERROR);
            }
        }
    };
    // With no clock to run a tween, kg is placed at the end point at once, and finRet runs before
    // this method returns.
    if (!clock) {
        kg->moveToX(target.x);
        kg->jumpY(endJump);
        finish();
        return true;
    }
    // The pull moves x and the height together with "easeIn".
    auto tween = std::make_shared<pf::gpu::Tween>(std::static_pointer_cast<pf::Host>(kg->sharedFromThis()), time,
                                                  "easeIn");
    tween->animate("x", target.x);
    tween->animate("jumpY", endJump);
    tween->setOnComplete(finish);
    // Kept so that removePast can take the pull off the clock if the sprite is freed early.
    pastT_ = tween;
    clock->add(tween);
    return true;
}

// ----- shapeshift -----

bool KGameSprite::shapeshift(const std::string& action, const Value& libObjIn, const std::string& mcName,
                             const std::string& classNameIn, const Value& finRet, const Value& argas) {
    // Returns true when a change of body was set going, perhaps still waiting for a label or a
    // load, and false when just the action was played. A library given by name is looked up under
    // its pinyin form; if it is not at hand, the name itself stays in lib and is loaded later by
    // shapeshiftFun.
    Value lib = libObjIn;
    std::string libName;
    if (lib.isString()) {
        libName = PinYinUtil::toPinyin(lib.toString());
        const Value loaded = KAssetManager::getInstance().getLibObj(libName + ".kmc", false);
        lib = loaded.isObject() ? loaded : Value(libName);
    }
    clearBufferAction();
    actArr = Value::null();
    // The same library with another mcName still goes on to a change; only the same library
    // without one ends here.
    const bool own = lib.isNullish() || (lib.isObject() && lib.asObject() == libObj().asObject());
    if (own && mcName.empty()) {
        if (!action.empty()) {
            _isHoleMovie = false;
            gotoAndPlayLabel(action);
        }
        return false;
    }
    const std::string className = classNameIn.empty() ? std::string(kClassName) : classNameIn;
    // Carries the request across the waiting steps; shapeshiftFun and shapeshiftComplete read
    // everything from it.
    shapObj = Value::object({{"action", Value(action)},
                             {"libObj", lib.isNullish() ? libObj() : lib},
                             {"mcName", Value(mcName)},
                             {"className", Value(className)},
                             {"finRet", finRet},
                             {"argas", argas}});
    if (!action.empty() && getIsExistLabel(action)) {
        _isHoleMovie = false;
        gotoAndPlayLabel(action);
        const Value rec = getLabelObj(action);
        // A looping transition label is marked to end; the mark is written into the label's
        // record.
        if (rec.isObject()) rec.set("noLoop", true);
        // The listener's id exists only after addEventListener has returned, so the callback
        // reaches it through this shared slot.
        auto once = std::make_shared<pf::gpu::EventListenerId>();
        std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
        *once = addEventListener(EVENT_FRAME_COMPLETE, [weak, once](pf::gpu::Event&) {
            auto s = std::static_pointer_cast<KGameSprite>(weak.lock());
            if (!s) return;
            // Must come off before shapeshiftFun: turnGameSprite dispatches the same event on the
            // old body, which would start the change again from within.
            s->removeEventListener(EVENT_FRAME_COMPLETE, *once);
            if (!s->isDisposing()) s->shapeshiftFun();
        });
    } else {
        shapeshiftFun();
    }
    return true;
}

void KGameSprite::shapeshiftFun() {
    if (!shapObj.isObject()) return;
    const Value lib = shapObj.get("libObj");
    // A string is a library still to be loaded; anything else goes straight to the hand-over.
    if (lib.isString()) shapeshiftLib(lib.toString(), shapObj);
    else shapeshiftComplete(lib);
}

// Takes the name without its extension and adds ".kmc" for loading. For a sprite whose fileName is
// "hero.kmc", both "hero" and "hero.kmc" count as its own library and return false.
bool KGameSprite::shapeshiftLib(const std::string& lib, Value so) {
    const std::string own = libObj().get("fileName").isString() ? libObj().get("fileName").toString() : std::string();
    if (!own.empty() && (lib == own || lib + ".kmc" == own)) return false;
    if (!so.isObject()) so = Value::object({{"className", Value(std::string(kClassName))}});
    shapObj = so;
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    KAssetManager& assets = KAssetManager::getInstance();
    assets.addLoad(lib + ".kmc", Value("person"), pf::Fn::make([weak](const Value& loaded, const Value&) {
                       auto s = std::static_pointer_cast<KGameSprite>(weak.lock());
                       if (s && !s->isDisposing()) s->shapeshiftComplete(loaded);
                   }));
    assets.loadStart();
    return true;
}

void KGameSprite::shapeshiftComplete(const Value& lib) {
    // A load that gave no library object ends here, and the old body stays in play.
    if (!lib.isObject() || !shapObj.isObject() || isDisposing()) return;
    // The old body is disposed on the way; it stays alive until the end here.
    auto keep = sharedFromThis();
    // A handle of its own, so the request stays readable even if the callback below starts another
    // shapeshift and replaces shapObj.
    const Value so = shapObj;
    {
        // A new sprite of the class asked for; only a person takes over.
        const pf::ClassRecord* cls = Util::getClassByString(so.get("className").toString());
        // An unknown class, or below a sprite that is not a person, leaves the old body untouched.
        // A rejected new sprite is disposed.
        if (!cls) return;
        const std::string mc = so.get("mcName").toString();
        const Value args[] = {lib, Value(mc.empty() ? std::string("root") : mc)};
        auto next = cls->construct(args).asHost<KGameSprite>();
        if (!next || !isPerson(*next)) {
            if (next) next->dispose();
            return;
        }
        // The hand-over point: the pivot of the transition label's last frame.
        std::optional<pf::gpu::Point> at;
        const std::string action = so.get("action").toString();
        // The frame is looked for in steps: the end of the action's label, the end of the current
        // label, then the movie's last frame. If that frame has no record, the current frame's is
        // used.
        Value rec = action.empty() ? Value::null() : getLabelObj(action);
        if (!rec.isObject() && getCurrLabel()) rec = getLabelObj(*getCurrLabel());
        int end = rec.isObject() && rec.has("end") ? rec.get("end").toInt32() : totalFrame() - 1;
        const Value frames = mcObj().get("frameInfo");
        Value info = frames.isObject() ? frames.get(std::string_view(std::to_string(end))) : Value();
        if (!info.isObject()) info = getCurrFrameInfo();
        if (info.isObject() && info.has("pivotX") && info.has("pivotY") && parent())
            at = parent()->globalToLocal(localToGlobal({readNum(info, "pivotX", 0), readNum(info, "pivotY", 0)}));
        // Disposes this body, so the hand-over point has to be worked out before this call.
        next->turnGameSprite(*this);
        // Set after the take-over, because turnGameSprite copies the old x and floor and would
        // overwrite the point.
        if (at) {
            next->setX(at->x);
            next->setFloorY(at->y);
        }
        if (KWorld* w = KWorld::instance.get()) w->flushDepth();
        const Value finRet = so.get("finRet");
        if (const pf::Fn* f = finRet.asFunction()) {
            try {
                // The callback gets the new sprite first, followed by the items of argas if it is
                // an array.
                pf::ValueList args{Value(std::static_pointer_cast<pf::Host>(next))};
                if (const auto* more = so.get("argas").arrayPtr())
                    for (const Value& v : more->items()) args.push_back(v);
                f->call(args);
            } catch (const std::exception&) {
                // The callback's errors are its own.
            }
        }
    }
}

// Runs on the new sprite and takes over from old, which is disposed at the end. The caller must
// keep old alive through the call, as shapeshiftComplete does.
void KGameSprite::turnGameSprite(KGameSprite& old) {
    auto self = std::static_pointer_cast<KGameSprite>(sharedFromThis());
    KWorld* w = KWorld::instance.get();
    // 1. Record, looks, lane, facing, armour breaks, fight data and name.
    obj = old.obj;
    shadowType = old.shadowType;
    scale(old.scale());
    line_ = old.line_;
    if ((gameDirection() < 0) != (old.gameDirection() < 0)) turnDirection(true);
    delayDirection = old.delayDirection;
    batiDisableNum(old.batiDisableNum());
    // Empty fight data or an empty name on the old body does not wipe what the new one already
    // has.
    if (!old.fightData().isNullish()) setFightData(old.fightData());
    if (!old.name().empty()) setName(old.name());
    missionObj = old.missionObj;
    // 2. The touch registration with the scene.
    if (w) {
        // The record is read before its removal, since its callback and arguments are needed to
        // register the new body.
        const Value touch = w->getTouchDisplay(&old);
        if (touch.isObject()) {
            w->removeTouchDisplay(&old);
            w->addTouchDisplay(self, touch.get("retFun"), touch.get("argas"));
        }
    }
    // 3. Place, visibility and border checks.
    setX(old.x());
    setFloorY(old.floorY());
    jumpY(old.jumpY());
    if (auto tip = followTipD.asHost<pf::gpu::DisplayObject>())
        if (auto oldTip = old.followTipD.asHost<pf::gpu::DisplayObject>()) tip->setVisible(oldTip->visible());
    setSpriteVisible(old.visible());
    isCheckBorder = old.isCheckBorder;
    isCheckWorldBorder = old.isCheckWorldBorder;
    isCheckSkillIco(old.isCheckSkillIco());
    // 4. The AI: its start and its pending move.
    if (auto oldAi = old.ai.asHost()) {
        if (auto newAi = getAi().asHost()) {
            try {
                if (oldAi->hasProperty("isAutoStart"))
                    newAi->setProperty("isAutoStart", oldAi->getProperty("isAutoStart"));
                // The AI is started first and the pending move is given again after it. A failure
                // is logged, and the rest of the hand-over still runs.
                if (oldAi->hasProperty("isStart") && oldAi->getProperty("isStart").toBoolean())
                    newAi->callMethod("start", {});
                const Value move = oldAi->hasProperty("checkMoveObj") ? oldAi->getProperty("checkMoveObj") : Value();
                if (move.isObject()) {
                    const Value args[] = {move.get("x"), move.get("y"), move.get("moveFin"), move.get("cs")};
                    newAi->callMethod("moveToXY", args);
                }
            } catch (const std::exception& e) {
                Log::debug(std::string("turnGameSpriteAI:") + e.what(), Log::ERROR);
            }
        }
    }
    // 5. A person joins the scene on its line, the two-line mode held on.
    if (w && isPerson(*this)) {
        const bool twoLines = w->isJumpLine;
        w->isJumpLine = true;
        w->addPerson(self, line_);
        // The world's own mode is put back, as it was only forced for this one call.
        w->isJumpLine = twoLines;
    } else if (w) {
        w->addGameSprite(self, line_);
    }
    turnControllerFrom(old);
    // 6. The camera follows the new body when it followed the old.
    if (old.isCameraFollow) {
        // Read before stopFollow, so ending the old follow cannot change the answer.
        const bool main = old.isMainFollow();
        old.stopFollow();
        follow(0.2, 2, main);
    }
    // 7. Listeners meant for every model.
    if (const auto* list = old.listenerCatch.arrayPtr()) {
        // A copy, because removing listeners from the old body changes the list being walked.
        const std::vector<Value> records = list->items();
        for (const Value& r : records) {
            // Hold the listener: taking it off the old body drops the record's copy.
            const Value listener = r.get("listener");
            const pf::Fn* f = listener.asFunction();
            if (!f) continue;
            const pf::Fn fn = *f;
            const std::string type = r.get("type").toString();
            old.removeEventListener(type, fn);
            addEventListener2(type, fn);
        }
    }
    // 8. Merged textures, effect-library aliases, the speech.
    for (const Value& lib : old.mergeLibV()) addMergeTextureLib(lib, false);
    takeAliasEffects(old);
    talkObj = old.talkObj;
    if (old.tbl_) {
        // Moved, not shared: the old body holds no bubble by the time it is disposed, and setKG
        // ties the bubble to the new one.
        tbl_ = std::move(old.tbl_);
        tbl_->setKG(self);
    }
    // 9. The energy meter's level.
    if (auto mine = pl.asHost(); mine && old.pl.asHost()) {
        try {
            if (old.pl.asHost()->hasProperty("power")) mine->setProperty("power", old.pl.asHost()->getProperty("power"));
        } catch (const std::exception&) {
        }
    }
    // 10. Flags, disabled labels, running lasting effects, depth.
    spriteAutoSkip = old.spriteAutoSkip;
    for (const std::string& l : old.disabledLabels()) addDisableLabel(l);
    takeLinkOverrides(old);
    isNoDie = old.isNoDie;
    isNoHiddenDie = old.isNoHiddenDie;
    maxEffectScale = old.maxEffectScale;
    volumeScale(old.volumeScale());
    setSaveBufferCatchObj(old.getSaveBufferCatchObj());
    defaultDepth = old.defaultDepth;
    // 11. The old body hands over and goes; the new one announces its label.
    old.dispatchEventWith(EVENT_TURN_GAME_SPRITE, false, Value(std::static_pointer_cast<pf::Host>(self)));
    old.setSpriteVisible(false);
    old.dispatchEventWith(EVENT_FRAME_COMPLETE);
    old.dispose();
    dispatchEventWith(std::string_view("gotoAndPlayLabel"), false, Value(getCurrLabel().value_or("")));
}

// ----- afterimage -----

void KGameSprite::ghostInit() {
    ghostInterval = 50;
    effectGhost = false;
    ghostAl = 1;
    ghostBlend = "add";
    // NaN means no tint; ghostOnce then skips setColor.
    ghostColor = NaN;
    ghostObj = Value::null();
    ghostPerHit_ = false;
}

// Options missing from o keep their present values. With "ata" or "uata" a running interval is
// stopped and afterimages come per hit instead.
void KGameSprite::ghostStart(const Value& o) {
    if (o.isObject()) {
        if (o.has("ecx")) effectGhost = o.get("ecx").toBoolean();
        if (o.has("cxal")) ghostAl = readNum(o, "cxal", 1);
        if (o.has("cxi")) ghostInterval = static_cast<int>(readNum(o, "cxi", 50));
        if (o.has("cxcol")) ghostColor = Util::formatColor(o.get("cxcol").toString());
        if (o.has("cxb")) ghostBlend = o.get("cxb").toString();
        ghostObj = o;
        if (o.get("ata").toBoolean() || o.get("uata").toBoolean()) {
            // One afterimage per hit instead of the interval.
            if (ghostTime != 0)
                if (KSetTimeout* t = KSetTimeout::instance()) t->clearInterval(ghostTime);
            ghostTime = 0;
            ghostPerHit_ = true;
            return;
        }
        ghostPerHit_ = false;
    }
    // A running interval keeps its old pace: a cxi of 100 given while it runs at 50 takes effect
    // only after a stop. Colour, alpha and blend are read for each afterimage and change at once.
    if (ghostTime != 0) return;
    KSetTimeout* t = KSetTimeout::instance();
    if (!t) return;
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    // The weak pointer lets the sprite go while the timer runs, and the interval is kept at 1 or
    // more.
    ghostTime = t->setInterval(
        [weak] {
            if (auto s = std::static_pointer_cast<KGameSprite>(weak.lock()); s && !s->isDisposing()) s->ghostOnce();
        },
        std::max(1, ghostInterval));
}

void KGameSprite::ghostStop() {
    // While isStopGhost is false a stop request does nothing, and settings and timer carry on.
    if (!isStopGhost) return;
    ghostInit();
    if (ghostTime != 0)
        if (KSetTimeout* t = KSetTimeout::instance()) t->clearInterval(ghostTime);
    ghostTime = 0;
}

void KGameSprite::ghostOnce() {
    auto* par = parent();
    if (!par || isDisposing()) return;
    const double standing = std::isnan(waitHeight) || waitHeight <= 0 ? height() : waitHeight;
    // Tall bodies are captured smaller: at power scale 1 a height of 400 gives 0.5, while 150
    // stays at 1.
    const double s = standing > 0 ? std::min(1.0, 200 * powerScale() / standing) : 1;
    const Value shot = getCurrTexture(s, effectGhost);
    if (!shot.isObject()) return;
    auto texture = TextureValue::of(shot.get("t"));
    if (!texture) return;
    auto ghost = Ghost::create(texture, std::static_pointer_cast<KGameSprite>(sharedFromThis()), ghostObj,
                               shot.get("isNew").toBoolean());
    if (!ghost) return;
    ghost->setAlpha(ghostAl);
    ghost->setBlendMode(Util::getBlendMode(ghostBlend));
    if (!std::isnan(ghostColor)) ghost->setColor(static_cast<std::uint32_t>(ghostColor));
    if (auto img = shot.get("img").asHost<pf::gpu::DisplayObject>()) {
        // The image's own transform is applied first and the sprite's second, which puts the
        // afterimage in the parent's units.
        pf::gpu::Matrix m = img->transformationMatrix();
        m.concat(static_cast<const pf::gpu::DisplayObject&>(*this).transformationMatrix());
        ghost->setTransformationMatrix(m);
    } else {
        const double ts = readNum(shot, "s", 1);
        // Undoes the reduced capture: a texture taken at 0.5 is drawn at twice the sprite's scale.
        ghost->setScaleX(scaleX() / ts);
        ghost->setScaleY(scaleY() / ts);
        // The pivot is counted from the texture's corner and in its pixels. Pivot 50, corner -30
        // and scale 0.5 give 80 * 0.5 = 40.
        ghost->setPivotX((pivotX() - readNum(shot, "x", 0)) * ts);
        ghost->setPivotY((pivotY() - readNum(shot, "y", 0)) * ts);
        ghost->setRotation(rotation());
        ghost->setX(x());
        ghost->setY(superY());
    }
    // Taking the sprite's own index pushes the sprite one up, so the afterimage lies directly
    // behind it.
    par->addChildAt(ghost, std::max(0, par->getChildIndex(this)));
    ghost->start();
}

