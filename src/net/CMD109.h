#pragma once
// CMD109: the command object of command 109 (phone binding: the code
// request and the binding), fixed to its number.
#include <memory>

#include "net/Net_SocketCMD.h"

class CMD109 : public Net_SocketCMD {
public:
    explicit CMD109(std::shared_ptr<MgsSocket> channel = nullptr);
};
