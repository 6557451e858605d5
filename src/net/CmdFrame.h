#pragma once
// CmdFrame: the command frames of the game server's protocol, written and
// read in one place for both command sockets. All integers are big-endian.
//
//   to the server    [int32 length of the rest]  int32 sequence value,
//                    uint16 command number, body
//   from the server  [int32 length of the rest]  uint16 command number, body
//
// The length prefix is there on TCP streams only; a WebSocket message is
// one frame without it. Over TCP the frames from the server are reassembled
// by TcpFrameReader.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/dyn/ByteArray.h"

class CmdFrame {
public:
    CmdFrame() = delete;

    static constexpr std::size_t kLengthBytes = 4;
    static constexpr std::size_t kSequenceBytes = 4;
    static constexpr std::size_t kCommandBytes = 2;

    struct Received {
        int cmd = 0;
        std::vector<std::uint8_t> body;
    };

    // A frame to the server; `body` may be null. Only the low 16 bits of
    // the number travel.
    static std::shared_ptr<pf::ByteArray> toServer(bool lengthPrefix, std::int32_t sequence, unsigned cmd,
                                                   const pf::ByteArray* body);
    // A WebSocket message from the server; none when it is shorter than its
    // command number.
    static std::optional<Received> fromServer(std::span<const std::uint8_t> message);
};
