#pragma once
// PlayerClips: the classic library symbols of the lesson player's bar,
// drawn in code, with the named children the bar's controller looks for.
//
//   __MC_PlayCon       the bar, registered at its bottom centre: the text
//                      "tx_time", the seek bar "_进度条" (kProgressFrames
//                      frames drawing the filled part; its first child is
//                      the track, kTrackWidth long) and the buttons
//                      "btn_play" and "btn_暂停" (two-frame clips)
//   __MC_PlayCon_Back  the back button (a two-frame clip)
//   __MC_PlayCon_Re    the skip button (a two-frame clip)
#include <memory>
#include <string_view>

#include "platform/dyn/Value.h"

namespace pf {
class ModuleClasses;
}
namespace pf::classic {
class DisplayObject;
}

class PlayerClips {
public:
    PlayerClips() = delete;

    static constexpr std::string_view kBar = "__MC_PlayCon";
    static constexpr std::string_view kBack = "__MC_PlayCon_Back";
    static constexpr std::string_view kSkip = "__MC_PlayCon_Re";
    static constexpr int kProgressFrames = 100;
    static constexpr double kTrackWidth = 800;

    // A new clip of that name; null for another name.
    static std::shared_ptr<pf::classic::DisplayObject> make(std::string_view name);
    // Registers the three under their names.
    static void registerClasses(pf::ModuleClasses& module);
};
