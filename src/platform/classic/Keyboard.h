#pragma once
// Key codes of the classic stage: those of the source runtime, which the
// screens compare against (the phone's back key, Home, Enter, ctrl), and the
// mapping from SDL's key codes. On a desktop Escape and the browser-back key
// serve as the phone's back key.
#include <cstdint>

namespace pf::classic {

class Keyboard {
public:
    static constexpr std::uint32_t BACK = 16777238;
    static constexpr std::uint32_t MENU = 16777234;
    static constexpr std::uint32_t SEARCH = 16777247;
    static constexpr std::uint32_t HOME = 36;
    static constexpr std::uint32_t ENTER = 13;
    static constexpr std::uint32_t CONTROL = 17;
    static constexpr std::uint32_t SHIFT = 16;
    static constexpr std::uint32_t ALTERNATE = 18;
    static constexpr std::uint32_t ESCAPE = 27;
    static constexpr std::uint32_t SPACE = 32;
    static constexpr std::uint32_t BACKSPACE = 8;
    static constexpr std::uint32_t TAB = 9;
    static constexpr std::uint32_t LEFT = 37;
    static constexpr std::uint32_t UP = 38;
    static constexpr std::uint32_t RIGHT = 39;
    static constexpr std::uint32_t DOWN = 40;
    static constexpr std::uint32_t DELETE = 46;
    static constexpr std::uint32_t END = 35;
    static constexpr std::uint32_t PAGE_UP = 33;
    static constexpr std::uint32_t PAGE_DOWN = 34;
    static constexpr std::uint32_t F1 = 112;

    // The classic key code of an SDL key code (SDL_Keycode); 0 for keys the
    // classic stage has no code for.
    static std::uint32_t fromSdlKey(std::int32_t sdlKey);
};

}  // namespace pf::classic
