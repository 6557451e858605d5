#pragma once
// Device: the runtime services of the device that the app switches and
// reads: keeping the screen awake, the stage's orientation, and the texts by
// which the app knows the runtime (its version text, leading with the device
// kind "AND", "IOS" or "WIN", and the operating-system text). A device build
// implements it natively; the desktop has DesktopDevice.
#include <cstdint>
#include <memory>
#include <string>

namespace pf {
class Runtime;
}

namespace pf::media {

enum class Orientation : std::uint8_t { Default, Landscape, Portrait };

class Device {
public:
    virtual ~Device() = default;

    // This build's device for `runtime`: on the desktop, DesktopDevice.
    static std::shared_ptr<Device> create(Runtime& runtime);

    virtual void setKeepAwake(bool keepAwake) = 0;
    virtual bool keepAwake() const = 0;
    virtual void setOrientation(Orientation orientation) = 0;
    virtual Orientation orientation() const = 0;

    // The device kind, a blank and four comma-separated numbers ("WIN 32,0,0,0").
    virtual std::string versionText() const = 0;
    // "Linux 6.1.0", "Windows 10", ...
    virtual std::string osText() const = 0;
};

}  // namespace pf::media
