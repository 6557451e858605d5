#pragma once
// SdlTextInputField: the desktop's text-entry field. It reads SDL's text
// events (typed text, and the IME's composition while a CJK word is being
// put together), keeps a caret and a selection moved by the keys, filters
// what may be typed, masks passwords, and draws itself on the GPU stage above
// the app's root, in its viewport of window pixels.
//
// SDL hands events to an event watch as they enter its queue; the watch only
// copies the ones a field needs, and each field takes its copies in the
// runtime's Input phase, so every effect happens on the frame thread. A press
// of the mouse inside a shown field gives it the focus; one outside takes the
// focus away. One field has the focus at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/TextInputField.h"
#include "platform/runtime/Runtime.h"

namespace pf::gpu {
class Quad;
class Sprite;
class TextField;
}  // namespace pf::gpu

namespace pf::media {

class SdlTextInputField : public TextInputField {
public:
    SdlTextInputField(Runtime& runtime, bool multiline);
    ~SdlTextInputField() override;
    SdlTextInputField(const SdlTextInputField&) = delete;
    SdlTextInputField& operator=(const SdlTextInputField&) = delete;

    bool multiline() const override { return multiline_; }
    void setEvents(Events events) override { events_ = std::move(events); }

    void setViewPort(const TextInputViewPort& rect) override;
    TextInputViewPort viewPort() const override { return viewPort_; }
    void attach() override;
    void detach() override;
    bool attached() const override { return attached_; }
    void setVisible(bool visible) override;
    bool visible() const override { return visible_; }

    void setText(std::string text) override;
    const std::string& text() const override { return text_; }
    void setColor(std::uint32_t rgb) override;
    std::uint32_t color() const override { return color_; }
    void setFontSize(double pixels) override;
    double fontSize() const override { return fontSize_; }
    void setFontFamily(std::string family) override;
    const std::string& fontFamily() const override { return fontFamily_; }
    void setTextAlign(std::string align) override;
    const std::string& textAlign() const override { return align_; }

    void setAllowedCharacters(std::string pattern) override;
    const std::string& allowedCharacters() const override { return allowed_; }
    void setMaxChars(int count) override { maxChars_ = count < 0 ? 0 : count; }
    int maxChars() const override { return maxChars_; }
    void setSoftKeyboardType(std::string kind) override { keyboard_ = std::move(kind); }
    const std::string& softKeyboardType() const override { return keyboard_; }
    void setDisplayAsPassword(bool on) override;
    bool displayAsPassword() const override { return password_; }
    void setEditable(bool on) override;
    bool editable() const override { return editable_; }

    void assignFocus() override;
    void clearFocus() override;
    bool hasFocus() const override;

    std::shared_ptr<gpu::BitmapData> drawViewPortToBitmap() override;

    // ----- what the field shows, for the desktop's own checks -----
    // The IME's word being composed ("" when none) and its cursor.
    const std::string& composition() const { return composition_; }
    // Caret and selection anchor, in characters from the start.
    int caret() const { return caret_; }
    int selectionAnchor() const { return anchor_; }
    // The text as drawn: bullets for a password, the composition at the caret.
    std::string shownText() const;
    // Whether the field is on the window and visible (drawn in the next frame).
    bool isShowing() const;

    struct PendingEvent;

private:
    void takeEvents();
    void handle(const PendingEvent& e);
    void insert(const std::u32string& typed);
    void eraseSelection();
    void moveCaret(int to, bool extend);
    void focusIn();
    void focusOut();
    void changed();
    bool allows(char32_t c) const;
    void refresh();
    void place();

    Runtime& runtime_;
    bool multiline_;
    Events events_;
    HookId inputHook_{};

    TextInputViewPort viewPort_;
    bool attached_ = false;
    bool visible_ = true;

    std::string text_;
    std::u32string chars_;
    std::string composition_;
    int caret_ = 0;
    int anchor_ = 0;
    std::uint32_t color_ = 0x000000;
    double fontSize_ = 12;
    std::string fontFamily_;
    std::string align_ = "left";
    std::string allowed_;
    std::vector<std::pair<char32_t, char32_t>> allowedRanges_;
    int maxChars_ = 0;
    std::string keyboard_ = "default";
    bool password_ = false;
    bool editable_ = true;

    std::shared_ptr<gpu::Sprite> layer_;
    std::shared_ptr<gpu::Quad> selection_;
    std::shared_ptr<gpu::TextField> field_;
    std::shared_ptr<gpu::TextField> measure_;
    std::shared_ptr<gpu::Quad> underline_;
    std::shared_ptr<gpu::Quad> caretBar_;

    // Filled by SDL's event watch, taken in the Input phase; guarded by the
    // watch's lock.
    friend struct SdlTextEventWatch;
    std::vector<PendingEvent> pending_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pf::media
