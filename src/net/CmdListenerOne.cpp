// One owner's command listeners.
#include "net/CmdListenerOne.h"

#include "net/MgsSocket.h"
#include "net/Net_SocketCMD.h"

// Binds at most one Net_SocketCMD per command number to a channel, and takes each out of the map
// before its destroyF runs, so code reached from that teardown no longer finds it listed.
CmdListenerOne::CmdListenerOne(std::shared_ptr<MgsSocket> channel)
    : socket_(channel ? std::move(channel) : MgsSocket::sharedInstance()) {}

CmdListenerOne::~CmdListenerOne() { destroyF(); }

void CmdListenerOne::listenF(int cmd, const pf::Value& fun, bool once) {
    removeF(cmd);
    auto command = std::make_shared<Net_SocketCMD>(cmd, socket_);
    command->funAddListener(fun, once);
    Dic_CMD[cmd] = std::move(command);
}

void CmdListenerOne::removeF(int cmd) {
    auto it = Dic_CMD.find(cmd);
    if (it == Dic_CMD.end()) return;
    auto command = std::move(it->second);
    Dic_CMD.erase(it);
    command->destroyF();
}

void CmdListenerOne::destroyF() {
    // The loop walks a local map, so a change to Dic_CMD during the teardown cannot invalidate it.
    auto commands = std::move(Dic_CMD);
    Dic_CMD.clear();
    for (auto& [cmd, command] : commands) command->destroyF();
}
