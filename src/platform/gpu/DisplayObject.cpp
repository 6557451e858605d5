// Transformation, bounds, hit tests and dynamic properties shared by every
// display object.
#include "platform/gpu/DisplayObject.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/FragmentFilter.h"
#include "platform/gpu/RedrawTracker.h"
#include "platform/gpu/Stage.h"

namespace pf::gpu {

namespace {

// fmod keeps the sign of its argument and leaves less than a full turn, so a single correction is
// enough: 1.5π becomes -0.5π, and -π becomes π. NaN and infinity become 0.
double normalizeAngle(double a) {
    if (!std::isfinite(a)) return 0.0;
    constexpr double pi = std::numbers::pi;
    a = std::fmod(a, 2 * pi);
    if (a <= -pi) a += 2 * pi;
    if (a > pi) a -= 2 * pi;
    return a;
}

// Angles closer than this count as equal when a matrix is split into skew
// and rotation: one part in a million of a radian is far below what shows.
constexpr double kAngleEpsilon = 1e-6;

}  // namespace

DisplayObject::DisplayObject() = default;

DisplayObject::~DisplayObject() {
    // The mask is shared and may outlive this object, so its plain back pointer must not be left
    // dangling. It is cleared only if it still points here, since another object may have taken
    // the mask over.
    if (mask_ && mask_->maskee_ == this) mask_->maskee_ = nullptr;
}

// The back pointer in the mask has to be cleared before mask_ is reset, as the mask cannot be
// reached afterwards. Transformation and parent stay as they are.
void DisplayObject::dispose() {
    disposed_ = true;
    if (filter_) filter_->dispose();
    filter_.reset();
    if (mask_) {
        if (mask_->maskee_ == this) mask_->maskee_ = nullptr;
        mask_.reset();
    }
    removeEventListeners();
}

void DisplayObject::removeFromParent(bool dispose) {
    if (parent_ != nullptr) {
        // The parent may hold the last shared pointer to this object, so nothing here may touch a
        // member after this call.
        parent_->removeChild(this, dispose);
    } else if (dispose) {
        this->dispose();
    }
}

void DisplayObject::setRequiresRedraw() const { RedrawTracker::touch(); }

void DisplayObject::invalidateMatrix() {
    // Every setter of the transformation comes here: the object moved.
    placeChanged();
    // Only a flag is set; transformationMatrix() does the work when next asked, so several setters
    // in a row cost one rebuild.
    matrixDirty_ = true;
    setRequiresRedraw();
}

// Like the setters below, it returns early on an equal value, so that writing the same number each
// frame forces neither a redraw nor a new matrix.
void DisplayObject::setX(double v) {
    if (v == x_) return;
    x_ = v;
    invalidateMatrix();
}
void DisplayObject::setY(double v) {
    if (v == y_) return;
    y_ = v;
    invalidateMatrix();
}
void DisplayObject::setPivotX(double v) {
    if (v == pivotX_) return;
    pivotX_ = v;
    invalidateMatrix();
}
void DisplayObject::setPivotY(double v) {
    if (v == pivotY_) return;
    pivotY_ = v;
    invalidateMatrix();
}
void DisplayObject::setScaleX(double v) {
    if (v == scaleX_) return;
    scaleX_ = v;
    invalidateMatrix();
}
void DisplayObject::setScaleY(double v) {
    if (v == scaleY_) return;
    scaleY_ = v;
    invalidateMatrix();
}
void DisplayObject::setScale(double v) {
    setScaleX(v);
    setScaleY(v);
}
// The angle is reduced before the comparison because the stored one is reduced too: a full turn
// set on an angle of 0 counts as no change.
void DisplayObject::setSkewX(double v) {
    v = normalizeAngle(v);
    if (v == skewX_) return;
    skewX_ = v;
    invalidateMatrix();
}
void DisplayObject::setSkewY(double v) {
    v = normalizeAngle(v);
    if (v == skewY_) return;
    skewY_ = v;
    invalidateMatrix();
}
void DisplayObject::setRotation(double radians) {
    radians = normalizeAngle(radians);
    if (radians == rotation_) return;
    rotation_ = radians;
    invalidateMatrix();
}

// The bounds are taken in the object's own space, where moving the pivot does not shift them. For
// bounds with x 10 and width 40, left gives 10, center 30 and right 50. An unknown word centres.
// As x and y stay the same, the object itself moves in its parent.
void DisplayObject::alignPivot(std::string_view horizontal, std::string_view vertical) {
    const Rectangle b = getBounds(this);
    if (horizontal == "left")
        setPivotX(b.x);
    else if (horizontal == "right")
        setPivotX(b.right());
    else
        setPivotX(b.x + b.width / 2);
    if (vertical == "top")
        setPivotY(b.y);
    else if (vertical == "bottom")
        setPivotY(b.bottom());
    else
        setPivotY(b.y + b.height / 2);
}

// Rebuilds the cached matrix only when a setter has marked it dirty; the cache is mutable so that
// const readers can fill it. (a, b) is where the x axis goes, turned by skewY plus rotation, and
// (c, d) where the y axis goes, turned by skewX plus rotation.
const Matrix& DisplayObject::transformationMatrix() const {
    if (!matrixDirty_) return matrix_;
    matrixDirty_ = false;
    const double ry = skewY_ + rotation_;
    const double rx = skewX_ + rotation_;
    matrix_.a = scaleX_ * std::cos(ry);
    matrix_.b = scaleX_ * std::sin(ry);
    matrix_.c = -scaleY_ * std::sin(rx);
    matrix_.d = scaleY_ * std::cos(rx);
    // The translation puts the pivot at (x, y) in the parent. With x 100, pivotX 10, scaleX 2 and
    // no rotation, tx is 100 - 20 = 80, and the local x of 10 lands on 20 + 80 = 100.
    matrix_.tx = x_ - pivotX_ * matrix_.a - pivotY_ * matrix_.c;
    matrix_.ty = y_ - pivotX_ * matrix_.b - pivotY_ * matrix_.d;
    return matrix_;
}

void DisplayObject::setTransformationMatrix(const Matrix& m) {
    placeChanged();
    x_ = m.tx;
    y_ = m.ty;
    pivotX_ = pivotY_ = 0;
    const double sx = std::sqrt(m.a * m.a + m.b * m.b);
    const double sy = std::sqrt(m.c * m.c + m.d * m.d);
    // The tests on a and d leave mirrored and collapsed matrices to the general way.
    if (m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0) {
        // Unrotated and unmirrored (the common case): what the general way
        // below gives, without its arc tangents and angle reductions (atan2
        // of a signed zero over a positive number is that zero, and so is
        // its reduction).
        scaleX_ = sx;
        scaleY_ = sy;
        rotation_ = m.b;
        skewX_ = skewY_ = 0;
        matrix_ = m;
        matrixDirty_ = false;
        setRequiresRedraw();
        return;
    }
    // An axis of length 0 has no direction. The y axis then borrows the angle of the x axis, so
    // that no skew appears where none can be measured.
    double skewY = sx == 0 ? 0 : std::atan2(m.b, m.a);
    double skewX = sy == 0 ? skewY : std::atan2(-m.c, m.d);
    // A mirrored matrix (negative determinant) keeps its x axis and flips y.
    double signY = 1;
    if (m.a * m.d - m.b * m.c < 0) {
        signY = -1;
        // Flipping y turns its axis by half a turn, which is taken back out of the angle. Diagonal
        // 1, -1 gives scaleY -1 without rotation; diagonal -1, 1 gives rotation π with scaleY -1.
        skewX = normalizeAngle(skewX + std::numbers::pi);
    }
    scaleX_ = sx;
    scaleY_ = sy * signY;
    // The difference is reduced as well, so that two angles just either side of π count as equal.
    // Equal angles are stored as a plain rotation, others as skews with rotation 0.
    if (std::abs(normalizeAngle(skewX - skewY)) < kAngleEpsilon) {
        rotation_ = normalizeAngle(skewY);
        skewX_ = skewY_ = 0;
    } else {
        rotation_ = 0;
        skewX_ = normalizeAngle(skewX);
        skewY_ = normalizeAngle(skewY);
    }
    // The given matrix is kept as it is, not rebuilt from the parts, so no rounding creeps in
    // until a setter next marks it dirty.
    matrix_ = m;
    matrixDirty_ = false;
    setRequiresRedraw();
}

// Tries the cheap cases first: the object itself, its parent, then the root or null, where one
// walk upwards is enough. Other targets go through a common ancestor.
Matrix DisplayObject::getTransformationMatrix(const DisplayObject* targetSpace) const {
    if (targetSpace == this) return Matrix{};
    if (targetSpace != nullptr && targetSpace == parent_) return transformationMatrix();
    if (targetSpace == nullptr || targetSpace == base()) {
        Matrix out;
        // The walk stops before the target, so the root's own matrix is left out when the target
        // is the root and included when it is null.
        for (const DisplayObject* o = this; o != targetSpace && o != nullptr; o = o->parent_)
            out.concat(o->transformationMatrix());
        return out;
    }
    // General case: through the nearest common ancestor.
    std::vector<const DisplayObject*> mine;
    for (const DisplayObject* o = this; o != nullptr; o = o->parent_) mine.push_back(o);
    const DisplayObject* common = nullptr;
    // Walks up from the target, so the first object also found among this one's ancestors is the
    // nearest common one. It may be the target itself or this object; for unrelated trees it stays
    // null.
    for (const DisplayObject* o = targetSpace; o != nullptr && common == nullptr; o = o->parent_)
        for (const DisplayObject* m : mine)
            if (m == o) {
                common = o;
                break;
            }
    Matrix up;
    for (const DisplayObject* o = this; o != common; o = o->parent_) up.concat(o->transformationMatrix());
    Matrix down;
    for (const DisplayObject* o = targetSpace; o != common; o = o->parent_) down.concat(o->transformationMatrix());
    // Unrelated objects: both root spaces are taken as one.
    down.invert();
    // The order matters: a point first goes up to the common space, then down into the target's.
    // For siblings at x 30 and x 10, up moves by 30 and the inverted down by -10, so this origin
    // lies at x 20 in the target.
    up.concat(down);
    return up;
}

void DisplayObject::setAlpha(double v) {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    // NaN fails both comparisons of the clamp and would pass through it, so it is made 0 here.
    if (std::isnan(v)) v = 0;
    if (v == alpha_) return;
    alpha_ = v;
    setRequiresRedraw();
}

void DisplayObject::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    setRequiresRedraw();
}

void DisplayObject::setBlendMode(std::string mode) {
    if (mode == blendMode_) return;
    blendMode_ = std::move(mode);
    setRequiresRedraw();
}

void DisplayObject::setFilter(std::shared_ptr<FragmentFilter> filter) {
    if (filter == filter_) return;
    filter_ = std::move(filter);
    setRequiresRedraw();
}

void DisplayObject::setMask(std::shared_ptr<DisplayObject> mask) {
    if (mask == mask_) return;
    if (mask.get() == this) return;  // an object cannot mask itself
    // The old mask is released before the new one is stored, and only if it still points here.
    // When two objects share a mask, its back pointer names the one that set it last.
    if (mask_ && mask_->maskee_ == this) mask_->maskee_ = nullptr;
    mask_ = std::move(mask);
    if (mask_) mask_->maskee_ = this;
    setRequiresRedraw();
}

void DisplayObject::setMaskInverted(bool v) {
    if (v == maskInverted_) return;
    maskInverted_ = v;
    setRequiresRedraw();
}

bool DisplayObject::hasVisibleArea() const {
    return visible_ && alpha_ > 0 && scaleX_ != 0 && scaleY_ != 0 && maskee_ == nullptr;
}

double DisplayObject::width() const { return getBounds(parent_).width; }
double DisplayObject::height() const { return getBounds(parent_).height; }

// Finds the width at scale 1 and derives the new scale from it: 50 wide at scale 0.5 means 100, so
// a width of 200 needs scale 2. The absolute value makes a positive width give a positive scale,
// even on a mirrored object.
void DisplayObject::setWidth(double v) {
    double actual;
    // A scale of 0 or NaN leaves nothing to measure, so the object is first set to scale 1.
    if (scaleX_ == 0 || std::isnan(scaleX_)) {
        setScaleX(1);
        actual = width();
    } else {
        actual = std::abs(width() / scaleX_);
    }
    // An object without extent cannot be stretched to a size; its scale is left alone instead of
    // being divided by zero.
    if (actual != 0 && std::isfinite(actual)) setScaleX(v / actual);
}

// Works as setWidth does, along y.
void DisplayObject::setHeight(double v) {
    double actual;
    if (scaleY_ == 0 || std::isnan(scaleY_)) {
        setScaleY(1);
        actual = height();
    } else {
        actual = std::abs(height() / scaleY_);
    }
    if (actual != 0 && std::isfinite(actual)) setScaleY(v / actual);
}

Point DisplayObject::localToGlobal(const Point& local) const {
    return getTransformationMatrix(nullptr).transformPoint(local);
}

Point DisplayObject::globalToLocal(const Point& global) const {
    Matrix m = getTransformationMatrix(nullptr);
    // A scale of 0 somewhere up the tree collapses the space, and no local point can be found. The
    // NaN result compares false with every number.
    if (!m.invert()) return Point{NAN, NAN};
    return m.transformPoint(global);
}

bool DisplayObject::hitTestMask(const Point& local) const {
    if (!mask_) return true;
    Matrix m;
    // A mask on the stage stands at its own place in the tree, so the point travels through the
    // tree to it. Off the stage, its matrix is read as leading into this object's space, hence the
    // inversion.
    if (mask_->stage() != nullptr) {
        m = getTransformationMatrix(mask_.get());
    } else {
        m = mask_->transformationMatrix();
        // A mask collapsed to nothing contains no point: everything misses it, or everything
        // counts when inverted.
        if (!m.invert()) return maskInverted_;
    }
    const bool inside = mask_->containsShapePoint(m.transformPoint(local));
    return maskInverted_ ? !inside : inside;
}

bool DisplayObject::containsShapePoint(const Point& local) const { return getBounds(this).contains(local); }

// The cheap flags come before the mask and the shape, which may need matrices and bounds. The
// local point must already be in this object's space.
DisplayObject* DisplayObject::hitTest(const Point& local) {
    if (!visible_ || !touchable_) return nullptr;
    if (!hitTestMask(local)) return nullptr;
    return containsShapePoint(local) ? this : nullptr;
}

DisplayObject* DisplayObject::base() {
    DisplayObject* o = this;
    while (o->parent_ != nullptr) o = o->parent_;
    return o;
}

const DisplayObject* DisplayObject::base() const {
    const DisplayObject* o = this;
    while (o->parent_ != nullptr) o = o->parent_;
    return o;
}

// The cast gives null when the topmost ancestor is not a Stage, which is how a detached tree is
// told from one on the stage.
Stage* DisplayObject::stage() const { return dynamic_cast<Stage*>(const_cast<DisplayObject*>(base())); }

// Gives null when no shared_ptr owns the object, as during its constructor and destructor.
std::shared_ptr<DisplayObject> DisplayObject::sharedFromThis() {
    // The owner's reference is to this very object: no type search needed.
    return std::static_pointer_cast<DisplayObject>(weak_from_this().lock());
}

EventDispatcher* DisplayObject::bubbleParent() const { return parent_; }

// ----- dynamic access -----

namespace {
// These names must stay in step with the numeric branches of getProperty and setProperty, since
// hasProperty answers from this list alone.
constexpr std::string_view kNumberProperties[] = {"x",      "y",     "pivotX",   "pivotY", "scaleX", "scaleY",
                                                  "scale",  "skewX", "skewY",    "rotation", "alpha", "width",
                                                  "height"};
}

bool DisplayObject::hasProperty(std::string_view name) const {
    for (std::string_view n : kNumberProperties)
        if (n == name) return true;
    return name == "visible" || name == "touchable" || name == "name" || name == "blendMode" ||
           name == "maskInverted";
}

pf::Value DisplayObject::getProperty(std::string_view n) const {
    if (n == "x") return x_;
    if (n == "y") return y_;
    if (n == "pivotX") return pivotX_;
    if (n == "pivotY") return pivotY_;
    // Reading "scale" gives the x scale only, while setting it writes both axes.
    if (n == "scaleX" || n == "scale") return scaleX_;
    if (n == "scaleY") return scaleY_;
    if (n == "skewX") return skewX_;
    if (n == "skewY") return skewY_;
    if (n == "rotation") return rotation_;
    if (n == "alpha") return alpha_;
    if (n == "width") return width();
    if (n == "height") return height();
    if (n == "visible") return visible_;
    if (n == "touchable") return touchable_;
    if (n == "name") return name_;
    if (n == "blendMode") return blendMode_;
    if (n == "maskInverted") return maskInverted_;
    return {};
}

bool DisplayObject::setProperty(std::string_view n, const pf::Value& v) {
    if (n == "visible") return setVisible(v.toBoolean()), true;
    if (n == "touchable") return setTouchable(v.toBoolean()), true;
    if (n == "maskInverted") return setMaskInverted(v.toBoolean()), true;
    // Null and undefined clear the name instead of storing their text.
    if (n == "name") return setName(v.isNullish() ? std::string() : v.toString()), true;
    if (n == "blendMode") return setBlendMode(v.toString()), true;
    // The names above are handled first because their values are not numbers; whatever remains is
    // converted once here. "width" and "height" go through virtual setters, so overrides in
    // subclasses apply to them too.
    const double d = v.toNumber();
    if (n == "x") return setX(d), true;
    if (n == "y") return setY(d), true;
    if (n == "pivotX") return setPivotX(d), true;
    if (n == "pivotY") return setPivotY(d), true;
    if (n == "scaleX") return setScaleX(d), true;
    if (n == "scaleY") return setScaleY(d), true;
    if (n == "scale") return setScale(d), true;
    if (n == "skewX") return setSkewX(d), true;
    if (n == "skewY") return setSkewY(d), true;
    if (n == "rotation") return setRotation(d), true;
    if (n == "alpha") return setAlpha(d), true;
    if (n == "width") return setWidth(d), true;
    if (n == "height") return setHeight(d), true;
    return false;
}

}  // namespace pf::gpu
