#pragma once
// Where a stream client's connection stands: TcpSocket and WebSocketClient
// both report it as their State.
#include <cstdint>

namespace pf::net {

enum class ConnectionState : std::uint8_t { Closed, Connecting, Open, Closing };

}  // namespace pf::net
