#pragma once
// KMovieClipSkeleton: plays one skeleton entry of a library (`aliasObj`)
// behind the movie play interface. The entry's labels name skeleton
// animations and frame ranges; while the skeleton animates smoothly, frames
// are counted with the entry's fixed step (`fps` seconds, 0.0416 when
// absent), and each frame shown runs the frame work: the label's areas of
// that frame ("area"), its effects, then "kenterFrame". Each end of an
// animation pass catches the counter up, sends "kframeComplete" and loops
// the label, plays the next label (when playing through all labels) or
// stays on the last frame (noLoop).
//
// A label may be asked for by its second name (`rname`): it plays the
// label's animation and range and reports the second name as the current
// label. Without a label list every animation but "empty" is a label
// without a frame range.
//
// Effect clips of a frame are placed in the player's parent (isInEffectMC)
// or beside the player (or beside its game clip); in both cases they play
// and are disposed when they complete. An effect made while the game clip
// has no container waits and is placed when the game clip gets one. The
// player disposes the effect clips it still owns when it is disposed.
//
// Make players with create(); a skeleton that cannot be built (no atlas,
// an unreadable description) throws std::runtime_error.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/movie/IMovieDisplay.h"
#include "engine/movie/KSkeletonAnimation.h"
#include "platform/dyn/Value.h"

class KMovieClip;
class KGameMovieClip;

class ExecKScript;
class KMovieClipSkeleton : public KSkeletonAnimation, public IMovieDisplay {
public:
    static constexpr double kDefaultFps = 0.0416;

    // Registers the class by its qualified name (Util::newMovieDisplay
    // makes players through it) and installs the asset manager's skeleton
    // atlas maker; once is enough.
    static void registerClass();
    // The atlas of an entry: its atlas text over its pages (name ->
    // texture value).
    static pf::Value makeSkeletonAtlas(const pf::Value& atlasText, const pf::Value& pages);

    static std::shared_ptr<KMovieClipSkeleton> create(const pf::Value& libObj, const std::string& mcName = {});
    KMovieClipSkeleton(std::shared_ptr<const pf::media::SkeletonData> data, pf::Value libObj, std::string mcName,
                       pf::Value mcObj);
    ~KMovieClipSkeleton() override;

    // ----- IMovieDisplay -----
    void play() override;
    void stop(bool isStopChild = true) override;
    pf::Value gotoAndPlayLabel(const std::string& label, std::optional<bool> loop = std::nullopt,
                               bool reverse = false) override;
    pf::Value gotoAndStopLabel(const std::string& label, bool isStopChild = true) override;
    void gotoAndPlay(int frame) override;
    void gotoAndStop(int frame, bool isStopChild = true) override;
    void nextFrame(bool isStop = true) override;
    void prevFrame() override;
    pf::Value getLabelObj(const std::string& label) const override;
    pf::Value getLabels() const override;
    std::optional<std::string> getCurrLabel() const override { return currLabel; }
    pf::Value getCurrLabelObj() const override { return currLabelObj; }
    const pf::Value& getCurrArea() const { return currArea; }
    int currentFrame() const override { return currFrame; }
    int totalFrame() const override;
    bool isPlay() const { return _isPlay; }
    std::string mcName() const override { return _mcName; }
    bool isSkipFrame() const { return _isSkipFrame; }
    void isSkipFrame(bool v) { _isSkipFrame = v; }
    const pf::Value& missionObj() const { return _missionObj; }
    void missionObj(const pf::Value& v) { _missionObj = v; }

    double width() override;
    double height() override;
    double xNum();
    double yNum();
    void setWidth(double v) override { DisplayObject::setWidth(v); }
    void setHeight(double v) override { DisplayObject::setHeight(v); }
    void setX(double v) override;
    void setY(double v) override;
    double x() const override { return DisplayObject::x(); }
    double y() const override { return DisplayObject::y(); }
    void scale(double v) override { DisplayObject::setScale(v); }
    double scale() const override { return DisplayObject::scaleX(); }
    void setScaleX(double v);
    void setName(std::string name) override { DisplayObject::setName(std::move(name)); }
    void direction(int num);
    int direction() const { return _direction; }
    void turnDirection(bool isForce = false) override;

    void formatProperty(KMovieClip& effectMC, const pf::Value& p);
    // Own listeners first, then (for events that do not bubble) those of
    // the game clip the player plays for.
    void dispatchEvent(const std::shared_ptr<pf::gpu::Event>& event) override;
    void dispatchEventWith(std::string_view type, bool bubbles = false, pf::Value data = {}) override;
    void advanceTime(double time) override;
    void dispose() override;

    // Places effect clips that waited for a container.
    void placeWaitingEffects();

    // ----- open fields -----
    pf::Value libObj;
    pf::Value mcObj;
    pf::Value kobj = pf::Value::object();
    // The frame-script host, made at construction when the entry has
    // scripts; disposed with the player.
    std::shared_ptr<ExecKScript> eck;
    pf::Value obj = pf::Value::object();
    std::optional<std::string> currLabel;
    bool isInEffectMC = false;
    bool isNoShowEffect = false;
    bool isLoop = true;
    pf::Value currArea = pf::Value::null();
    int labelFrameI = 0;

    std::string_view className() const override { return "KMovieClipSkeleton"; }

private:
    friend class KGameMovieClip;
    struct Placement;
    void init();
    std::optional<std::string> resolveAlias(const std::string& label);
    pf::Value stopAtLabel(const std::string& label, bool insidePlay);
    // The label holding frame, stopped or playing, then that frame.
    void jumpTo(int frame, bool andPlay);
    void frameWork();
    void onComplete(int track);
    void showEffects(const pf::Value& list);
    void place(const std::shared_ptr<KMovieClip>& mc, const pf::Value& p);
    void effectEnd(KMovieClip* mc);
    void buildLabelTable() const;
    void joinClock();
    void leaveClock();
    void send(std::string_view type, pf::Value data = {});
    pf::Value labelAt(int frame) const;
    double fps() const;

    std::string _mcName;
    bool _isSkipFrame = true;
    std::shared_ptr<pf::Array> labels;
    mutable pf::Value labelObj;
    mutable pf::Value rnameCatch = pf::Value::object();
    pf::Value _missionObj;
    int _direction = 1;
    bool _isPlay = false;
    bool isNoEvent = false;
    double playTime = 0;
    double addFrameTime = 0;
    int currFrame = 0;
    int currPlayI = 0;
    int startFrame = 0;
    int endFrame = 0;
    pf::Value currLabelObj = pf::Value::null();
    std::optional<std::string> currSrcLabel;
    bool isGotoAndPlay = false;
    bool currPlay = false;
    bool isStop = false;
    bool onClock_ = false;
    bool disposed_ = false;
    bool registered_ = false;
    // Effect clips by cName, the follow list, the one clip of each fl
    // record and the last creation time of records with reCreateTime.
    pf::Value cEffectObj = pf::Value::object();
    struct Follow {
        std::weak_ptr<KMovieClip> mc;
        pf::Value p;
    };
    std::vector<Follow> followArr;
    pf::Value flD = pf::Value::dictionary();
    pf::Value rcD = pf::Value::dictionary();
    // Every effect clip made and not yet ended; those waiting for a
    // container with their property record.
    std::vector<std::weak_ptr<KMovieClip>> owned_;
    std::vector<std::pair<std::shared_ptr<KMovieClip>, pf::Value>> waiting_;
    int completeId_ = 0;
    KGameMovieClip* relay_ = nullptr;
};
