#pragma once
// A loopback port where a TCP connect hangs: it listens with a backlog of
// zero and one connection already fills that backlog, so the kernel drops
// further connection requests and the client keeps waiting, as it would for
// a host that does not answer.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "support/LoopbackSocket.h"

namespace pf::test {

class StalledPort {
public:
    StalledPort() {
        sockaddr_in addr;
        listener_ = boundLoopbackSocket(addr);
        ::listen(listener_, 0);
        port_ = ntohs(addr.sin_port);
        filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(filler_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    ~StalledPort() {
        ::close(filler_);
        ::close(listener_);
    }
    StalledPort(const StalledPort&) = delete;
    StalledPort& operator=(const StalledPort&) = delete;

    std::uint16_t port() const { return port_; }

private:
    int listener_ = -1;
    int filler_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace pf::test
