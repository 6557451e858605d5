// DebugLinkHooks: the debug channel's part of the engine's seams.
#include "debuglink/DebugLinkHooks.h"

#include "debuglink/BlendModeDebug.h"
#include "debuglink/DebugLinkSettings.h"
#include "debuglink/DebugUDP.h"
#include "debuglink/DrawLogic.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/ExecKScript.h"

namespace DebugLinkHooks {

void install() {
    Util::startStrokeRecogniser = [] { DrawLogic::getInstance().start(); };
    Util::debugCommends = [] { return DebugUDP::getInstance().commends; };
    ExecKScript::blendModeDebug = [](const std::shared_ptr<pf::gpu::DisplayObject>& display,
                                     const std::shared_ptr<pf::gpu::DisplayObject>& input) {
        BlendModeDebug::debug(display, input);
    };
    Log::keepLines(DebugLinkSettings::debugCommands);
}

void uninstall() {
    Util::startStrokeRecogniser = nullptr;
    Util::debugCommends = nullptr;
    ExecKScript::blendModeDebug = nullptr;
    BlendModeDebug::disposeAll();
    DrawLogic::dispose();
    DebugUDP::dispose();
    Log::keepLines(false);
}

}  // namespace DebugLinkHooks
