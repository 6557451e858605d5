#pragma once
// PlaySound: the engine's one sound mixer, static operations over static
// state. Every engine sound passes through it: frame sounds of movie clips
// (from their library's sound bytes, decoded once and cached by the bytes'
// identity), sounds played by name, voices, ambient sounds, script sounds.
//
// It keeps a record of every channel it started, newest last; a play type
// decides how a request relates to what already plays (0: always anew,
// 1: one channel per sound, 2: like 0 but following its group's scale,
// 3: one sound per group, cross-faded, the group "bg" repeating its music,
// 4: hard replace). Volumes are scaled by named groups, with an extra factor
// on "bg", and every applied volume is 0 while the engine's sound switch
// (Util::isPlaySound) is off.
//
// End points, fades and glides are positions inside the sound (the
// channel's own play position, so a paused channel holds its fade), worked
// by a 10 ms runtime timer that runs only while some record needs it; the
// rule against repeats reads the runtime's clock. Under a virtual clock all
// of it is exact.
//
// The channels it returns are KSoundChannel handles that stay valid for the
// whole playback: pausing and resuming keep them, their position and their
// loops, and a repeating "bg" music plays on in the handle first returned.
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/media/KSoundChannel.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"
#include "platform/runtime/Runtime.h"

namespace pf {
class ByteArray;
}
namespace pf::audio {
class Sound;
}

class PlaySound {
public:
    PlaySound() = delete;

    using Channel = std::shared_ptr<KSoundChannel>;
    using SoundPtr = std::shared_ptr<pf::audio::Sound>;
    using Bytes = std::shared_ptr<pf::ByteArray>;
    using Group = std::optional<std::string>;
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

    // The repeat rule: a request for a sound started less than this long ago
    // (runtime ms) gets the playing channel.
    static constexpr double kRepeatMs = 50;
    // The work of fades, glides and end points runs this often (runtime ms).
    static constexpr double kTickMs = 10;
    // The cross-fade of type 3, and its glide when the request gives no fade-in.
    static constexpr double kCrossFadeMs = 1000;
    static constexpr const char* kBgGroup = "bg";

    // One channel the mixer started and has not dropped. A number field that
    // is NaN is not armed.
    struct Record {
        Channel sc;
        SoundPtr s;
        int type = 0;
        double time = 0;  // the runtime's clock at the start
        double volume = 1;  // requested, before the group scale
        double cv = 0;      // the current volume, group scale included
        double startTime = 0;
        pf::Fn finRet;
        pf::ValueList finArgas;
        Group group;
        double endTime = NaN;
        double eIn = NaN;
        double _eOut = NaN;
        double eOut = NaN;
        bool isPause = false;
        // group-scale glide
        bool hasScaleGlide = false;
        double mv = 0, srcV = 0, mStartTime = 0, mEndTime = 0, mAllTime = 0;
        // volume glide
        bool hasVolumeGlide = false;
        double tv = 0, stv = 0, sEnd = 0, mEnd = 0;
    };
    struct Alias {
        std::string soundName;
        std::string libName;
        double volume = 1;
    };

    static Channel play(const Bytes& bytes, double position = 0, int type = 0, double volume = 1,
                        const Group& group = std::nullopt, double startTime = NaN, double endTime = NaN,
                        double eIn = NaN, double eOut = NaN, pf::Fn finRet = {}, pf::ValueList finArgas = {});
    static Channel playSound(const SoundPtr& sound, int type = 0, double position = 0, double volume = 1,
                             const Group& group = std::nullopt, double startTime = NaN, double endTime = NaN,
                             double eIn = NaN, double eOut = NaN, pf::Fn finRet = {}, pf::ValueList finArgas = {},
                             int loopNum = 0);
    // The sound decoded from these very bytes (decoded on first use); null
    // when they do not decode.
    static SoundPtr getSoundByByteArray(const Bytes& bytes);
    static void disposeSound(const Bytes& bytes);
    static double stop(const Bytes& bytes);
    // Stops every channel of the sound, calling their completion functions;
    // the position at which the oldest stopped (0 for none).
    static double stopSound(const SoundPtr& sound);
    // Stops the channel; its record, without its completion function.
    static std::shared_ptr<Record> stopSoundChannel(const Channel& channel);
    static void stopAll();
    static void flushAll();
    static void pauseAll();
    static void startAll();
    static void pauseGroup(const std::string& group);
    static void startGroup(const std::string& group);
    static void outGroup(const std::string& group, double time = kCrossFadeMs);
    // Fading everything out has no meaning of its own here; kept for callers.
    static void outAll() {}
    static void soundOut(const Channel& channel, double time);
    static void cancelOut(const Channel& channel);
    static void soundModify(const Channel& channel, double volume, double time);
    static void modifyVolumeScaleByGroup(const std::string& group, double scale, double time = NaN);
    static void bgSoundScale(double value);
    static void registerSound(const std::string& key, const std::string& soundName, const std::string& libName,
                              double volume = 1);
    static void init();
    static void dispose();

    // Plugs the mixer into the engine's sound lookup and play-by-name
    // (Util::soundMixer); the engine's start-up calls it.
    static void install();
    // Sounds and channels as the engine's dynamic values; one value per
    // channel. The unwrapping answers null for any other value.
    static pf::Value valueOf(const SoundPtr& sound);
    static pf::Value valueOf(const Channel& channel);
    static SoundPtr soundOf(const pf::Value& value);
    static Channel channelOf(const pf::Value& value);

    // The tick of checkTimer.
    static void positionTimerHandler();
    static bool isTimerRunning() { return timerRuntime_ != nullptr; }
    // The scale a record's volume is multiplied by.
    static double groupScale(const Group& group);

    static inline std::vector<std::shared_ptr<Record>> PlayingV;
    static inline std::optional<std::unordered_map<std::string, Alias>> aliasSoundObj;
    static inline std::optional<std::unordered_map<std::string, double>> groupVolumeScale;
    static inline double _bgSoundScale = 1;
    static inline double srcBgSoundNum = 1;
    static inline bool isClearByteArray = false;
    static inline bool isPauseAll = false;

private:
    struct Cached {
        std::weak_ptr<pf::ByteArray> bytes;
        SoundPtr sound;
    };
    static inline std::unordered_map<const pf::ByteArray*, Cached> SoundBaCatch;

    static std::shared_ptr<Record> newestOf(const SoundPtr& sound);
    static std::shared_ptr<Record> newestWith(const Channel& channel);
    static std::shared_ptr<Record> drop(const Channel& channel);
    static bool isListed(const std::shared_ptr<Record>& record);
    static std::vector<std::shared_ptr<Record>> groupRecords(const std::string& group);
    static void applyVolume(Record& record, double volume);
    static void onComplete(const Channel& channel);
    static void callFinish(const Record& record, const char* errorPrefix);
    static void startTimer();
    static void stopTimer();
    static void installSwitchHook();

    static inline pf::Runtime* timerRuntime_ = nullptr;
    static inline pf::TimerId timerId_{};
};
