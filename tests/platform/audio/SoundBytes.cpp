// Building WAV and MP3 bytes for the sound tests.
#include "SoundBytes.h"

#include <cmath>
#include <numbers>

namespace pf::test {

namespace {

// Writes the low byte first whatever the host's byte order, as WAV fields need; bits above the low
// 16 are dropped.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Low half first, so 44100 (0xAC44) goes out as 44 AC 00 00.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Reads exactly four characters, so a short tag needs padding, as in "fmt " with its trailing
// space.
void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::vector<std::uint8_t> SoundBytes::wav(int durationMs, int sampleRate) {
    constexpr double kToneHz = 440;
    constexpr double kAmplitude = 0.4 * 32767;
    // Multiplied in 64 bits, since rate times milliseconds outgrows an int within a minute; the
    // division truncates: 22050 * 250 / 1000 gives 5512.
    const auto samples = static_cast<std::uint32_t>(static_cast<std::int64_t>(sampleRate) * durationMs / 1000);
    const std::uint32_t dataBytes = samples * 2;

    std::vector<std::uint8_t> out;
    putTag(out, "RIFF");
    // Counts what follows this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
    // chunk's header.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, static_cast<std::uint32_t>(sampleRate));
    put32(out, static_cast<std::uint32_t>(sampleRate) * 2);
    put16(out, 2);   // block align
    put16(out, 16);  // bits per sample
    putTag(out, "data");
    put32(out, dataBytes);
    for (std::uint32_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const auto s = static_cast<std::int16_t>(std::lround(kAmplitude * std::sin(2 * std::numbers::pi * kToneHz * t)));
        put16(out, static_cast<std::uint16_t>(s));
    }
    return out;
}

std::vector<std::uint8_t> SoundBytes::silentMp3(int frames) {
    // Sync, MPEG-1, Layer III, no CRC; 128 kbit/s, 44.1 kHz, no padding; stereo.
    constexpr std::uint8_t kHeader[] = {0xFF, 0xFB, 0x90, 0x00};
    // 144 * 128000 / 44100 bytes per frame, header included.
    constexpr std::size_t kFrameBytes = 417;
    std::vector<std::uint8_t> out;
    out.reserve(kFrameBytes * static_cast<std::size_t>(frames));
    for (int f = 0; f < frames; ++f) {
        out.insert(out.end(), std::begin(kHeader), std::end(kHeader));
        // Zero-fills the frame's other 413 bytes, so the next header falls exactly where a decoder
        // looks for it.
        out.resize(out.size() + kFrameBytes - sizeof kHeader, 0);
    }
    return out;
}

}  // namespace pf::test
