// KImgTextField: text from library glyphs.
#include "engine/movie/KImgTextField.h"

#include <exception>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/KTexture.h"
#include "platform/gpu/TextureValue.h"
#include "engine/text/TextBox.h"
#include "platform/classic/GlowFilter.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/Image.h"

namespace {

// Turns a value into a row of glyph objects, one child per visible character. setText clears the
// old children, asks glyph for each character, scales it to the area's height and moves a pen to
// the right; the row is placed last, when its width is known. create registers the field for
// disposal at a stage turn, and dispose or the destructor withdraws it.
constexpr double kSpaceAdvance = 10;
constexpr double kFallbackSize = 50;

// The characters of a UTF-8 text, one code point each.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0xE6 starts a three-byte character. A stray byte counts
        // as one, so the loop moves on even in malformed text.
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

std::shared_ptr<KImgTextField> KImgTextField::create(const pf::Value& ao, const pf::Value& libObj,
                                                     const std::string& prefix) {
    std::shared_ptr<KImgTextField> field(new KImgTextField(ao, libObj, prefix));
    field->setX(ao.get("x").toNumber());
    field->setY(ao.get("y").toNumber());
    KImgTextField* raw = field.get();
    // The registry gets a raw pointer and does not keep the field alive, which is why the
    // destructor has to withdraw it.
    Util::addTurnStageDispose(raw, [raw] { raw->dispose(); });
    return field;
}

KImgTextField::KImgTextField(pf::Value ao, pf::Value libObj, std::string prefix)
    : ao_(std::move(ao)),
      libObj_(libObj.isNullish() ? KAssetManager::getInstance().getLibObj("effect") : std::move(libObj)),
      prefix_(std::move(prefix)) {
    setTouchable(false);
}

KImgTextField::~KImgTextField() {
    if (!disposed_) Util::removeTurnStageDispose(this);
}

// Tries three sources in order: a library texture, a library symbol, then text drawn on the spot.
// With the prefix "_" the character "5" is looked up as "_5".
std::shared_ptr<pf::gpu::DisplayObject> KImgTextField::glyph(const std::string& character) {
    const std::string name = prefix_ + character;
    if (auto texture = TextureValue::of(KAssetManager::getInstance().getLibTexture(libObj_, name)))
        return std::make_shared<pf::gpu::Image>(texture);
    if (!Util::getMcObject(libObj_, name).isNull()) {
        auto clip = KMovieClip::create(libObj_, name);
        if (clip && clip->isMovie()) clip->play();
        return clip;
    }
    TextBox box;
    auto format = TextBox::baseFormat();
    format.size = kFallbackSize;
    box.setFormat(format);
    box.setGlows({pf::classic::GlowFilter(0xFFFFFF)});
    box.setText(character);
    auto picture = box.draw();
    if (!picture) return nullptr;
    // If trimming throws, the untrimmed picture is used; a null result means there was nothing to
    // see.
    try {
        if (auto trimmed = Util::cutEmptyImage(picture))
            picture = trimmed;
        else
            return nullptr;  // nothing drawn
    } catch (const std::exception&) {
    }
    auto texture = KTexture::fromBitmapData(picture);
    return texture ? std::make_shared<pf::gpu::Image>(texture) : nullptr;
}

void KImgTextField::setText(const pf::Value& text) {
    // Setting an equal text again does nothing, so it does not apply a new spacing or alignment
    // either.
    if (disposed_ || text == text_) return;
    text_ = text;
    Util::clearDisposeDisplay(this);
    if (!text.isNullish()) {
        const double height = ao_.get("h").toNumber();
        double pen = 0;
        for (const std::string& c : characters(text.toString())) {
            if (c == " ") {
                pen += kSpaceAdvance + letterSpacing_;
                continue;
            }
            auto g = glyph(c);
            // A glyph without height would divide by zero below; it is skipped and the pen stays.
            if (!g || g->height() <= 0) continue;
            // The glyph's present scale is part of its measured height, hence the last factor: 20
            // high at scale 0.5 in an area 40 high gives 40 / 20 * 0.5 = 1.
            g->setScale(height / g->height() * g->scaleY());
            g->setX(pen);
            g->setY(0);
            addChild(g);
            // The width is read after scaling, so the pen moves by what is shown.
            pen += g->width() + letterSpacing_;
        }
    }
    setPivotX(0);
    setPivotY(0);
    // Right alignment example: x 100, w 200 and a row 50 wide put the field at 250.
    setX(align_ == "right" ? ao_.get("x").toNumber() + ao_.get("w").toNumber() - width() : ao_.get("x").toNumber());
    setY(ao_.get("y").toNumber());
}

void KImgTextField::dispose() {
    if (disposed_) return;
    // Set first, so that a repeated call returns and the destructor does not withdraw the field
    // twice.
    disposed_ = true;
    Util::removeTurnStageDispose(this);
    Util::clearDisposeDisplay(this);
    pf::gpu::Sprite::dispose();
}
