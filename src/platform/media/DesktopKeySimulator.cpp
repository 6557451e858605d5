// Simulated key presses on the desktop: recorded and fed to the sink.
#include "platform/media/DesktopKeySimulator.h"

namespace pf::media {

std::shared_ptr<KeySimulator> KeySimulator::create(Runtime&) { return std::make_shared<DesktopKeySimulator>(); }

bool DesktopKeySimulator::send(const Request& request) {
    scripts_.push_back(request.script);
    for (const Key& key : request.keys) {
        pressed_.push_back(key);
        if (!sink_) continue;
        sink_(key, true);
        sink_(key, false);
    }
    return true;
}

}  // namespace pf::media
