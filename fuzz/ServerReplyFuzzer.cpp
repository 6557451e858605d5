// Feeds arbitrary bytes to the game socket's receive path: as a TCP stream,
// cut into chunks and reassembled into frames whose bodies are read as
// tagged values, and as one WebSocket message whose body is JSON text (the
// readers MgsSocket and its command handlers use).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "net/CmdFrame.h"
#include "net/MyByteArray.h"
#include "net/TcpFrameReader.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/TextEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte sets the chunk size of the stream.
    const std::size_t chunk = std::size_t{data[0]} + 1;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    TcpFrameReader reader;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        reader.append(stream.subspan(at, std::min(chunk, stream.size() - at)));
        while (auto frame = reader.next()) {
            MyByteArray body(frame->cmd);
            body.readF(pf::ByteArray(std::move(frame->body)));
        }
    }
    if (auto message = CmdFrame::fromServer(stream)) {
        if (std::find(message->body.begin(), message->body.end(), 0) == message->body.end())
            (void)pf::Json::parseOrNull(pf::TextEncoding::utf8FromBytes(message->body));
    }
    return 0;
}
