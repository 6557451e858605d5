// Drawing: the content pack's pictures, painted with cairo and librsvg.
#include "Drawing.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <vector>

#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/TextLayout.h"

namespace content {

namespace {

namespace fs = std::filesystem;
using pf::Value;

// Pictures stay small: anything larger is a broken description.
constexpr int kMaxPictureSide = 4096;

// A value of another type, such as the string "4", counts as missing and gives the fallback
// without an error.
double num(const Value& v, std::string_view key, double fallback = 0) { return numberOr(v, key, fallback); }

// Splits 0xAARRGGBB into cairo's 0 to 1 channels. The alpha stays straight, as cairo premultiplies
// by itself: 0x80FF0000 becomes red 1 with alpha 128/255.
void setColour(cairo_t* cr, std::uint32_t argb) {
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          ((argb >> 24) & 0xFF) / 255.0);
}

void addColourStop(cairo_pattern_t* pattern, double offset, std::uint32_t argb) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                                      (argb & 0xFF) / 255.0, ((argb >> 24) & 0xFF) / 255.0);
}

// A path of the shape inset by `inset` on every side.
using ShapePath = void (*)(cairo_t*, const double* shape, double inset);

// `s` is x, y, width, height and corner radius. The path is appended to whatever the context
// already holds, so paintShape can put two outlines into one path. The radius shrinks with the
// inset, which keeps a border equally wide round the corners. For {0, 0, 100, 40, 30} inset by 4
// the inside is 92 by 32, and its radius 26 is cut to 16, half the shorter side.
void roundRectPath(cairo_t* cr, const double* s, double inset) {
    const double x = s[0] + inset, y = s[1] + inset, w = s[2] - 2 * inset, h = s[3] - 2 * inset;
    // A border that takes up the whole shape leaves no inside: nothing is added here, so the fill
    // paints nothing and the ring becomes the full shape. It also keeps the upper bound of the
    // clamp below above 0, as std::clamp requires.
    if (w <= 0 || h <= 0) return;
    const double r = std::clamp(s[4] - inset, 0.0, std::min(w, h) / 2);
    // Without a new sub-path, the first arc would be joined by a straight line to the end of an
    // outline already in the path.
    cairo_new_sub_path(cr);
    if (r <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    constexpr double kQuarter = std::numbers::pi / 2;
    // The corners run clockwise on screen from the top right; cairo_arc joins each one to the last
    // with a straight edge.
    cairo_arc(cr, x + w - r, y + r, r, -kQuarter, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kQuarter);
    cairo_arc(cr, x + r, y + h - r, r, kQuarter, 2 * kQuarter);
    cairo_arc(cr, x + r, y + r, r, 2 * kQuarter, 3 * kQuarter);
    cairo_close_path(cr);
}

// `s` is the centre and the two radii. A unit circle is drawn under a scaled matrix; the points
// are transformed as they are added, so restoring the matrix leaves the path as it is and a later
// stroke or fill is not distorted.
void ellipsePath(cairo_t* cr, const double* s, double inset) {
    const double rx = s[2] - inset, ry = s[3] - inset;
    // A scale of 0 would put the cairo context into a lasting error state, so a radius used up by
    // the inset adds no path at all.
    if (rx <= 0 || ry <= 0) return;
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_translate(cr, s[0], s[1]);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(cr);
    cairo_close_path(cr);
}

// A filled shape with an optional top-to-bottom gradient ("to", from `top`
// to `bottom` of the shape) and an outline ("border", "borderWidth") lying
// inside its edge: the outline is the ring between the edge and the edge
// inset by its width, the fill what is inside the ring.
std::optional<std::string> paintShape(cairo_t* cr, const Value& op, const char* what, ShapePath path, const double* shape,
                                      double top, double bottom) {
    const auto fill = parseColour(op.get("fill"));
    if (!fill) return std::string(what) + " needs a fill colour";
    // Without "to" both gradient stops get the same colour, which gives a flat fill through the
    // same code.
    const auto to = op.has("to") ? parseColour(op.get("to")) : fill;
    if (!to) return std::string(what) + "'s \"to\" is not a colour";
    const auto border = op.has("border") ? parseColour(op.get("border")) : std::nullopt;
    // parseColour gives nothing for a malformed colour, and `border` is also empty when the key is
    // absent; asking for the key again tells an error from a shape without a border.
    if (op.has("border") && !border) return std::string(what) + "'s \"border\" is not a colour";
    const double borderWidth = border ? std::max(0.0, num(op, "borderWidth", 4)) : 0;

    cairo_new_path(cr);
    // The fill begins inside the ring, so a translucent border does not show the fill through it.
    // The gradient still spans the whole shape: with a height of 100 and a border of 10, the fill
    // starts a tenth of the way from `fill` to `to`.
    path(cr, shape, borderWidth);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, top, 0, bottom);
    addColourStop(gradient, 0, *fill);
    addColourStop(gradient, 1, *to);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    // The context holds its own reference to its source, so this gives up just the one taken at
    // creation.
    cairo_pattern_destroy(gradient);
    if (borderWidth > 0) {
        cairo_new_path(cr);
        path(cr, shape, 0);
        path(cr, shape, borderWidth);
        // Both outlines run in the same direction, so the default winding rule would fill the
        // inside too. Under even-odd a point in the ring is enclosed once and painted, while a
        // point inside both is enclosed twice and left alone.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        setColour(cr, *border);
        cairo_fill(cr);
        // The context is shared by all steps of a picture, so the default rule must be back before
        // the next shape.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
    return std::nullopt;
}

// A list of exactly `count` finite numbers into `out`.
bool numbers(const Value& list, std::size_t count, double* out) {
    auto array = list.asArray();
    if (!array || array->length() != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const Value v = array->get(i);
        if (!v.isNumber() || !std::isfinite(v.toNumber())) return false;
        // Numbers are stored as they are checked, so a list that fails at its third entry has
        // already changed the first two of `out`.
        out[i] = v.toNumber();
    }
    return true;
}

std::optional<std::string> drawRect(cairo_t* cr, const Value& op) {
    double s[5];
    if (!numbers(op.get("rect"), 4, s)) return "a rect needs [x, y, w, h]";
    // The radius goes into the fifth slot that roundRectPath reads; a rect without one gets square
    // corners.
    s[4] = num(op, "radius");
    return paintShape(cr, op, "a rect", roundRectPath, s, s[1], s[1] + s[3]);
}

std::optional<std::string> drawCircle(cairo_t* cr, const Value& op) {
    double c[3];
    if (!numbers(op.get("circle"), 3, c)) return "a circle needs [cx, cy, r]";
    // A circle is a square whose corner radius is half its side: [50, 50, 20] becomes {30, 30, 40,
    // 40, 20}. A border of 4 leaves a side of 32 with radius 16, still a circle.
    const double s[5] = {c[0] - c[2], c[1] - c[2], 2 * c[2], 2 * c[2], c[2]};
    return paintShape(cr, op, "a circle", roundRectPath, s, s[1], s[1] + s[3]);
}

std::optional<std::string> drawEllipse(cairo_t* cr, const Value& op) {
    double s[4];
    if (!numbers(op.get("ellipse"), 4, s)) return "an ellipse needs [cx, cy, rx, ry]";
    if (!(s[2] > 0 && s[3] > 0)) return "an ellipse's radii must be above 0";
    return paintShape(cr, op, "an ellipse", ellipsePath, s, s[1] - s[3], s[1] + s[3]);
}

// Hard-edged: cairo paints without antialiasing, every pixel whose centre
// the stroke covers takes the colour fully.
std::optional<std::string> drawLine(cairo_t* cr, const Value& op) {
    auto list = op.get("line").asArray();
    if (!list || list->length() < 1) return "a line needs points [[x, y], ...]";
    std::vector<std::pair<double, double>> points;
    for (const Value& p : list->items()) {
        double xy[2];
        if (!numbers(p, 2, xy)) return "a line point needs [x, y]";
        points.emplace_back(xy[0], xy[1]);
    }
    const auto colour = parseColour(op.get("color"));
    if (!colour) return "a line needs a colour";
    const double width = num(op, "width", 1);
    if (!(width > 0)) return "a line's width must be above 0";
    // All checks come before this save, so no early return leaves it without its restore. The
    // restore takes back the antialiasing, line style and operator, which would otherwise change
    // the steps that follow.
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The colour replaces what is under it, alpha and all, as a stroke of
    // the colouring games must.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_new_path(cr);
    // With a single point the loop below starts at 0 and draws a line back to this same place; a
    // move alone would stroke nothing.
    cairo_move_to(cr, points[0].first, points[0].second);
    // One point is a dot: a stroke of no length with round ends.
    for (std::size_t i = points.size() == 1 ? 0 : 1; i < points.size(); ++i)
        cairo_line_to(cr, points[i].first, points[i].second);
    setColour(cr, *colour);
    cairo_stroke(cr);
    cairo_restore(cr);
    return std::nullopt;
}

// Used by both fitted text and cells, so the two read the same keys with the same defaults.
pf::gpu::TextFormat textFormat(const Value& op) {
    pf::gpu::TextFormat format;
    format.size = num(op, "size", 24);
    format.bold = op.get("bold").toBoolean();
    if (op.has("align")) format.horizontalAlign = op.get("align").toString();
    return format;
}

std::string boxText(const pf::gpu::FitArea& a) {
    std::ostringstream out;
    out << "[" << a.x << ", " << a.y << ", " << a.width << ", " << a.height << "]";
    return out.str();
}

// The colour of a text step, black when it names none.
std::optional<std::uint32_t> textColour(const Value& op) {
    return op.has("color") ? parseColour(op.get("color")) : std::optional<std::uint32_t>(0xFF000000);
}

// Glyph coverage (alpha of white glyphs) painted in `colour` at (x, y).
void paintCoverage(cairo_t* cr, const pf::gpu::BitmapData& glyphs, std::uint32_t colour, double x, double y) {
    const int w = glyphs.width(), h = glyphs.height();
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_surface_flush(mask);
    unsigned char* data = cairo_image_surface_get_data(mask);
    // Cairo may pad each row, so rows are stepped by the stride and not by the width.
    const int stride = cairo_image_surface_get_stride(mask);
    // The loop's `x` and `y` hide the position parameters of the same names, which are needed
    // again once the loop has ended.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) data[y * stride + x] = static_cast<unsigned char>(glyphs.getPixel32(x, y) >> 24);
    // Pixels written directly are unknown to cairo until they are marked; the flush above and this
    // call must enclose the writes.
    cairo_surface_mark_dirty(mask);
    setColour(cr, colour);
    // The mask scales the colour's own alpha: coverage 128 with an opaque colour paints at
    // 128/255.
    cairo_mask_surface(cr, mask, x, y);
    cairo_surface_destroy(mask);
}

std::string noFont(const Value& op) {
    return "no font draws \"" + op.get("text").toString() + "\" (is fonts-wqy-microhei installed?)";
}

// A glyph cell: the figure set in its box as printed text sets it.
std::optional<std::string> drawCell(cairo_t* cr, const Value& op, const double* box) {
    const pf::gpu::TextFormat format = textFormat(op);
    const auto colour = textColour(op);
    if (!colour) return "a text's colour is not a colour";
    // A cell is laid out at the size its step gives, with no fitting and no group size.
    auto laid = pf::gpu::TextLayout::layout(op.get("text").toString(), format, box[2], box[3], true, true, 1);
    if (!laid.bitmap) return noFont(op);
    // Rounding to whole pixels keeps the glyph picture from being resampled and blurred: a box at
    // 10.4 with text bounds at 2.3 puts it at 13.
    paintCoverage(cr, *laid.bitmap, *colour, std::lround(box[0] + laid.textBounds.x),
                  std::lround(box[1] + laid.textBounds.y));
    return std::nullopt;
}

// The text fitted into its box (see TextFit), at its group's shared size
// when it has one.
std::optional<std::string> drawText(cairo_t* cr, const Value& op, const TextSizes& shared, std::vector<DrawnText>* drawn) {
    double box[4];
    if (!numbers(op.get("box"), 4, box)) return "a text needs a box [x, y, w, h]";
    // Cells leave here before the fitting, so they do not appear in `drawn`.
    if (op.get("cell").toBoolean()) return drawCell(cr, op, box);
    const auto colour = textColour(op);
    if (!colour) return "a text's colour is not a colour";
    std::string why;
    auto fitted = fitText(op, shared, why);
    if (!fitted) return why;
    // A fit without a bitmap paints nothing, but it is still recorded below.
    if (fitted->bitmap) paintCoverage(cr, *fitted->bitmap, *colour, fitted->ink.x, fitted->ink.y);
    if (drawn)
        drawn->push_back({op.get("text").toString(), op.has("group") ? op.get("group").toString() : std::string(),
                          fitted->size, fitted->lines, textArea(op), fitted->ink});
    return std::nullopt;
}

// "cue/a": words of letters, digits, '_' and '-' between single slashes,
// so a name stays inside the SVG folder.
bool svgName(const std::string& name) {
    // A leading slash would make the name an absolute path, and joining that to the SVG folder
    // would drop the folder altogether.
    if (name.empty() || name.front() == '/' || name.back() == '/' || name.find("//") != std::string::npos) return false;
    // The dot is not in the set, so ".." fails here; the extension is added by drawSvg afterwards.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '/';
    });
}

std::optional<std::string> drawSvg(cairo_t* cr, const Value& op, const fs::path& svgDir, int pictureW, int pictureH) {
    const std::string name = op.get("svg").toString();
    if (!op.get("svg").isString() || !svgName(name)) return "an svg step needs a name like \"cue/a\"";
    const fs::path file = svgDir / (name + ".svg");
    std::ifstream in(file, std::ios::binary);
    if (!in) return "the svg \"" + name + "\" is missing (" + file.string() + ")";
    const std::string text(std::istreambuf_iterator<char>(in), {});
    GError* failure = nullptr;
    // From memory with no base file: the SVG cannot reach other files.
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &failure);
    if (!handle) {
        std::string why = failure ? failure->message : "unknown error";
        if (failure) g_error_free(failure);
        return file.string() + " is not a valid SVG: " + why;
    }
    // A missing width or height takes what is left of the picture: x 50 in a picture 200 wide
    // gives 150. An x at or beyond the right edge then leaves no positive width, which the next
    // check reports.
    const RsvgRectangle viewport = {num(op, "x"), num(op, "y"), num(op, "width", pictureW - num(op, "x")),
                                    num(op, "height", pictureH - num(op, "y"))};
    // From here on errors are kept in `result` and not returned at once, so that the handle is
    // released on every path.
    std::optional<std::string> result;
    if (!(viewport.width > 0 && viewport.height > 0)) {
        result = "the svg \"" + name + "\" needs a width and height above 0";
    } else {
        cairo_save(cr);
        if (!rsvg_handle_render_document(handle, cr, &viewport, &failure)) {
            result = file.string() + " does not render: " + (failure ? failure->message : "unknown error");
            if (failure) g_error_free(failure);
        }
        cairo_restore(cr);
    }
    g_object_unref(handle);
    return result;
}

// Cairo's premultiplied native-endian words as the bitmap's straight RGBA bytes.
std::shared_ptr<pf::gpu::BitmapData> toBitmap(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        // Reading whole 32-bit words puts alpha in the top byte whatever the machine's byte order,
        // so the shifts below need no special cases.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x];
            const std::uint32_t a = p >> 24;
            std::uint8_t* out = rgba.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            out[3] = static_cast<std::uint8_t>(a);
            // The buffer starts as zeros, so a fully transparent pixel is already complete, and
            // the division by alpha below never meets 0.
            if (a == 0) continue;
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t v = (p >> (16 - 8 * c)) & 0xFF;
                // Undoes the premultiplication, rounding to nearest: 64 at alpha 128 gives (64 *
                // 255 + 64) / 128 = 128. The cap keeps a channel larger than its alpha from
                // wrapping round in the byte.
                out[c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (v * 255 + a / 2) / a));
            }
        }
    }
    return std::make_shared<pf::gpu::BitmapData>(w, h, std::move(rgba));
}

}  // namespace

double numberOr(const Value& description, std::string_view key, double fallback) {
    const Value x = description.get(key);
    return x.isNumber() ? x.toNumber() : fallback;
}

// fitText and the record in `drawn` both take their area from here, so they describe the same one.
// A negative radius counts as 0.
pf::gpu::FitArea textArea(const Value& op) {
    double box[4] = {0, 0, 0, 0};
    numbers(op.get("box"), 4, box);
    return {box[0], box[1], box[2], box[3], std::max(0.0, num(op, "radius"))};
}

// Returns a result only when the text fits. A text whose group has a size in `shared` is tried at
// that size first; others, including grouped ones missing from the map, are fitted on their own.
std::optional<pf::gpu::TextFit::Result> fitText(const Value& op, const TextSizes& shared, std::string& error) {
    const std::string text = op.get("text").toString();
    pf::gpu::TextFormat format = textFormat(op);
    const pf::gpu::FitArea area = textArea(op);
    const auto group = shared.find(op.get("group").toString());
    pf::gpu::TextFit::Result fitted;
    if (op.has("group") && group != shared.end()) {
        fitted = pf::gpu::TextFit::at(text, format, area, group->second);
        if (!fitted.fits) {
            // The second try is given the group's size in place of the step's own, so a text that
            // cannot keep the shared size is fitted from that one.
            format.size = group->second;
            fitted = pf::gpu::TextFit::fit(text, format, area);
        }
    } else {
        fitted = pf::gpu::TextFit::fit(text, format, area);
    }
    if (fitted.fits) return fitted;
    // A bitmap that exists means the glyphs were drawn but are too large for the box; no bitmap is
    // reported as a missing font.
    error = fitted.bitmap ? "\"" + text + "\" does not fit its box " + boxText(area) + " at " +
                                std::to_string(static_cast<int>(pf::gpu::TextFit::kMinSize)) + " px or more"
                          : noFont(op);
    return std::nullopt;
}

// Finds the smallest fitted size of each group over all the pictures; this has to run before
// drawPicture, which takes the result as `shared`. Members fitted at 24, 20 and 22 give 20.
// Entries already in `sizes` are kept and can only go down. It stops at the first text that does
// not fit, and names its picture.
std::optional<std::string> sharedTextSizes(const Value& pictures, TextSizes& sizes) {
    auto all = pictures.asObject();
    if (!all) return std::nullopt;
    for (const auto& [link, picture] : *all) {
        auto ops = picture.get("draw").asArray();
        for (std::size_t i = 0; ops && i < ops->length(); ++i) {
            const Value op = ops->get(i);
            if (!op.has("text") || !op.has("group") || op.get("cell").toBoolean()) continue;
            std::string error;
            // The empty map makes every text measure itself alone; passing `sizes` would let texts
            // seen earlier affect this one.
            const auto fitted = fitText(op, {}, error);
            if (!fitted) return link + ": " + error;
            const std::string group = op.get("group").toString();
            // emplace leaves an existing entry untouched and returns its position, so a later
            // member lowers the size and does not replace it.
            auto [at, fresh] = sizes.emplace(group, fitted->size);
            if (!fresh) at->second = std::min(at->second, fitted->size);
        }
    }
    return std::nullopt;
}

// The folder is fixed when the program is built, through a macro set by the build.
fs::path defaultSvgDir() { return fs::path(PF_CONTENT_SOURCE_DIR) / "svg"; }

std::optional<std::uint32_t> parseColour(const Value& text) {
    if (!text.isString()) return std::nullopt;
    const std::string s = text.toString();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
    std::uint32_t v = 0;
    // Eight hex digits fill the 32 bits exactly, so nothing overflows. "#80FF8000" gives
    // 0x80FF8000, and "#FF8000" gets its alpha at the end and becomes 0xFFFF8000.
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return s.size() == 7 ? (0xFF000000u | v) : v;
}

// Runs the steps in list order on one transparent surface, so later steps paint over earlier ones.
// The first failure ends the drawing and gives null with the reason in `error`; a description
// without a "draw" list gives an empty, transparent picture.
std::shared_ptr<pf::gpu::BitmapData> drawPicture(const Value& description, const fs::path& svgDir, std::string& error,
                                                 const TextSizes& shared, std::vector<DrawnText>* drawn) {
    auto size = description.get("size").asArray();
    // A missing or malformed size becomes 0 and falls under the range check below.
    const int w = size && size->length() == 2 ? size->get(0).toInt32() : 0;
    const int h = size && size->length() == 2 ? size->get(1).toInt32() : 0;
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) {
        error = "a picture needs \"size\": [w, h] of 1 to 4096 pixels";
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    std::optional<std::string> failed;
    // Cairo hands back an object in an error state where creation fails, not null, so the status
    // has to be asked for; the destroy calls below accept such objects.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) failed = "cairo cannot draw a picture of that size";
    auto ops = description.get("draw").asArray();
    for (std::size_t i = 0; !failed && ops && i < ops->length(); ++i) {
        const Value op = ops->get(i);
        // The first key found decides the step: one holding both "rect" and "text" is drawn as a
        // rect and its text is ignored, so a label needs a step of its own.
        failed = op.has("rect")      ? drawRect(cr, op)
                 : op.has("circle")  ? drawCircle(cr, op)
                 : op.has("ellipse") ? drawEllipse(cr, op)
                 : op.has("text")    ? drawText(cr, op, shared, drawn)
                 : op.has("line")    ? drawLine(cr, op)
                 : op.has("svg")     ? drawSvg(cr, op, svgDir, w, h)
                                     : std::optional<std::string>("unknown drawing step");
        // An error stays in a cairo context and turns later calls into no-ops; checking after each
        // step stops the loop before further steps run without effect.
        if (!failed && cairo_status(cr) != CAIRO_STATUS_SUCCESS)
            failed = std::string("cairo failed: ") + cairo_status_to_string(cairo_status(cr));
    }
    // The pixels are copied out here, before the surface that owns them is destroyed.
    std::shared_ptr<pf::gpu::BitmapData> bmp = failed ? nullptr : toBitmap(surface);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (failed) error = *failed;
    return bmp;
}

}  // namespace content
