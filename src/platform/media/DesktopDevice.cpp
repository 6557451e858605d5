// The desktop's runtime switches and texts.
#include "platform/media/DesktopDevice.h"

#include <SDL.h>
#include <sys/utsname.h>

#include "platform/runtime/Runtime.h"

namespace pf::media {

// Keeps the desktop's device switches and builds its version and system texts, touching SDL only
// for the screen saver.
std::shared_ptr<Device> Device::create(Runtime& runtime) { return std::make_shared<DesktopDevice>(runtime.isHeadless()); }

void DesktopDevice::setKeepAwake(bool keepAwake) {
    keepAwake_ = keepAwake;
    // The wish is stored before this test, so keepAwake() reports it even when the screen saver is
    // left alone.
    if (headless_ || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (keepAwake)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

std::string DesktopDevice::versionText() const { return std::string("WIN ") + kRuntimeVersionNumbers; }

std::string DesktopDevice::osText() const {
    struct utsname info {};
    if (uname(&info) != 0) return "Unknown";
    return std::string(info.sysname) + " " + info.release;
}

}  // namespace pf::media
