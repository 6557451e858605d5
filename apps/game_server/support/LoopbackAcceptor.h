#pragma once
// How every test server listens: on 127.0.0.1 only, at a port the system
// picks, so that tests running side by side never meet.
#include <boost/asio/ip/tcp.hpp>

namespace pf::test {

class LoopbackAcceptor {
public:
    LoopbackAcceptor() = delete;

    // Opens, binds and listens; the port is the acceptor's local endpoint.
    // Throws on failure: a test server that cannot listen is a broken host.
    static void listen(boost::asio::ip::tcp::acceptor& acceptor) {
        const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), 0);
        acceptor.open(endpoint.protocol());
        acceptor.set_option(boost::asio::ip::tcp::acceptor::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen();
    }
};

}  // namespace pf::test
