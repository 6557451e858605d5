// The server link's part in the core's teardown and background handling.
#include "net/NetCoreHooks.h"

#include "core/CoreHooks.h"
#include "net/MgsSocket.h"
#include "net/NetMessageModel.h"

void NetCoreHooks::install() {
    CoreHooks::destroySocket = [] {
        if (MgsSocket* channel = MgsSocket::existingInstance()) channel->destroyF();
    };
    CoreHooks::destroyServerTable = [] {
        if (NetMessageModel::hasInstance()) NetMessageModel::getInstance().destroyF();
    };
    CoreHooks::holdServerCommands = [](bool hold) { MgsSocket::getInstance().pause(hold); };
}
