// The server link's part in the core's teardown and background handling,
// and its login store.
#include "net/NetCoreHooks.h"

#include <memory>

#include "core/CoreHooks.h"
#include "net/LoginStoreLSO.h"
#include "net/MgsSocket.h"
#include "net/NetMessageModel.h"
#include "net/PlayerMain.h"

void NetCoreHooks::install() {
    // The player service goes right after the channel it listens on.
    CoreHooks::destroySocket = [] {
        if (MgsSocket* channel = MgsSocket::existingInstance()) channel->destroyF();
        if (PlayerMain::hasPlayer()) PlayerMain::getPlayer().destroyF();
    };
    CoreHooks::destroyServerTable = [] {
        if (NetMessageModel::hasInstance()) NetMessageModel::getInstance().destroyF();
    };
    CoreHooks::holdServerCommands = [](bool hold) { MgsSocket::getInstance().pause(hold); };
    LoginStore::current = std::make_shared<LoginStoreLSO>();
}
