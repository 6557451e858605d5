#pragma once
// Frame scripts as the engine runs them, for a test: the script language
// fresh (no compiled texts kept from an earlier test), the frame-script
// bridge installed, and fresh global variables holding a "log" array that
// the scripts push their trail into. A fixture calls start() in its SetUp
// and stop() in its TearDown, each where its own fixture's order needs it.
#include <string>

#include "engine/movie/ExecKScript.h"
#include "platform/dyn/Array.h"
#include "script/FrameScriptBridge.h"
#include "script/Script.h"

namespace pf::test {

struct FrameScripts {
    static void start() {
        parser::Script::resetCaches();
        parser::Script::init(Value());
        FrameScriptBridge::install();
        ExecKScript::setGobj(Value::null());
        clearTrail();
    }
    // Ends every host (and the instances they made) and takes the bridge out.
    static void stop() {
        ExecKScript::disposeAll();
        FrameScriptBridge::uninstall();
    }
    // The scripts' trail, its entries joined by commas.
    static std::string trail() {
        const auto log = ExecKScript::gobj().get("log").asArray();
        return log ? log->join(",") : std::string();
    }
    static void clearTrail() { ExecKScript::gobj().set("log", Value::array()); }
};

}  // namespace pf::test
