#pragma once
// MyTextfield: a GPU-layer text field drawn from a glyph cache shared by all
// such fields. Each distinct glyph (character, size, font, colour, bold) is
// drawn once into a large atlas (MyRenderTexture) and then shown as an image
// wherever it occurs, so texts that change often (counters, names) cost no
// text drawing once their glyphs have been seen.
//
// A lost drawing context empties every atlas; the cache is then dropped and
// every field on the display is laid out again, drawing its glyphs afresh.
// A glyph too large for any atlas is drawn as plain text in its field (once
// per layout) instead of opening a new atlas that it could not fill.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/TextField.h"

class MyRenderTexture;
namespace pf::gpu {
class Image;
class Sprite;
class Texture;
}

class MyTextfield : public pf::gpu::TextField {
public:
    static constexpr int kAtlasSize = 2048;
    // The size of new atlases (smaller in tests, to reach a glyph that fits none).
    static inline int atlasSize = kAtlasSize;
    static constexpr const char* kRestoreNote = "正在恢复MyText纹理";

    MyTextfield(int width, int height, std::string text = "", pf::gpu::TextFormat format = {});
    ~MyTextfield() override;
    static std::shared_ptr<MyTextfield> create(int width, int height, std::string text = "",
                                               pf::gpu::TextFormat format = {});

    const std::string& text() const { return lastText; }
    void setText(std::string text) override;
    void setFormat(const pf::gpu::TextFormat& format);
    // Auto-scale only changes whether long texts wrap or stop.
    bool autoScale() const { return autoScale_; }
    void setAutoScale(bool on) { autoScale_ = on; }
    void destroyF();

    // Class-wide: destroys every field and atlas and forgets the cache.
    static void destroyAll();
    // Fonts drawn from bitmap glyphs, whose letters are placed differently.
    static inline std::function<bool(const std::string& font)> isBitmapFont;

    // ----- the shared cache, for inspection -----
    static const std::vector<std::shared_ptr<MyRenderTexture>>& atlases();
    static std::size_t glyphCount();
    // Layouts run since start (each field, each time).
    static std::size_t layoutCount();

    std::string lastText;
    int areaWidth = 0;
    int areaHeight = 0;
    double nowWidth = 0;
    std::shared_ptr<pf::gpu::Sprite> glyphLayer;
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> glyphImages;

    std::string_view className() const override { return "MyTextfield"; }
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;

    struct Shared;

private:
    void layout();
    void clearGlyphs();
    static void restore();

    enum class LayoutState { Idle, Running, Again };
    LayoutState state_ = LayoutState::Idle;
    bool autoScale_ = true;
    bool destroyed_ = false;
};
