#pragma once
// HallScreens: the screens and services the course map leads to that live
// in other parts of the app (the home screen and its music, the agreement,
// customer-service, pinyin and practice screens and the phone-binding
// popup; a lesson starts through LessonRoute). The main module's
// controller fills them when it starts; an empty entry is a step skipped.
#include <functional>
#include <memory>
#include <string>

#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObjectContainer;
}

struct HallScreens {
    // Each makes a new screen for the scene manager.
    static inline std::function<pf::Value()> home;
    static inline std::function<pf::Value(const pf::Value& onReturn)> licence;
    static inline std::function<pf::Value()> customer;
    static inline std::function<pf::Value()> pinyinWrite;
    static inline std::function<pf::Value()> pinyinCard;
    static inline std::function<pf::Value()> practice;
    // Opens the phone-binding popup on that sprite; `onEnd` frees the opener.
    static inline std::function<void(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite,
                                     const pf::Value& onEnd)>
        bindPhone;
    // The hall music: started when it is not playing, and stopped.
    static inline std::function<void()> checkBGM;
    static inline std::function<void()> stopBGM;
    // The website filing number shown on the hall overlay, by product.
    static inline std::function<std::string(const std::string& product)> filingNumber;

    static void clear() {
        home = nullptr;
        licence = nullptr;
        customer = nullptr;
        pinyinWrite = nullptr;
        pinyinCard = nullptr;
        practice = nullptr;
        bindPhone = nullptr;
        checkBGM = nullptr;
        stopBGM = nullptr;
        filingNumber = nullptr;
    }
};
