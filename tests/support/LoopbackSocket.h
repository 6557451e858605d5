#pragma once
// A TCP socket bound to a free port of the loopback address, for the test
// ports that stand in for a peer's state (closed, stalled, connected).
#include <netinet/in.h>
#include <sys/socket.h>

namespace pf::test {

// Returns the socket; `addr` holds the address it is bound to.
inline int boundLoopbackSocket(sockaddr_in& addr) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    return fd;
}

}  // namespace pf::test
