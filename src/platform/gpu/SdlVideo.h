#pragma once
// The process's one hold on SDL's video subsystem and GL library.
//
// SDL is brought up once, with the driver fixed by the first caller: SDL's
// "offscreen" driver for headless runs (a real OpenGL ES context through
// Mesa's EGL and llvmpipe, no display needed), the platform's own otherwise.
// The GL library is loaded explicitly and never unloaded: SDL would
// otherwise unload Mesa's driver with the last window, which throws away the
// driver's one-time state (and LeakSanitizer then reports it as lost), and
// loading it again for the next window costs time.
#include <string>

namespace pf::gpu {

class SdlVideo {
public:
    // Brings SDL video up (first call) and reports whether it is usable; on
    // failure `error` tells why. Later calls answer the first call's result.
    static bool ensure(bool headless, std::string& error);
    // Whether the driver in use is the offscreen one.
    static bool isHeadless();

private:
    static inline bool tried_ = false;
    static inline bool ok_ = false;
    static inline bool headless_ = false;
    static inline std::string error_;
};

}  // namespace pf::gpu
