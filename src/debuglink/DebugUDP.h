#pragma once
// DebugUDP: the debug agent, made on first use. Its command table
// `commends` maps a command name to {fun (parameter, peerName), desc,
// parameter, parameterArr, checkParameter}; `Util::execCommand` runs an
// entry's `fun` with the words after the name as one text. The commands:
//   testclass              Util::test with the parameter (suggestions:
//                          Util::testParameterArr)
//   memorydebug            logs and answers the live clip count, the
//                          timeout count and the stage-turn registry's length
//   imglevel N             the engine's image level
//   autoskipmovieclip B    the clips' frame skipping, kept in "config"
//   runscript NAME ARGS    calls the global script function NAME with ARGS
//   syncserverurl D [C]    stores "downloadURL" D and "clientURL" C (D when
//                          absent) and takes the new client list
//   showclientdebugwindow  the engine's log viewer
//   showlog                answers the kept log and forwards later lines
//                          to the peer (Util::udpSend)
//   logout                 the per-user store leaves the user, then Util::exit
//   模拟纹理丢失            drops the GPU context: every texture restores
//   showdebugarea          the game sprites' debug drawing on ("显示成功")
// "runscript" and "syncserverurl" change what code runs and where the app
// connects: they run only while DebugLinkSettings::debugCommands is on, and
// every use (run or refused) goes to the app's log.
//
// The agent has no network listener: commands come only through
// Util::execCommand.
#include <string>
#include <string_view>

#include "platform/dyn/Value.h"

class DebugUDP {
public:
    // The game sprite class whose static `isDebugArea` "showdebugarea" sets.
    static constexpr std::string_view kGameSpriteClass = "com.lumet.radar.game.KGameSprite";

    static DebugUDP& getInstance();
    static DebugUDP* instance();
    // Forgets the agent and the log listener it registered.
    static void dispose();

    ~DebugUDP();
    DebugUDP(const DebugUDP&) = delete;
    DebugUDP& operator=(const DebugUDP&) = delete;

    pf::Value commends = pf::Value::object();

private:
    DebugUDP();
    template <class F>
    void addCommend(std::string_view name, std::string_view desc, std::string_view parameter, F fun);
    // Whether a command that changes code or servers may run; logs the use.
    static bool allowed(std::string_view name, const std::string& parameter);
    pf::Value showLog(const pf::Value& peerName);

    int appendLogId_ = 0;
    pf::Value logPeer_ = pf::Value::null();
};
