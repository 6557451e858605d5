#pragma once
// KGameMovieClip: the engine clip the app and the game layer make to show
// one symbol of a library. It is a plain KMovieClip unless the symbol is a
// skeleton entry (`aliasObj`): then it stays an empty clip whose only
// child is the skeleton player `kcs`, and playback, labels, areas, time
// scale, size and events go to the player.
//
// Symbol choice: with skeleton entries, no name means "root", or the first
// entry when the library's symbols have no "root"; a name found among the
// skeleton entries always gives the skeleton.
//
// Event throttle (dispatchEvent): "eventDie" always passes; "kenterFrame"
// is dropped when the last one passed at most dispatchInterval ms ago at
// the same frame; any other type without data is dropped when one of that
// type passed at most dispatchInterval ms ago (a send with data always
// passes and still counts). With a player, dispatchEventWith goes to the
// player unthrottled; the player's own events reach this clip's listeners.
//
// A library name that is not loaded, or a skeleton that cannot be built,
// leaves the clip without a symbol (mcObj null) after logging.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/movie/KMovieClip.h"
#include "engine/movie/KMovieClipSkeleton.h"

class KGameMovieClip : public KMovieClip {
public:
    static constexpr int dispatchInterval = 5;

    static std::shared_ptr<KGameMovieClip> create(const pf::Value& libObj, const std::string& mcName = {},
                                                  double scale = 1, const Options& options = {});
    explicit KGameMovieClip(const Options& options = {}) : KMovieClip(options) {}
    ~KGameMovieClip() override;

    std::shared_ptr<KMovieClipSkeleton> kcs;

    void isInEffectMC(bool value);
    bool isInEffectMC() const { return kcs ? kcs->isInEffectMC : KMovieClip::isInEffectMC(); }

    // A new body takes the old one's relinked displays (link name to its
    // replacement link and library) and hidden links, and its effect-library
    // aliases when it has none of its own.
    void takeLinkOverrides(const KMovieClip& old);
    void takeAliasEffects(const KMovieClip& old);

    // ----- events -----
    void dispatchEvent(const std::shared_ptr<pf::gpu::Event>& event) override;
    void dispatchEventWith(std::string_view type, bool bubbles = false, pf::Value data = {}) override;

    // ----- forwarded to the player when there is one -----
    void timeScale(double num) override;
    double timeScale() const override;
    using KMovieClip::getCurrArea;
    const pf::Value& getCurrArea() const override;
    bool getIsExistLabel(const std::string& label) const override;
    double width() override;
    double height() override;
    pf::Value getLabelObj(const std::string& label) const override;
    pf::Value getLabels() const override;
    std::optional<std::string> getCurrLabel() const override;
    pf::Value getCurrLabelObj() const override;
    int totalFrame() const override;
    bool isPlay() const override;
    int currentFrame() const override;
    void play() override;
    void stop(bool isStopChild = true) override;
    void gotoAndStop(int frame, bool isStopChild = true) override;
    pf::Value gotoAndPlayLabel(const std::string& label, std::optional<bool> isPlayToEnd = std::nullopt,
                               bool reverse = false) override;
    pf::Value gotoAndStopLabel(const std::string& label, bool isStopChild = true) override;

    std::string_view className() const override { return "KGameMovieClip"; }

protected:
    // A library given by name, looked up among the loaded ones (logged when missing).
    static pf::Value resolveLibrary(const pf::Value& libObj);
    // What create does to a clip made by a subclass's own factory (the
    // game sprite's): the skeleton hand-over or the plain binding.
    static void build(const std::shared_ptr<KGameMovieClip>& clip, const pf::Value& libObj, const std::string& mcName,
                      double scale, const Options& options);
    // The idle label; the game sprite reads and changes it.
    std::string daiji = "待机";

private:
    friend class KMovieClipSkeleton;
    // The player's events, to this clip's own listeners.
    void deliver(const std::shared_ptr<pf::gpu::Event>& event) { EventDispatcher::dispatchEvent(event); }
    void onPlayerEnterFrame();

    pf::gpu::EventListenerId enterFrameId_{};
    std::map<std::string, double, std::less<>> pec_;
    struct EnterFrameSend {
        double t;
        int fi;
    };
    std::optional<EnterFrameSend> enterFramePec_;
};
