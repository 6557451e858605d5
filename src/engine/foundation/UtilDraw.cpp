// Util's stored vector drawings and filter records on the classic display
// list: the hit test rasterises shape records with `draw`, text elements
// get their filters from `getFilterArr`.
#include <cmath>
#include <functional>
#include <map>

#include "engine/foundation/Util.h"
#include "platform/classic/BlurFilter.h"
#include "platform/classic/DropShadowFilter.h"
#include "platform/classic/GlowFilter.h"
#include "platform/classic/Graphics.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/ScriptError.h"

namespace {

// The unit a gradient matrix scales: a box of width w has a = w / 1638.4.
constexpr double kGradientUnit = 1638.4;
// Segments that stand for one cubic curve.
constexpr int kCubicSegments = 12;

// Anything but an array gives an empty vector. Elements are converted one for one, so positions in
// the result match those in the list.
std::vector<double> numbers(const pf::Value& list) {
    std::vector<double> out;
    if (std::shared_ptr<pf::Array> a = list.asArray())
        for (const pf::Value& v : a->items()) out.push_back(v.toNumber());
    return out;
}

// Rebuilds size, rotation and corner from a gradient matrix. The angle comes from the x axis (a,
// b) alone, so a skew between the two axes is not carried over.
pf::classic::GradientBox boxOf(const pf::Value& m) {
    const double a = m.get("a").toNumber(), b = m.get("b").toNumber();
    const double c = m.get("c").toNumber(), d = m.get("d").toNumber();
    pf::classic::GradientBox box;
    // The length of the axis undoes the scaling whatever the rotation: a box 200 wide has a length
    // of 200 / 1638.4, which gives 200 again.
    box.width = kGradientUnit * std::hypot(a, b);
    box.height = kGradientUnit * std::hypot(c, d);
    box.rotation = std::atan2(b, a);
    // The matrix stores the centre of the gradient while the box wants its corner: tx = 100 with a
    // width of 200 gives 0.
    box.tx = m.get("tx").toNumber() - box.width / 2;
    box.ty = m.get("ty").toNumber() - box.height / 2;
    return box;
}

// Replays a path record: `commands` picks the operations and `data` is one flat list of
// coordinates that they use up in order. cx and cy follow the end of the last segment, because a
// cubic curve needs its start point and the record does not repeat it.
void drawPath(const pf::Value& entry, pf::classic::Graphics& g) {
    const std::vector<double> data = numbers(entry.get("data"));
    std::size_t at = 0;
    double cx = 0, cy = 0;
    auto take = [&](std::size_t n) {
        // The check comes before `at` moves, so a command that runs short uses up nothing. With
        // three numbers left a cubic is dropped, but a lineTo after it can still take two.
        if (at + n > data.size()) throw pf::ScriptError("path data");
        at += n;
        return &data[at - n];
    };
    std::shared_ptr<pf::Array> commands = entry.get("commands").asArray();
    if (!commands) return;
    for (const pf::Value& command : commands->items()) {
        try {
            switch (command.toInt32()) {
                case 1: {
                    const double* p = take(2);
                    g.moveTo(cx = p[0], cy = p[1]);
                    break;
                }
                case 2: {
                    const double* p = take(2);
                    g.lineTo(cx = p[0], cy = p[1]);
                    break;
                }
                case 3: {
                    const double* p = take(4);
                    // Control point first, then the end point, which becomes the current point.
                    g.curveTo(p[0], p[1], cx = p[2], cy = p[3]);
                    break;
                }
                case 6: {
                    const double* p = take(6);
                    // The start point is copied because the twelve line segments are all computed
                    // from it, while cx and cy move on only after the loop.
                    const double x0 = cx, y0 = cy;
                    for (int i = 1; i <= kCubicSegments; ++i) {
                        const double t = double(i) / kCubicSegments, u = 1 - t;
                        // Bernstein form of the cubic. With x values 0, 0, 12, 12 the sixth step
                        // has t = 0.5 and gives 4.5 + 1.5 = 6. At the last step u is 0, so the
                        // line ends exactly on the end point.
                        const double x = u * u * u * x0 + 3 * u * u * t * p[0] + 3 * u * t * t * p[2] + t * t * t * p[4];
                        const double y = u * u * u * y0 + 3 * u * u * t * p[1] + 3 * u * t * t * p[3] + t * t * t * p[5];
                        g.lineTo(x, y);
                    }
                    cx = p[4];
                    cy = p[5];
                    break;
                }
                default:
                    break;  // unknown commands consume nothing
            }
        } catch (...) {
            // A broken command is left out; the next one follows.
        }
    }
}

using FilterSetter = std::function<bool(pf::classic::BitmapFilter&, const pf::Value&)>;

// Builds a setter for one member of filter class F. It converts the script value to the member's
// own type at compile time, so filters with different members can share one table type.
template <class F, class T>
FilterSetter field(T F::*member) {
    return [member](pf::classic::BitmapFilter& f, const pf::Value& v) {
        // Returns false without writing when the filter is of another class. In filterKinds each
        // setter sits beside the `make` of its own class, so the cast succeeds there.
        auto* filter = dynamic_cast<F*>(&f);
        if (!filter) return false;
        if constexpr (std::is_same_v<T, bool>)
            filter->*member = v.toBoolean();
        else if constexpr (std::is_same_v<T, std::uint32_t>)
            filter->*member = v.toUint32();
        else if constexpr (std::is_same_v<T, int>)
            filter->*member = v.toInt32();
        else
            filter->*member = v.toNumber();
        return true;
    };
}

// One filter class: how to create it with its default values, and which record keys may change
// which member.
struct FilterKind {
    std::function<std::shared_ptr<pf::classic::BitmapFilter>()> make;
    std::map<std::string, FilterSetter, std::less<>> fields;
};

// Built on the first call and shared from then on. To support another property, add it here: a key
// that is not listed, such as "inner" on DropShadowFilter, is skipped by getFilterArr.
const std::map<std::string, FilterKind, std::less<>>& filterKinds() {
    using pf::classic::BlurFilter;
    using pf::classic::DropShadowFilter;
    using pf::classic::GlowFilter;
    static const std::map<std::string, FilterKind, std::less<>> kinds = {
        {"GlowFilter",
         {[] { return std::make_shared<GlowFilter>(); },
          {{"color", field(&GlowFilter::color)}, {"alpha", field(&GlowFilter::alpha)},
           {"blurX", field(&GlowFilter::blurX)}, {"blurY", field(&GlowFilter::blurY)},
           {"strength", field(&GlowFilter::strength)}, {"quality", field(&GlowFilter::quality)},
           {"inner", field(&GlowFilter::inner)}, {"knockout", field(&GlowFilter::knockout)}}}},
        {"DropShadowFilter",
         {[] { return std::make_shared<DropShadowFilter>(); },
          {{"distance", field(&DropShadowFilter::distance)}, {"angle", field(&DropShadowFilter::angle)},
           {"color", field(&DropShadowFilter::color)}, {"alpha", field(&DropShadowFilter::alpha)},
           {"blurX", field(&DropShadowFilter::blurX)}, {"blurY", field(&DropShadowFilter::blurY)},
           {"strength", field(&DropShadowFilter::strength)}, {"quality", field(&DropShadowFilter::quality)}}}},
        {"BlurFilter",
         {[] { return std::make_shared<BlurFilter>(); },
          {{"blurX", field(&BlurFilter::blurX)}, {"blurY", field(&BlurFilter::blurY)},
           {"quality", field(&BlurFilter::quality)}}}},
    };
    return kinds;
}

}  // namespace

void Util::draw(const pf::Value& arr, pf::classic::Graphics& g) {
    // Clearing comes before the array test, so a value that is not an array leaves the graphics
    // empty and not with the previous drawing.
    g.clear();
    std::shared_ptr<pf::Array> list = arr.asArray();
    if (!list) return;
    for (const pf::Value& entry : list->items()) {
        // Records are applied in list order and depend on each other: a fill record has to precede
        // the paths it covers, and the string "ef" closes it.
        if (entry.isString() && entry.toString() == "ef") {
            g.endFill();
        } else if (entry.has("colors")) {
            std::vector<std::uint32_t> colors;
            // Going through toUint32 wraps numbers the way scripts do, so a colour stored as -1
            // becomes 0xFFFFFFFF.
            for (double c : numbers(entry.get("colors"))) colors.push_back(pf::Value(c).toUint32());
            auto type = entry.get("type").toString() == "radial" ? pf::classic::Graphics::GradientType::Radial
                                                                  : pf::classic::Graphics::GradientType::Linear;
            g.beginGradientFill(type, colors, numbers(entry.get("alphas")), numbers(entry.get("ratios")),
                                boxOf(entry.get("matrix")));
        } else if (entry.has("color")) {
            // The hit test only asks whether a pixel is covered.
            g.lineStyle(1, 0x00FFFF, 1);
            // The colour in the record is not read; its presence alone starts this fixed fill.
            g.beginFill(0x0000FF, 0.2);
        } else if (entry.has("commands")) {
            drawPath(entry, g);
        }
    }
}

std::vector<std::shared_ptr<pf::classic::BitmapFilter>> Util::getFilterArr(const pf::Value& arr) {
    std::vector<std::shared_ptr<pf::classic::BitmapFilter>> out;
    std::shared_ptr<pf::Array> list = arr.asArray();
    if (!list) return out;
    // Filters come out in the reverse order of the records.
    for (auto it = list->items().rbegin(); it != list->items().rend(); ++it) {
        const std::string name = it->get("name").toString();
        // Records name the filter by its qualified class name.
        std::size_t cut = name.find_last_of(".:");
        // Only the part after the last dot or colon counts: "a.b::GlowFilter" is looked up as
        // "GlowFilter". A name without either is used whole, and an unknown one is skipped.
        auto kind = filterKinds().find(cut == std::string::npos ? name : name.substr(cut + 1));
        if (kind == filterKinds().end()) continue;
        std::shared_ptr<pf::classic::BitmapFilter> filter = kind->second.make();
        if (std::shared_ptr<pf::Object> fields = it->asObject()) {
            for (const auto& [key, value] : *fields) {
                // The "name" entry is met here too and passed over, as it has no setter.
                auto setter = kind->second.fields.find(key);
                if (setter == kind->second.fields.end()) continue;
                const double n = Util::toNumber(value);
                // Numeric text reaches the setter as a number; a value with no numeric reading is
                // passed on unchanged for the setter to convert.
                setter->second(*filter, std::isnan(n) ? value : pf::Value(n));
            }
        }
        out.push_back(filter);
    }
    return out;
}
