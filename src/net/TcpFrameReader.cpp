// Frame reassembly on a byte stream.
#include "net/TcpFrameReader.h"

#include <string>

#include "net/NetTrace.h"

// Collects stream bytes in one buffer and cuts whole frames from its front. After each append(),
// next() has to be called until it gives nothing, since one chunk can complete several frames.
void TcpFrameReader::append(std::span<const std::uint8_t> chunk) { buffer_.insert(buffer_.end(), chunk.begin(), chunk.end()); }

std::optional<CmdFrame::Received> TcpFrameReader::next() {
    while (buffer_.size() > CmdFrame::kLengthBytes) {
        const auto* p = buffer_.data();
        // The length is big-endian: 00 00 01 02 gives 258. A first byte of 80 or more (hex) makes
        // it negative, which the next test refuses.
        const auto length = static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                                      (std::uint32_t{p[2]} << 8) | p[3]);
        if (length <= 0 || static_cast<std::size_t>(length) > kMaxFrameBytes) {
            buffer_.clear();
            broken_ = true;
            return std::nullopt;
        }
        const std::size_t total = CmdFrame::kLengthBytes + static_cast<std::size_t>(length);
        if (buffer_.size() < total) return std::nullopt;
        auto frame = CmdFrame::fromServer(std::span<const std::uint8_t>(buffer_).subspan(CmdFrame::kLengthBytes,
                                                                                     static_cast<std::size_t>(length)));
        // The span above points into the buffer, so the frame is parsed before its bytes are
        // erased.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(total));
        if (frame) return frame;
        NetTrace::line("收到不完整的指令，长度：" + std::to_string(length));
    }
    return std::nullopt;
}
