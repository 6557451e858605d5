// pf::Vibrator: the recording vibration of the desktop.
#include "platform/runtime/Vibrator.h"

namespace pf {

namespace {
std::shared_ptr<Vibrator>& installed() {
    static std::shared_ptr<Vibrator> v;
    return v;
}
}  // namespace

void Vibrator::vibrate(double ms) {
    requests_.push_back(ms);
}

Vibrator& Vibrator::desktop() {
    static Vibrator recording;
    return installed() ? *installed() : recording;
}

void Vibrator::install(std::shared_ptr<Vibrator> v) { installed() = std::move(v); }

}  // namespace pf
