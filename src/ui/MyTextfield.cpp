// The glyph-cache text field.
#include "ui/MyTextfield.h"

#include "bundle/swf/Swf.h"
#include "core/Config.h"
#include "platform/dyn/TextEncoding.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Texture.h"
#include "ui/MyRenderTexture.h"

namespace {

// Measuring field: starts this small and grows to each glyph.
constexpr int kMeasureSize = 20;
// Space between wrapped lines, in points.
constexpr double kLineGap = 2;
// Bitmap-font corrections.
constexpr int kWideCode = 10000;
// Added to a glyph's height, which raises its image by 5 points, because y is worked out as `top +
// size - height`.
constexpr double kBitmapLift = 5;
constexpr double kBitmapAdvanceCut = 0.1;

// Splits UTF-8 text into one string per code point, taking the length from the lead byte: 0xE4 has
// the high nibble 0xE, so it takes 3 bytes. A stray continuation byte counts as 1, so the loop
// keeps advancing on malformed text, and `substr` clips a sequence cut off at the end.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// Decodes one piece from `characters`, which must not be empty. For the bytes C3 A9 the mask is
// 0xFF >> 3 = 0x1F, leaving 3; then (3 << 6) | 0x29 gives 0xE9, 233.
std::uint32_t codeOf(const std::string& ch) {
    const auto b = static_cast<unsigned char>(ch[0]);
    if (ch.size() == 1) return b;
    std::uint32_t c = b & (0xFF >> (ch.size() + 1));
    for (std::size_t i = 1; i < ch.size(); ++i) c = (c << 6) | (static_cast<unsigned char>(ch[i]) & 0x3F);
    return c;
}

}  // namespace

// State common to all fields. `fields` is weak, so being listed keeps no field alive, and only
// `create` adds to it. `glyphs` holds textures taken from `atlases`, so the two must be dropped
// together.
struct MyTextfield::Shared {
    struct Glyph {
        std::shared_ptr<pf::gpu::Texture> texture;
        double advance = 0;
        double height = 0;
    };
    std::vector<std::shared_ptr<MyRenderTexture>> atlases;
    std::vector<std::weak_ptr<MyTextfield>> fields;
    std::map<std::string, Glyph> glyphs;
    std::shared_ptr<pf::gpu::TextField> measure;
    std::size_t layouts = 0;
};

namespace {
// Null until the first field is constructed and again after `destroyAll`, hence the checks in the
// functions that may run outside that span.
std::unique_ptr<MyTextfield::Shared>& shared() {
    static std::unique_ptr<MyTextfield::Shared> state;
    return state;
}

// Every atlas gets the same callback, so the loss of any one rebuilds the whole cache.
std::shared_ptr<MyRenderTexture> newAtlas(const std::function<void()>& restore) {
    auto atlas = std::make_shared<MyRenderTexture>(MyTextfield::atlasSize, MyTextfield::atlasSize);
    atlas->add纹理恢复方法(restore);
    return atlas;
}
}  // namespace

// The base field starts empty and 0 by 0, since the visible text is made of glyph images. The font
// is mapped through `Swf::DicFont` before the base sees the format; an empty name, Arial, _sans
// and Verdana all look up "default", and a font without an entry keeps its name. The text is only
// stored here; `create` runs the layout.
MyTextfield::MyTextfield(int width, int height, std::string text, pf::gpu::TextFormat format)
    : pf::gpu::TextField(0, 0, "", [&] {
          if (const auto map = Swf::DicFont; !map.isNullish()) {
              const std::string& f = format.font;
              const bool plain = f.empty() || f == "Arial" || f == "_sans" || f == "Verdana";
              const pf::Value mapped = map.get(std::string_view(plain ? std::string("default") : f));
              if (!mapped.isNullish()) format.font = mapped.toString();
          }
          return format;
      }()),
      areaWidth(width),
      areaHeight(height) {
    if (!shared()) {
        shared() = std::make_unique<Shared>();
        shared()->measure = std::make_shared<pf::gpu::TextField>(kMeasureSize, kMeasureSize);
        shared()->measure->setAutoSize(pf::gpu::TextField::AutoSize::Both);
        shared()->measure->setWordWrap(false);
    }
    lastText = std::move(text);
}

std::shared_ptr<MyTextfield> MyTextfield::create(int width, int height, std::string text, pf::gpu::TextFormat format) {
    auto field = std::make_shared<MyTextfield>(width, height, "", std::move(format));
    shared()->fields.push_back(field);
    field->lastText.clear();
    field->setText(std::move(text));
    // `setText` returns early when the text equals `lastText`, so an empty text needs this direct
    // call to get its first layout.
    if (field->lastText.empty()) field->layout();
    return field;
}

MyTextfield::~MyTextfield() = default;

void MyTextfield::setText(std::string text) {
    if (destroyed_ || text == lastText) return;
    lastText = std::move(text);
    layout();
}

void MyTextfield::setFormat(const pf::gpu::TextFormat& f) {
    if (f == format()) return;
    pf::gpu::TextField::setFormat(f);
    layout();
}

void MyTextfield::clearGlyphs() {
    for (auto& image : glyphImages) {
        image->removeFromParent();
        image->dispose();
    }
    glyphImages.clear();
    setRequiresRedraw();
}

// Rebuilds all glyph images from `lastText`. A call that arrives while a layout is running only
// marks it `Again`; the running one finishes and then repeats once, however many calls came in.
void MyTextfield::layout() {
    if (destroyed_ || !shared()) return;
    if (state_ != LayoutState::Idle) {
        state_ = LayoutState::Again;
        return;
    }
    Shared& s = *shared();
    ++s.layouts;
    if (!glyphLayer) {
        glyphLayer = std::make_shared<pf::gpu::Sprite>();
        addChild(glyphLayer);
    }
    state_ = LayoutState::Running;
    // Must come before the glyph loop, which reads the padding from `atlases.front()`.
    if (s.atlases.empty()) s.atlases.push_back(newAtlas(&MyTextfield::restore));
    clearGlyphs();

    const pf::gpu::TextFormat& fmt = format();
    double pen = 0, top = 0;
    const double size = fmt.size;
    pf::gpu::TextFormat measureFormat = fmt;
    measureFormat.horizontalAlign = "left";
    measureFormat.verticalAlign = "top";
    s.measure->setFormat(measureFormat);
    // Calling an empty `std::function` throws, so the hook is tested first.
    const bool bitmapFont = isBitmapFont && isBitmapFont(fmt.font);
    // Everything that separates one cached drawing from another: bold white Arial ends in
    // `_Arial_16777215_true`. The mask keeps bits above the 24-bit colour from splitting entries.
    const std::string keyTail = "_" + pf::Value(size).toString() + "_" + fmt.font + "_" +
                                std::to_string(fmt.color & 0xFFFFFF) + "_" + (fmt.bold ? "true" : "false");

    for (const std::string& ch : characters(lastText)) {
        const std::string key = ch + keyTail;
        auto found = s.glyphs.find(key);
        std::shared_ptr<pf::gpu::Texture> texture;
        if (found != s.glyphs.end()) texture = found->second.texture;
        for (std::size_t i = 0; !texture && i < s.atlases.size(); ++i) texture = s.atlases[i]->getTexture(key);
        if (!texture) {
            s.measure->setText(ch);
            s.measure->textBounds();  // sizes the box to the glyph now, not at the next drawing
            const double w = s.measure->width(), h = s.measure->height();
            const int pad = s.atlases.front()->padding();
            if (w + pad > atlasSize || h + pad > atlasSize) {
                // No atlas can hold it: drawn as plain text this once.
                auto fallback = std::make_shared<pf::gpu::TextField>(w, h, ch, measureFormat);
                fallback->setX(pen);
                fallback->setY(top + size - h);
                glyphLayer->addChild(fallback);
                glyphImages.push_back(fallback);
                pen += w;
                continue;
            }
            // Older atlases are tried first, so a new one is opened only when none accepts the
            // glyph. It joins the list only once it holds the glyph; otherwise it is destroyed and
            // the character is skipped without moving the pen.
            for (auto& atlas : s.atlases)
                if (atlas->addTextureFromDisplayobject(key, *s.measure)) {
                    texture = atlas->getTexture(key);
                    break;
                }
            if (!texture) {
                auto atlas = newAtlas(&MyTextfield::restore);
                if (atlas->addTextureFromDisplayobject(key, *s.measure)) {
                    texture = atlas->getTexture(key);
                    s.atlases.push_back(atlas);
                } else {
                    atlas->destroyF();
                    continue;
                }
            }
        }
        if (!texture) continue;
        found = s.glyphs.find(key);
        if (found == s.glyphs.end()) {
            Shared::Glyph g{texture, texture->width(), texture->height()};
            // Corrections are made once and stored with the glyph. At size 20, an "a" with a 12 by
            // 18 texture gets height 23, so y is 3 above the line's top, and advance 12 - 1.2 =
            // 10.8. Quotes get height 20 and start at the line's top; descenders are not lifted.
            // Codes above 10000, such as 中 (20013), keep the texture's own measures.
            if (bitmapFont) {
                const std::uint32_t code = codeOf(ch);
                const bool descender = ch == "g" || ch == "p" || ch == "y" || ch == "j" || ch == "q" || ch == "_";
                if (!descender && code <= kWideCode) {
                    if (ch == "'" || ch == "\"" || ch == "`") g.height = size;
                    else g.height = texture->height() + kBitmapLift;
                }
                if (ch != "%" && ch != "/" && code < kWideCode) g.advance -= texture->width() * kBitmapAdvanceCut;
            }
            found = s.glyphs.emplace(key, g).first;
        }
        auto image = std::make_shared<pf::gpu::Image>(texture);
        image->setName(key);
        image->setX(pen);
        image->setY(top + size - found->second.height);
        glyphLayer->addChild(image);
        glyphImages.push_back(image);
        pen += found->second.advance;
        // Tested after placing, so the glyph that crosses the edge stays on its line. With size 20
        // and height 40, the first line wraps (20 < 40) to top 22; the second stops the layout, as
        // 42 >= 40.
        if (!autoScale_ && pen >= areaWidth) {
            if (!wordWrap() || top + size >= areaHeight) break;
            pen = 0;
            top += size + kLineGap;
        }
    }
    // The qualified call blanks the base's own text. The override would instead empty `lastText`
    // and request another layout.
    pf::gpu::TextField::setText("");
    setRequiresRedraw();
    nowWidth = pen;

    const bool again = state_ == LayoutState::Again;
    // Has to be `Idle` before the repeat, or the nested call would only mark `Again` and return.
    state_ = LayoutState::Idle;
    if (again) {
        layout();
        return;
    }
    const std::string& align = fmt.horizontalAlign;
    // With an area of 100 and a width of 60, centre gives 20; any value other than left or center
    // counts as right and gives 40.
    glyphLayer->setX(align == "left" ? 0 : align == "center" ? (areaWidth - nowWidth) / 2 : areaWidth - nowWidth);
}

void MyTextfield::restore() {
    if (!shared()) return;
    Shared& s = *shared();
    Config::addErrorMessage(std::string(kRestoreNote));
    // Kept to the end: the atlas whose restore runs this is among them.
    const auto old = std::exchange(s.atlases, {});
    s.glyphs.clear();
    for (auto& atlas : old) atlas->destroyF();
    // Iterates over a copy, so a field created or destroyed meanwhile cannot invalidate the loop.
    const auto fields = s.fields;
    for (const auto& weak : fields) {
        auto field = weak.lock();
        if (!field || field->destroyed_ || !field->parent()) continue;
        const std::string text = std::exchange(field->lastText, "");
        field->lastText = text;
        // Called directly because `setText` would ignore the unchanged text. The first layout here
        // opens a new atlas, as the list is now empty.
        field->layout();
        field->setRequiresRedraw();
    }
    Config::clearErrorMessage();
}

void MyTextfield::destroyF() {
    if (destroyed_) return;
    // Set first, so that later `setText` and `layout` calls do nothing and a second `destroyF`
    // returns at once.
    destroyed_ = true;
    clearGlyphs();
    if (glyphLayer) {
        glyphLayer->removeFromParent();
        glyphLayer->dispose();
        glyphLayer = nullptr;
    }
    if (shared()) {
        auto& fields = shared()->fields;
        std::erase_if(fields, [this](const std::weak_ptr<MyTextfield>& w) {
            auto f = w.lock();
            return !f || f.get() == this;
        });
    }
    removeFromParent();
    dispose();
}

// Fields go first, while the shared state they unregister from still exists; the copy is needed
// because each `destroyF` erases from the list. The reset comes last, and the next constructed
// field starts a new cache.
void MyTextfield::destroyAll() {
    if (!shared()) return;
    const auto fields = shared()->fields;
    for (const auto& weak : fields)
        if (auto f = weak.lock()) f->destroyF();
    for (auto& atlas : shared()->atlases) atlas->destroyF();
    if (shared()->measure) shared()->measure->dispose();
    shared().reset();
}

const std::vector<std::shared_ptr<MyRenderTexture>>& MyTextfield::atlases() {
    static const std::vector<std::shared_ptr<MyRenderTexture>> none;
    return shared() ? shared()->atlases : none;
}

std::size_t MyTextfield::glyphCount() { return shared() ? shared()->glyphs.size() : 0; }
std::size_t MyTextfield::layoutCount() { return shared() ? shared()->layouts : 0; }

pf::Value MyTextfield::getProperty(std::string_view name) const {
    // The base's text is blank after a layout, so the property has to answer from `lastText`.
    if (name == "text") return pf::Value(lastText);
    return pf::gpu::TextField::getProperty(name);
}

bool MyTextfield::setProperty(std::string_view name, const pf::Value& value) {
    if (name == "text") {
        setText(value.isNullish() ? std::string() : value.toString());
        return true;
    }
    return pf::gpu::TextField::setProperty(name, value);
}
