#pragma once
// DesktopDevice: the desktop's Device. The desktop build is the "WIN" device
// kind whatever the operating system (the system knows phones, tablets and
// the desktop development build only); the operating-system text is the
// real one. Keeping awake holds off the screen saver while a window is up;
// the orientation is only kept, since a desktop window has none.
#include "platform/media/Device.h"

namespace pf::media {

class DesktopDevice final : public Device {
public:
    // The numbers after the device kind: a major version of 24 or more means
    // a runtime that uploads textures asynchronously, which this one does.
    static constexpr const char* kRuntimeVersionNumbers = "32,0,0,0";

    explicit DesktopDevice(bool headless) : headless_(headless) {}

    void setKeepAwake(bool keepAwake) override;
    bool keepAwake() const override { return keepAwake_; }
    void setOrientation(Orientation orientation) override { orientation_ = orientation; }
    Orientation orientation() const override { return orientation_; }
    std::string versionText() const override;
    std::string osText() const override;

private:
    bool headless_;
    bool keepAwake_ = false;
    Orientation orientation_ = Orientation::Default;
};

}  // namespace pf::media
