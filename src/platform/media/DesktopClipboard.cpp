// The desktop clipboard: SDL's, or the process's own when there is none.
#include "platform/media/DesktopClipboard.h"

#include <SDL.h>

#include "platform/runtime/Runtime.h"

namespace pf::media {

// Serves copy and paste from SDL while its video subsystem is up and the run is not headless,
// otherwise from a string in the object; each call chooses anew.
std::shared_ptr<Clipboard> Clipboard::create(Runtime& runtime) {
    return std::make_shared<DesktopClipboard>(runtime.isHeadless());
}

bool DesktopClipboard::usesSystemClipboard() const { return !headless_ && SDL_WasInit(SDL_INIT_VIDEO) != 0; }

bool DesktopClipboard::setText(std::string_view text) {
    if (!usesSystemClipboard()) {
        text_ = std::string(text);
        return true;
    }
    return SDL_SetClipboardText(std::string(text).c_str()) == 0;
}

std::string DesktopClipboard::text() const {
    if (!usesSystemClipboard()) return text_;
    char* text = SDL_GetClipboardText();
    // A null from SDL reads as empty text; the copy comes before the buffer is freed.
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

}  // namespace pf::media
