#pragma once
// KMovieClip: plays one symbol of a loaded engine movie library frame by
// frame on the GPU display tree.
//
// Binding: a clip is bound to a symbol of a library object (or of a loaded
// library given by name); the symbol's frames were expanded once by the
// asset manager and are shared by every clip of the symbol. Binding
// composes frame 0 at once (unless delayInit) and announces the first
// composed frame with "EVENT_MC_FRAME_GET_WORKER_FIN" then "EVENT_MC_INIT".
//
// Playback: labels are named frame ranges {begin, end (exclusive), e_label,
// loop, noLoop, timeScale}; a pass over a range ends by the loop rules
// ("kframeComplete" after every pass, after every N passes with loop N,
// never with loop 0; noLoop stops on the last frame; the end label plays
// after completion). Each jump composes its frame at once through one step.
//
// Frame clock: a playing clip is an animatable of the renderer's animation
// clock and moves at most one frame per clock call. With isAutoSkip (the
// default) the clock's elapsed time decides: whole frame times accumulate,
// the remainder carries over, and (noFastFrame, the default) frames owed
// beyond one are forgotten. Without it the wall clock decides. A second
// clock call within one whole millisecond does nothing; nested clips with
// their parent's frame time are stepped by the parent, not by the clock.
//
// Every shown frame runs its frame work: areas ("area"), nested clips, the
// scene's ambient sounds ("EVENT_ADD_AROUND_SOUND"), frame info
// ("EVENT_FRAME_INFO", "EVENT_POSITION") and last "kenterFrame".
//
// Frame time is at least 1 ms at any time scale, so a fast time scale never
// stops a clip; jumps that restart playback clear the guard of a stop in
// the same millisecond; prevFrame shows the frame before the shown one in
// either play direction.
//
// Make clips with create(); disposal leaves a valid object whose queries
// answer from what remains.
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/movie/IDisplay.h"
#include "engine/movie/IMovieDisplay.h"
#include "engine/movie/KSprite.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Animatable.h"
#include "platform/gpu/Matrix.h"
#include "platform/gpu/Point.h"

namespace pf::gpu {
class FragmentFilter;
class Juggler;
class PixelMaskContainer;
class Tween;
}  // namespace pf::gpu
class ExecKScript;
class KSoundChannel;
class FollowTileX;
class KImage;
class KMovieClip;
class KParticle;
class KSprite3D;
class LargeImage;
class KShap;
struct KMovieClipOptions;

// What the composition makes through the engine's media and widget layer:
// text elements, UI clips and book clips. The app installs one
// (KMovieClip::installMedia); without one, text records show nothing and
// UI and book symbols become plain nested clips.
class IMovieMedia {
public:
    virtual ~IMovieMedia() = default;
    // A text layer element for a text record (val, tf, w, h, farr, ml);
    // null when none can be made.
    virtual std::shared_ptr<pf::gpu::DisplayObject> makeTextField(const pf::Value& textRecord) = 0;
    virtual void setText(pf::gpu::DisplayObject& textField, const std::string& text) = 0;
    // A UI clip (symbols with uiObj or uiObj9) of (lib, mcName, isInSkeleton,
    // library scale 1, blend flag true, parent).
    virtual std::shared_ptr<KMovieClip> makeUI(const pf::Value& libObj, const std::string& mcName,
                                               bool isInSkeleton, KMovieClip& parent) = 0;
    // A book clip (nested symbols whose instance name begins "kbook").
    virtual std::shared_ptr<KMovieClip> makeBook(const pf::Value& libObj, const std::string& mcName,
                                                 const KMovieClipOptions& options) = 0;
};

struct KMovieClipOptions {
    bool delayInit = false;
    bool isInSkeleton = false;
    bool set_blendMode = true;
    // NaN fits the symbol's design height (screenH) to the stage.
    double set_libScale = 1;
    pf::Value srcLibObj = pf::Value::null();
    bool isAutoSetFilters = false;
    KMovieClip* parentKM = nullptr;
    bool isPlaySound = true;
    // Fields set by name before binding: maxEffectScale, volumeScale.
    pf::Value initObj = pf::Value::null();
};

class KMovieClip : public KSprite, public pf::gpu::Animatable, public IDisplay, public IMovieDisplay {
public:
    static constexpr std::string_view className_ = "KMC";

    // ----- events (sent to the clip's own listeners, without bubbling) -----
    static constexpr std::string_view EVENT_FRAME_COMPLETE = "kframeComplete";
    static constexpr std::string_view EVENT_MOVE = "move";
    static constexpr std::string_view EVENT_ENTER_FRAME = "kenterFrame";
    static constexpr std::string_view EVENT_MC_NAME = "mcName";
    static constexpr std::string_view EVENT_MC_FONT = "mcFont";
    static constexpr std::string_view EVENT_AREA = "area";
    static constexpr std::string_view EVENT_EFFECT_AREA = "EVENT_EFFECT_AREA";
    static constexpr std::string_view EVENT_GOTOANDPLAYLABEL = "gotoAndPlayLabel";
    static constexpr std::string_view EVENT_ADD_EFFECT_FLOOR = "addEffectFloor";
    static constexpr std::string_view EVENT_MC_PROP = "mcProp";
    static constexpr std::string_view EVENT_MC_DISPOSE = "EVENT_MC_DISPOSE";
    static constexpr std::string_view EVENT_MC_INIT = "EVENT_MC_INIT";
    static constexpr std::string_view EVENT_MC_FRAME_GET_WORKER_FIN = "EVENT_MC_FRAME_GET_WORKER_FIN";
    static constexpr std::string_view EVENT_ADD_AROUND_SOUND = "EVENT_ADD_AROUND_SOUND";
    static constexpr std::string_view EVENT_FRAME_INFO = "EVENT_FRAME_INFO";
    static constexpr std::string_view EVENT_ADD_MOVIE_CLIP = "EVENT_ADD_MOVIE_CLIP";
    static constexpr std::string_view EVENT_RESIZE = "EVENT_RESIZE";
    static constexpr std::string_view EVENT_KILL_EFFECT = "EVENT_KILL_EFFECT";
    static constexpr std::string_view EVENT_POSITION = "EVENT_POSITION";
    static constexpr std::string_view EVENT_PROP_KEEP = "EVENT_PROP_KEEP";
    static constexpr std::string_view EVENT_VALUE_CHANGE = "EVENT_VALUE_CHANGE";

    // Frame pacing of every clip (Util's setting).
    static bool isAutoSkip();
    static void isAutoSkip(bool value);

    // The renderer's animation clock the clips join; a test or a headless
    // host may install its own. Without one, the current GPU runtime's.
    static inline pf::gpu::Juggler* clockOverride = nullptr;
    static pf::gpu::Juggler* animationClock();
    // Whole milliseconds of the monotonic clock the same-millisecond guards
    // read (the runtime's: virtual in tests).
    static double nowMs();

    // Enters the class into the class registry under its qualified name
    // (built with library and symbol name), so the engine's movie factory
    // (Util::newMovieDisplay) makes clips; once is enough.
    static void registerClass();

    // Every live clip; disposeAll disposes them, last first.
    static std::vector<KMovieClip*>& memoryDebugCatch();
    static void disposeAll();

    using Options = KMovieClipOptions;
    // libObj: a library object, a loaded library's name, or null for an
    // empty clip; an empty mcName means "root".
    static std::shared_ptr<KMovieClip> create(const pf::Value& libObj, const std::string& mcName = {},
                                              double scale = 1, const Options& options = {});
    // Use create(); the constructor does not bind.
    explicit KMovieClip(const Options& options = {});
    ~KMovieClip() override;

    // ----- binding -----
    void setMovieObject(const pf::Value& libObj, const std::string& mcName = {}, double scale = 1,
                        bool delayInit = false, double set_libScale = 1);
    bool isSame(const pf::Value& libObj, const std::string& mcName = {}) const;
    void setSameMovieObject(const pf::Value& libObj);
    const pf::Value& libObj() const { return libObj_; }
    const pf::Value& mcObj() const { return mcObj_; }
    // The skin library the clip was given when that library takes its
    // motion data from another one (which it binds to); else null.
    const pf::Value& defSkinObj() const { return defSkinObj_; }
    std::string mcName() const override { return mcName_; }
    void setLibScale(double s);
    double getLibScale() const { return libScale_; }

    // ----- IDisplay -----
    int img_depth() const override { return depth_; }
    void img_depth(int depth) override { depth_ = depth; }
    std::optional<std::string> displayLibName() const override { return mcName_; }
    void displayLibName(const std::string&) override {}
    std::optional<std::string> displaySrcLibName() const override {
        return srcDisPlayLibName_ ? srcDisPlayLibName_ : std::optional<std::string>(mcName_);
    }
    void setDisplayLinkName(const std::string& mcName, const pf::Value& libObj) override;

    // ----- scale, direction and size -----
    void scale(double value) override;
    double scale() const override { return scaleNum_; }
    void cloneScale(const KMovieClip& other);
    void jScale(double value);
    double jScale() const { return jScale_; }
    void direction(int value);
    int direction() const { return direction_; }
    void turnDirection(bool isForce = false) override;
    double realScale() const { return libScale_ * scaleNum_ * jScale_; }
    void setScaleX(double v);
    void setScaleY(double v);
    double width() override;
    double height() override;
    void setWidth(double v) override;
    void setHeight(double v) override;
    void transformationMatrix(const pf::gpu::Matrix& m);
    void flushWH();
    void touchable(bool value);
    double formatPix(double num) const;
    bool flattenIsMovie();
    bool isMovie() const;
    // Moves re-place follow effects and bound displays and schedule the
    // moving particles' flush (KMovieClip_Areas.cpp).
    void setX(double v) override;
    void setY(double v) override;
    double x() const override { return pf::gpu::DisplayObject::x(); }
    double y() const override { return pf::gpu::DisplayObject::y(); }
    void setName(std::string name) override { pf::gpu::DisplayObject::setName(std::move(name)); }

    void dispose() override;
    bool isDispose() const { return isDispose_; }

    // ----- labels -----
    pf::Value getLabels() const override;
    pf::Value getLabelObj(const std::string& label) const override;
    pf::Value getLabelObject(const std::string& label) const;
    virtual bool getIsExistLabel(const std::string& label) const;
    std::optional<std::string> getCurrLabel() const override { return currPlayLabel_; }
    pf::Value getCurrLabelObj() const override;
    std::optional<std::string> getParentPlayLabel() const { return parentPlayLabel_; }
    pf::Value getCurrFrameInfo() const;
    int currentFrame() const override { return currFrame_; }
    int totalFrame() const override { return totalFrame_; }
    virtual bool isPlay() const { return isPlay_; }
    bool isLoopStop() const { return isLoopStop_; }
    bool isPause() const { return pause_; }
    // Still preparing the frame data of its symbol (until the first
    // composed frame, "EVENT_MC_FRAME_GET_WORKER_FIN").
    bool isGetWorkering() const { return isGetWorkering_; }
    bool isStopped() const { return isStop_; }
    bool isPlayPower() const { return isPlayPower_; }

    // ----- jumps -----
    // flag: isPlayToEnd (default false).
    pf::Value gotoAndPlayLabel(const std::string& label, std::optional<bool> flag = std::nullopt,
                               bool reverse = false) override;
    pf::Value gotoAndStopLabel(const std::string& label, bool isStopChild = true) override;
    void gotoAndPlay(int frame) override;
    void gotoAndPlay2(int frame);
    void gotoAndStop(int frame, bool isStopChild = true) override;
    void nextFrame(bool isStop = true) override;
    void prevFrame() override;

    // ----- play control -----
    void play() override;
    void stop(bool isStopChild = true) override;
    void playMovieClip();
    void stopMovieClip(bool isStopChild = true);
    void childPlay();
    void childStop();
    static bool isMCPlay(const KMovieClip& clip) { return clip.isPlayPower_ || clip.isStop_; }
    void pause(bool b) { pause_ = b; }
    virtual void timeScale(double num);
    virtual double timeScale() const { return srcTimeScale_; }
    double realTimeScale() const { return realTimeScale_; }
    int frameTime() const { return frameTime_; }
    // Wall-clock ms of the clip's last frame step (-inf before any).
    double lastPlayTime() const { return parentPlayTime_; }

    // ----- frame clock -----
    void advanceTime(double seconds) override;
    void isSyncParentFrame(bool value);
    bool isSyncParentFrame() const { return isSyncParentFrame_; }
    void volumeScale(double value);
    double volumeScale() const { return volumeScale_; }
    // Frame sounds play only while on; turning it off stops the last frame
    // sound started.
    void isPlaySound(bool value);
    bool isPlaySound() const { return isPlaySound_; }
    // The channel of the last frame sound started, or null.
    const std::shared_ptr<KSoundChannel>& frameSoundChannel() const { return frameSoundChannel_; }
    // Calls fun with the content of that frame; nothing when there is none.
    void getFrameObject(int frameIndex, const std::function<void(const pf::Value&)>& fun) const;
    pf::Value getScaleMo(const pf::Value& frameObj) const;
    // The area list last announced (kept over frames without areas).
    virtual const pf::Value& getCurrArea() const { return currArea_; }
    const pf::Value& currFrameObj() const { return currFrameObj_; }

    // ----- playback settings open to callers -----
    bool isLoop = true;
    bool isNoEnd = false;
    bool completeDispose = false;
    bool noHiddenPlay = false;
    bool noFastFrame = true;
    bool isAutoStop = true;
    double maxEffectScale = std::numeric_limits<double>::quiet_NaN();
    bool forceMaxScale = false;
    int beginFrame() const { return beginFrame_; }
    int endFrame() const { return endFrame_; }
    bool reverse() const { return reverse_; }
    std::string cn{className_};

    // ----- frame scripts -----
    // The clip's frame-script host, made on first need (the first frame
    // with a script text, or the first setValue); disposed with the clip.
    std::shared_ptr<ExecKScript> eck;
    // Per-clip script variables, shared by the clip, its host and every
    // script instance of the host (made by the host when missing).
    pf::Value kobj = pf::Value::null();
    ExecKScript& scriptHost();
    // Stores kobj[key] and sends "EVENT_VALUE_CHANGE" (data: the key) unless
    // the stored value is loosely equal.
    void setValue(const std::string& key, const pf::Value& val);
    // kobj[key] when the clip has a host, else null.
    pf::Value getValue(const std::string& key) const;
    pf::Value missionObj;
    double createTime = 0;

    // ----- layer elements: one slot per layer -----
    struct Slot {
        // What a changed layer reads first stands together.
        std::shared_ptr<KImage> img;
        // The link name last shown from the clip's library and what it
        // resolved to (1 image, 2 nested clip, 3 large image), so a moving
        // element is not looked up again on every frame.
        std::string link;
        int linkKind = 0;
        std::shared_ptr<KMovieClip> mc;
        std::shared_ptr<LargeImage> li;
        std::shared_ptr<KShap> c;
        std::shared_ptr<pf::gpu::DisplayObject> tf;
        std::shared_ptr<KSprite3D> sp3d;
        // The particle-description element of a "粒子_" instance.
        std::shared_ptr<pf::gpu::DisplayObject> pd;
        // Made once for the layer and reused on every later change of its
        // record: the pie section (a KQuadSection or a wrapper) that shows
        // the element, the pixel-mask container the element is drawn in,
        // and the container that wraps the element when it serves as a
        // pixel mask.
        std::shared_ptr<pf::gpu::DisplayObject> section;
        std::shared_ptr<pf::gpu::PixelMaskContainer> maskHolder;
        std::shared_ptr<pf::gpu::PixelMaskContainer> maskWrap;
    };
    const std::vector<Slot>& layerObj() const { return layerObj_; }
    void disposeLayerImg();
    // The element record applied last per layer (cleared by goto-and-play).
    const std::vector<pf::Value>& parentCFOObj() const { return parentCFOObj_; }
    // The record's matrix; a plain one is converted once and written back.
    static pf::gpu::Matrix getObjMatrix(const pf::Value& record);
    // The same, given the record's own "matrix" member.
    static pf::gpu::Matrix getObjMatrix(const pf::Value& record, const pf::Value& matrix);

    // ----- the media layer -----
    static void installMedia(std::shared_ptr<IMovieMedia> media);
    static IMovieMedia* media();

    // ----- names (KMovieClip_Names.cpp) -----
    using DisplayNameFunction = std::function<void(const std::shared_ptr<pf::gpu::DisplayObject>&, double)>;
    // Functions that learn of every named element when it is shown; each is
    // listed once (by its id) and called from the last added to the first.
    static int addDisplayNameListener(DisplayNameFunction fun);
    static void removeDisplayNameListener(int id);
    static std::size_t displayNameListenerCount();
    // Hands d to every display-name function; game sprites add to it.
    virtual void nameListener(const std::shared_ptr<pf::gpu::DisplayObject>& d, double delay = 0);
    // Announces every named element of the clip tree again ("mcName").
    void flushMCNameListener();

    // ----- bind displays -----
    struct BindEntry {
        std::shared_ptr<pf::gpu::DisplayObject> d;
        pf::gpu::Point p;
        bool isBehind = false;
        bool isBindIndex = false;
    };
    void bindDisplay(const std::shared_ptr<pf::gpu::DisplayObject>& d, std::optional<pf::gpu::Point> p = std::nullopt,
                     bool isBehind = false, bool isBindIndex = false);
    void addBindDisplay(const std::shared_ptr<pf::gpu::DisplayObject>& d,
                        std::optional<pf::gpu::Point> p = std::nullopt, bool isBehind = false,
                        bool isBindIndex = false) {
        bindDisplay(d, p, isBehind, isBindIndex);
    }
    void removeBindDisplay(const pf::gpu::DisplayObject* d);
    std::shared_ptr<pf::gpu::DisplayObject> getBindDisplay(std::string_view name) const;
    virtual void flushBindDisplay();
    const std::vector<BindEntry>& bindDisplayV() const { return bindDisplayV_; }

    // ----- snapshot and lookups -----
    // The clip drawn into a texture at scale s: {t, x, y, s, isNew} (isNew:
    // the caller owns and disposes t), or for a clip showing one image
    // alone {t, x, y, img, s}; null for an empty clip or on failure.
    pf::Value getCurrTexture(double s = 0.5, bool isGetEffect = false);
    std::shared_ptr<pf::gpu::DisplayObject> getLibNameDisplay(std::string_view libName) const;
    pf::gpu::DisplayObject* findDisplayByName(std::string_view str);
    pf::Value getTextureGroupName(std::string_view libName) const;
    std::shared_ptr<pf::gpu::DisplayObject> getChildByTextureGroupName(std::string_view name) const;
    static bool isSameMatrix(const std::optional<pf::gpu::Matrix>& m1, const std::optional<pf::gpu::Matrix>& m2);

    // The current display of a layer (the element shown for it, or what
    // stands in its place), null when the layer shows nothing.
    std::shared_ptr<pf::gpu::DisplayObject> layerDisplay(int layer) const;
    // Game sprites carry the class tag "KGS", persons "BP" or "SCBP".
    bool isGameSprite() const { return cn == "KGS" || cn == "BP" || cn == "SCBP"; }


    // ----- appearance overrides (KMovieClip_Overrides.cpp) -----
    // Each override is stored on the clip, applied at once, handed to its
    // child clips and applied again to every element later frames compose.
    void replaceLabel(const std::string& srcLabel, const std::string& newLabel);
    void removeLabel(const std::string& label);
    void recoverLabel(const std::optional<std::string>& label = std::nullopt);
    // A library object or a loaded library's name.
    void addMerge(const pf::Value& libObj);
    void removeMerge(const pf::Value& libObj);
    void addMergeTextureLib(const pf::Value& libObj, bool isFlush = true);
    void removeMergeTextureLib(const pf::Value& libObj);
    void replaceLinkDisplay(const std::string& srcLinkName, const std::string& newLinkName,
                            const pf::Value& newLinkObj = pf::Value::null());
    void visibleLinkDisplay(const std::string& linkName, bool visible);
    void scaleLinkDisplay(const std::string& linkName, double s, int position = 1);
    std::shared_ptr<pf::gpu::DisplayObject> getLinkDisplay(const std::string& linkName) const;
    void color(double value);
    double color() const { return color_; }
    // The rule record in force before ({col, bm, imgLinkName}), or white.
    pf::Value setImageColor(const std::string& imgLinkName, double col,
                            const std::optional<std::string>& b = std::nullopt);
    // "name|RRGGBB|blend".
    pf::Value setImageColorByStr(const std::string& tmpStr);
    pf::Value getImageColor(const std::string& imgLinkName) const;
    double getImgLinkColor(const std::string& imgLinkName) const;
    void setImgGroupProperty(const std::string& groupName, double col, double al = 1,
                             const std::optional<std::string>& b = std::nullopt);
    // The clip owns the filter from then on; null removes the group's.
    void setImgGroupFilter(const std::string& groupName, std::shared_ptr<pf::gpu::FragmentFilter> ff);
    void hiddenImg(const std::string& linkName);
    void removeHiddenImg(const std::string& linkName);
    void hiddenImgFromLabel(const std::string& linkName);
    void allVisible(bool value);
    // The texture group of an image link name in the clip's own library.
    std::optional<std::string> imageGroup(const std::string& imgLinkName) const;
    const std::vector<pf::Value>& mergeV() const { return mergeV_; }
    const std::vector<pf::Value>& mergeLibV() const { return mergeLibV_; }
    const pf::Value& srcLabelObj() const { return srcLabelObj_; }
    std::string currTurnFrontLabel;

    // ----- frame effects (KMovieClip_Effects.cpp) -----
    pf::Value setGlobalEffect(const std::string& geName, const pf::Value& libName);
    pf::Value getGlobalEffect(const std::string& geName) const;
    pf::Value getAliasEffectLib(const std::string& geName) const { return getGlobalEffect(geName); }
    virtual void hiddenGlobalEffect(const std::string& geName, bool isHidden);
    bool isHiddenGlobalEffect(const std::string& geName) const;
    void setGlobalEffectProperty(const std::string& geName, const pf::Value& value);
    pf::Value getGlobalEffectProperty(const std::string& geName) const;
    void isInEffectMC(bool value) { isInEffectMC_ = value; }
    bool isInEffectMC() const { return isInEffectMC_; }
    // The symbol's bind point at that frame (-1: the current one), or null.
    pf::Value getBindData(const std::string& bind, int frameIndex = -1) const;
    void formatProperty(KMovieClip& effectMC, const pf::Value& p, bool isFollow = false);
    void formatFollow();
    void flushBindEffect();
    void stopFld(bool isDispose = false);
    void disposeEffect(KMovieClip* clip);
    // The effect clip living under a name (cName), or null.
    std::shared_ptr<KMovieClip> getEffectByName(const std::string& name) const;
    // The kept clip of a property record (fl, isInMC, ht), or null.
    std::shared_ptr<KMovieClip> getKeptEffect(const pf::Value& p) const;
    std::size_t bindEffectCount() const { return bindEffectArr_.size(); }
    const std::vector<std::shared_ptr<FollowTileX>>& ftxCatch() const { return ftxCatch_; }
    // On an effect clip: the property record that placed it.
    pf::Value effectP = pf::Value::null();
    pf::Value obj = pf::Value::null();
    std::string daoguangMcName;
    bool isStopEffect = false;

    // ----- areas, paths, positions and moving particles (KMovieClip_Areas.cpp) -----
    // Without isDG, the shown frame's own list (the library's) or null;
    // with isDG, copies of the areas of the clip and its nested clips, each
    // naming its owner in `km`.
    virtual pf::Value getCurrArea(bool isDG, bool isNoClone = false);
    pf::Value getCurrAreaByName(const std::string& name);
    pf::Value getCurrAreaById(const std::string& str);
    pf::Value getCurrAreaObj();
    pf::Value getCurrPaths() const;
    pf::Value getCurrPathById(const std::string& id) const;
    pf::Value getCurrPositionByName(const std::string& name) const;
    // The `position` table of a frame's info record, parsed from its JSON
    // text once and stored back (shared by every clip of the symbol); null
    // when the record has none or the text does not parse.
    static pf::Value positionsOf(const pf::Value& info);
    void flushAreaMovieClip(const std::string& aoID);
    void areaMovieClipFlush();
    void cancelMoveParticle(const std::optional<std::string>& name = std::nullopt);
    void flushMovePeo();
    void splitDisplayParent(const std::shared_ptr<pf::gpu::DisplayObject>& display);
    void setParticleFloor(KParticle& emitter);
    const pf::Value& lastArea() const { return currArea_; }
    // The area child display of an area record, or null.
    std::shared_ptr<pf::gpu::DisplayObject> areaDisplay(const pf::Value& area) const;
    std::size_t movePeoCount() const { return movePeoCatch_.size(); }
    std::shared_ptr<KParticle> getSplitParticle(const std::string& id) const;
    // A frame particle of the clip (its children and split ones) by id.
    std::shared_ptr<KParticle> getParticleByName(const std::string& id) const;
    std::size_t followPeoCount() const { return followPeo_.size(); }

    std::string_view className() const override { return "KMovieClip"; }
    // What scripts reach of the clip (kmc): its frame and label state,
    // library and values, and the play controls.
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

protected:
    // The end label of the playing label; a game sprite withholds it while
    // an action sequence has steps left.
    const std::optional<std::string>& endLabel() const { return eLabel_; }
    void endLabel(std::optional<std::string> label) { eLabel_ = std::move(label); }
    // The show-condition hook of effect and particle records.
    virtual bool checkIsShowEffect(const pf::Value& cfo) { (void)cfo; return true; }
    virtual void formatEffectColor(KMovieClip& clip, const pf::Value& p);
    // The game clip hands its symbol to a skeleton player and sets the
    // binding it then stands for.
    friend class KGameMovieClip;
    void stopForFlatten() override { stop(); }
    // What create does to a clip made by a subclass's own factory: stage,
    // stage-turn registry, binding, frame info once on the stage.
    static void bind(const std::shared_ptr<KMovieClip>& clip, const pf::Value& libObj, const std::string& mcName,
                     double scale, const Options& options);

private:
    void initLibObj();
    void getMcObjRet(double scale, bool delayInit, double set_libScale);
    void applyScale();
    void markSizeDirty();
    void flushResize();
    void joinClock();
    void leaveClock();
    bool checkParentPower() const;
    void playInitialLabel();
    // One frame step; `now` is the clock call's wall-clock millisecond.
    void playNext(double now);
    // Asks for the memory of the layers' elements ahead of a composition.
    void prefetchLayers() const;
    // Moves the pointer by the end-of-pass rules; false when nothing is to
    // be composed.
    bool advancePointer();
    // True when the completion disposed the clip.
    bool frameComplete();
    void computeFrameTime();
    void showDisplayFun(bool isInit);
    struct Pass;
    // The members of an element record that a pass reads, found in one walk
    // of the record rather than one search each. They point into the
    // record (an absent member at an undefined value), which the frame holds
    // for the pass; the pass writes into a record only to replace its
    // matrix, in place.
    struct RecordFields {
        bool hasLibName = false;  // the key is there (with any value)
        const pf::Value *libName, *mcName, *op, *igd, *text, *color, *filters, *blendMode, *obj3d, *matrix, *al, *cx,
            *cy, *isTf;
        static RecordFields of(const pf::Value& record);
    };
    // Builds layer i from its record; false when the layer is done (empty
    // record, missing link).
    bool composeLayer(int i, const pf::Value& record, const RecordFields& f, Pass& pass);
    bool composeLink(int i, const pf::Value& record, const RecordFields& f, Pass& pass);
    // Places the layer's image (the slot's, with its texture set) by the
    // record.
    void placeImage(int i, const pf::Value& record, const RecordFields& f, const std::string& link, bool reused);
    std::shared_ptr<pf::gpu::DisplayObject> composeNested(int i, const pf::Value& record, const pf::Value& symbol,
                                                          const std::string& link, const pf::Value& fromLib,
                                                          Pass& pass);
    // A particle-description element for a "粒子_" instance; false when
    // the name finds no particle entry.
    bool composeParticle(int i, const pf::Value& record, const pf::Value& lib, const std::string& instance);
    void stopParticle(Slot& slot);
    void onLabelChange();
    void composeProp(Slot& slot, const pf::Value& record, const std::string& link);
    void formatFilters(const std::shared_ptr<pf::gpu::DisplayObject>& d, const pf::Value& farr);
    void finishLayer(int i, const pf::Value& record, const RecordFields& f, Pass& pass);
    void removeOwn(const std::shared_ptr<pf::gpu::DisplayObject>& d);
    void stopAndRemove(const std::shared_ptr<KMovieClip>& mc);
    // Takes back what stood in for the slot's element in an earlier pass.
    void releaseSection(Slot& slot);
    std::shared_ptr<pf::gpu::DisplayObject> currentElement(const Slot& slot) const;
    // The same without taking a reference.
    pf::gpu::DisplayObject* currentElementOf(const Slot& slot) const;
    void addChildToDepth(const std::shared_ptr<pf::gpu::DisplayObject>& child, IDisplay* element, int depth);
    void addChildToDepth(const std::shared_ptr<pf::gpu::DisplayObject>& child, int depth);
    // ----- masks and stored filters (KMovieClip_Masks.cpp) -----
    void applyPendingMask(Slot& slot, std::shared_ptr<pf::gpu::DisplayObject>& d);
    void maskTableSource(int slotIndex, const pf::Value& record, const std::shared_ptr<pf::gpu::DisplayObject>& d);
    void nameMaskSource(int slotIndex, const std::string& name, const std::shared_ptr<pf::gpu::DisplayObject>& d);
    std::shared_ptr<pf::gpu::DisplayObject> pieSection(Slot& slot, const std::shared_ptr<pf::gpu::DisplayObject>& d);
    void applyDisplayOverrides(const std::string& name, const std::shared_ptr<pf::gpu::DisplayObject>& d);
    void mcNameHandle(const pf::Value& d);
    void framePlay(const std::vector<KMovieClip*>& stepped);
    // Steps the effect clips that follow the clip's frames (not in `done`).
    void framePlayEffectClips(const std::vector<KMovieClip*>& done);
    void enterFrameFun();
    void flushFrameInfo();
    void dispatchSafely(std::string_view type, pf::Value data = {});
    KMovieClip* parentClip() const;
    pf::Value selfValue();

    // binding
    pf::Value libObj_ = pf::Value::null();
    pf::Value defSkinObj_ = pf::Value::null();
    void runFrameScript();
    void playFrameSounds();
    // The symbol's per-frame display overrides (read by named layers).
    pf::Value dObj_;
    std::string mcName_ = "root";
    std::optional<std::string> srcDisPlayLibName_;
    pf::Value srcLibObj_ = pf::Value::null();
    bool isAddTurnStageDispose_ = true;

    // playback
    std::optional<std::string> parentPlayLabel_;
    int isChildContral_ = 0;
    double srcTimeScale_ = 1;
    double pTimeScale_ = 1;
    double realTimeScale_ = 1;
    double delayTimeScale_ = std::numeric_limits<double>::quiet_NaN();
    std::optional<std::string> delayGotoLabel_;
    double sp_ = -1;
    double ss_ = -1;

    // frame clock
    // A cleared time never equals a clock reading and is always long past.
    static constexpr double kCleared = -std::numeric_limits<double>::infinity();
    bool onClock() const { return onClock_; }

    // scale and size
    double libScale_ = 1;
    double scaleNum_ = 1;
    double jScale_ = 1;
    int direction_ = 1;
    double w_ = 0;
    double h_ = 0;
    std::optional<pf::gpu::Matrix> catchMatrix_;

    // sound
    double volumeScale_ = std::numeric_limits<double>::quiet_NaN();
    std::shared_ptr<KSoundChannel> frameSoundChannel_;

    // pending mask of the pass
    bool parentMaskIsJpg_ = false;

    std::vector<BindEntry> bindDisplayV_;


    // ----- overrides -----
    struct LinkRule {
        std::string linkName;
        pf::Value libObj;
    };
    struct ScaleRule {
        double s = 1;
        int p = 1;
    };
    struct ColorRule {
        double col = 0xFFFFFF;
        std::string imgLinkName;
        std::string blendMode = "auto";
    };
    struct SavedFormat {
        std::uint32_t color = 0xFFFFFF;
        std::string blendMode;
    };
    struct GroupProperty {
        double col = 0xFFFFFF;
        double al = 1;
        std::optional<std::string> b;
    };
    struct GroupFilter {
        std::shared_ptr<pf::gpu::FragmentFilter> ff;
        std::weak_ptr<pf::gpu::DisplayObject> pimg;
        std::shared_ptr<pf::gpu::FragmentFilter> srcFF;
    };
    pf::Value resolveLibArg(const pf::Value& libObj) const;
    void saveLabels();
    void redraw();
    void inheritOverrides(KMovieClip& child);
    void applyLinkColors();
    bool formatImageCol(KImage& img);
    void restoreFormat(KImage& img);
    bool formatImageVisible(KImage& img);
    void formatLinkVisible();
    bool formatGroupFilterImg(KImage& img);
    void applyGroupFilters();
    void copyGroupFilters(const KMovieClip& parent);
    bool formatGroupPropertyImg(KImage& img);
    void formatGroupProperty();
    void applyImageOverrides(KImage& img, bool reused);
    void applyLinkOverrides(pf::gpu::DisplayObject& d);
    // Some link is scaled or hidden by name.
    bool hasLinkOverrides() const { return !scaleLink_.empty() || !visibleLink_.empty(); }
    static void setDisplayScale(pf::gpu::DisplayObject& d, double s, int p);
    // The merged skins' layer records for this frame, or the own ones.
    std::shared_ptr<pf::Array> mergedLayers(const std::shared_ptr<pf::Array>& own, std::vector<pf::Value>& libs);
    std::shared_ptr<pf::gpu::Texture> lookupTexture(const pf::Value& lib, const std::string& link) const;

    struct BindEffect {
        std::shared_ptr<KMovieClip> mc;
        std::shared_ptr<FollowTileX> ftx;
        pf::Value p;
        bool isP = false;
        bool measured = false;
        double tx = 0, ty = 0, srcW = 0;
    };
    // ----- what a frame step reads -----
    // Declared together so that stepping a clip touches few of its cache
    // lines: with a thousand clips on the clock the step waits on memory
    // more than it computes. The block runs from `mcObj_` to `scaleLink_`
    // (a parent asks for that range of its nested clips ahead of a step).
    pf::Value mcObj_ = pf::Value::null();
    pf::Value mcLabelObj_ = pf::Value::null();
    std::shared_ptr<pf::Array> frameLayer_;
    pf::Value currFrameObj_;
    pf::Value scriptObj2_;
    pf::Value aroundSound_;
    pf::Value frameInfo_;
    pf::Value currArea_ = pf::Value::null();
    std::vector<Slot> layerObj_;
    std::vector<pf::Value> parentCFOObj_;
    // Per layer: the library the layer's element came from (a merged skin's).
    std::vector<pf::Value> layerLib_;
    std::vector<pf::Value> mergeV_;
    std::vector<pf::Value> mergeLibV_;
    // Read by every changed layer: the symbol's mask table, the library's
    // opaque-picture group.
    pf::Value maskObj_;
    pf::Value jpgGroup_;
    std::shared_ptr<pf::gpu::DisplayObject> parentMask_;
    // Effect clips of this clip that play by its frame pass.
    std::vector<std::weak_ptr<KMovieClip>> effectClips_;
    std::vector<BindEffect> bindEffectArr_;
    std::optional<std::string> currPlayLabel_;
    std::optional<std::string> eLabel_;
    double parentAdvanceTime_ = kCleared;
    double parentPlayTime_ = kCleared;
    double pTime_ = 0;
    double residue_ = 0;
    double loopNum_ = std::numeric_limits<double>::quiet_NaN();
    double color_ = 0xFFFFFF;
    int currFrame_ = -1;
    int totalFrame_ = 0;
    int symbolFrameTime_ = 0;
    int frameTime_ = 1;
    int beginFrame_ = 0;
    int endFrame_ = -1;
    int skipNum_ = 0;
    int depth_ = -1;
    int parentMaskI_ = 0;
    int parentMaskSlot_ = -1;
    bool isPlay_ = false;
    bool isPlayPower_ = false;
    bool isStop_ = false;
    bool reverse_ = false;
    bool pause_ = false;
    bool isLoopStop_ = false;
    bool isGoto_ = false;
    bool isCompleting_ = false;  // the completion's listeners or end label run
    bool isFirstPlay_ = false;
    bool isSyncParentFrame_ = false;
    bool isParentPlaying_ = false;
    bool isInitEvent_ = false;
    bool isGetWorkering_ = false;
    bool onClock_ = false;
    bool isDispose_ = false;
    bool isModifyWH_ = true;
    bool isPlaySound_ = true;
    bool isInSkeleton_ = false;
    bool setBlendMode_ = true;
    bool isAutoSetFilters_ = false;
    bool isFXMask_ = false;
    // Some image override (link colours, hidden links, group filters or
    // properties) was ever set on or handed to this clip; until then an
    // image of a changed layer takes only the clip's tint.
    bool imageOverrides_ = false;
    // Links relinked, scaled or hidden by name.
    std::map<std::string, LinkRule> replaceLinkCatch_;
    std::set<std::string> visibleLink_;
    std::map<std::string, ScaleRule> scaleLink_;

    pf::Value srcLabelObj_ = pf::Value::null();
    std::shared_ptr<std::vector<ColorRule>> imgLinkNameColor_;
    std::map<std::string, pf::Value> imgLinkColorCatch_;
    std::map<const KImage*, SavedFormat> srcFromatCatch_;
    std::map<std::string, GroupProperty> imgGroupPropertyCatch_;
    std::map<std::string, GroupFilter> imgGroupFilterCatch_;
    std::set<const KImage*> filterImgCatch_;
    std::shared_ptr<std::vector<std::string>> hiddenImgV_;
    std::shared_ptr<std::vector<std::string>> hiddenImgLV_;
    std::set<const KImage*> formatImgVisibleCatch_;

    // ----- effects -----
    struct FollowEffect {
        std::weak_ptr<KMovieClip> mc;
        pf::Value p;
    };
    struct Kept {
        pf::Value p;
        std::shared_ptr<KMovieClip> mc;
    };
    void effectPass(std::vector<KMovieClip*>& stepped);
    std::shared_ptr<KMovieClip> createEffect(const pf::Value& lib, const pf::Value& e, const pf::Value& p);
    void setEffectProperty(const pf::Value& p, const std::shared_ptr<KMovieClip>& clip);
    void delayDisposeEffect(const std::weak_ptr<KMovieClip>& clip, const pf::Value& p);
    void endWithLabel(const std::shared_ptr<KMovieClip>& clip, bool finFirst);
    void disposeBind(std::size_t i);
    bool checkEffectP(const KMovieClip& effect, const pf::Value& p) const;
    pf::Value globalColor(const pf::Value& lib);
    void effectAreaRelay(KMovieClip& from);
    Kept* findKept(const pf::Value& p);
    void framePeo(std::vector<KMovieClip*>& stepped);
    void framePeo2();
    // The frame's displacement entries (`frameInfo.meo`): the scene's ripple.
    void frameMeo();
    // The list of the shown frame in one of `frameInfo`'s per-frame tables.
    std::shared_ptr<pf::Array> frameInfoList(std::string_view table) const;
    // The object entries of that table's list for the shown frame, last first.
    std::vector<pf::Value> frameEntries(std::string_view table) const;
    pf::gpu::Matrix ownMatrix() const;
    std::weak_ptr<pf::gpu::DisplayObject> weakSelf() { return sharedFromThis(); }
    // An effect clip listens once for its pass end and relays areas once.
    bool listensComplete_ = false;
    bool relaysAreas_ = false;

    bool isInEffectMC_ = true;
    std::shared_ptr<pf::Object> aliasEffectLib_;
    std::shared_ptr<pf::Object> hiddenEffect_;
    std::map<std::string, pf::Value> aliasEffectProperty_;
    std::map<std::string, std::weak_ptr<KMovieClip>> cEffectObj_;
    std::set<std::string> labelCNameCatch_;
    std::vector<Kept> flD_;
    std::vector<std::pair<pf::Value, double>> rcD_;
    std::vector<std::pair<pf::Value, double>> ded_;
    std::vector<FollowEffect> followArr_;
    std::vector<std::shared_ptr<FollowTileX>> ftxCatch_;

    // ----- areas and moving particles -----
    struct AreaChild {
        pf::Value area;
        std::shared_ptr<pf::gpu::DisplayObject> kcs;
    };
    std::vector<AreaChild> aoCatch_;
    bool hasAreaTable_ = false;
    std::vector<pf::Value> movePeoCatch_;
    std::string kpTmpName_;
    double delayMovePeoX_ = std::numeric_limits<double>::quiet_NaN();
    double delayMovePeoY_ = std::numeric_limits<double>::quiet_NaN();
    double parentCreatTime_ = std::numeric_limits<double>::quiet_NaN();
    std::map<std::string, std::weak_ptr<KParticle>> splitParentCatch_;
    std::vector<std::weak_ptr<KParticle>> followPeo_;
    void scheduleMoveFlush(double& mark);
    void disposeAreaChildren();

    bool registeredTurnStage_ = false;
};
