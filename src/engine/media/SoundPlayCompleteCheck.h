#pragma once
// SoundPlayCompleteCheck: calls a function once when a sound channel has
// played to its end or a time-out of engine time has passed, whichever
// comes first. A channel that is stopped rather than played out never
// completes, so for it the time-out ends the watch. Static operations over
// static state; the engine's stage turn disposes every watch.
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>

#include "engine/media/KSoundChannel.h"
#include "platform/dyn/Fn.h"

class SoundPlayCompleteCheck {
public:
    SoundPlayCompleteCheck() = delete;

    using Channel = std::shared_ptr<KSoundChannel>;
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    static constexpr double kDefaultTimeoutMs = 1000;

    struct Watch {
        pf::Fn fin;
        double timeoutID = NaN;  // the engine time-out, NaN for none
        int listener = 0;        // our completion listener on the channel
    };

    // A timeout of NaN watches for the completion alone. A second watch of
    // a channel replaces the first, time-out included.
    static void check(const Channel& channel, pf::Fn fin, double timeout = kDefaultTimeoutMs);
    // Ends the watch without calling its function.
    static std::optional<Watch> stopCheck(const Channel& channel);
    static void remove(const pf::Fn& fin);
    static void dispose();

    static bool isWatching(const Channel& channel);
    static bool hasTable() { return scCatch.has_value(); }

private:
    struct Entry {
        Channel channel;
        Watch watch;
    };
    static void finish(const Channel& channel);

    static inline std::optional<std::unordered_map<const KSoundChannel*, Entry>> scCatch;
};
