#pragma once
// A classic text field: plain or HTML text (see HtmlText) broken into lines
// paragraph by paragraph (see gpu::TextLineBreaker, which may end a line
// inside a run, so a mixed-format paragraph wraps like a plain one), each
// line's pieces drawn by the GPU layer's text layout. Clicking an "event:"
// link sends a "link" TextEvent with the rest of the href. Nothing is
// selectable or editable: the app's input goes through the native text-input
// field.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "platform/classic/DisplayObject.h"
#include "platform/classic/TextFormat.h"
#include "platform/classic/TextLineMetrics.h"
#include "platform/classic/TextRun.h"
#include "platform/gpu/TextLayout.h"

namespace pf::gpu {
class BitmapData;
class Image;
class Quad;
}  // namespace pf::gpu

namespace pf::classic {

class TextField : public DisplayObject {
public:
    TextField();
    ~TextField() override;

    std::string text() const;
    void setText(std::string_view text);
    // The markup last set; for plain text its escaped form.
    const std::string& htmlText() const { return html_; }
    void setHtmlText(std::string_view html);
    const std::vector<TextRun>& runs() const { return runs_; }

    const TextFormat& defaultTextFormat() const { return defaultFormat_; }
    // Applies to text set later.
    void setDefaultTextFormat(const TextFormat& format);
    // Reformats the text now (every run).
    void setTextFormat(const TextFormat& format);

    double boxWidth() const { return boxW_; }
    double boxHeight() const { return boxH_; }
    void setBoxSize(double width, double height);
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool v);
    bool multiline() const { return multiline_; }
    void setMultiline(bool v) { multiline_ = v; }
    bool selectable() const { return selectable_; }
    void setSelectable(bool v) { selectable_ = v; }
    // "none", "left", "center" or "right": the box grows to the text.
    const std::string& autoSize() const { return autoSize_; }
    void setAutoSize(std::string mode);
    void setBackground(bool on, std::uint32_t color);
    void setBorder(bool on, std::uint32_t color);

    // Laid-out size of the text, in pixels.
    double textWidth();
    double textHeight();
    int numLines();
    // The text of line `index` as laid out (a wrapped line without the
    // spaces it ended at), "" past the last line.
    std::string getLineText(int index);
    // Null past the last line.
    std::optional<TextLineMetrics> getLineMetrics(int index);

    // The box (whole pixels) drawn on the CPU into a new transparent bitmap:
    // the text in its colours and underlines, no background, border or
    // filters. Null for a box under one pixel.
    std::shared_ptr<gpu::BitmapData> drawToBitmap();

    gpu::Rectangle localBounds() const override;
    DisplayObject* hitTest(const gpu::Point& local) override;
    bool isInteractive() const override { return true; }

    std::string_view className() const override { return "TextField"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;

protected:
    void render(gpu::Painter& painter) override;
    void renderSilhouette(gpu::Painter& painter, std::uint32_t color, double alpha) override;

private:
    struct Piece {
        std::shared_ptr<gpu::Image> image;
        // The glyphs' coverage (white), for drawing on the CPU.
        std::shared_ptr<gpu::BitmapData> glyphs;
        std::uint32_t color = 0;
        // The same glyphs in a filter's colour, made on first use.
        std::shared_ptr<gpu::Image> silhouette;
        gpu::Rectangle rect;  // in the field, pixels
        std::shared_ptr<gpu::Quad> underline;
        std::string url;
    };
    struct Line {
        TextLineMetrics metrics;
        std::string text;
    };
    void relayout();
    void layoutParagraph(const std::vector<const TextRun*>& runs, const TextFormat& format, double wrapWidth,
                         bool aligned, double& cursor);
    void makePiece(const gpu::TextLayout::Result& r, const TextRun& run, double x, double y);
    void invalidate();
    void onClick(double localX, double localY);

    std::string html_;
    std::vector<TextRun> runs_;
    TextFormat defaultFormat_ = TextFormat::defaults();
    double boxW_ = 100, boxH_ = 100;
    bool wordWrap_ = false;
    bool multiline_ = false;
    bool selectable_ = true;
    std::string autoSize_ = "none";
    bool background_ = false, border_ = false;
    std::uint32_t backgroundColor_ = 0xFFFFFF, borderColor_ = 0x000000;

    bool dirty_ = true;
    std::vector<Piece> pieces_;
    gpu::Rectangle textRect_;
    std::vector<Line> lines_;
    std::shared_ptr<gpu::Quad> backgroundQuad_;
    std::vector<std::pair<std::shared_ptr<gpu::Quad>, gpu::Point>> borderEdges_;
};

}  // namespace pf::classic
