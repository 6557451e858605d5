// Building frames to the server and splitting messages from it.
#include "net/CmdFrame.h"

std::shared_ptr<pf::ByteArray> CmdFrame::toServer(bool lengthPrefix, std::int32_t sequence, unsigned cmd,
                                                  const pf::ByteArray* body) {
    auto frame = std::make_shared<pf::ByteArray>();
    const std::size_t bodyLength = body ? body->length() : 0;
    // The length covers the sequence, the command and the body, but not its own four bytes. A null
    // body gives a frame that ends after the command.
    if (lengthPrefix) frame->writeInt(static_cast<std::int32_t>(kSequenceBytes + kCommandBytes + bodyLength));
    frame->writeInt(sequence);
    frame->writeShort(static_cast<std::int32_t>(cmd & 0xFFFFu));
    if (body) frame->writeBytes(body->span());
    return frame;
}

// A received message starts directly with the command, high byte first, so 00 65 is 101; any
// length prefix must already be removed. A message with nothing after the command gives an empty
// body.
std::optional<CmdFrame::Received> CmdFrame::fromServer(std::span<const std::uint8_t> message) {
    if (message.size() < kCommandBytes) return std::nullopt;
    Received r;
    r.cmd = static_cast<int>((std::uint32_t{message[0]} << 8) | message[1]);
    r.body.assign(message.begin() + kCommandBytes, message.end());
    return r;
}
