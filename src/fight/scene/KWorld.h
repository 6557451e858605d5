#pragma once
// KWorld: the side-scrolling fight scene, built from one scene symbol of an
// engine movie library and reached by everyone as `KWorld.instance`.
//
// The scene holds one child, the camera-moved content container `kwc`.
// Inside it, bottom up: the far-background group and the layer over it,
// the touch quad, the main group, the shadow and floor layers, walking
// line 2 with the layer above it, the middle group, walking line 1 with
// the layer above it, the foreground and light-foreground groups, then
// the layers made on first use. Each layer of the symbol becomes one
// KWorldBackground, filed into a group by the words of its name.
//
// Layout turns the symbol's design units into pixels once the view size
// is known: scene scale = view height / screenH; the floor band, the two
// walking lines (line 1 at the band's bottom, line 2 at its top), the
// camera-reachable stage above and below the view, and the content
// rectangle the camera keeps the view inside. A symbol missing a key, or
// holding one that does not read as a number, lays out with the default
// (see KWorld.cpp: kDefaults), never with NaN.
//
// Script face: every public field and operation named here is reachable
// by name (KWorld_Members.cpp); the class is registered under
// "com.lumet.radar.game.KWorld" with its statics.
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Runtime.h"

#include "platform/dyn/Members.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Point.h"
#include "platform/gpu/Rectangle.h"
#include "platform/gpu/Sprite.h"

namespace pf {
class ClassRegistry;
class ModuleClasses;
}
namespace pf::gpu {
class FilterChain;
class FragmentFilter;
class Quad;
class TouchEvent;
class Tween;
}  // namespace pf::gpu
class CameraLogic;
class FloorSprite;
class GotoCameraLogic;
class MutilePersonCamera;
class GameHitCheck;
class HitTextEffect;
class HitTextEffect2;
class KBackground;
class KGameSprite;
class KMovieClip;
class KWorldBackground;
class KWorldContent;
class StageLight;
class AroundSoundPlayLogic;
struct LightShadowRecord;
namespace pf::gpu {
class Texture;
}

class KWorld : public pf::gpu::Sprite {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    static constexpr std::string_view kClassName = "com.lumet.radar.game.KWorld";

    // ----- statics -----
    static inline std::shared_ptr<KWorld> instance;
    static inline int forceLine = 0;
    static constexpr double DEFAULT_HEIGHT_CM = 600;
    static inline pf::Value playWeather = pf::Value::null();
    static constexpr std::string_view EVENT_CLICK_FLOOR = "clickFloor";
    static constexpr std::string_view EVENT_CAMERA_MOVE = "cameraMove";
    static constexpr std::string_view EVENT_CAMERA_SCALE = "EVENT_CAMERA_SCALE";
    static constexpr std::string_view EVENT_REMOVE_AREA = "removeArea";
    static constexpr std::string_view EVENT_LIGHT = "kLight";
    static constexpr std::string_view EVENT_IN = "eventIn";
    static constexpr std::string_view EVENT_REMOVE_PERSON = "EVENT_REMOVE_PERSON";
    static constexpr std::string_view EVENT_ADD_PERSON = "EVENT_ADD_PERSON";
    static constexpr std::string_view EVENT_DISPOSE = "EVENT_DISPOSE";
    static constexpr std::string_view EVENT_FLUSH_DEPTH = "EVENT_FLUSH_DEPTH";
    static constexpr std::string_view EVENT_JUMPLINE_END = "EVENT_JUMPLINE_END";
    static constexpr std::string_view EVENT_DIE_PERSON = "EVENT_DIE_PERSON";
    static constexpr std::string_view EVENT_HIT_PROP = "EVENT_HIT_PROP";
    static constexpr std::string_view EVENT_STORY_LOCK_CAMERA_MODIFY = "EVENT_STORY_LOCK_CAMERA_MODIFY";

    // Builds the scene and makes it `instance`; a library given by name is
    // looked up among the loaded ones. A library or symbol that is missing
    // gives an empty scene (no layers) and logs it.
    static std::shared_ptr<KWorld> create(const pf::Value& libObj, const pf::Value& mcName = pf::Value::null(),
                                          bool isShowDark = true);
    KWorld();
    ~KWorld() override;

    // (Re)reads the scene symbol: the old layers go, the groups stay.
    void setMovieObject(const pf::Value& libObj, const pf::Value& mcName);

    // ----- view size and layout -----
    double width() const { return _w; }
    double height() const { return _h; }
    void setWidth(double v) override;
    void setHeight(double v) override;
    double bgScale() const { return bgScale_; }
    double stageUp() const { return stageUp_; }
    double backgroundHeight() const { return backgroundHeight_; }
    double backgroundWidth() const { return backgroundWidth_; }
    double contentWidth() const { return contentWidth_; }
    double contentHeight() const { return contentHeight_; }
    double floor() const { return floor_; }
    void floor(double v) { floor_ = v; }
    double floorHeight() const { return floorHeight_; }
    void floorHeight(double v) { floorHeight_ = v; }
    double floorBottom() const { return floorBottom_; }
    // The symbol's screen height (the view height when it names none).
    double screenH() const { return screenH_; }
    pf::gpu::Rectangle getStageRect();

    // ----- layers -----
    std::shared_ptr<FloorSprite> getTopSp();
    std::shared_ptr<FloorSprite> getTopSp2();
    std::shared_ptr<FloorSprite> getAllTopSp();
    std::shared_ptr<pf::gpu::Sprite> getMiddleBackgroundSp();
    // The groups that exist, in resize order: main, fore, middle, far, light-fore.
    std::vector<KBackground*> groups() const;
    const std::shared_ptr<pf::gpu::Quad>& touchQuad() const { return touchQuad_; }

    // ----- small services -----
    void addFilter(const std::shared_ptr<pf::gpu::FragmentFilter>& filter);
    void removeFilter(const std::shared_ptr<pf::gpu::FragmentFilter>& filter);
    void stop();
    void play();
    void addDisplayName(const std::shared_ptr<pf::gpu::DisplayObject>& d);
    std::shared_ptr<pf::gpu::DisplayObject> getDisplayByName(const std::string& name) const;
    double formatPower(double num) const;
    void addBackageFlatten(const std::shared_ptr<KMovieClip>& km);
    std::shared_ptr<KMovieClip> getBackageFlatten(const std::string& name) const;

    // ----- camera (KWorld_Camera.cpp) -----
    void moveTo(double x, double y = NaN, double moveSpeed = 0.2, double moveTime = NaN);
    void cameraMoveTo(const pf::gpu::DisplayObject& d);
    void cameraMoveToP(double x, double y = NaN, double scale = NaN, double moveSpeed = 1, double moveTime = NaN);
    void cameraScale(double cs, double tx = NaN, double ty = NaN, double time = 0.05, double moveSpeed = 0.2,
                     double moveTime = NaN);
    // Acts only with a follow camera: zooms on its point.
    void cameraScale2(double scale, double time = 0.05, double moveTime = 0.2, double delayBack = NaN,
                      bool isAutoCameraY = true);
    void backCamerScale(double time = 0.01, double x = NaN, double y = NaN, double delayTime = 0);
    void cameraScaleFromHeight(double h, double tx, double ty, double time = 0.05, double moveTime = 0.2);
    void cameraMoveToTween(double tx, double ty, double ts, double time, const std::string& tra = "easeOut");
    void cameraDeviation(double x = NaN, double y = NaN);
    void cameraScaleLock(bool b);
    double checkScale(double cs) const;
    double cameraScaleNum() const { return _cameraScaleNum; }
    void cameraScaleNum(double v) { _cameraScaleNum = v; }
    void setSrcCameraScale(double num, double time = 1);
    double defaultCameraScale() const { return srcCamera; }
    void setSrcCamerScale(double num, bool isSetMutileCamera = true);
    double getSrcCamerScale() const { return srcCameraScale; }
    double getCameraX();
    double getCameraY();
    double getCameraWidth();
    double getCameraHeight();
    double getCameraLeft();
    // ----- texts over the fight (KWorld_Texts.cpp) -----
    // A damage number, a combo count or a named text at (x, y), kept inside
    // the camera's view; the damage-number batch draws it.
    void showEffectText(const std::string& str, double x, double y, double color = 0xFFFFFF, double scale = 1,
                        bool isRandP = true);
    struct EffectText {
        std::string str;
        double x = 0, y = 0, color = 0xFFFFFF, scale = 1;
    };
    // The texts handed to the batch, newest last (the last kEffectTextsKept).
    static constexpr std::size_t kEffectTextsKept = 64;
    std::vector<EffectText> effectTexts;
    bool isNotShowHitTip = false;
    double paddingX = NaN;
    // Pops d (placed in the content's units) up over the scene.
    void showEffectTextByDisplay(const std::shared_ptr<pf::gpu::DisplayObject>& d, int dir = 1, int moveType = 0);
    // The damage-number batch and the pop-up container, made at first use.
    std::shared_ptr<HitTextEffect> he;
    std::shared_ptr<HitTextEffect2> he2;
    double getCameraRight();
    double getCameraTop();
    double getCameraBottom();
    double getCameraScale() const;
    double cameraWidth() const;

    // ----- follow camera (KWorld_Follow.cpp) -----
    void addFollowCameraDisplay(const std::shared_ptr<pf::gpu::DisplayObject>& d, double followSpeed = 0.2,
                                double tween = 2, bool isSetDefault = false);
    void removeFollowCameraDisplay(const pf::gpu::DisplayObject* d);
    // The release records {kg, isMainFollow}, last followed first; null
    // without a follow camera.
    pf::Value removeAllFollowCameraDisplay();
    void setAllFollowCameraDisplay(const pf::Value& list);
    void flushCamera();
    bool getIsMainFollow(const pf::gpu::DisplayObject* d) const;
    // The follow camera's point, or the scene's camera point without one.
    double followX() const;
    double followY() const;
    void addCheckCamera(const std::shared_ptr<KGameSprite>& sprite);
    void removeCheckCamera(const KGameSprite* sprite);
    void checkCameraScale();
    void setMinCamerHeight(double h, double time = 0.05, double moveTime = 0.2);
    std::shared_ptr<MutilePersonCamera> followDisplay;
    double minMutileCameraScale = NaN, maxMutileCameraScale = NaN;
    std::vector<std::weak_ptr<KGameSprite>> checkCameraV;

    // ----- camera rectangles and automatic zoom (KWorld_CameraRects.cpp) -----
    pf::Value getCameraObj(const std::string& label) const;
    // A null label goes back onto the whole scene.
    void gotoCamera(const pf::Value& label, const pf::Value& finFun, const pf::Value& cs = pf::Value::null(),
                    double time = 1, bool isGotoBorder = true, double toX = NaN, double toY = NaN);
    void gotoCameraObj(const pf::Value& rect, const pf::Value& finFun, const pf::Value& cs = pf::Value::null(),
                       double time = 1, bool isGotoBorder = true, double toX = NaN, double toY = NaN);
    // Back onto the whole scene (also after every layout).
    void cameraBack(const pf::Value& finFun = pf::Value::null(), const pf::Value& cs = pf::Value::null(),
                    double time = 1, bool isGotoBorder = true, double toX = NaN, double toY = NaN);
    void cameraUnlock(const pf::Value& finFun = pf::Value::null(), const pf::Value& cs = pf::Value::null(),
                      double time = 1, bool isGotoBorder = true, double toX = NaN, double toY = NaN);
    const std::optional<std::string>& currCameraLabel() const { return _currCameraLabel; }
    void currCameraLabel(const std::optional<std::string>& label);
    void isLockCurrCamera(bool b);
    void gotoCameraBorder(const std::string& label);
    void gotoBorderObj(const pf::Value& rect);
    void addAutoCameraScale(const std::string& label);
    void removeAutoCameraScale(const std::string& label);
    void addAllAutoCameraScale();
    void removeAllAutoCameraScale();
    bool stopAutoCameraScale() const { return _stopAutoCameraScale; }
    void stopAutoCameraScale(bool b);
    void moveCameraHandle(double time = 0.01);
    void addAutoCameraListener(const std::string& label, const pf::Value& autoCameraRet,
                               const pf::Value& cs = pf::Value::null());
    void removeAutoCameraListener(const std::string& label, const pf::Value& autoCameraRet = pf::Value::null());
    bool storyLockCamera() const { return _storyLockCamera; }
    void storyLockCamera(bool b);
    bool noAutoCameraScaleMove = false;
    std::shared_ptr<GotoCameraLogic> gcl;

    // ----- named areas (KWorld_Areas.cpp) -----
    // The registries (id -> list of area records) of the layers that filed
    // a record, in the order they were first used.
    std::vector<pf::Value> areaBorders;
    // Floor-sound ranges {x, w, d, id, line}.
    pf::Value floorSoundV = pf::Value::array();
    void addBorderAreaObject(const pf::Value& o);
    void addFloorSoundArea(const pf::Value& o);
    // The records under id in the newest registry that has the id; null
    // when that list is empty or no registry has it.
    pf::Value getAreaBorderArrById(const std::string& id) const;
    pf::Value getAreaBorderObjectById(const std::string& id) const;
    void removeArea(const pf::Value& o);
    // Every person, last added first, re-checks its borders (against one
    // layer's registry when given).
    void updateBorderObject(const pf::Value& o = pf::Value::null());
    bool setAreaState(const std::string& id, int type);
    void addBgAreaPoint(const pf::Value& km, const pf::Value& o, const std::string& name);
    // {km, o} or null.
    pf::Value getBgAreaByName(const std::string& name) const;
    std::optional<pf::gpu::Point> getBgAreaPoint(const std::string& name) const;
    void updateFloor(const pf::Value& km = pf::Value::null());

    // ----- sprites, walking lines and depth order (KWorld_Sprites.cpp) -----
    // Puts the sprite on a walking line (1 front, other: back) and into
    // worldSprites; it reaches its line layer at the next depth refresh.
    void addGameSprite(const std::shared_ptr<KGameSprite>& gsp, int addLine = 1, bool isFlushDepth = true);
    void addPerson(const std::shared_ptr<KGameSprite>& bp, int addLine = 1, bool isFlushDepth = true);
    void addMoster(const std::shared_ptr<KGameSprite>& km, int addLine = 1, bool isFlushDepth = true);
    // Takes the sprite's first entry out of worldSprites (and persons); it
    // stays in its layer.
    void removeGameSprite(KGameSprite* gsp);
    // flushTime > 0: one refresh that much later (a pending one absorbs the
    // request); 0: cancels a pending one and refreshes now.
    void flushDepth(int flushTime = 0);
    bool isFlushDepthPending() const { return flushDepthID_ != 0; }
    std::shared_ptr<pf::gpu::DisplayObject> getChildByGameSpriteName(const std::string& name) const;
    // Null when none matches; sorted by creation time.
    pf::Value getChildByGameSpriteNameArr(const std::string& name) const;
    std::shared_ptr<KGameSprite> getChildByGameSpritePropUser(const KGameSprite* kg) const;
    void checkWorldBorder();
    pf::gpu::Point getWorldPosition(const pf::gpu::DisplayObject& d) const;
    int getGroupNum(const std::string& group) const;
    void setAutoCheckAreaTime();
    // Objects (anything with "dispose") disposed with the scene, each once.
    void addWorldDispose(const pf::Value& o);
    void removeWorldDispose(const pf::Value& o);
    // Projectiles registered apart (the scene effects add them).
    std::vector<std::shared_ptr<KGameSprite>> props;
    // ----- scene effects (KWorld_Effects.cpp) -----
    // The full-scene tint over the floor layer, under the walking lines;
    // it ends by itself after autoBackTime ms (NaN: stays).
    void fanxiang(bool b, double color = 0xFF0000, double al = 0.5, double autoBackTime = 1000);
    // The kill effect of a sprite: the sprites it stopped (only those that
    // were playing), the followers to give back, the restore timer.
    struct KillEffect {
        bool running = false;
        std::weak_ptr<KGameSprite> sprite;
        std::vector<std::weak_ptr<KGameSprite>> stopped, followers;
        double timer = 0;
    };
    KillEffect killEffect;
    // Ends a running kill effect: the stopped sprites play again, the
    // camera returns to the followers. Safe to call when none runs.
    void endKillEffect();
    // Registers a flying projectile (once) / unregisters it.
    void addProp(const std::shared_ptr<KGameSprite>& prop);
    void removeProp(const KGameSprite* prop);
    // Scene shake: num adds strength (at most 20), steps every 30 /
    // timeScale ms; sp the amplitude (0 or NaN: the default); s other than
    // 1 starts a zoom pulse; shakeType 1 also moves the content.
    void shake(double num, double timeScale = 1, double sp = 0, double s = NaN, int shakeType = 0);
    // In a cave (the symbol's property `isCave`) a shake drops one or two
    // clips "尘土" of "特效_洞穴特效" from the top of the view, each with the
    // sound "石头震裂" within 500 ms (KWorld_CaveDust.cpp).
    void caveDust();
    double currShakeNum() const { return shakeNum_; }
    // Zoom pulse of every background group, the floor and the shadow layer.
    void shakeScale(double scale, double time = 200);
    double currShakePowerNum() const;
    bool noShake = false, noShowSoundWave = false;
    // The sound-wave freeze: a ripple snapshot of the scene at p while the
    // display layer's clock and input stand still for time ms (a timer of
    // the frame driver, which runs on). Disposal always starts them again.
    void soundWave(const pf::Value& p, double time, double scale = 1.2, double option = 0.03);
    // Rocks of "石柱" ("特效_洞穴特效") fall from a view height above, num + 1
    // of them, in scenes whose property has fallRock; kg's side (or
    // "空中石柱") so they spare kg.
    void fallHit(KGameSprite* kg = nullptr, int num = 4);
    // 0.7 of exp for every summoned person alive (fight data with soulId):
    // its soul record's experience grows; a new level shows, sounds and
    // rebuilds its fight data.
    void addZhaohuanEXP(double exp);
    // The symbol "StageTip" of the scene library, played once over the view.
    void showStageTip();
    // The tint quad while shown (null before the first tint).
    const std::shared_ptr<pf::gpu::Quad>& tintQuad() const { return fxQ_; }

    // ----- touch routing (KWorld_Touch.cpp) -----
    // Displays that take touches before the controls: the newest first. A
    // callback gets (d, a deep copy of argas...), or (d, cs) when it came
    // through addTouchGameSprite. A display consumes a touch that hits it;
    // a game sprite, however registered, is hit in its standing box and
    // consumes the point only when its callback answers true. Touch areas
    // join with the named areas.
    void addTouchDisplay(const std::shared_ptr<pf::gpu::DisplayObject>& d, const pf::Value& retFun,
                         const pf::Value& argas = pf::Value::null());
    void removeTouchDisplay(const pf::gpu::DisplayObject* d);
    pf::Value getTouchDisplay(const pf::gpu::DisplayObject* d) const;
    void addTouchGameSprite(const std::shared_ptr<KGameSprite>& gs, const pf::Value& retFun,
                            const pf::Value& cs = pf::Value::null());
    void removeTouchGameSprite(const KGameSprite* gs);
    bool touchDisplayFun(const pf::gpu::DisplayObject* d);
    // p in the units of line 1's sprite layer, gp the same point on the
    // stage (taken from p when absent); true when consumed.
    bool setTouchPoint(pf::gpu::Point p, std::optional<pf::gpu::Point> gp = std::nullopt, int checkType = 0,
                       bool isTouch = false);
    // Routes a touch's began phase; true when consumed.
    bool touchHandle(const pf::gpu::TouchEvent& e);
    bool checkTouch = true, isTouchIn = true, isTouchEventIn = false;
    // Tells an icon or portal area where the main sprite stands (x in the
    // scene's sprite units): its icon fades in or out, and the area joins
    // the touch areas.
    void checkIco(const pf::Value& o2, double x);
    // The touch areas in order of joining {name, o, x, w}.
    pf::Value touchAreas() const;

    // ----- lights (KWorld_Lights.cpp; the renderers in StageLight.h) -----
    // One registered light: the display drawn as a light, the container it
    // stands in (its points are in the container's coordinates), the
    // display it follows (itself, or the hidden element a copy stands for).
    struct LightRecord {
        std::shared_ptr<pf::gpu::DisplayObject> d;
        std::weak_ptr<pf::gpu::DisplayObject> p;
        std::weak_ptr<pf::gpu::DisplayObject> src;
        pf::gpu::Point p1, p2;
        double sx = 1, sy = 1;
        // Size marks of the renderers (NaN: not sized yet) and the first-draw mark.
        double pw = NaN, ph = NaN;
        bool init = false;
    };
    std::vector<LightRecord> lightV;
    std::shared_ptr<StageLight> slight;
    int lightType() const { return lightType_; }
    // Ignored at image-quality level 0; else makes `slight` on first use.
    void lightType(int t);
    LightRecord& addLight(const std::shared_ptr<pf::gpu::DisplayObject>& d,
                          const std::shared_ptr<pf::gpu::DisplayObject>& p,
                          const std::shared_ptr<pf::gpu::DisplayObject>& srcD = nullptr);
    // Every record whose display or container is d.
    void removeLight(const pf::gpu::DisplayObject* d);
    void removeLightByName(const std::string& name);
    std::shared_ptr<pf::gpu::DisplayObject> getLightByName(const std::string& name) const;
    // The light layer, made on first use at the top of the content (under
    // the light foreground).
    std::shared_ptr<FloorSprite> getLightSp();
    void lightAlphaTo(double num, double time = 1000);
    // The display-name handler of the scene's movies: "擦除光" elements become lights.
    void lightNameHandle(const std::shared_ptr<pf::gpu::DisplayObject>& d, double delay);

    // ----- light-shadow sources (KWorld_LightShadow.cpp) -----
    std::vector<std::shared_ptr<LightShadowRecord>> lightShadowV;
    void checkLightShadow(const std::shared_ptr<KMovieClip>& km);
    std::shared_ptr<LightShadowRecord> getLightShadowById(const std::string& id) const;
    // Disposes the record's cast shadows; the record stays.
    void removeLightShadow(LightShadowRecord& r);
    void flushShadowPosition(double delay = 10);
    void setLightShadowVisible(const std::string& id, bool b);
    bool isCameraIn(const pf::gpu::DisplayObject& d);
    // What this scene's sources blended from, by source: {sminLa, minLa,
    // sminLs, minLs, sminLRGB, minLRGB, srcObjs, links}. Kept per scene
    // (the source data belongs to the library, which outlives the scene).
    pf::Value lightStartOf(const pf::Value& o);

    // ----- sprite shadows (KWorld_LightShadow.cpp) -----
    std::shared_ptr<pf::gpu::Texture> shadowT, shadowT2;
    void setShadowTexture(const std::shared_ptr<pf::gpu::Texture>& t, const std::shared_ptr<pf::gpu::Texture>& t2);
    void flushShadows(double time = 0);

    // ----- ambient and floor sounds (KWorld_Sounds.cpp) -----
    void stopAroundSound(const std::string& soundID);
    void modityAroundSound(double delayTime = 1, bool isPlayModifyObject = false);
    bool modifyAroundSoundObj(const pf::Value& o, double delayTime = 1);
    const std::shared_ptr<AroundSoundPlayLogic>& aroundSoundPlayer() const { return aroundSoundPlayer_; }
    // The floor material under the clip: the newest floor-sound range it
    // stands in (on its line, for a game sprite), else the symbol's `dfs`.
    std::optional<std::string> floorMaterialOf(const pf::gpu::DisplayObject& clip);
    void playFloorSound(const pf::Value& type, pf::gpu::DisplayObject& clip);
    // Plays material dm for action a of who; nothing is set by default.
    std::function<void(const std::string& dm, const pf::Value& a, pf::gpu::DisplayObject& who)> playFloorSoundFun;

    void dispose() override;

    // ----- fields -----
    pf::Value libObj = pf::Value::null();
    std::string mcName = "root";
    pf::Value mcObj = pf::Value::null();
    std::shared_ptr<KWorldContent> kwc;
    std::shared_ptr<KBackground> bgSp, fBgSp, mBgSp, bBgSp, lfBgSp;
    std::shared_ptr<FloorSprite> mosterSp, mosterSp2, mosterSp3, floorSp, shadowSp;
    // The floor band drawn in the floor layer in debug mode (one, renewed
    // by every layout).
    std::shared_ptr<pf::gpu::Quad> debugFloorBand;
    double powerScale = NaN;
    double gravity = 0, force = 0;
    double line1 = 0, line2 = 0, line = 0;
    double leftBorder = NaN, rightBorder = NaN;
    bool isCheckLeftBorder = true, isCheckRightBorder = true;
    bool isJumpLine = true;
    double randMathNum = 0;
    double MIN_JUMP_FIRE = 0;
    double stageHeight = 0;
    double floorWidth = 0;
    double positionBgX = 0;
    bool isStop = false;
    pf::Value lockPosition = pf::Value::null();
    bool noShowMapEffect = false;
    pf::Value obj = pf::Value::null();
    bool stopMove = false;
    // Every sprite that joined, in the order of the last depth refresh
    // (greatest y first), later ones at the end; `persons` and `mosters`
    // are in it too, in their order of joining.
    std::vector<std::shared_ptr<KGameSprite>> worldSprites;
    // Counts the changes of worldSprites (a sprite added or removed, the
    // depth sort): the hit check keeps an index of its places while it stands.
    std::uint64_t worldSpritesChanges = 0;
    std::vector<std::shared_ptr<KGameSprite>> persons;
    std::vector<std::shared_ptr<KGameSprite>> mosters;
    bool flushDepthEnable = true;
    bool isStopAutoCheckAreaTime = false;
    // The entries the engine's clips hand to the scene's ambient sounds.
    pf::Value aroundSoundV = pf::Value::array();

    // ----- camera state -----
    std::shared_ptr<CameraLogic> cl;
    // The scene's hit test; made with the scene.
    std::shared_ptr<GameHitCheck> hitCheck;
    double cameraX = 0, cameraY = 0;
    double addCameraY = 0;
    double _cameraScaleNum = 1;
    double lockScaleNum = NaN;
    double minCameraScale = 0;
    double srcCamera = 1;
    double srcCameraScale = 1;
    double autoDelayBackCamera = 0;
    double delayBackCamera = NaN;
    bool isStoryCameraScale = false;
    double pCameraMoveTime = NaN;

    std::string_view className() const override { return "KWorld"; }
    static const pf::Members<KWorld>& members();
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;
    // Registers the class, its factory and its statics by name.
    static void registerClass(pf::ModuleClasses& classes);

private:
    void construct(const pf::Value& libObj, const pf::Value& mcName, bool isShowDark);
    void layout();
    void loopLayers(KBackground* group);
    void onAddedToStage();
    void onCameraMove();
    void onCameraScale();
    std::shared_ptr<KBackground> groupFor(const std::string& layerName);
    void clearLayers();
    void cancelTimers();
    void clearTouchDisplays();
    // Stops the icons' fades and forgets the touch areas.
    void clearTouchAreas();
    void stopCameraTween();
    double powerScaleOr1() const;
    void fireCameraListeners();
    void hideIconsAtStart();
    // Forgets the named areas, breaking the links between areas and records.
    void releaseAreas();
    // Records taken out by removeArea: their areas still name them (and so
    // hold their clips) until the areas are released.
    std::vector<pf::Value> removedAreas_;
    std::optional<std::string> _currCameraLabel;
    bool _stopAutoCameraScale = false;
    bool _storyLockCamera = false;
    struct AutoCameraScale {
        std::string camerLabel;
        double x, w, x2, scale;
    };
    std::optional<std::vector<AutoCameraScale>> autoCameraScales_;
    struct CameraListener {
        std::string cameraLabel;
        std::vector<std::pair<pf::Value, pf::Value>> retFunArr;
        double x, w, x2;
        bool isLeft;
    };
    std::optional<std::vector<CameraListener>> cameraListeners_;
    std::map<std::string, pf::Value> bgAreaPoints_;
    struct TouchArea {
        pf::Value tobj;
        std::string name;
        pf::Value o;
        double x, w;
    };
    std::vector<TouchArea> touchAreas_;
    // Lights, sources, shadows and ambient sounds.
    int lightType_ = 0;
    std::shared_ptr<FloorSprite> lightSp_;
    struct LightCopy {
        std::weak_ptr<pf::gpu::DisplayObject> src;
        std::shared_ptr<KMovieClip> copy;
    };
    std::map<const pf::gpu::DisplayObject*, LightCopy> lightCopies_;
    int displayNameListener_ = 0;
    void lightDisposed(const pf::gpu::DisplayObject* d);
    void addAroundSoundItems(const pf::Value& items, const pf::Value& clip);
    void registerLightShadow(const pf::Value& o, const std::shared_ptr<KMovieClip>& km);
    void lightShadowsOf(KMovieClip& km);
    void dropLightShadows(const KMovieClip* km);
    void disposeLightsAndSounds();
    double lastShadowRefresh_ = NaN;
    bool sourcesListening_ = false;
    std::map<const void*, pf::Value> lightStarts_;
    double shadowFlushID_ = 0;
    std::shared_ptr<AroundSoundPlayLogic> aroundSoundPlayer_;
    double aroundSoundTimer_ = 0;
    int aroundSoundKind_ = 0;
    // The scene whose handler stands in Util::addAroundSound.
    static inline KWorld* aroundSoundOwner_ = nullptr;

    double _w = NaN, _h = NaN;
    bool isShowDark_ = true;
    double bgScale_ = 1;
    double stageUp_ = 0;
    double backgroundHeight_ = 0, backgroundWidth_ = 0;
    double contentWidth_ = 0, contentHeight_ = 0;
    double floor_ = 0, floorHeight_ = 0, floorBottom_ = 0;
    double screenH_ = NaN;
    std::optional<pf::gpu::Rectangle> stageRect_;
    std::shared_ptr<pf::gpu::Quad> touchQuad_;
    std::shared_ptr<FloorSprite> topSp_, topSp2_, alltopSp_;
    std::shared_ptr<pf::gpu::Quad> fxQ_;
    double shakeNum_ = 0, shakeAmp_ = 0, shakeStepMs_ = 30, shakeTimer_ = 0;
    int shakeType_ = 0, shakePhase_ = 0;
    bool shakeFirst_ = false;
    void shakeStep();
    // A shake tells the frame scripts (onShake) and plays the clips' "震颤".
    void shakeNotify();
    void shakeOffset(double offset);
    std::shared_ptr<pf::gpu::DisplayObject> sw_;
    std::optional<pf::TimerId> closeSID_;
    bool waveStoppedDisplay_ = false;
    void endSoundWave();
    double fxTimer_ = 0, overNum_ = 0;
    std::shared_ptr<pf::gpu::Sprite> middleSp_;
    std::shared_ptr<pf::gpu::FilterChain> fc_;
    std::map<std::string, std::weak_ptr<pf::gpu::DisplayObject>> displayNameObject_;
    std::vector<std::weak_ptr<KMovieClip>> flattenV_;
    std::shared_ptr<pf::gpu::Tween> cameraTween_;
    std::shared_ptr<pf::Host> cameraTweenRecord_;
    bool disposed_ = false;
    double flushDepthID_ = 0;
    std::vector<pf::Value> worldDisplayCatch_;
    struct TouchEntry {
        std::weak_ptr<pf::gpu::DisplayObject> d;
        pf::Value retFun, argas, cs;
        // Registered through addTouchGameSprite: the callback gets (d, cs)
        // rather than copies of argas.
        bool takesCs = false;
        pf::gpu::EventListenerId leaveId{};
    };
    std::vector<TouchEntry> touchDisplays_;
};
