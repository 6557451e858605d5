#pragma once
// TcpFrameReader: reassembles the length-prefixed frames that the game
// server writes on a TCP stream, however the stream splits or joins them.
//
// A frame is taken while more than its 4-byte length remains and the whole
// frame has arrived. A length of 0 or less (or above kMaxFrameBytes, far
// beyond any command, so a broken stream cannot make the reader hoard
// memory) empties the buffer: what follows it cannot be trusted. A frame
// shorter than its command number is skipped with a debug line, and reading
// goes on.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "net/CmdFrame.h"

class TcpFrameReader {
public:
    static constexpr std::size_t kMaxFrameBytes = 16u << 20;

    void append(std::span<const std::uint8_t> chunk);
    // The next whole frame, taken out of the buffer; none when more bytes
    // are needed (or the buffer was emptied for a broken length).
    std::optional<CmdFrame::Received> next();
    void clear() { buffer_.clear(); }
    std::size_t buffered() const { return buffer_.size(); }

private:
    std::vector<std::uint8_t> buffer_;
};
