#pragma once
// The engine's sound mixer on a headless runtime (SDL's dummy audio driver)
// and the virtual clock: sounds are WAV bytes made in the test, time moves by
// whole frames, and the mixer's tick and the engine time-outs run in them.
#include <memory>

#include "../foundation/EngineFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/media/PlaySound.h"
#include "engine/media/SoundPlayCompleteCheck.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundBytes.h"
#include "platform/dyn/ByteArray.h"

class MixerFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        runtime.setHeadless(true);
        KSetTimeout::dispose();
    }
    void TearDown() override {
        resetMixer();
        EngineFixture::TearDown();
    }

public:
    // The mixer's state back to its start, for every fixture that plays.
    static void resetMixer() {
        SoundPlayCompleteCheck::dispose();
        PlaySound::dispose();
        PlaySound::groupVolumeScale.reset();
        PlaySound::aliasSoundObj.reset();
        PlaySound::_bgSoundScale = 1;
        PlaySound::srcBgSoundNum = 1;
        PlaySound::isPauseAll = false;
        KSetTimeout::dispose();
        Util::onPlaySoundChanged = nullptr;
    }

protected:

    static std::shared_ptr<pf::ByteArray> bytes(int ms) {
        return std::make_shared<pf::ByteArray>(pf::test::SoundBytes::wav(ms));
    }
    PlaySound::SoundPtr sound(int ms) { return PlaySound::getSoundByByteArray(bytes(ms)); }
    // One frame of the runtime, then the animation clock's step that drives
    // the engine time-outs.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            step();
            KSetTimeout::getInstance().advanceTime(pf::Runtime::kFrameIntervalMs / 1000);
        }
    }
    static bool listed(const PlaySound::Channel& c) {
        for (const auto& r : PlaySound::PlayingV)
            if (r->sc == c) return true;
        return false;
    }
    pf::Fn counter(int& count) {
        return pf::Fn::make([&count] { ++count; });
    }
};
