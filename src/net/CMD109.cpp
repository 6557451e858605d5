// Command 109's object.
#include "net/CMD109.h"

CMD109::CMD109(std::shared_ptr<MgsSocket> channel) : Net_SocketCMD(109, std::move(channel), "CMD::CMD109") {}
