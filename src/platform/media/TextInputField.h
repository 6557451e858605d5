#pragma once
// TextInputField: the platform's own text-entry field, drawn above every
// display layer in a viewport of device pixels. The GPU layer has no text
// editing, so every typed text of the app goes through one of these; the UI
// wraps it (`MyTextInput`) and keeps it over a placeholder of a screen.
//
// A device build implements it with the system's native field; the desktop
// has SdlTextInputField, which takes SDL's text events (IME composition
// included). Everything arrives on the frame thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pf {
class Runtime;
}
namespace pf::gpu {
class BitmapData;
}

namespace pf::media {

// A viewport in device pixels.
struct TextInputViewPort {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const TextInputViewPort&, const TextInputViewPort&) = default;
};

class TextInputField {
public:
    struct Events {
        std::function<void()> focusIn;
        std::function<void()> focusOut;
        // A key pressed while the field has the focus, as the classic stage's
        // key code; setting `preventDefault` keeps the field from acting on it.
        std::function<void(std::uint32_t keyCode, bool& preventDefault)> keyDown;
        // The text changed by typing (not by setText).
        std::function<void()> change;
    };

    virtual ~TextInputField() = default;

    // This build's field: on the desktop an SdlTextInputField.
    static std::unique_ptr<TextInputField> create(Runtime& runtime, bool multiline);

    virtual bool multiline() const = 0;
    virtual void setEvents(Events events) = 0;

    // ----- placement and showing -----
    virtual void setViewPort(const TextInputViewPort& rect) = 0;
    virtual TextInputViewPort viewPort() const = 0;
    // Attaching puts the field on the app's window; a detached field never shows.
    virtual void attach() = 0;
    virtual void detach() = 0;
    virtual bool attached() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool visible() const = 0;

    // ----- content and look -----
    virtual void setText(std::string text) = 0;
    virtual const std::string& text() const = 0;
    virtual void setColor(std::uint32_t rgb) = 0;
    virtual std::uint32_t color() const = 0;
    // Font size in device pixels.
    virtual void setFontSize(double pixels) = 0;
    virtual double fontSize() const = 0;
    // An empty family takes the platform's default font.
    virtual void setFontFamily(std::string family) = 0;
    virtual const std::string& fontFamily() const = 0;
    // "left", "center" or "right".
    virtual void setTextAlign(std::string align) = 0;
    virtual const std::string& textAlign() const = 0;

    // ----- what may be typed -----
    // Characters and ranges ("0-9", "A-Z a-z"); a space stands for itself.
    // Empty allows everything.
    virtual void setAllowedCharacters(std::string pattern) = 0;
    virtual const std::string& allowedCharacters() const = 0;
    // At most this many characters can be typed; 0 for no limit.
    virtual void setMaxChars(int count) = 0;
    virtual int maxChars() const = 0;
    // "default" or "number".
    virtual void setSoftKeyboardType(std::string kind) = 0;
    virtual const std::string& softKeyboardType() const = 0;
    virtual void setDisplayAsPassword(bool on) = 0;
    virtual bool displayAsPassword() const = 0;
    virtual void setEditable(bool on) = 0;
    virtual bool editable() const = 0;

    // ----- focus -----
    virtual void assignFocus() = 0;
    virtual void clearFocus() = 0;
    virtual bool hasFocus() const = 0;

    // The field's present picture in its viewport, in device pixels; null
    // when nothing can be drawn.
    virtual std::shared_ptr<gpu::BitmapData> drawViewPortToBitmap() = 0;
};

}  // namespace pf::media
