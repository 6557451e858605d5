#pragma once
// A loopback port that refuses connections: bound, so no one else takes it
// while the test runs, but not listening, so a connect is answered with a
// reset at once.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "support/LoopbackSocket.h"

namespace pf::test {

class ClosedPort {
public:
    ClosedPort() {
        sockaddr_in addr;
        fd_ = boundLoopbackSocket(addr);
        port_ = ntohs(addr.sin_port);
    }
    ~ClosedPort() { ::close(fd_); }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    std::uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace pf::test
