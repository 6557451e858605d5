#pragma once
// A text field: text in a box, drawn from glyphs of the font library (a CJK
// font by default). The text is laid out when it is first needed after a
// change and drawn as one tinted image, so changing only the colour costs
// no new layout.
//
// The box: width and height set the box (they do not scale the field).
// Auto-scale shrinks the font until the text fits the box; auto-size grows
// the box to the text instead. Text that the box cannot hold is cut off by
// nothing: it overflows, as classic text fields let it.
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/TextFormat.h"

namespace pf::gpu {

class Image;

class TextField : public DisplayObjectContainer {
public:
    enum class AutoSize { None, Horizontal, Vertical, Both };

    TextField(double width, double height, std::string text = {}, TextFormat format = {});
    ~TextField() override;

    const std::string& text() const { return text_; }
    virtual void setText(std::string text);
    const TextFormat& format() const { return format_; }
    void setFormat(const TextFormat& format);

    bool autoScale() const { return autoScale_; }
    void setAutoScale(bool v);
    AutoSize autoSize() const { return autoSize_; }
    void setAutoSize(AutoSize v);
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool v);
    // Markup is not interpreted: tags are taken out and entities decoded.
    bool isHtmlText() const { return isHtml_; }
    void setIsHtmlText(bool v);

    double boxWidth() const;
    double boxHeight() const;
    void setWidth(double v) override;
    void setHeight(double v) override;

    // After layout: where the text lies in the box, the font size used
    // (smaller than the format's when auto-scaled), and the lines.
    Rectangle textBounds();
    double usedFontSize();
    std::vector<std::string> lines();

    Rectangle getBounds(const DisplayObject* targetSpace) const override;
    DisplayObject* hitTest(const Point& local) override;
    bool containsShapePoint(const Point& local) const override;
    void render(Painter& painter) override;
    void dispose() override;

    std::string_view className() const override { return "TextField"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;

private:
    void invalidate();
    void recompose();
    std::string plainText() const;

    std::string text_;
    TextFormat format_;
    double boxW_;
    double boxH_;
    bool autoScale_ = false;
    AutoSize autoSize_ = AutoSize::None;
    bool wordWrap_ = true;
    bool isHtml_ = false;
    bool dirty_ = true;
    double composedScale_ = 0;
    Rectangle textBounds_;
    double usedSize_ = 0;
    std::vector<std::string> lines_;
    std::shared_ptr<Image> image_;
};

}  // namespace pf::gpu
