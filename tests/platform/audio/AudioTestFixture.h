#pragma once
// A headless runtime on the virtual clock, so sounds play on SDL's dummy
// audio driver and their time is stepped by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SoundBytes.h"
#include "platform/audio/Sound.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"

namespace pf::audio {

class AudioTestFixture : public ::testing::Test {
protected:
    AudioTestFixture() { runtime.setHeadless(true); }

    std::shared_ptr<Sound> wav(int durationMs) {
        std::string error;
        auto sound = Sound::decode(test::SoundBytes::wav(durationMs), runtime, &error);
        if (!sound) ADD_FAILURE() << "a test WAV does not decode: " << error;
        return sound;
    }

    // Frames of 1000 / 30 ms.
    static constexpr double kFrameMs = Runtime::kFrameIntervalMs;

    Runtime runtime{std::make_shared<VirtualClock>()};
};

}  // namespace pf::audio
