// GotoCameraLogic: moves onto a camera range and calls back on arrival.
#include "fight/scene/GotoCameraLogic.h"

#include <cmath>

#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "fight/scene/CameraLogic.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/KGameSprite.h"

using fight_detail::readNum;

// Turns a range of the scene into walkable borders and a camera zoom, then waits for the view to
// reach it. gotoCamera converts a rectangle and hands over to gotoCameraNum, which stores the
// request, starts the zoom and listens to the scene's camera events. Each event runs checkArrival,
// which on arrival narrows the camera's range, stops listening and calls the stored callback once.
GotoCameraLogic::GotoCameraLogic(KWorld* world) : world_(world) {}

GotoCameraLogic::~GotoCameraLogic() { stopListening(); }

void GotoCameraLogic::gotoCamera(const pf::Value& rect, const pf::Value& finFun, const pf::Value& cs, double t,
                                 bool border, double, double) {
    if (!world_ || !rect.isObject()) return;
    const double h = readNum(rect, "h", 0);
    // The rectangle's height fills the screen: a screenH of 600 and an h of 300 give scale 2.
    // Without a positive h the scene's own camera scale is used.
    const double scale = h > 0 ? world_->screenH() / h : world_->getSrcCamerScale();
    // From symbol units to scene coordinates: x 100 and w 400 with bgScale 2 and positionBgX 50
    // give l = 250 and r = 1050.
    const double l = readNum(rect, "x", 0) * world_->bgScale() + world_->positionBgX;
    const double r = l + readNum(rect, "w", 0) * world_->bgScale();
    gotoCameraNum(l, r, scale, finFun, cs, t, border);
}

void GotoCameraLogic::gotoCameraNum(double l, double r, double scale, const pf::Value& finFun, const pf::Value& cs,
                                    double t, bool border) {
    if (!world_) return;
    checkLeftBorder = l;
    checkRightBorder = r;
    isGotoBorder = border;
    finFun_ = finFun;
    cs_ = cs;
    time = t;
    // The range at least fills the stage's width; borders that meet set no
    // such minimum.
    const double stageW = std::isnan(Util::stageW) ? world_->width() : Util::stageW;
    // A range 800 wide on a stage 1000 wide gives scale 1.25.
    if (r - l > 0 && r - l < stageW) scale = stageW / (r - l);
    world_->leftBorder = l;
    world_->rightBorder = r;
    world_->cameraScale(scale, NaN, NaN, t, t);
    s = scale;
    // A request made while another is pending reuses its listeners; the new range and callback
    // have already replaced the old ones, whose callback is then not called.
    if (!listening_) {
        listening_ = true;
        // A zoom about a point does not move the content: its steps count too.
        moveId_ = world_->addEventListener(KWorld::EVENT_CAMERA_MOVE, [this](pf::gpu::Event&) { checkArrival(); });
        scaleId_ = world_->addEventListener(KWorld::EVENT_CAMERA_SCALE, [this](pf::gpu::Event&) { checkArrival(); });
    }
    // The view may already fit the range, so arrival is tested at once and the callback can run
    // before this method returns.
    checkArrival();
}

void GotoCameraLogic::checkArrival() {
    if (!listening_ || !world_ || !world_->cl) return;
    CameraLogic& cl = *world_->cl;
    // Drops the cached edges, so left() and right() below reflect the current step.
    cl.cameraMove();
    const double l = checkLeftBorder, r = checkRightBorder;
    // For a range of 0 to 800, a view from -100 to 900 still waits, while one from 0 to 790 has
    // arrived.
    if (!(cl.left() > l || cl.right() < r)) return;
    // The loop runs over a copy, so it stays valid if a border check changes the scene's sprite
    // list.
    if (isGotoBorder)
        for (const auto& s : std::vector(world_->worldSprites)) s->checkBorderWorld();
    cl.updateMaxRightLeft(l, r - l);
    // Listening ends and the members are cleared before the call, so a callback that starts
    // another move keeps its new listeners, range and callback.
    stopListening();
    const pf::Value fun = finFun_, cs = cs_;
    finFun_ = pf::Value::null();
    cs_ = pf::Value::null();
    if (fun.isFunction()) {
        try {
            fun.call(std::vector<pf::Value>{cs});
        } catch (const std::exception& e) {
            Log::debug(std::string("gotoCameraFinErr:") + e.what());
        }
    }
}

void GotoCameraLogic::isLockCurrCamera(bool b) {
    // Nothing to repeat when the flag is unchanged or no range has been set yet.
    if (b == isGotoBorder || std::isnan(checkLeftBorder)) return;
    gotoCameraNum(checkLeftBorder, checkRightBorder, s, pf::Value::null(), pf::Value::null(), time, b);
}

void GotoCameraLogic::stopListening() {
    if (!listening_) return;
    listening_ = false;
    if (!world_) return;
    world_->removeEventListener(KWorld::EVENT_CAMERA_MOVE, moveId_);
    world_->removeEventListener(KWorld::EVENT_CAMERA_SCALE, scaleId_);
}

void GotoCameraLogic::dispose() {
    // Must come before world_ is cleared, since removing the listeners needs the scene.
    stopListening();
    world_ = nullptr;
    finFun_ = pf::Value::null();
    cs_ = pf::Value::null();
}

const pf::Members<GotoCameraLogic>& GotoCameraLogic::members() {
    using C = GotoCameraLogic;
    static const auto table =
        pf::Members<C>()
            .field("checkLeftBorder", [](const C& c) { return pf::Value(c.checkLeftBorder); })
            .field("checkRightBorder", [](const C& c) { return pf::Value(c.checkRightBorder); })
            .field("isGotoBorder", [](const C& c) { return pf::Value(c.isGotoBorder); })
            .method("gotoCamera",
                    [](C& c, const pf::Args& a) {
                        c.gotoCamera(a.val(0), a.val(1), a.val(2), a.num(3, 1), a.boolean(4, true));
                        return pf::Value::null();
                    })
            .method("gotoCameraNum",
                    [](C& c, const pf::Args& a) {
                        c.gotoCameraNum(a.num(0), a.num(1), a.num(2), a.val(3), a.val(4), a.num(5, 1),
                                        a.boolean(6, true));
                        return pf::Value::null();
                    })
            .method("isLockCurrCamera",
                    [](C& c, const pf::Args& a) {
                        c.isLockCurrCamera(a.boolean(0));
                        return pf::Value::null();
                    })
            .method("dispose", [](C& c, const pf::Args&) {
                c.dispose();
                return pf::Value::null();
            });
    return table;
}

PF_MEMBERS_HOST(GotoCameraLogic, pf::Host)
