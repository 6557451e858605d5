// Process-wide start of SDL's video subsystem and the GL library.
#include "platform/gpu/SdlVideo.h"

#include <SDL2/SDL.h>
#include <cstdlib>

namespace pf::gpu {

bool SdlVideo::ensure(bool headless, std::string& error) {
    if (tried_) {
        if (!ok_) error = error_;
        return ok_;
    }
    tried_ = true;
    headless_ = headless;
    if (headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        // Headless runs (tests, CI) keep no shader cache: Mesa's cache writes
        // into the user's home folder from a thread of its own, which is still
        // winding down when the process exits.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    }
    // Mouse clicks should not also arrive as touches, nor touches as clicks:
    // each has its own path into the touch processor.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = std::string("SDL video: ") + SDL_GetError();
        error = error_;
        return false;
    }
    // The attributes come first: with them SDL loads the OpenGL ES library
    // (through EGL) rather than desktop GL.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        error_ = std::string("GL library: ") + SDL_GetError();
        error = error_;
        return false;
    }
    ok_ = true;
    return true;
}

bool SdlVideo::isHeadless() { return headless_; }

}  // namespace pf::gpu
