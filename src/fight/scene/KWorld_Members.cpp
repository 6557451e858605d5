// KWorld: what frame scripts reach of the scene by name, and its class record.
#include <cmath>

#include "engine/movie/KMovieClip.h"
#include "fight/scene/CameraLogic.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KBackground.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/MutilePersonCamera.h"
#include "fight/combat/GameHitCheck.h"
#include "fight/scene/KWorldContent.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/gpu/FragmentFilter.h"
#include "platform/gpu/Quad.h"

namespace {

using W = KWorld;

// A Number field of the scene, readable and writable.
template <double W::*field>
auto numberField() {
    // Gives the reader and writer for one field. The member is a template argument, so the lambdas
    // capture nothing and serve any scene. Writes go through toNumber() with no range check.
    return std::pair{[](const W& w) { return pf::Value(w.*field); },
                     [](W& w, const pf::Value& v) { w.*field = v.toNumber(); }};
}

template <bool W::*field>
auto flagField() {
    // The same pair for a flag. A script may assign a value of another type, which is turned into
    // true or false by toBoolean().
    return std::pair{[](const W& w) { return pf::Value(w.*field); },
                     [](W& w, const pf::Value& v) { w.*field = v.toBoolean(); }};
}

// What a method with no result hands back to a script: null.
pf::Value none() { return pf::Value::null(); }

// Gives an empty pointer when the argument is not a KGameSprite, so what is called with it has to
// cope with null, as addProp() and addCheckCamera() do.
std::shared_ptr<KGameSprite> spriteArg(const pf::Args& a, std::size_t i) { return a.at(i).asHost<KGameSprite>(); }

// Builds a new array on each read. Scripts may reorder or empty it without touching the scene's
// own list, but the elements are the real sprites.
pf::Value spriteList(const std::vector<std::shared_ptr<KGameSprite>>& list) {
    pf::Value out = pf::Value::array();
    for (const auto& s : list) out.asArray()->push(pf::Value(std::static_pointer_cast<pf::Host>(s)));
    return out;
}

}  // namespace

// The table is built on the first call and shared by all scenes. Its entries take the scene as an
// argument, so nothing in it belongs to one scene.
const pf::Members<KWorld>& KWorld::members() {
    static const auto table = [] {
        pf::Members<W> t;
        // Adds one reader and writer pair under a name. field() is called on a moved table and its
        // result assigned back, so t stays the one table. It takes the flag pairs as well as the
        // numbers.
        auto num = [&t](const char* name, auto pair) { t = std::move(t).field(name, pair.first, pair.second); };
        // The names in quotes are what scripts look up, so renaming a C++ member must leave its
        // string unchanged.
        num("gravity", numberField<&W::gravity>());
        num("force", numberField<&W::force>());
        num("line1", numberField<&W::line1>());
        num("line2", numberField<&W::line2>());
        num("line", numberField<&W::line>());
        num("leftBorder", numberField<&W::leftBorder>());
        num("rightBorder", numberField<&W::rightBorder>());
        num("randMathNum", numberField<&W::randMathNum>());
        num("MIN_JUMP_FIRE", numberField<&W::MIN_JUMP_FIRE>());
        num("stageHeight", numberField<&W::stageHeight>());
        num("floorWidth", numberField<&W::floorWidth>());
        num("positionBgX", numberField<&W::positionBgX>());
        // This is the scene's own member; shake() and fanxiang() read Util::powerScale, so writing
        // here does not change their strength or margin.
        num("powerScale", numberField<&W::powerScale>());
        // Also what followX() answers while there is no follow camera; cameraY does the same for
        // followY().
        num("cameraX", numberField<&W::cameraX>());
        num("cameraY", numberField<&W::cameraY>());
        num("addCameraY", numberField<&W::addCameraY>());
        num("minCameraScale", numberField<&W::minCameraScale>());
        // setMinCamerHeight() stores its scale in the same member. Writing it here only sets the
        // number and starts no camera move.
        num("srcCameraScale", numberField<&W::srcCameraScale>());
        // endKillEffect() zooms the camera back only while this is NaN, so a script that writes a
        // number keeps the zoom after a kill effect.
        num("delayBackCamera", numberField<&W::delayBackCamera>());
        num("isCheckLeftBorder", flagField<&W::isCheckLeftBorder>());
        num("isCheckRightBorder", flagField<&W::isCheckRightBorder>());
        num("isJumpLine", flagField<&W::isJumpLine>());
        num("isStop", flagField<&W::isStop>());
        num("noShowMapEffect", flagField<&W::noShowMapEffect>());
        num("stopMove", flagField<&W::stopMove>());
        // While this is true, endKillEffect() leaves the camera's scale to the story.
        num("isStoryCameraScale", flagField<&W::isStoryCameraScale>());
        // Entries with a single lambda can be read but not written. Layers and helpers go through
        // hostOrNull, so a script reads null for one that does not exist.
        t = std::move(t)
                .field("libObj", [](const W& w) { return w.libObj; })
                .field("mcName", [](const W& w) { return pf::Value(w.mcName); })
                .field("mcObj", [](const W& w) { return w.mcObj; })
                .field("kwc", [](const W& w) { return pf::hostOrNull(w.kwc); })
                .field("bgSp", [](const W& w) { return pf::hostOrNull(w.bgSp); })
                .field("fBgSp", [](const W& w) { return pf::hostOrNull(w.fBgSp); })
                .field("mBgSp", [](const W& w) { return pf::hostOrNull(w.mBgSp); })
                .field("bBgSp", [](const W& w) { return pf::hostOrNull(w.bBgSp); })
                .field("lfBgSp", [](const W& w) { return pf::hostOrNull(w.lfBgSp); })
                .field("mosterSp", [](const W& w) { return pf::hostOrNull(w.mosterSp); })
                .field("mosterSp2", [](const W& w) { return pf::hostOrNull(w.mosterSp2); })
                .field("mosterSp3", [](const W& w) { return pf::hostOrNull(w.mosterSp3); })
                .field("floorSp", [](const W& w) { return pf::hostOrNull(w.floorSp); })
                .field("shadowSp", [](const W& w) { return pf::hostOrNull(w.shadowSp); })
                .field("cl", [](const W& w) { return pf::hostOrNull(w.cl); })
                .field("hitCheck", [](const W& w) { return pf::hostOrNull(w.hitCheck); })
                .field("lockPosition", [](const W& w) { return w.lockPosition; },
                       [](W& w, const pf::Value& v) { w.lockPosition = v; })
                .field("obj", [](const W& w) { return w.obj; }, [](W& w, const pf::Value& v) { w.obj = v; })
                .field("width", [](const W& w) { return pf::Value(w.width()); },
                       [](W& w, const pf::Value& v) { w.setWidth(v.toNumber()); })
                .field("height", [](const W& w) { return pf::Value(w.height()); },
                       [](W& w, const pf::Value& v) { w.setHeight(v.toNumber()); })
                .field("bgScale", [](const W& w) { return pf::Value(w.bgScale()); })
                .field("stageUp", [](const W& w) { return pf::Value(w.stageUp()); })
                .field("backgroundHeight", [](const W& w) { return pf::Value(w.backgroundHeight()); })
                .field("backgroundWidth", [](const W& w) { return pf::Value(w.backgroundWidth()); })
                .field("contentWidth", [](const W& w) { return pf::Value(w.contentWidth()); })
                .field("contentHeight", [](const W& w) { return pf::Value(w.contentHeight()); })
                .field("floor", [](const W& w) { return pf::Value(w.floor()); },
                       [](W& w, const pf::Value& v) { w.floor(v.toNumber()); })
                .field("floorHeight", [](const W& w) { return pf::Value(w.floorHeight()); },
                       [](W& w, const pf::Value& v) { w.floorHeight(v.toNumber()); })
                .field("floorBottom", [](const W& w) { return pf::Value(w.floorBottom()); })
                .field("cameraScaleNum", [](const W& w) { return pf::Value(w.cameraScaleNum()); },
                       [](W& w, const pf::Value& v) { w.cameraScaleNum(v.toNumber()); })
                .field("defaultCameraScale", [](const W& w) { return pf::Value(w.defaultCameraScale()); })
                .field("cameraWidth", [](const W& w) { return pf::Value(w.cameraWidth()); })
                // ----- lights, shadows and ambient sounds -----
                .field("lightType", [](const W& w) { return pf::Value(w.lightType()); },
                       [](W& w, const pf::Value& v) { w.lightType(v.toInt32()); })
                .method("lightAlphaTo",
                        [](W& w, const pf::Args& a) {
                            // The time is 1000 when left out. Without a light controller, as at
                            // image level 0, the call does nothing.
                            w.lightAlphaTo(a.num(0), a.num(1, 1000));
                            return pf::Value::null();
                        })
                .method("removeLightByName",
                        [](W& w, const pf::Args& a) {
                            // Removes all lights of that name, not just the one that
                            // getLightByName() would find.
                            w.removeLightByName(a.str(0));
                            return pf::Value::null();
                        })
                .method("getLightByName", [](W& w, const pf::Args& a) { return pf::hostOrNull(w.getLightByName(a.str(0))); })
                .method("flushShadowPosition",
                        [](W& w, const pf::Args& a) {
                            // The delay, 10 when left out, reaches only the controller's
                            // flushLight(); positions and blends are worked out at once, unless a
                            // refresh already ran at this stamp.
                            w.flushShadowPosition(a.num(0, 10));
                            return pf::Value::null();
                        })
                .method("flushShadows",
                        [](W& w, const pf::Args& a) {
                            // Left out, the time is 0 and the shadows refresh at once. Another
                            // value joins a refresh that is already waiting.
                            w.flushShadows(a.num(0, 0));
                            return pf::Value::null();
                        })
                .method("stopAroundSound",
                        [](W& w, const pf::Args& a) {
                            w.stopAroundSound(a.str(0));
                            return pf::Value::null();
                        })
                .method("modityAroundSound",
                        [](W& w, const pf::Args& a) {
                            // Left out, the number is 1 and the flag false.
                            w.modityAroundSound(a.num(0, 1), a.boolean(1, false));
                            return pf::Value::null();
                        })
                .method("playFloorSound",
                        [](W& w, const pf::Args& a) {
                            // The display comes second and is passed by reference, so without a
                            // valid one the call is dropped here. The sound is handed on
                            // unconverted.
                            if (auto d = a.at(1).asHost<pf::gpu::DisplayObject>()) w.playFloorSound(a.at(0), *d);
                            return pf::Value::null();
                        })
                // ----- scene effects -----
                .field("noShake", [](const W& w) { return pf::Value(w.noShake); },
                       [](W& w, const pf::Value& v) { w.noShake = v.toBoolean(); })
                .field("noShowSoundWave", [](const W& w) { return pf::Value(w.noShowSoundWave); },
                       [](W& w, const pf::Value& v) { w.noShowSoundWave = v.toBoolean(); })
                .field("currShakeNum", [](const W& w) { return pf::Value(w.currShakeNum()); })
                .field("currShakePowerNum", [](const W& w) { return pf::Value(w.currShakePowerNum()); })
                .method("shake",
                        [](W& w, const pf::Args& a) {
                            // Left out, the time scale is 1, the strength 0, which shake()
                            // replaces by its default, and the type 0, which leaves the content
                            // holder still. The fourth argument is a zoom, and shake() skips it
                            // when it is NaN or 1.
                            w.shake(a.num(0), a.num(1, 1), a.num(2, 0), a.num(3), static_cast<int>(a.num(4, 0)));
                            return pf::Value::null();
                        })
                .method("shakeScale",
                        [](W& w, const pf::Args& a) {
                            // The time is 200 when left out. The scale reaches the background
                            // groups and the floor and shadow layers.
                            w.shakeScale(a.num(0), a.num(1, 200));
                            return pf::Value::null();
                        })
                .method("fanxiang",
                        [](W& w, const pf::Args& a) {
                            // The flag is false when left out, so a bare call takes the tint away.
                            // With true alone the tint is 0xFF0000 at alpha 0.5 and goes by itself
                            // after 1000. A script must pass NaN as the time to keep it up.
                            w.fanxiang(a.boolean(0, false), a.num(1, 0xFF0000), a.num(2, 0.5), a.num(3, 1000));
                            return pf::Value::null();
                        })
                .method("soundWave",
                        [](W& w, const pf::Args& a) {
                            // The first argument is an object from which x and y are read. The
                            // time comes before the scale (1.2) and the option (0.03), the order
                            // soundWave() takes them in.
                            w.soundWave(a.val(0), a.num(1), a.num(2, 1.2), a.num(3, 0.03));
                            return pf::Value::null();
                        })
                .method("showStageTip",
                        [](W& w, const pf::Args&) {
                            // Does nothing if the scene's library has no StageTip. The tip removes
                            // itself when its last frame has played, so scripts need no call to
                            // end it.
                            w.showStageTip();
                            return pf::Value::null();
                        })
                .method("showEffectText",
                        [](W& w, const pf::Args& a) {
                            // Left out, the colour is white, the fifth argument 1 and the last
                            // flag true.
                            w.showEffectText(a.str(0), a.num(1), a.num(2), a.num(3, 0xFFFFFF), a.num(4, 1),
                                             a.boolean(5, true));
                            return pf::Value::null();
                        })
                .method("showEffectTextByDisplay",
                        [](W& w, const pf::Args& a) {
                            // The two numbers are cut to whole ones, so 1.9 counts as 1. An
                            // argument that is no display arrives as null.
                            w.showEffectTextByDisplay(a.at(0).asHost<pf::gpu::DisplayObject>(),
                                                      static_cast<int>(a.num(1, 1)), static_cast<int>(a.num(2, 0)));
                            return pf::Value::null();
                        })
                .method("fallHit",
                        [](W& w, const pf::Args& a) {
                            // The number is 4 when left out and is cut to a whole one. The
                            // temporary pointer lives until the call ends, so the raw pointer
                            // taken from it holds for that long.
                            w.fallHit(spriteArg(a, 0).get(), static_cast<int>(a.num(1, 4)));
                            return pf::Value::null();
                        })
                .method("addZhaohuanEXP",
                        [](W& w, const pf::Args& a) {
                            // With no argument the amount is 0.
                            w.addZhaohuanEXP(a.num(0, 0));
                            return pf::Value::null();
                        })
                .method("addProp",
                        [](W& w, const pf::Args& a) {
                            // A value that is not a sprite arrives as null and is ignored, and a
                            // sprite that is already listed is not added twice.
                            w.addProp(spriteArg(a, 0));
                            return pf::Value::null();
                        })
                .method("removeProp",
                        [](W& w, const pf::Args& a) {
                            // The pointer is only compared with the listed sprites, so a sprite
                            // that is not among them changes nothing.
                            w.removeProp(spriteArg(a, 0).get());
                            return pf::Value::null();
                        })
                // ----- layers -----
                .method("getStageRect",
                        [](W& w, const pf::Args&) {
                            // The rectangle is copied into a plain object, so a script may change
                            // it without moving the stage.
                            const pf::gpu::Rectangle r = w.getStageRect();
                            return pf::Value::object({{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}});
                        })
                .method("getTopSp", [](W& w, const pf::Args&) { return pf::hostOrNull(w.getTopSp()); })
                .method("getTopSp2", [](W& w, const pf::Args&) { return pf::hostOrNull(w.getTopSp2()); })
                .method("getAllTopSp", [](W& w, const pf::Args&) { return pf::hostOrNull(w.getAllTopSp()); })
                .method("getMiddleBackgroundSp", [](W& w, const pf::Args&) { return pf::hostOrNull(w.getMiddleBackgroundSp()); })
                .method("setMovieObject",
                        [](W& w, const pf::Args& a) {
                            // Both values are passed on unconverted.
                            w.setMovieObject(a.val(0), a.val(1));
                            return none();
                        })
                // ----- services -----
                .method("addFilter",
                        [](W& w, const pf::Args& a) {
                            // An argument that is no filter reaches addFilter() as null;
                            // removeFilter() below gets its filter the same way.
                            w.addFilter(a.at(0).asHost<pf::gpu::FragmentFilter>());
                            return none();
                        })
                .method("removeFilter",
                        [](W& w, const pf::Args& a) {
                            w.removeFilter(a.at(0).asHost<pf::gpu::FragmentFilter>());
                            return none();
                        })
                .method("stop",
                        [](W& w, const pf::Args&) {
                            w.stop();
                            return none();
                        })
                .method("play",
                        [](W& w, const pf::Args&) {
                            w.play();
                            return none();
                        })
                .method("addDisplayName",
                        [](W& w, const pf::Args& a) {
                            // Takes displays of any kind, unlike addBackageFlatten() below, which
                            // accepts movie clips alone.
                            w.addDisplayName(a.at(0).asHost<pf::gpu::DisplayObject>());
                            return none();
                        })
                .method("getDisplayByName", [](W& w, const pf::Args& a) { return pf::hostOrNull(w.getDisplayByName(a.str(0))); })
                .method("formatPower", [](W& w, const pf::Args& a) { return pf::Value(w.formatPower(a.num(0))); })
                .method("addBackageFlatten",
                        [](W& w, const pf::Args& a) {
                            // The argument has to be a KMovieClip; another display becomes null
                            // here.
                            w.addBackageFlatten(a.at(0).asHost<KMovieClip>());
                            return none();
                        })
                .method("getBackageFlatten", [](W& w, const pf::Args& a) { return pf::hostOrNull(w.getBackageFlatten(a.str(0))); })
                // ----- camera -----
                .method("moveTo",
                        [](W& w, const pf::Args& a) {
                            // The third argument is 0.2 when left out; the other three have no
                            // default of their own here.
                            w.moveTo(a.num(0), a.num(1), a.num(2, 0.2), a.num(3));
                            return none();
                        })
                .method("cameraMoveTo",
                        [](W& w, const pf::Args& a) {
                            // The camera needs a display by reference, so a call with something
                            // else is dropped here and still gives null.
                            if (auto d = a.at(0).asHost<pf::gpu::DisplayObject>()) w.cameraMoveTo(*d);
                            return none();
                        })
                .method("cameraMoveToP",
                        [](W& w, const pf::Args& a) {
                            // The fourth argument is 1 when left out. Unlike cameraMoveTo(), this
                            // takes coordinates and needs no display.
                            w.cameraMoveToP(a.num(0), a.num(1), a.num(2), a.num(3, 1), a.num(4));
                            return none();
                        })
                .method("cameraScale",
                        [](W& w, const pf::Args& a) {
                            // The zoom easing is 0.05 and the move easing 0.2 when left out, the
                            // same pair setMinCamerHeight() gets below. checkCameraScale() passes
                            // its own 0.01 or 0.2 for the first and -1 for the second.
                            w.cameraScale(a.num(0), a.num(1), a.num(2), a.num(3, 0.05), a.num(4, 0.2), a.num(5));
                            return none();
                        })
                .method("cameraScale2",
                        [](W& w, const pf::Args& a) {
                            // Takes no point after the scale, so the easings move up to second and
                            // third place. A script that changes from cameraScale() has to drop
                            // the two coordinates.
                            w.cameraScale2(a.num(0), a.num(1, 0.05), a.num(2, 0.2), a.num(3), a.boolean(4, true));
                            return none();
                        })
                .method("backCamerScale",
                        [](W& w, const pf::Args& a) {
                            // The first argument is 0.01 when left out, smaller than the 0.05 of
                            // cameraScale(), and the last is 0.
                            w.backCamerScale(a.num(0, 0.01), a.num(1), a.num(2), a.num(3, 0));
                            return none();
                        })
                .method("cameraScaleFromHeight",
                        [](W& w, const pf::Args& a) {
                            // The first argument is a height and not a scale; the two easings have
                            // the same defaults as in cameraScale().
                            w.cameraScaleFromHeight(a.num(0), a.num(1), a.num(2), a.num(3, 0.05), a.num(4, 0.2));
                            return none();
                        })
                .method("cameraMoveToTween",
                        [](W& w, const pf::Args& a) {
                            // The last argument names the easing curve and is easeOut when left
                            // out.
                            w.cameraMoveToTween(a.num(0), a.num(1), a.num(2), a.num(3), a.str(4, "easeOut"));
                            return none();
                        })
                .method("cameraDeviation",
                        [](W& w, const pf::Args& a) {
                            w.cameraDeviation(a.num(0), a.num(1));
                            return none();
                        })
                .method("cameraScaleLock",
                        [](W& w, const pf::Args& a) {
                            w.cameraScaleLock(a.boolean(0));
                            return none();
                        })
                .method("checkScale", [](W& w, const pf::Args& a) { return pf::Value(w.checkScale(a.num(0))); })
                .method("setSrcCameraScale",
                        [](W& w, const pf::Args& a) {
                            // Not to be confused with setSrcCamerScale() below, which differs by
                            // one letter: here the second argument is a number, 1 when left out,
                            // and there it is a flag.
                            w.setSrcCameraScale(a.num(0), a.num(1, 1));
                            return none();
                        })
                .method("setSrcCamerScale",
                        [](W& w, const pf::Args& a) {
                            // The second argument is a flag, true when left out. Scripts tell the
                            // two methods apart by spelling alone, so both names must stay as they
                            // are.
                            w.setSrcCamerScale(a.num(0), a.boolean(1, true));
                            return none();
                        })
                .method("getSrcCamerScale", [](W& w, const pf::Args&) { return pf::Value(w.getSrcCamerScale()); })
                .method("getCameraX", [](W& w, const pf::Args&) { return pf::Value(w.getCameraX()); })
                .method("getCameraY", [](W& w, const pf::Args&) { return pf::Value(w.getCameraY()); })
                .method("getCameraWidth", [](W& w, const pf::Args&) { return pf::Value(w.getCameraWidth()); })
                .method("getCameraHeight", [](W& w, const pf::Args&) { return pf::Value(w.getCameraHeight()); })
                .method("getCameraLeft", [](W& w, const pf::Args&) { return pf::Value(w.getCameraLeft()); })
                .method("getCameraRight", [](W& w, const pf::Args&) { return pf::Value(w.getCameraRight()); })
                .method("getCameraTop", [](W& w, const pf::Args&) { return pf::Value(w.getCameraTop()); })
                .method("getCameraBottom", [](W& w, const pf::Args&) { return pf::Value(w.getCameraBottom()); })
                .method("getCameraScale", [](W& w, const pf::Args&) { return pf::Value(w.getCameraScale()); })
                .method("cameraBack",
                        [](W& w, const pf::Args& a) {
                            // The first two values go on unconverted, so cameraBack() sees just
                            // what the script passed. The third is 1 and the flag true when left
                            // out.
                            w.cameraBack(a.val(0), a.val(1), a.num(2, 1), a.boolean(3, true));
                            return none();
                        })
                // Follow camera.
                .field("followDisplay", [](const W& w) { return pf::hostOrNull(w.followDisplay); })
                .field("minMutileCameraScale", [](const W& w) { return pf::Value(w.minMutileCameraScale); },
                       [](W& w, const pf::Value& v) { w.minMutileCameraScale = v.toNumber(); })
                .field("maxMutileCameraScale", [](const W& w) { return pf::Value(w.maxMutileCameraScale); },
                       [](W& w, const pf::Value& v) { w.maxMutileCameraScale = v.toNumber(); })
                .method("addFollowCameraDisplay",
                        [](W& w, const pf::Args& a) {
                            // Speed 0.2 and tween 2 when left out, the values
                            // setAllFollowCameraDisplay() uses for each sprite. The first call
                            // makes the follow camera, which scripts can then read as
                            // followDisplay.
                            w.addFollowCameraDisplay(a.at(0).asHost<pf::gpu::DisplayObject>(), a.num(1, 0.2),
                                                     a.num(2, 2), a.boolean(3));
                            return none();
                        })
                .method("removeFollowCameraDisplay",
                        [](W& w, const pf::Args& a) {
                            // When this leaves the follow camera with nothing to follow, the
                            // camera itself is dropped and followDisplay reads null.
                            w.removeFollowCameraDisplay(a.at(0).asHost<pf::gpu::DisplayObject>().get());
                            return none();
                        })
                .method("removeAllFollowCameraDisplay",
                        [](W& w, const pf::Args&) { return w.removeAllFollowCameraDisplay(); })
                .method("setAllFollowCameraDisplay",
                        [](W& w, const pf::Args& a) {
                            // Expects an array of records. Another value leaves the present
                            // followers alone, and the records add to those followers without
                            // replacing them.
                            w.setAllFollowCameraDisplay(a.val(0));
                            return none();
                        })
                .method("flushCamera",
                        [](W& w, const pf::Args&) {
                            // Has no effect while there is no follow camera.
                            w.flushCamera();
                            return none();
                        })
                .method("getIsMainFollow",
                        [](W& w, const pf::Args& a) {
                            // False for whatever is passed while there is no follow camera.
                            return pf::Value(w.getIsMainFollow(a.at(0).asHost<pf::gpu::DisplayObject>().get()));
                        })
                .method("addCheckCamera",
                        [](W& w, const pf::Args& a) {
                            // Adding a sprite may zoom the camera out at once; a null or a sprite
                            // that is already listed does nothing.
                            w.addCheckCamera(spriteArg(a, 0));
                            return none();
                        })
                .method("removeCheckCamera",
                        [](W& w, const pf::Args& a) {
                            // Taking the last sprite off zooms the camera back, while with others
                            // left the scale is worked out again from them.
                            w.removeCheckCamera(spriteArg(a, 0).get());
                            return none();
                        })
                .method("checkCameraScale",
                        [](W& w, const pf::Args&) {
                            // For a script that has moved a listed sprite and wants the zoom
                            // checked now. Without a sprite above the scene's top edge it changes
                            // nothing.
                            w.checkCameraScale();
                            return none();
                        })
                .method("setMinCamerHeight",
                        [](W& w, const pf::Args& a) {
                            // Acts only for a height greater than the scene's own; a script cannot
                            // use it to zoom in.
                            w.setMinCamerHeight(a.num(0), a.num(1, 0.05), a.num(2, 0.2));
                            return none();
                        })
                // Camera rectangles and the automatic zoom.
                .field("currCameraLabel",
                       [](const W& w) { return w.currCameraLabel() ? pf::Value(*w.currCameraLabel()) : none(); },
                       [](W& w, const pf::Value& v) {
                           // Null or undefined clears the label, and other values become text. The
                           // reader answers null when no label is set, so what a script reads can
                           // be written back unchanged.
                           w.currCameraLabel(v.isNullish() ? std::nullopt : std::optional<std::string>(v.toString()));
                       })
                .field("stopAutoCameraScale", [](const W& w) { return pf::Value(w.stopAutoCameraScale()); },
                       [](W& w, const pf::Value& v) { w.stopAutoCameraScale(v.toBoolean()); })
                .field("noAutoCameraScaleMove", [](const W& w) { return pf::Value(w.noAutoCameraScaleMove); },
                       [](W& w, const pf::Value& v) { w.noAutoCameraScaleMove = v.toBoolean(); })
                .field("storyLockCamera", [](const W& w) { return pf::Value(w.storyLockCamera()); },
                       [](W& w, const pf::Value& v) { w.storyLockCamera(v.toBoolean()); })
                .method("getCameraObj", [](W& w, const pf::Args& a) { return w.getCameraObj(a.str(0)); })
                .method("gotoCamera",
                        [](W& w, const pf::Args& a) {
                            // The first three values are passed on unconverted. The fourth is 1
                            // and the flag true when left out, as in gotoCameraObj() and
                            // cameraUnlock().
                            w.gotoCamera(a.val(0), a.val(1), a.val(2), a.num(3, 1), a.boolean(4, true));
                            return none();
                        })
                .method("gotoCameraObj",
                        [](W& w, const pf::Args& a) {
                            // Takes its arguments in the same order and with the same defaults as
                            // gotoCamera(), so the two differ only in what the scene method makes
                            // of them.
                            w.gotoCameraObj(a.val(0), a.val(1), a.val(2), a.num(3, 1), a.boolean(4, true));
                            return none();
                        })
                .method("cameraUnlock",
                        [](W& w, const pf::Args& a) {
                            // One value fewer than gotoCamera(), so the number stands third and
                            // the flag fourth.
                            w.cameraUnlock(a.val(0), a.val(1), a.num(2, 1), a.boolean(3, true));
                            return none();
                        })
                .method("isLockCurrCamera",
                        [](W& w, const pf::Args& a) {
                            // Reads like a question but sets a flag: the argument is handed on and
                            // the script gets null, not the state.
                            w.isLockCurrCamera(a.boolean(0));
                            return none();
                        })
                .method("gotoCameraBorder",
                        [](W& w, const pf::Args& a) {
                            // The border is given as text here, while gotoBorderObj() below takes
                            // the value itself.
                            w.gotoCameraBorder(a.str(0));
                            return none();
                        })
                .method("gotoBorderObj",
                        [](W& w, const pf::Args& a) {
                            w.gotoBorderObj(a.val(0));
                            return none();
                        })
                .method("addAutoCameraScale",
                        [](W& w, const pf::Args& a) {
                            // Takes one name; addAllAutoCameraScale() and
                            // removeAllAutoCameraScale() below need no argument.
                            w.addAutoCameraScale(a.str(0));
                            return none();
                        })
                .method("removeAutoCameraScale",
                        [](W& w, const pf::Args& a) {
                            w.removeAutoCameraScale(a.str(0));
                            return none();
                        })
                .method("addAllAutoCameraScale",
                        [](W& w, const pf::Args&) {
                            w.addAllAutoCameraScale();
                            return none();
                        })
                .method("removeAllAutoCameraScale",
                        [](W& w, const pf::Args&) {
                            w.removeAllAutoCameraScale();
                            return none();
                        })
                .method("moveCameraHandle",
                        [](W& w, const pf::Args& a) {
                            // The value is read from the second argument and the first is ignored,
                            // so a script that passes one number gets 0.01, the value the follow
                            // camera's move listener uses as well.
                            w.moveCameraHandle(a.num(1, 0.01));
                            return none();
                        })
                .method("addAutoCameraListener",
                        [](W& w, const pf::Args& a) {
                            // The name is turned into text and the two values after it go on as
                            // they are. Removal below takes the name and just the first of those
                            // two.
                            w.addAutoCameraListener(a.str(0), a.val(1), a.val(2));
                            return none();
                        })
                .method("removeAutoCameraListener",
                        [](W& w, const pf::Args& a) {
                            w.removeAutoCameraListener(a.str(0), a.val(1));
                            return none();
                        })
                // Named areas.
                .field("areaBorders",
                       [](const W& w) { return pf::Value::array(std::vector<pf::Value>(w.areaBorders)); })
                .field("floorSoundV", [](const W& w) { return w.floorSoundV; })
                .method("addBorderAreaObject",
                        [](W& w, const pf::Args& a) {
                            // The area goes on as the script's own value, with no check or
                            // conversion here; addFloorSoundArea() does the same.
                            w.addBorderAreaObject(a.val(0));
                            return none();
                        })
                .method("addFloorSoundArea",
                        [](W& w, const pf::Args& a) {
                            w.addFloorSoundArea(a.val(0));
                            return none();
                        })
                .method("getAreaBorderArrById", [](W& w, const pf::Args& a) { return w.getAreaBorderArrById(a.str(0)); })
                .method("getAreaBorderObjectById",
                        [](W& w, const pf::Args& a) { return w.getAreaBorderObjectById(a.str(0)); })
                .method("removeArea",
                        [](W& w, const pf::Args& a) {
                            w.removeArea(a.val(0));
                            return none();
                        })
                .method("updateBorderObject",
                        [](W& w, const pf::Args& a) {
                            w.updateBorderObject(a.val(0));
                            return none();
                        })
                .method("setAreaState",
                        [](W& w, const pf::Args& a) { return pf::Value(w.setAreaState(a.str(0), a.integer(1, 0))); })
                .method("addBgAreaPoint",
                        [](W& w, const pf::Args& a) {
                            // The name comes last, after the two values, and is turned into text.
                            w.addBgAreaPoint(a.val(0), a.val(1), a.str(2));
                            return none();
                        })
                .method("getBgAreaByName", [](W& w, const pf::Args& a) { return w.getBgAreaByName(a.str(0)); })
                .method("getBgAreaPoint",
                        [](W& w, const pf::Args& a) {
                            // A name without a point gives null, so a script has to test the
                            // result before it reads x or y. The point is a copy, and changing it
                            // does not move the area.
                            const auto p = w.getBgAreaPoint(a.str(0));
                            return p ? pf::Value::object({{"x", p->x}, {"y", p->y}}) : none();
                        })
                .method("updateFloor",
                        [](W& w, const pf::Args& a) {
                            w.updateFloor(a.val(0));
                            return none();
                        })
                .method("checkIco",
                        [](W& w, const pf::Args& a) {
                            // The first value is handed on unconverted and the second is read as a
                            // number.
                            w.checkIco(a.val(0), a.num(1));
                            return none();
                        })
                // Sprites, walking lines and depth order.
                .field("worldSprites", [](const W& w) { return spriteList(w.worldSprites); })
                .field("persons", [](const W& w) { return spriteList(w.persons); })
                .field("mosters", [](const W& w) { return spriteList(w.mosters); })
                .field("flushDepthEnable", [](const W& w) { return pf::Value(w.flushDepthEnable); },
                       [](W& w, const pf::Value& v) { w.flushDepthEnable = v.toBoolean(); })
                .field("isStopAutoCheckAreaTime", [](const W& w) { return pf::Value(w.isStopAutoCheckAreaTime); },
                       [](W& w, const pf::Value& v) { w.isStopAutoCheckAreaTime = v.toBoolean(); })
                .method("addGameSprite",
                        [](W& w, const pf::Args& a) {
                            // The number is 1 and the flag true when left out; addPerson() and
                            // addMoster() below read their arguments alike.
                            w.addGameSprite(spriteArg(a, 0), a.integer(1, 1), a.boolean(2, true));
                            return none();
                        })
                .method("addPerson",
                        [](W& w, const pf::Args& a) {
                            w.addPerson(spriteArg(a, 0), a.integer(1, 1), a.boolean(2, true));
                            return none();
                        })
                .method("addMoster",
                        [](W& w, const pf::Args& a) {
                            w.addMoster(spriteArg(a, 0), a.integer(1, 1), a.boolean(2, true));
                            return none();
                        })
                .method("removeGameSprite",
                        [](W& w, const pf::Args& a) {
                            // A value that is not a sprite turns into a null pointer, which
                            // removeGameSprite() then receives.
                            w.removeGameSprite(spriteArg(a, 0).get());
                            return none();
                        })
                .method("flushDepth",
                        [](W& w, const pf::Args& a) {
                            // The number is 0 when left out.
                            w.flushDepth(a.integer(0, 0));
                            return none();
                        })
                .method("getChildByGameSpriteName",
                        [](W& w, const pf::Args& a) { return pf::hostOrNull(w.getChildByGameSpriteName(a.str(0))); })
                .method("getChildByGameSpriteNameArr",
                        [](W& w, const pf::Args& a) { return w.getChildByGameSpriteNameArr(a.str(0)); })
                .method("getChildByGameSpritePropUser",
                        [](W& w, const pf::Args& a) {
                            // The lookup goes by the sprite itself and not by a name; a script
                            // reads null when nothing is found.
                            return pf::hostOrNull(w.getChildByGameSpritePropUser(spriteArg(a, 0).get()));
                        })
                .method("checkWorldBorder",
                        [](W& w, const pf::Args&) {
                            w.checkWorldBorder();
                            return none();
                        })
                .method("getWorldPosition",
                        [](W& w, const pf::Args& a) {
                            auto d = a.at(0).asHost<pf::gpu::DisplayObject>();
                            // The conversion needs a display by reference, so without one the
                            // script gets null instead of a point.
                            if (!d) return none();
                            const pf::gpu::Point p = w.getWorldPosition(*d);
                            return pf::Value::object({{"x", p.x}, {"y", p.y}});
                        })
                .method("getGroupNum", [](W& w, const pf::Args& a) { return pf::Value(w.getGroupNum(a.str(0))); })
                .method("setAutoCheckAreaTime",
                        [](W& w, const pf::Args&) {
                            w.setAutoCheckAreaTime();
                            return none();
                        })
                .method("addWorldDispose",
                        [](W& w, const pf::Args& a) {
                            // The value goes on unconverted here and in removeWorldDispose(), so
                            // what a script passes is not changed on the way.
                            w.addWorldDispose(a.val(0));
                            return none();
                        })
                .method("removeWorldDispose",
                        [](W& w, const pf::Args& a) {
                            w.removeWorldDispose(a.val(0));
                            return none();
                        })
                .method("dispose", [](W& w, const pf::Args&) {
                    // Scripts may still hold the scene after this call. Methods such as shake(),
                    // addProp() and soundWave() return at once when disposed_ is set.
                    w.dispose();
                    return none();
                });
        return t;
    }();
    // The table is static, so the reference stays valid and callers need no copy of it.
    return table;
}

PF_MEMBERS_HOST(KWorld, pf::gpu::Sprite)

void KWorld::registerClass(pf::ModuleClasses& classes) {
    // Puts the scene class on record for scripts: how to make one, the current instance, and the
    // constants read from the class instead of from a scene.
    pf::ClassRecord& record = classes.add(kClassName);
    record.factory([](std::span<const pf::Value> args) {
        const pf::Args a(args);
        // The flag is true when left out. Scripts get their scene from create(), as
        // sharedFromThis() in the scene's timers needs an object owned by a shared pointer.
        return pf::Value(KWorld::create(a.val(0), a.val(1), a.boolean(2, true)));
    });
    // The getter looks the instance up on each read, so a script sees the scene of that moment, or
    // null between scenes. A value stored here once would go stale.
    record.staticMember("instance", pf::StaticMember{[] { return instance ? pf::Value(instance) : pf::Value::null(); },
                                                     nullptr, pf::Fn()});
    record.staticVar("forceLine", forceLine);
    record.staticVar("playWeather", playWeather);
    record.staticMember("DEFAULT_HEIGHT_CM", pf::StaticMember{[] { return pf::Value(DEFAULT_HEIGHT_CM); }, nullptr, pf::Fn()});
    // Pairs the name a script uses with the event's text. A new event constant needs a row here
    // before scripts can reach it through the class.
    const std::pair<const char*, std::string_view> events[] = {
        {"EVENT_CLICK_FLOOR", EVENT_CLICK_FLOOR},
        {"EVENT_CAMERA_MOVE", EVENT_CAMERA_MOVE},
        {"EVENT_CAMERA_SCALE", EVENT_CAMERA_SCALE},
        {"EVENT_REMOVE_AREA", EVENT_REMOVE_AREA},
        {"EVENT_LIGHT", EVENT_LIGHT},
        {"EVENT_IN", EVENT_IN},
        {"EVENT_REMOVE_PERSON", EVENT_REMOVE_PERSON},
        {"EVENT_ADD_PERSON", EVENT_ADD_PERSON},
        {"EVENT_DISPOSE", EVENT_DISPOSE},
        {"EVENT_FLUSH_DEPTH", EVENT_FLUSH_DEPTH},
        {"EVENT_JUMPLINE_END", EVENT_JUMPLINE_END},
        {"EVENT_DIE_PERSON", EVENT_DIE_PERSON},
        {"EVENT_HIT_PROP", EVENT_HIT_PROP},
        {"EVENT_STORY_LOCK_CAMERA_MODIFY", EVENT_STORY_LOCK_CAMERA_MODIFY}};
    // The text is copied into the lambda because the getter outlives this loop and its local
    // table; a capture by reference would be left dangling. Each read makes a new string from it.
    for (const auto& [key, text] : events)
        record.staticMember(key, pf::StaticMember{[text = text] { return pf::Value(std::string(text)); }, nullptr, pf::Fn()});
}
