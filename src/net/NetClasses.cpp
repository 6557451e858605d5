// The server link's classes reached by name.
#include "net/NetClasses.h"

#include "net/MgsSocket.h"
#include "net/MyErrorSend.h"
#include "net/MyH5View.h"
#include "net/MyStatisticManager.h"
#include "net/NetMessageModel.h"
#include "net/Net_HttpRequest.h"
#include "net/Net_SocketCMD.h"

void registerNetClasses(pf::ModuleClasses& module) {
    Net_SocketCMD::registerClass(module);
    Net_HttpRequest::registerClass(module);
    MgsSocket::registerClass(module);
    NetMessageModel::registerClass(module);
    MyH5View::registerClass(module);
    MyStatisticManager::registerClass(module);
    MyErrorSend::registerClass(module);
}
