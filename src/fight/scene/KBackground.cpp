// KBackground: a background group of the scene.
#include "fight/scene/KBackground.h"

#include <cmath>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/MutilePersonCamera.h"
#include "fight/scene/KWorldBackground.h"

namespace fight_detail {

// Provides the zoom pulse shared by scene layers and a background group that passes sizes, camera
// moves and shakes on to its layers. The group is two nested sprites: the layers sit in contSp_,
// which carries the position and scale set through the member table, while the pulse scales the
// group itself. The two scales therefore never overwrite each other. Lengths meant for the layers
// are first divided by the inner scale.
double halfStageH() {
    const double h = std::isnan(Util::stageH) ? 0 : Util::stageH;
    // The height is cut to a whole number and halved downward: 641.9 becomes 641, then 320.
    return static_cast<double>(static_cast<int>(h) >> 1);
}

// A pending value of 0 means that no pulse is waiting to end, so repeated calls do nothing.
void cancelPulse(double& pending) {
    if (pending != 0) {
        if (KSetTimeout* timeouts = KSetTimeout::instance()) timeouts->clearTimeout(pending);
    }
    pending = 0;
}

void pulse(pf::gpu::DisplayObject& d, double num, double time, double& pending) {
    // A scale other than 1 means a pulse is running. At 1.2, requests for 1.1 or 1.2 are ignored,
    // while 1.3 replaces the pulse and restarts its time. From scale 1 any num is accepted.
    if (d.scaleX() != 1 && d.scaleX() >= num) return;
    cancelPulse(pending);
    d.setScaleX(1);
    d.setScaleY(1);
    if (KWorld* world = KWorld::instance.get()) {
        // Pivot and position get the same x, so the followed sprite's place stays fixed while the
        // rest spreads from it: with pivot 400 and num 1.5, a point at 500 is drawn at 550. With
        // nothing to follow, the previous pivot and x stay.
        if (world->followDisplay) {
            d.setPivotX(world->followDisplay->x());
            d.setX(d.pivotX());
        }
    }
    d.setPivotY(halfStageH());
    d.setY(d.pivotY());
    d.setScaleX(num);
    d.setScaleY(num);
    // The timer holds no ownership, so a pending pulse does not keep the object alive. This needs
    // an object that is already owned by a shared pointer.
    std::weak_ptr<pf::gpu::DisplayObject> weak = d.sharedFromThis();
    // The slot points at the caller's field, which has to live as long as d does; the callback
    // writes to it only after checking that d still exists and is not disposed.
    double* slot = &pending;
    pending = KSetTimeout::getInstance().setTimeout(
        [weak, slot] {
            auto self = weak.lock();
            if (!self || self->isDisposed()) return;
            *slot = 0;
            // Only the scale returns to 1. Pivot and position may stay, as equal values cancel out
            // at that scale.
            self->setScaleX(1);
            self->setScaleY(1);
        },
        time);
}

}  // namespace fight_detail

KBackground::KBackground() : contSp_(std::make_shared<pf::gpu::Sprite>()) {
    setTouchable(false);
    addChild(contSp_);
}

KBackground::~KBackground() = default;

// Gives the background layers in child order and skips other children. The pointers own nothing,
// so they hold only while contSp_ keeps its children.
std::vector<KWorldBackground*> KBackground::layers() const {
    std::vector<KWorldBackground*> out;
    for (const auto& child : contSp_->children())
        if (auto* layer = dynamic_cast<KWorldBackground*>(child.get())) out.push_back(layer);
    return out;
}

void KBackground::addLayer(const std::shared_ptr<KWorldBackground>& layer) { contSp_->addChild(layer); }

double KBackground::resize(double w, double h, double maxWidth, double factor, double step) {
    const double s = contSp_->scaleX();
    // The layers are drawn through the inner scale, so a view 1000 wide at scale 2 is 500 wide to
    // them. A zero scale skips the division; maxWidth is passed on as given.
    if (s != 0) {
        w /= s;
        h /= s;
    }
    floorScale = 0;
    for (KWorldBackground* layer : layers()) {
        layer->resize(w, h, maxWidth, factor);
        // The factor of the last layer with "floor" in its name is kept; it stays 0 when there is
        // none.
        if (layer->name().find("floor") != std::string::npos) floorScale = factor;
        factor += step;
    }
    // Returns the factor after the last layer, so a caller can carry on from it: three layers from
    // 0.2 in steps of 0.1 get 0.2, 0.3 and 0.4, and 0.5 comes back.
    return factor;
}

void KBackground::updateX(double x) {
    const double s = contSp_->scaleX();
    if (s != 0) x /= s;
    for (KWorldBackground* layer : layers()) layer->updateX(x);
}

void KBackground::updateCameraX(double scale, double x) {
    const double s = contSp_->scaleX();
    // Only the distance is converted to the layers' units; the camera scale is a ratio and goes
    // through unchanged.
    if (s != 0) x /= s;
    for (KWorldBackground* layer : layers()) layer->updateCameraX(scale, x);
}

void KBackground::updateYScale(double scale, double dScale) {
    for (KWorldBackground* layer : layers()) layer->updateYScale(scale, dScale);
}

void KBackground::shakeY(double v) {
    for (KWorldBackground* layer : layers()) layer->shakeY(v);
}

// Pulses the outer sprite, so the scale and position of contSp_ are left alone.
void KBackground::setScale(double num, double time) { fight_detail::pulse(*this, num, time, delayBack_); }

void KBackground::dispose() {
    if (isDisposed()) return;
    // Leaving the parent may drop the last owner.
    const std::shared_ptr<pf::gpu::DisplayObject> keep = sharedFromThis();
    // The timer goes first, so no callback is left waiting for a disposed group.
    fight_detail::cancelPulse(delayBack_);
    removeFromParent();
    pf::gpu::Sprite::dispose();
}

const pf::Members<KBackground>& KBackground::members() {
    using B = KBackground;
    auto num = [](double v) { return pf::Value(v); };
    // Position, scale and child access by name act on contSp_ and not on the group, so a child
    // added here lands among the layers, and a scale set here survives a pulse.
    static const auto table =
        pf::Members<B>()
            .field("x", [num](const B& g) { return num(g.contSp().x()); },
                   [](B& g, const pf::Value& v) { g.contSp().setX(v.toNumber()); })
            .field("y", [num](const B& g) { return num(g.contSp().y()); },
                   [](B& g, const pf::Value& v) { g.contSp().setY(v.toNumber()); })
            .field("scaleX", [num](const B& g) { return num(g.contSp().scaleX()); },
                   [](B& g, const pf::Value& v) { g.contSp().setScaleX(v.toNumber()); })
            .field("scaleY", [num](const B& g) { return num(g.contSp().scaleY()); },
                   [](B& g, const pf::Value& v) { g.contSp().setScaleY(v.toNumber()); })
            .field("floorScale", [num](const B& g) { return num(g.floorScale); })
            .field("numChildren", [](const B& g) { return pf::Value(g.contSp().numChildren()); })
            .method("getChildAt",
                    [](B& g, const pf::Args& a) {
                        auto c = g.contSp().getChildAt(a.integer(0));
                        return c ? pf::Value(c) : pf::Value::null();
                    })
            .method("getChildByName",
                    [](B& g, const pf::Args& a) {
                        auto c = g.contSp().getChildByName(a.str(0));
                        return c ? pf::Value(c) : pf::Value::null();
                    })
            .method("addChild",
                    [](B& g, const pf::Args& a) {
                        auto d = a.at(0).asHost<pf::gpu::DisplayObject>();
                        // A value that is not a display object adds nothing and gives null.
                        return d ? pf::Value(g.contSp().addChild(d)) : pf::Value::null();
                    })
            .method("addChildAt",
                    [](B& g, const pf::Args& a) {
                        auto d = a.at(0).asHost<pf::gpu::DisplayObject>();
                        return d ? pf::Value(g.contSp().addChildAt(d, a.integer(1))) : pf::Value::null();
                    })
            .method("removeChild",
                    [](B& g, const pf::Args& a) {
                        auto d = a.at(0).asHost<pf::gpu::DisplayObject>();
                        return d ? pf::Value(g.contSp().removeChild(d.get(), a.boolean(1))) : pf::Value::null();
                    })
            .method("removeChildAt",
                    [](B& g, const pf::Args& a) {
                        auto d = g.contSp().removeChildAt(a.integer(0), a.boolean(1));
                        return d ? pf::Value(d) : pf::Value::null();
                    })
            .method("removeChildren",
                    [](B& g, const pf::Args& a) {
                        // Without arguments the range runs from 0 to -1.
                        g.contSp().removeChildren(a.integer(0), a.integer(1, -1), a.boolean(2));
                        return pf::Value::null();
                    })
            .method("setScale",
                    [](B& g, const pf::Args& a) {
                        g.setScale(a.num(0), a.num(1, 200));
                        return pf::Value::null();
                    })
            .method("updateY", [](B&, const pf::Args&) { return pf::Value::null(); })
            .method("updateX",
                    [](B& g, const pf::Args& a) {
                        g.updateX(a.num(0));
                        return pf::Value::null();
                    })
            .method("updateCameraX",
                    [](B& g, const pf::Args& a) {
                        g.updateCameraX(a.num(0), a.num(1));
                        return pf::Value::null();
                    })
            .method("updateYScale",
                    [](B& g, const pf::Args& a) {
                        g.updateYScale(a.num(0), a.num(1));
                        return pf::Value::null();
                    })
            .method("resize", [](B& g, const pf::Args& a) {
                // Without a factor and step, the layers get 0, 0.1, 0.2 and so on.
                return pf::Value(g.resize(a.num(0), a.num(1), a.num(2), a.num(3, 0), a.num(4, 0.1)));
            });
    return table;
}

PF_MEMBERS_HOST(KBackground, pf::gpu::Sprite)
