// Command 102's object.
#include "net/CMD102.h"

CMD102::CMD102(std::shared_ptr<MgsSocket> channel) : Net_SocketCMD(102, std::move(channel), "CMD::CMD102") {}
