#pragma once
// TcpFrameReader: reassembles the length-prefixed frames that the game
// server writes on a TCP stream, however the stream splits or joins them.
//
// A frame is taken while more than its 4-byte length remains and the whole
// frame has arrived. A length of 0 or less (or above kMaxFrameBytes, far
// beyond any command, so a broken stream cannot make the reader hoard
// memory) empties the buffer and marks the stream broken: nothing that
// follows can be framed again, so the owner closes the connection at once
// rather than wait for a reply that cannot come. A frame shorter than its
// command number is skipped with a debug line, and reading goes on.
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
    // A new stream: no bytes, not broken.
    void clear() {
        buffer_.clear();
        broken_ = false;
    }
    std::size_t buffered() const { return buffer_.size(); }
    // A broken length was met since the last clear(). The reader itself goes
    // on with whatever is appended next; the owner should not give it more.
    bool broken() const { return broken_; }

private:
    std::vector<std::uint8_t> buffer_;
    bool broken_ = false;
};
