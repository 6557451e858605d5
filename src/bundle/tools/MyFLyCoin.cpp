// MyFLyCoin: the flight runs on the owner's frame registry, one curve step a
// frame, so it pauses with the frame loop.
#include "bundle/tools/MyFLyCoin.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "bundle/tools/Tool_SpriteUtils.h"
#include "core/Config.h"
#include "core/MainManagerOne.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/Sprite.h"

// One flying item: turns about the made object's centre.
class MyFLyCoin::Item : public pf::gpu::Sprite {
public:
    std::shared_ptr<pf::gpu::DisplayObject> made;
    unsigned index = 0;
};

namespace {

// Replaces NaN with 0, because a NaN coordinate would spread into the control point and from there
// through the whole curve.
double numberOr(const pf::Value& v, const char* key) {
    const double n = v.get(key).toNumber();
    return std::isnan(n) ? 0 : n;
}

}  // namespace

MyFLyCoin::MyFLyCoin(const pf::Value& makeOne, int count, const pf::Value& p0, const pf::Value& p2,
                     const pf::Value& onEach, double perx, double pery)
    : FunNew(makeOne),
      FunEnd(onEach),
      left_(std::max(count, 0)) {
    if (std::isnan(perx)) perx = 0.5;
    if (std::isnan(pery)) pery = 1;
    const double x0 = numberOr(p0, "x"), y0 = numberOr(p0, "y");
    const double x2 = numberOr(p2, "x"), y2 = numberOr(p2, "y");
    p0_ = pf::Value::object({{"x", pf::Value(x0)}, {"y", pf::Value(y0)}});
    this->p2 = pf::Value::object({{"x", pf::Value(x2)}, {"y", pf::Value(y2)}});
    // With the default fractions, a flight from (0, 0) to (100, 200) gets its control point at
    // (50, 200).
    p1 = pf::Value::object({{"x", pf::Value(x0 + (x2 - x0) * perx)}, {"y", pf::Value(y0 + (y2 - y0) * pery)}});
}

MyFLyCoin::~MyFLyCoin() {
    // An owner that drops the flight without ending it: release the frame
    // registration and the items, but report nothing from a destructor.
    mmo_.reset();
    for (auto& item : items_) Tool_ObjUtils::destroyF_One(item);
}

void MyFLyCoin::initF() {
    // A second start is ignored, and so is a start after destroyF: a flight object runs once.
    if (started_ || ended_) return;
    started_ = true;
    const double fps = Config::playSpeedTrue;
    // At 60 frames a second and 0.2 s this gives 12; the lower bound of 1 covers a tiny or
    // negative timeBetween.
    spacing_ = std::max(1, static_cast<int>(std::trunc(fps * timeBetween)));
    double speed = time > 0 ? std::trunc(fps / time) : 0;
    if (!std::isfinite(speed)) speed = 0;
    bezier_ = std::make_unique<Bezier>();
    bezier_->init(p0_, p1, p2, speed);
    mmo_ = std::make_unique<MainManagerOne>();
    // The callback holds a bare `this`, so the registration must not outlive the object; the
    // destructor therefore drops mmo_ first.
    mmo_->addEnterFrameFun(pf::Fn::make([this] { enterF(); }));
}

void MyFLyCoin::enterF() {
    if (ended_ || !bezier_) return;
    if (items_.empty() && left_ <= 0) {
        destroyF();
        return;
    }
    // Read once up front, because a report inside the loop may call destroyF, which resets
    // bezier_.
    const unsigned steps = bezier_->step;
    // A copy: an arrival report may end the flight and clear the list.
    auto flying = items_;
    for (auto& item : flying) {
        // The copy still lists items that destroyF has already destroyed, so the walk must stop
        // here.
        if (ended_) return;
        if (item->index >= steps) {
            // The item leaves the list before its report runs, so itemsInFlight no longer counts
            // it and a destroyF from the report does not destroy it again.
            items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
            Tool_ObjUtils::destroyF_One(item);
            Tool_Function::onRunFunction(FunEnd, pf::Value(false));
        } else {
            setOnePosition(*item);
        }
    }
    if (ended_ || left_ <= 0) return;
    // counter_ starts at 9999, which lets the first item through without a wait.
    if (counter_++ >= spacing_) {
        counter_ = 0;
        // Counted before the factory runs: a null result still uses up one item, which flies empty
        // and reports its arrival.
        --left_;
        auto item = std::make_shared<Item>();
        const pf::Value made = Tool_Function::onRunFunction(FunNew);
        if (ended_) return;  // the factory ended the flight
        if (auto obj = made.asHost<pf::gpu::DisplayObject>()) {
            item->made = obj;
            Tool_SpriteUtils::onAddchild_ChangeParent(item, obj);
            obj->setX(-obj->width() / 2);
            obj->setY(-obj->height() / 2);
        }
        setOnePosition(*item);
        items_.push_back(item);
    }
}

void MyFLyCoin::setOnePosition(Item& item) {
    if (!bezier_) return;
    item.index = std::min(item.index, bezier_->step);
    if (auto a = bezier_->anchor(item.index)) {
        item.setX(a->x);
        item.setY(a->y);
        item.setRotation(a->degrees * std::numbers::pi / 180);
    }
    // index now names the step to show next; it advances even when the curve gave no anchor.
    ++item.index;
}

void MyFLyCoin::destroyF() {
    if (ended_) return;
    // Set before anything is released, so a nested call from the report below returns at once.
    ended_ = true;
    bezier_.reset();
    // Ended but not deleted, since this call may be running inside mmo_'s own frame callback.
    if (mmo_) mmo_->destroyF();
    auto flying = std::move(items_);
    items_.clear();
    for (auto& item : flying) Tool_ObjUtils::destroyF_One(item);
    // The local keeps the end function for this last call, while both members are emptied before
    // it runs.
    const pf::Value report = std::move(FunEnd);
    FunEnd = pf::Value::null();
    FunNew = pf::Value::null();
    Tool_Function::onRunFunction(report, pf::Value(true));
}
