#pragma once
// SwfTextfield: the text field a bundle places for a "text" symbol. Frames of
// a clip write their text into it only while nobody set one (`changed`), and
// skip it once it is disposed (`isCleared`), so a text the program set
// survives every frame.
#include <string>

#include "platform/gpu/TextField.h"

class SwfTextfield : public pf::gpu::TextField {
public:
    SwfTextfield(double width, double height, std::string text = {}, pf::gpu::TextFormat format = {});

    // Set whenever the text is set, by anyone; never reset.
    bool changed = false;
    // Set when the field is disposed; never reset.
    bool isCleared = false;

    void setText(std::string text) override;
    void dispose() override;
    std::string_view className() const override { return "SwfTextfield"; }
};
