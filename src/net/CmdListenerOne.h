#pragma once
// CmdListenerOne: one owner's listeners on the command channel, at most one
// per command number, all released with one destroyF. The player service
// keeps its push listeners here.
#include <map>
#include <memory>

#include "platform/dyn/Value.h"

class MgsSocket;
class Net_SocketCMD;

class CmdListenerOne {
public:
    // The channel given, else the singleton.
    explicit CmdListenerOne(std::shared_ptr<MgsSocket> channel = nullptr);
    // Releases whatever destroyF has not.
    ~CmdListenerOne();
    CmdListenerOne(const CmdListenerOne&) = delete;
    CmdListenerOne& operator=(const CmdListenerOne&) = delete;

    // Listens to `cmd` with `fun` (a function or an object answering
    // runWith); an earlier listener of this owner for the number goes first.
    void listenF(int cmd, const pf::Value& fun, bool once = false);
    void removeF(int cmd);
    void destroyF();

    bool listens(int cmd) const { return Dic_CMD.contains(cmd); }

private:
    std::shared_ptr<MgsSocket> socket_;
    std::map<int, std::shared_ptr<Net_SocketCMD>> Dic_CMD;
};
