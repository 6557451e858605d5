// The classic display node: transformation, place in the list, dynamic
// properties and the walk that draws it.
#include "platform/classic/DisplayObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/classic/BlurFilter.h"
#include "platform/classic/DisplayObjectContainer.h"
#include "platform/classic/DropShadowFilter.h"
#include "platform/classic/GlowFilter.h"
#include "platform/classic/Stage.h"
#include "platform/gpu/Painter.h"
#include "platform/gpu/RedrawTracker.h"

namespace pf::classic {

// Holds a classic node's transformation, measures it, draws it and reads or sets its properties by
// name. The transformation setters drop unchanged and non-finite values and otherwise report a
// change to the redraw tracker. transformationMatrix takes a node's space to its parent's and
// concatenatedMatrix chains these to the top; bounds, hit tests and point conversions rest on the
// two. Drawing enters at renderTo, which sets the painter's state and calls render, or
// renderFiltered when there are filters. Access by name goes through the same getters and setters,
// with undeclared names kept in a dynamic object.
DisplayObject::DisplayObject() = default;
DisplayObject::~DisplayObject() = default;

void DisplayObject::changed() { gpu::RedrawTracker::touch(); }

Stage* DisplayObject::stage() const {
    const DisplayObject* top = this;
    while (top->parent_ != nullptr) top = top->parent_;
    return const_cast<Stage*>(dynamic_cast<const Stage*>(top));
}

DisplayObject* DisplayObject::root() const {
    const DisplayObject* node = this;
    // Stops at a marked movie root, just below a Stage, or at a parentless node. So a child of the
    // stage is its own root, and a detached tree answers with its top node.
    while (!node->movieRoot_ && node->parent_ != nullptr && dynamic_cast<const Stage*>(node->parent_) == nullptr)
        node = node->parent_;
    return const_cast<DisplayObject*>(node);
}

void DisplayObject::setX(double v) {
    // NaN compares unequal to everything, so only the finite test keeps it out of x_ and the
    // matrices built from it.
    if (v == x_ || !std::isfinite(v)) return;
    x_ = v;
    changed();
}
void DisplayObject::setY(double v) {
    if (v == y_ || !std::isfinite(v)) return;
    y_ = v;
    changed();
}
void DisplayObject::setScaleX(double v) {
    if (v == scaleX_ || !std::isfinite(v)) return;
    scaleX_ = v;
    changed();
}
void DisplayObject::setScaleY(double v) {
    if (v == scaleY_ || !std::isfinite(v)) return;
    scaleY_ = v;
    changed();
}
void DisplayObject::setRotation(double degrees) {
    if (!std::isfinite(degrees)) return;
    // Kept within (-180, 180], as the classic list reports it.
    degrees = std::fmod(degrees, 360.0);
    // fmod keeps the sign of its input, so both ends need folding: 270 becomes -90, -190 becomes
    // 170, and -180 becomes 180.
    if (degrees > 180) degrees -= 360;
    if (degrees <= -180) degrees += 360;
    if (degrees == rotation_) return;
    rotation_ = degrees;
    changed();
}
void DisplayObject::setAlpha(double v) {
    if (!std::isfinite(v)) return;
    v = std::clamp(v, 0.0, 1.0);
    if (v == alpha_) return;
    alpha_ = v;
    changed();
}
void DisplayObject::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    changed();
}

double DisplayObject::width() const {
    return parent_ ? getBounds(parent_).width : transformationMatrix().transformRect(localBounds()).width;
}
double DisplayObject::height() const {
    return parent_ ? getBounds(parent_).height : transformationMatrix().transformRect(localBounds()).height;
}
void DisplayObject::setWidth(double v) {
    // Measured before scaling: content 50 wide set to 100 gets scaleX 2, whatever the scale was.
    // Empty content has no width to divide by and is left alone.
    const double w = localBounds().width;
    if (w <= 0 || !std::isfinite(v)) return;
    setScaleX(v / w);
}
void DisplayObject::setHeight(double v) {
    const double h = localBounds().height;
    if (h <= 0 || !std::isfinite(v)) return;
    setScaleY(v / h);
}

// The order matters: translating last keeps x and y in the parent's units, untouched by this
// object's own scale and rotation.
gpu::Matrix DisplayObject::transformationMatrix() const {
    gpu::Matrix m;
    m.scale(scaleX_, scaleY_);
    if (rotation_ != 0) m.rotate(rotation_ * std::numbers::pi / 180.0);
    m.translate(x_, y_);
    return m;
}

gpu::Matrix DisplayObject::concatenatedMatrix() const {
    gpu::Matrix m = transformationMatrix();
    // Each ancestor's matrix applies after those below it: a child at x 10 in a parent at x 5 with
    // scaleX 2 lands at 2 × 10 + 5 = 25.
    for (const DisplayObject* p = parent_; p != nullptr; p = p->parent_) m.concat(p->transformationMatrix());
    return m;
}

gpu::Point DisplayObject::localToGlobal(const gpu::Point& local) const {
    return concatenatedMatrix().transformPoint(local);
}

gpu::Point DisplayObject::globalToLocal(const gpu::Point& global) const {
    return concatenatedMatrix().inverted().transformPoint(global);
}

gpu::Rectangle DisplayObject::getBounds(const DisplayObject* targetSpace) const {
    const gpu::Rectangle local = localBounds();
    gpu::Matrix m = concatenatedMatrix();
    // Goes up to the top and back down through the target's inverse, so the target may be a
    // parent, a sibling or any other node of the same tree.
    if (targetSpace != nullptr) m.concat(targetSpace->concatenatedMatrix().inverted());
    // Empty content still has a place: a zero-size rectangle at the object's origin.
    if (local.isEmpty()) {
        const gpu::Point p = m.transformPoint(0, 0);
        return {p.x, p.y, 0, 0};
    }
    return m.transformRect(local);
}

bool DisplayObject::hitTestPoint(double stageX, double stageY, bool shapeFlag) const {
    const gpu::Point local = globalToLocal({stageX, stageY});
    if (shapeFlag) return containsLocalPoint(local);
    // The bounds are upright in stage space, so the empty corners around a rotated object count as
    // hits here.
    return getBounds(nullptr).contains(stageX, stageY);
}

// Ignores mouseEnabled and isInteractive: the container that asked looks at both and decides who
// owns the hit.
DisplayObject* DisplayObject::hitTest(const gpu::Point& local) {
    if (!visible_) return nullptr;
    return containsLocalPoint(local) ? this : nullptr;
}

bool DisplayObject::containsLocalPoint(const gpu::Point& local) const { return localBounds().contains(local); }

void DisplayObject::setFilters(std::vector<std::shared_ptr<BitmapFilter>> filters) {
    // The classic list copies the filters it is given: changing a filter
    // afterwards changes nothing until the list is set again.
    filters_.clear();
    // Null entries are dropped, so filters_ holds only the clones made here.
    for (const auto& f : filters)
        if (f) filters_.push_back(f->clone());
    changed();
}

void DisplayObject::renderTo(gpu::Painter& painter) {
    if (!visible_ || alpha_ <= 0 || scaleX_ == 0 || scaleY_ == 0) return;
    painter.pushState();
    painter.setStateTo(transformationMatrix(), alpha_, "auto");
    if (filters_.empty()) render(painter);
    else renderFiltered(painter);
    painter.popState();
}

namespace {

// Filters are drawn without an offscreen pass: a blurred silhouette is a
// 3 × 3 grid of copies spread over the blur, each faint enough that where
// all overlap they add up to the filter's alpha. Soft enough for the
// shadows and glows of panels and buttons, and it costs no render texture.
constexpr int kBlurGrid = 3;
// copyAlpha takes its root from this count, so it must equal the number of draws spread makes.
constexpr int kBlurCopies = kBlurGrid * kBlurGrid;
// A blurred object's copies add up to this much cover where all overlap: at
// full cover every copy would be opaque and the blur a smear.
constexpr double kBlurredCoverage = 0.95;

// Solves 1 - (1 - a)^9 = total for the alpha a of one copy: a total of 0.5 needs about 0.074 from
// each of the nine. The clamp keeps the base of the power from going negative, which would give
// NaN.
double copyAlpha(double total) {
    total = std::clamp(total, 0.0, 1.0);
    return 1.0 - std::pow(1.0 - total, 1.0 / kBlurCopies);
}

// Calls draw once per grid cell, each in its own pushed state. The offsets are minus a third of
// the blur, zero and plus a third: blurX 6 gives -2, 0 and 2 around dx. With no blur all copies
// land on the same spot and add up to the full alpha.
template <class Draw>
void spread(gpu::Painter& painter, double dx, double dy, double blurX, double blurY, const Draw& draw) {
    for (int i = 0; i < kBlurGrid; ++i)
        for (int j = 0; j < kBlurGrid; ++j) {
            const double ox = dx + (i - 1) * blurX / kBlurGrid;
            const double oy = dy + (j - 1) * blurY / kBlurGrid;
            painter.pushState();
            painter.setStateTo(gpu::Matrix::translation(ox, oy), 1.0, "auto");
            draw();
            painter.popState();
        }
}

}  // namespace

// Shadows and glows are drawn as the list is walked, so they lie under the object, later filters
// over earlier ones. Blurs are only summed on the way and applied to the object's own drawing at
// the end; they do not soften the silhouettes.
void DisplayObject::renderFiltered(gpu::Painter& painter) {
    bool blurred = false;
    double blurX = 0, blurY = 0;
    for (const auto& f : filters_) {
        if (auto* s = dynamic_cast<const DropShadowFilter*>(f.get())) {
            const double rad = s->angle * std::numbers::pi / 180.0;
            const double a = copyAlpha(s->alpha * std::min(1.0, s->strength));
            // Angle and distance become an offset with y pointing down: distance 10 at 90 degrees
            // moves the shadow 10 down. Strength above 1 counts as 1.
            spread(painter, s->distance * std::cos(rad), s->distance * std::sin(rad), s->blurX, s->blurY,
                   [&] { renderSilhouette(painter, s->color, a); });
        } else if (auto* g = dynamic_cast<const GlowFilter*>(f.get())) {
            // Inner glows would need the shape as a mask: they draw nothing.
            if (g->inner) continue;
            const double a = copyAlpha(g->alpha * std::min(1.0, g->strength));
            spread(painter, 0, 0, g->blurX, g->blurY, [&] { renderSilhouette(painter, g->color, a); });
        } else if (auto* b = dynamic_cast<const BlurFilter*>(f.get())) {
            blurred = true;
            // Several blur filters act as one wider blur: 4 and 6 spread the copies as 10 would.
            blurX += b->blurX;
            blurY += b->blurY;
        }
    }
    if (!blurred) {
        render(painter);
        return;
    }
    const double a = copyAlpha(kBlurredCoverage);
    spread(painter, 0, 0, blurX, blurY, [&] {
        painter.pushState();
        // Scales the alpha already in the state instead of overwriting it. The extra push keeps
        // the change within this copy.
        painter.setAlpha(painter.state().alpha * a);
        render(painter);
        painter.popState();
    });
}

// Calls renderSilhouette directly and so skips this object's own filters: a child's glow adds
// nothing to its parent's shadow.
void DisplayObject::renderSilhouetteTo(gpu::Painter& painter, std::uint32_t color, double alpha) {
    if (!visible_ || alpha_ <= 0 || scaleX_ == 0 || scaleY_ == 0) return;
    painter.pushState();
    painter.setStateTo(transformationMatrix(), alpha_, "auto");
    renderSilhouette(painter, color, alpha);
    painter.popState();
}

gpu::EventDispatcher* DisplayObject::bubbleParent() const { return parent_; }

// The object must already be owned by a shared_ptr; one on the stack, or still in its constructor,
// has no owner to share.
std::shared_ptr<DisplayObject> DisplayObject::sharedFromThis() {
    return std::static_pointer_cast<DisplayObject>(shared_from_this());
}

namespace {
// hasProperty answers from this list, while getProperty and setProperty spell out the same names
// in their branches. A new declared property has to go into all three, or it falls through to the
// dynamic ones.
constexpr std::string_view kDeclared[] = {"x", "y", "scaleX", "scaleY", "rotation", "alpha",
                                          "visible", "name", "width", "height", "mouseEnabled"};
}

bool DisplayObject::hasProperty(std::string_view name) const {
    for (auto d : kDeclared)
        if (d == name) return true;
    return dynamicProperties_.has(name);
}

pf::Value DisplayObject::getProperty(std::string_view name) const {
    if (name == "x") return x_;
    if (name == "y") return y_;
    if (name == "scaleX") return scaleX_;
    if (name == "scaleY") return scaleY_;
    if (name == "rotation") return rotation_;
    if (name == "alpha") return alpha_;
    if (name == "visible") return visible_;
    if (name == "name") return name_;
    if (name == "width") return width();
    if (name == "height") return height();
    if (name == "mouseEnabled") return mouseEnabled_;
    return dynamicProperties_.get(name);
}

// True says that the name was handled, not that the value was taken: x set to NaN keeps its old
// value and still answers true.
bool DisplayObject::setProperty(std::string_view name, const pf::Value& v) {
    if (name == "x") setX(v.toNumber());
    else if (name == "y") setY(v.toNumber());
    else if (name == "scaleX") setScaleX(v.toNumber());
    else if (name == "scaleY") setScaleY(v.toNumber());
    else if (name == "rotation") setRotation(v.toNumber());
    else if (name == "alpha") setAlpha(v.toNumber());
    else if (name == "visible") setVisible(v.toBoolean());
    else if (name == "name") setName(v.toString());
    else if (name == "width") setWidth(v.toNumber());
    else if (name == "height") setHeight(v.toNumber());
    else if (name == "mouseEnabled") setMouseEnabled(v.toBoolean());
    else dynamicProperties_.set(name, v);
    return true;
}

}  // namespace pf::classic
