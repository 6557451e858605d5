// SwfTextfield: bundle text fields.
#include "bundle/swf/SwfTextfield.h"

// The base constructor cannot reach the setText override, so the initial text leaves `changed`
// false and clip frames may still replace it.
SwfTextfield::SwfTextfield(double width, double height, std::string text, pf::gpu::TextFormat format)
    : TextField(width, height, std::move(text), std::move(format)) {
    setTouchable(false);
}

void SwfTextfield::setText(std::string text) {
    TextField::setText(std::move(text));
    changed = true;
}

void SwfTextfield::dispose() {
    TextField::dispose();
    isCleared = true;
}
