#pragma once
// KImgTextField: a one-line text drawn from per-character pictures or clips
// of a movie library ("<prefix><character>"), every glyph scaled to the
// height of its area. A character the library lacks is drawn by the text
// system (size 50, a white glow). Spacing and alignment take effect at the
// next text change; a screen change disposes the field.
#include <memory>
#include <string>

#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

class KImgTextField : public pf::gpu::Sprite {
public:
    // ao: the area {x, y, w, h} in the parent's coordinates; a null library
    // means the loaded library "effect".
    static std::shared_ptr<KImgTextField> create(const pf::Value& ao, const pf::Value& libObj = pf::Value::null(),
                                                 const std::string& prefix = "_");
    ~KImgTextField() override;

    const pf::Value& text() const { return text_; }
    void setText(const pf::Value& text);
    int letterSpacing() const { return letterSpacing_; }
    void setLetterSpacing(int v) { letterSpacing_ = v; }
    const std::string& align() const { return align_; }
    void setAlign(std::string v) { align_ = std::move(v); }

    void dispose() override;

private:
    KImgTextField(pf::Value ao, pf::Value libObj, std::string prefix);
    // The glyph of one character, or null when it draws nothing.
    std::shared_ptr<pf::gpu::DisplayObject> glyph(const std::string& character);

    pf::Value ao_;
    pf::Value libObj_;
    std::string prefix_;
    pf::Value text_ = pf::Value::null();
    int letterSpacing_ = 0;
    std::string align_;
    bool disposed_ = false;
};
