#pragma once
// ModuleClips: the classic clips of the main module's own library, which
// the alerts, toasts, the busy indicator, the loading view and the
// lost-context overlay are made from. Each is drawn in code: a rounded box
// with the named children its user looks for.
//
//   __MC_Alert                "t1" text, buttons "b1" and "b2" with "tx_name"
//   __MC_AlerForGet           "t1" text (a toast)
//   __LOADING_MC_Small        a small busy box
//   __Loading_Big_Back11      "tx_进度", "tx_tips" and the runner "_mc"
//   __Loading_TextureRecover  a full-stage veil with a notice
//   __MC_GonggaoAni           the announcement: a 12-frame movie whose "mc"
//                             (background "_back", text "tx") slides down
//                             from above the stage and holds
#include <string_view>

#include "platform/dyn/Value.h"

namespace pf {
class ModuleClasses;
}

class ModuleClips {
public:
    ModuleClips() = delete;

    static constexpr std::string_view kAlert = "__MC_Alert";
    static constexpr std::string_view kAlertForGet = "__MC_AlerForGet";
    static constexpr std::string_view kLoadingSmall = "__LOADING_MC_Small";
    static constexpr std::string_view kLoadingBack = "__Loading_Big_Back11";
    static constexpr std::string_view kTextureRecover = "__Loading_TextureRecover";
    static constexpr std::string_view kAnnouncement = "__MC_GonggaoAni";

    // A class value that makes a new clip of that name on each call.
    static pf::Value classValue(std::string_view name);
    // Registers them under their names.
    static void registerClasses(pf::ModuleClasses& module);
};
