#pragma once
// CMD102: the command object of command 102 (lesson start and step
// completion), fixed to its number.
#include <memory>

#include "net/Net_SocketCMD.h"

class CMD102 : public Net_SocketCMD {
public:
    explicit CMD102(std::shared_ptr<MgsSocket> channel = nullptr);
};
