// The desktop's text-entry field over SDL's text events.
#include "platform/media/SdlTextInputField.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "platform/classic/Keyboard.h"
#include "platform/dyn/TextEncoding.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/TextField.h"

namespace pf::media {

namespace {

// Drawn for each character of a password.
constexpr char32_t kBullet = U'\u2022';
// Width of the caret and height of the composition underline, in stage points.
constexpr double kCaretWidth = 2;
constexpr double kUnderline = 2;
constexpr std::uint32_t kSelectionColor = 0x3399FF;

// Broken sequences are dropped, never guessed at.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte tell how many bytes follow: 0xC3 has one, 0xE2 two, 0xF0
        // three. A continuation byte in lead position gives -1.
        const int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        // A stray byte, or a lead byte whose sequence would run past the end, is skipped alone and
        // decoding tries again at the next byte.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
            ++i;
            continue;
        }
        // The shift leaves the payload bits of the lead byte. For E2 82 AC the mask is 0x0F and c
        // starts at 2; the loop makes it 130, then 8364, which is U+20AC.
        char32_t c = extra == 0 ? b : static_cast<char32_t>(b & (0x3F >> extra));
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) bad = true;
            c = (c << 6) | (n & 0x3F);
        }
        i += static_cast<std::size_t>(extra) + 1;
        if (!bad) out.push_back(c);
    }
    return out;
}

std::string encodeUtf8(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) pf::TextEncoding::appendUtf8(out, c);
    return out;
}

}  // namespace

// What handle needs of an SDL event, copied because the event and its text are valid only during
// the watch callback. x and y are in the window's own coordinates, not yet in drawable pixels.
struct SdlTextInputField::PendingEvent {
    std::uint32_t type = 0;
    std::string text;
    std::int32_t sym = 0;
    std::uint16_t mod = 0;
    int x = 0;
    int y = 0;
    std::uint32_t windowId = 0;
};

// One watch on SDL's event queue for every live field.
struct SdlTextEventWatch {
    static SdlTextEventWatch& get() {
        static SdlTextEventWatch watch;
        return watch;
    }
    // The first field starts the watch and the last one to leave ends it.
    void add(SdlTextInputField* field) {
        std::lock_guard lock(mutex);
        if (fields.empty()) SDL_AddEventWatch(&SdlTextEventWatch::onEvent, this);
        fields.insert(field);
    }
    void remove(SdlTextInputField* field) {
        std::lock_guard lock(mutex);
        fields.erase(field);
        if (fields.empty()) SDL_DelEventWatch(&SdlTextEventWatch::onEvent, this);
    }
    // Swaps the queue out under the lock, so the events can then be handled without holding it.
    // Whatever arrives meanwhile waits for the next call.
    std::vector<SdlTextInputField::PendingEvent> take(SdlTextInputField* field) {
        std::lock_guard lock(mutex);
        return std::exchange(field->pending_, {});
    }
    // SDL calls this on the thread that adds the event, which need not be the frame thread. So it
    // copies and queues, and takeEvents does the work later. Every live field gets a copy; handle
    // decides by focus and position whether it matters. SDL ignores a watch's return value.
    static int onEvent(void* self, SDL_Event* e) {
        SdlTextInputField::PendingEvent copy;
        copy.type = e->type;
        switch (e->type) {
            case SDL_TEXTINPUT: copy.text = e->text.text; break;
            case SDL_TEXTEDITING: copy.text = e->edit.text; break;
#if SDL_VERSION_ATLEAST(2, 0, 22)
            case SDL_TEXTEDITING_EXT:
                // Long compositions come as their own event type; folding them into the plain one
                // leaves handle a single case.
                copy.type = SDL_TEXTEDITING;
                if (e->editExt.text) copy.text = e->editExt.text;
                break;
#endif
            case SDL_KEYDOWN:
                copy.sym = e->key.keysym.sym;
                copy.mod = e->key.keysym.mod;
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Other buttons neither give nor take focus.
                if (e->button.button != SDL_BUTTON_LEFT) return 0;
                copy.x = e->button.x;
                copy.y = e->button.y;
                copy.windowId = e->button.windowID;
                break;
            default: return 0;
        }
        auto* watch = static_cast<SdlTextEventWatch*>(self);
        std::lock_guard lock(watch->mutex);
        for (SdlTextInputField* f : watch->fields) f->pending_.push_back(copy);
        return 0;
    }

    std::mutex mutex;
    std::unordered_set<SdlTextInputField*> fields;
    SdlTextInputField* focused = nullptr;  // frame thread only
};

std::unique_ptr<TextInputField> TextInputField::create(Runtime& runtime, bool multiline) {
    return std::make_unique<SdlTextInputField>(runtime, multiline);
}

SdlTextInputField::SdlTextInputField(Runtime& runtime, bool multiline) : runtime_(runtime), multiline_(multiline) {
    layer_ = std::make_shared<gpu::Sprite>();
    // Taps are taken from SDL's events in handle, so the layer stays out of the display tree's
    // touch handling.
    layer_->setTouchable(false);
    layer_->setName("textInput");
    selection_ = std::make_shared<gpu::Quad>(1, 1, kSelectionColor);
    selection_->setAlpha(0.4);
    field_ = std::make_shared<gpu::TextField>(1, 1);
    field_->setWordWrap(multiline_);
    // A ruler that is not added to the layer: refresh sets the start of the text in it to learn
    // how wide that part is.
    measure_ = std::make_shared<gpu::TextField>(1, 1);
    measure_->setAutoSize(gpu::TextField::AutoSize::Horizontal);
    measure_->setWordWrap(false);
    underline_ = std::make_shared<gpu::Quad>(1, kUnderline);
    caretBar_ = std::make_shared<gpu::Quad>(kCaretWidth, 1);
    // The order is the drawing order: the selection lies under the text, the underline and the
    // caret over it.
    for (auto& child : std::initializer_list<std::shared_ptr<gpu::DisplayObject>>{selection_, field_, underline_, caretBar_})
        layer_->addChild(child);
    SdlTextEventWatch::get().add(this);
    inputHook_ = runtime_.addHook(Phase::Input, [this] { takeEvents(); });
    // Comes last because it touches the layer and each of its parts.
    refresh();
}

// The alive flag goes down first: takeEvents or handle may be running further up the stack, when
// an event handler deletes the field, and they test it before touching a member. Focus is dropped
// by hand rather than through clearFocus, so no focusOut event is sent from a dying field.
SdlTextInputField::~SdlTextInputField() {
    *alive_ = false;
    runtime_.removeHook(inputHook_);
    SdlTextEventWatch& watch = SdlTextEventWatch::get();
    if (watch.focused == this) {
        watch.focused = nullptr;
        SDL_StopTextInput();
    }
    // From here on the watch can no longer queue events into this object.
    watch.remove(this);
    layer_->removeFromParent();
    layer_->dispose();
    // Not a child of the layer, so it has to be disposed on its own.
    measure_->dispose();
}

// ----- placement -----

void SdlTextInputField::setViewPort(const TextInputViewPort& rect) {
    viewPort_ = rect;
    place();
    refresh();
}

void SdlTextInputField::attach() {
    attached_ = true;
    // Placing comes before refresh, which lays the caret out by the box size set here.
    place();
    refresh();
}

void SdlTextInputField::detach() {
    // Done while the field is still attached; a field off the stage must not keep the keyboard.
    if (hasFocus()) clearFocus();
    attached_ = false;
    layer_->removeFromParent();
}

void SdlTextInputField::setVisible(bool visible) {
    visible_ = visible;
    if (!visible && hasFocus()) clearFocus();
    refresh();
}

// The parent can be missing even when attached, as place does nothing without a GPU runtime;
// takeEvents tries again each frame.
bool SdlTextInputField::isShowing() const { return attached_ && visible_ && layer_->parent() != nullptr; }

void SdlTextInputField::place() {
    gpu::GpuRuntime* gpu = gpu::GpuRuntime::current();
    if (!attached_ || !gpu) return;
    gpu::Stage& stage = gpu->stage();
    // Above the app's root, whatever was added since.
    if (layer_->parent() != &stage) stage.addChild(layer_);
    else if (stage.getChildIndex(layer_.get()) != stage.numChildren() - 1)
        stage.setChildIndex(layer_.get(), stage.numChildren() - 1);
    // Both corners are converted and the size is their difference, so any scale between window and
    // stage is already in it.
    const gpu::Point origin = gpu->windowToStage(viewPort_.x, viewPort_.y);
    const gpu::Point corner = gpu->windowToStage(viewPort_.x + viewPort_.width, viewPort_.y + viewPort_.height);
    layer_->setX(origin.x);
    layer_->setY(origin.y);
    // Keeps the box at least one point wide, even for an empty view port.
    field_->setWidth(std::max(1.0, corner.x - origin.x));
    field_->setHeight(std::max(1.0, corner.y - origin.y));
}

// ----- content and look -----

void SdlTextInputField::setText(std::string text) {
    chars_ = decodeUtf8(text);
    text_ = encodeUtf8(chars_);
    composition_.clear();
    caret_ = anchor_ = static_cast<int>(chars_.size());
    refresh();
}

void SdlTextInputField::setColor(std::uint32_t rgb) {
    color_ = rgb & 0xFFFFFF;
    refresh();
}

void SdlTextInputField::setFontSize(double pixels) {
    // Zero, negative and NaN sizes fall back to 12.
    fontSize_ = pixels > 0 ? pixels : 12;
    refresh();
}

void SdlTextInputField::setFontFamily(std::string family) {
    fontFamily_ = std::move(family);
    refresh();
}

void SdlTextInputField::setTextAlign(std::string align) {
    align_ = align == "center" || align == "right" ? std::move(align) : "left";
    refresh();
}

// Reads the pattern as single characters and ranges: "0-9." gives the range 0 to 9 and the point.
// A hyphen at the start or the end stands for itself, and a range written backwards is turned
// round. Text already in the field is not filtered again.
void SdlTextInputField::setAllowedCharacters(std::string pattern) {
    allowed_ = std::move(pattern);
    allowedRanges_.clear();
    const std::u32string p = decodeUtf8(allowed_);
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (i + 2 < p.size() && p[i + 1] == U'-') {
            allowedRanges_.emplace_back(std::min(p[i], p[i + 2]), std::max(p[i], p[i + 2]));
            i += 2;
        } else {
            allowedRanges_.emplace_back(p[i], p[i]);
        }
    }
}

bool SdlTextInputField::allows(char32_t c) const {
    // Line breaks are settled before the control characters below, which would refuse them, and
    // without asking the ranges. As a carriage return is refused, a pasted CR LF leaves one line
    // feed.
    if (c == U'\n' || c == U'\r') return multiline_ && c == U'\n';
    if (c < 0x20) return false;
    if (allowedRanges_.empty()) return true;
    return std::any_of(allowedRanges_.begin(), allowedRanges_.end(),
                       [c](const auto& r) { return c >= r.first && c <= r.second; });
}

void SdlTextInputField::setDisplayAsPassword(bool on) {
    password_ = on;
    refresh();
}

void SdlTextInputField::setEditable(bool on) {
    editable_ = on;
    // A read-only field drops the unfinished composition but keeps its focus, so its text can
    // still be selected and copied.
    if (!on) composition_.clear();
    refresh();
}

// ----- focus -----

bool SdlTextInputField::hasFocus() const { return SdlTextEventWatch::get().focused == this; }

void SdlTextInputField::assignFocus() {
    SdlTextEventWatch& watch = SdlTextEventWatch::get();
    if (watch.focused == this) return;
    // The old field lets go first, so its SDL_StopTextInput and focusOut come before this field's
    // start and focusIn.
    if (watch.focused) watch.focused->clearFocus();
    watch.focused = this;
    SDL_Rect rect{viewPort_.x, viewPort_.y, viewPort_.width, viewPort_.height};
    // Tells the input method where the field is, so that it can put its candidate window near it.
    SDL_SetTextInputRect(&rect);
    SDL_StartTextInput();
    focusIn();
}

void SdlTextInputField::clearFocus() {
    SdlTextEventWatch& watch = SdlTextEventWatch::get();
    if (watch.focused != this) return;
    // Cleared before refresh and focusOut, so the caret disappears and the handler finds the field
    // already without focus.
    watch.focused = nullptr;
    composition_.clear();
    SDL_StopTextInput();
    refresh();
    focusOut();
}

void SdlTextInputField::focusIn() {
    caret_ = anchor_ = static_cast<int>(chars_.size());
    refresh();
    if (events_.focusIn) events_.focusIn();
}

void SdlTextInputField::focusOut() {
    if (events_.focusOut) events_.focusOut();
}

// The common end of edits by the user: text_ and the drawing are brought up to date first, so the
// change handler reads the new text.
void SdlTextInputField::changed() {
    text_ = encodeUtf8(chars_);
    refresh();
    if (events_.change) events_.change();
}

// ----- SDL's events -----

void SdlTextInputField::takeEvents() {
    // Repeated each frame, because something added to the stage since would otherwise cover the
    // field.
    if (attached_) place();
    // A copy of the pointer keeps the flag readable after a handler has deleted the field.
    const std::shared_ptr<bool> alive = alive_;
    for (const PendingEvent& e : SdlTextEventWatch::get().take(this)) {
        handle(e);
        if (!*alive) return;
    }
}

void SdlTextInputField::handle(const PendingEvent& e) {
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        int winW = 0, winH = 0, drawW = 0, drawH = 0;
        if (SDL_Window* w = SDL_GetWindowFromID(e.windowId)) {
            SDL_GetWindowSize(w, &winW, &winH);
            SDL_GL_GetDrawableSize(w, &drawW, &drawH);
        }
        // SDL reports window coordinates, while the view port is compared in drawable pixels, and
        // the two differ on dense displays: with a window 800 wide and a drawable of 1600, a tap
        // at 100 counts as 200. If the window is not found, the sizes stay 0 and the position is
        // used as it is.
        const double x = winW > 0 && drawW > 0 ? e.x * double(drawW) / winW : e.x;
        const double y = winH > 0 && drawH > 0 ? e.y * double(drawH) / winH : e.y;
        const bool inside = x >= viewPort_.x && x < viewPort_.x + viewPort_.width && y >= viewPort_.y &&
                            y < viewPort_.y + viewPort_.height;
        if (inside && isShowing() && !hasFocus()) {
            // A tap into a field that holds text selects all of it, so what
            // the child types replaces the old text (a nickname, a number)
            // instead of running on after it; arrows or a second tap keep it.
            assignFocus();
            // The focusIn handler may have passed the focus on. The selection is made after
            // assignFocus because focusIn puts both ends at the end of the text.
            if (hasFocus()) {
                anchor_ = 0;
                caret_ = static_cast<int>(chars_.size());
                refresh();
            }
        } else if (!inside && hasFocus()) {
            clearFocus();
        }
        return;
    }
    if (!hasFocus()) return;
    if (e.type == SDL_TEXTEDITING) {
        // Unfinished text is kept apart from chars_ and is merely shown at the caret until
        // SDL_TEXTINPUT delivers the final characters.
        composition_ = editable_ ? e.text : std::string();
        refresh();
        return;
    }
    if (e.type == SDL_TEXTINPUT) {
        // Cleared before inserting, or the drawing would show the composed text twice.
        composition_.clear();
        if (editable_) insert(decodeUtf8(e.text));
        refresh();
        return;
    }
    if (e.type != SDL_KEYDOWN) return;
    const std::uint32_t code = classic::Keyboard::fromSdlKey(e.sym);
    bool prevented = false;
    const std::shared_ptr<bool> alive = alive_;
    // The program sees the key before the field acts on it and can hold it back through prevented.
    if (events_.keyDown && code != 0) events_.keyDown(code, prevented);
    // The flag is tested first, since the last condition reads a member. While a composition is
    // open the keys belong to the input method, so the field does not move or delete.
    if (!*alive || prevented || !hasFocus() || !composition_.empty()) return;
    const bool shift = (e.mod & KMOD_SHIFT) != 0;
    // The GUI modifier is the Command key on a Mac, so the shortcuts work with either key.
    const bool ctrl = (e.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    const int size = static_cast<int>(chars_.size());
    // Caret movement comes before the editable test below, so it works in read-only fields too.
    switch (code) {
        case classic::Keyboard::LEFT: moveCaret(caret_ - 1, shift); return;
        case classic::Keyboard::RIGHT: moveCaret(caret_ + 1, shift); return;
        case classic::Keyboard::HOME: moveCaret(0, shift); return;
        case classic::Keyboard::END: moveCaret(size, shift); return;
        default: break;
    }
    if (ctrl && e.sym == SDLK_a) {
        anchor_ = 0;
        caret_ = size;
        refresh();
        return;
    }
    // A password is not copied to the clipboard. Cutting from a read-only field copies the
    // selection without erasing it.
    if (ctrl && (e.sym == SDLK_c || e.sym == SDLK_x) && caret_ != anchor_ && !password_) {
        const int from = std::min(caret_, anchor_);
        SDL_SetClipboardText(encodeUtf8(chars_.substr(from, std::abs(caret_ - anchor_))).c_str());
        if (e.sym == SDLK_x && editable_) {
            eraseSelection();
            changed();
        }
        return;
    }
    if (!editable_) return;
    if (ctrl && e.sym == SDLK_v) {
        if (char* clip = SDL_GetClipboardText()) {
            // Goes through insert, so pasted text meets the same character filter and length limit
            // as typed text.
            insert(decodeUtf8(clip));
            SDL_free(clip);
        }
        return;
    }
    if (code == classic::Keyboard::BACKSPACE || code == classic::Keyboard::DELETE) {
        if (caret_ != anchor_) {
            eraseSelection();
        } else if (code == classic::Keyboard::BACKSPACE && caret_ > 0) {
            // The caret steps back first and the character now right of it goes: with the caret at
            // 3, index 2 is erased.
            chars_.erase(static_cast<std::size_t>(--caret_), 1);
            anchor_ = caret_;
        } else if (code == classic::Keyboard::DELETE && caret_ < size) {
            chars_.erase(static_cast<std::size_t>(caret_), 1);
        } else {
            // At the edge of the text nothing was erased, so no change event is sent.
            return;
        }
        changed();
        return;
    }
    // SDL sends Enter as a key and not as text input, so the line break is inserted here. In a
    // single-line field the program learns of it through keyDown.
    if (code == classic::Keyboard::ENTER && multiline_) insert(U"\n");
}

// caret_ is the moving end of the selection and anchor_ the fixed one. Extending leaves the anchor
// in place; otherwise both meet at the caret. The target may lie outside the text, as from an
// arrow at its edge, and is clamped to it.
void SdlTextInputField::moveCaret(int to, bool extend) {
    const int size = static_cast<int>(chars_.size());
    if (!extend && caret_ != anchor_) {
        // A plain arrow collapses the selection to its side.
        to = to < caret_ ? std::min(caret_, anchor_) : std::max(caret_, anchor_);
    }
    caret_ = std::clamp(to, 0, size);
    if (!extend) anchor_ = caret_;
    refresh();
}

// Without a selection this erases nothing. It leaves text_ and the drawing as they were, so
// callers have to finish with changed.
void SdlTextInputField::eraseSelection() {
    const int from = std::min(caret_, anchor_);
    chars_.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(std::abs(caret_ - anchor_)));
    caret_ = anchor_ = from;
}

void SdlTextInputField::insert(const std::u32string& typed) {
    std::u32string accepted;
    for (char32_t c : typed)
        if (allows(c)) accepted.push_back(c);
    const int selected = std::abs(caret_ - anchor_);
    if (maxChars_ > 0) {
        // The selection is about to be replaced, so its characters count as free: with a limit of
        // 10, 8 characters and 3 of them selected, there is room for 5. A text already over the
        // limit leaves 0.
        const int room = std::max(0, maxChars_ - (static_cast<int>(chars_.size()) - selected));
        if (static_cast<int>(accepted.size()) > room) accepted.resize(static_cast<std::size_t>(room));
    }
    // Nothing to add or replace, so no change event is sent.
    if (accepted.empty() && selected == 0) return;
    // Must precede the insertion, because it moves the caret to the start of the removed part.
    eraseSelection();
    chars_.insert(static_cast<std::size_t>(caret_), accepted);
    caret_ += static_cast<int>(accepted.size());
    anchor_ = caret_;
    changed();
}

// ----- drawing -----

std::string SdlTextInputField::shownText() const {
    // One bullet for each character keeps caret and anchor valid as positions in the shown text.
    std::u32string shown = password_ ? std::u32string(chars_.size(), kBullet) : chars_;
    shown.insert(static_cast<std::size_t>(caret_), decodeUtf8(composition_));
    return encodeUtf8(shown);
}

// Rebuilds the whole look from the present state: format, text, caret, underline and selection. It
// keeps no record of what changed, so setters simply call it after storing their value.
void SdlTextInputField::refresh() {
    layer_->setVisible(attached_ && visible_);
    gpu::GpuRuntime* gpu = gpu::GpuRuntime::current();
    const double scale = gpu && gpu->contentScaleFactor() > 0 ? gpu->contentScaleFactor() : 1.0;
    gpu::TextFormat format;
    format.font = fontFamily_;
    // The size is given in pixels and the stage works in points: 24 pixels at a scale of 2 are 12
    // points.
    format.size = fontSize_ / scale;
    format.color = color_;
    format.horizontalAlign = align_;
    format.verticalAlign = multiline_ ? "top" : "center";
    field_->setFormat(format);
    field_->setText(shownText());
    // The ruler needs the same font and size but no alignment, since just its width is used.
    format.horizontalAlign = "left";
    measure_->setFormat(format);

    const bool focused = hasFocus();
    const std::u32string shown = decodeUtf8(shownText());
    // Width of the first characters of the shown text, measured as one string rather than added up
    // character by character.
    auto widthOf = [&](std::size_t chars) {
        if (chars == 0) return 0.0;
        measure_->setText(encodeUtf8(shown.substr(0, chars)));
        return measure_->textBounds().width;
    };
    const gpu::Rectangle bounds = field_->textBounds();
    // An empty text has no bounds to start from, so the caret goes where the first character would
    // appear: the middle, the right edge, or 2 points in from the left.
    const double left = shown.empty() ? (align_ == "center" ? field_->boxWidth() / 2
                                         : align_ == "right" ? field_->boxWidth() : 2.0)
                                      : bounds.x;
    const double lineTop = multiline_ ? bounds.y : (field_->boxHeight() - format.size) / 2;
    const std::size_t compLength = decodeUtf8(composition_).size();
    // The composition is shown at the caret, so the bar stands behind it: with the caret at 3 and
    // 2 composed characters, the first 5 are measured.
    const double caretX = left + widthOf(static_cast<std::size_t>(caret_) + compLength);

    // The bar and the selection exclude each other: one needs caret and anchor equal, the other
    // different.
    caretBar_->setVisible(focused && caret_ == anchor_);
    caretBar_->readjustSize(kCaretWidth, format.size);
    caretBar_->setColor(color_);
    caretBar_->setX(caretX);
    caretBar_->setY(lineTop);

    underline_->setVisible(focused && compLength > 0);
    if (compLength > 0) {
        // The underline runs from the insertion point to the caret bar, just under the composed
        // characters.
        const double from = left + widthOf(static_cast<std::size_t>(caret_));
        underline_->readjustSize(std::max(1.0, caretX - from), kUnderline);
        underline_->setColor(color_);
        underline_->setX(from);
        underline_->setY(lineTop + format.size);
    }

    selection_->setVisible(focused && caret_ != anchor_);
    if (caret_ != anchor_) {
        // The lower index is the left edge whichever way the selection was made.
        const double a = left + widthOf(static_cast<std::size_t>(std::min(caret_, anchor_)));
        const double b = left + widthOf(static_cast<std::size_t>(std::max(caret_, anchor_)));
        selection_->readjustSize(std::max(1.0, b - a), format.size);
        selection_->setX(a);
        selection_->setY(lineTop);
    }
}

std::shared_ptr<gpu::BitmapData> SdlTextInputField::drawViewPortToBitmap() {
    gpu::GpuRuntime* gpu = gpu::GpuRuntime::current();
    if (!gpu || viewPort_.width <= 0 || viewPort_.height <= 0) return nullptr;
    std::shared_ptr<gpu::BitmapData> screen = gpu->drawToBitmap();
    if (!screen) return nullptr;
    const gpu::Rectangle& port = gpu->viewPort();
    // The picture begins at the corner of the runtime's view port, not of the window, so that
    // corner is subtracted: a field at 100 with the port at 40 is cut out from 60.
    return screen->copyRegion(viewPort_.x - static_cast<int>(port.x), viewPort_.y - static_cast<int>(port.y),
                              viewPort_.width, viewPort_.height);
}

}  // namespace pf::media
