#pragma once
// The engine with a headless GPU runtime and test clips of known colours
// (ten pictures a second, 32 × 16 pixels) written into app storage.
#include <string>
#include <vector>

#include "../foundation/EngineGpuFixture.h"

class VideoFixture : public EngineGpuFixture {
public:
    static constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

protected:
    void SetUp() override;
    void TearDown() override;
    // A clip of these colours (red, green, blue, white by default); its path.
    std::string clip(const std::string& name, std::vector<std::uint32_t> colours = {kRed, kGreen, kBlue, kWhite},
                     int width = 32, int height = 16);
    // A listener that appends the event's type to `events`.
    void listen(pf::gpu::EventDispatcher& target, std::initializer_list<std::string_view> types);

    std::vector<std::string> events;
};
