#pragma once
// Writes small video files for tests: pictures of one colour each, encoded
// losslessly (so a picture read back has exactly its colour), optionally
// with a sound track of a steady tone.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pf::test {

struct VideoClip {
    int width = 32;
    int height = 16;
    int framesPerSecond = 10;
    // One picture per entry, 0xRRGGBB.
    std::vector<std::uint32_t> colours;
    bool withSound = false;
};

// Writes the clip as a Matroska file; false (with the reason) on failure.
bool writeVideoClip(const std::filesystem::path& file, const VideoClip& clip, std::string* error = nullptr);

}  // namespace pf::test
