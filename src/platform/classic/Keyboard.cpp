// SDL's key codes to the classic stage's.
#include "platform/classic/Keyboard.h"

#include <SDL2/SDL.h>

namespace pf::classic {

std::uint32_t Keyboard::fromSdlKey(std::int32_t k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<std::uint32_t>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<std::uint32_t>('0' + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return F1 + static_cast<std::uint32_t>(k - SDLK_F1);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return 97 + static_cast<std::uint32_t>(k - SDLK_KP_1);
    switch (k) {
        case SDLK_AC_BACK:
        case SDLK_ESCAPE: return BACK;
        case SDLK_MENU:
        case SDLK_APPLICATION: return MENU;
        case SDLK_AC_SEARCH: return SEARCH;
        case SDLK_HOME:
        case SDLK_AC_HOME: return HOME;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER: return ENTER;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return CONTROL;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return SHIFT;
        case SDLK_LALT:
        case SDLK_RALT: return ALTERNATE;
        case SDLK_SPACE: return SPACE;
        case SDLK_BACKSPACE: return BACKSPACE;
        case SDLK_TAB: return TAB;
        case SDLK_LEFT: return LEFT;
        case SDLK_UP: return UP;
        case SDLK_RIGHT: return RIGHT;
        case SDLK_DOWN: return DOWN;
        case SDLK_DELETE: return DELETE;
        case SDLK_END: return END;
        case SDLK_PAGEUP: return PAGE_UP;
        case SDLK_PAGEDOWN: return PAGE_DOWN;
        case SDLK_KP_0: return 96;
        default: return 0;
    }
}

}  // namespace pf::classic
