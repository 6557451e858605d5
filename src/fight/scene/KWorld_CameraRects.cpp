// KWorld: camera rectangles (the symbol's `cameraObj`), the automatic zoom
// inside rectangles marked "自动缩放", camera listeners and the story
// camera lock.
#include <cmath>

#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "fight/scene/CameraLogic.h"
#include "fight/scene/GotoCameraLogic.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/KWorldContent.h"
#include "fight/scene/MutilePersonCamera.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Object.h"

using fight_detail::readNum;

namespace {

constexpr std::string_view kAutoWord = "自动缩放";

// A callback's error is ignored (and logged).
void callQuietly(const pf::Value& fun, std::vector<pf::Value> args) {
    // Catching here lets the remaining callbacks, and the return zoom at the end of
    // fireCameraListeners, still run after one callback throws. Only exceptions derived from
    // std::exception are caught.
    if (!fun.isFunction()) return;
    try {
        fun.call(args);
    } catch (const std::exception& e) {
        Log::debug(std::string("cameraCallbackErr:") + e.what());
    }
}

}  // namespace

// A missing rectangle and an entry that is not an object both come back as null, so callers need
// only one test.
pf::Value KWorld::getCameraObj(const std::string& label) const {
    const pf::Value rects = mcObj.get("cameraObj");
    if (!rects.isObject() || !rects.has(std::string_view(label))) return pf::Value::null();
    const pf::Value r = rects.get(std::string_view(label));
    return r.isObject() ? r : pf::Value::null();
}

// A nullish label means going back, and only acts while a label is current. Asking for the current
// label again, or for an unknown one, returns without touching the camera or calling finFun.
void KWorld::gotoCamera(const pf::Value& label, const pf::Value& finFun, const pf::Value& cs, double time,
                        bool isGotoBorder, double toX, double toY) {
    if (!cl) return;
    if (label.isNullish()) {
        if (!_currCameraLabel) return;
        currCameraLabel(std::nullopt);
        cameraBack(finFun, cs, time, isGotoBorder, toX, toY);
        return;
    }
    const std::string name = label.toString();
    if (_currCameraLabel == name) return;
    const pf::Value rect = getCameraObj(name);
    if (rect.isNull()) return;
    currCameraLabel(name);
    gotoCameraObj(rect, finFun, cs, time, isGotoBorder, toX, toY);
}

void KWorld::gotoCameraObj(const pf::Value& rect, const pf::Value& finFun, const pf::Value& cs, double time,
                           bool isGotoBorder, double toX, double toY) {
    // Created on first use and shared with cameraBack.
    if (!gcl) gcl = std::make_shared<GotoCameraLogic>(this);
    gcl->gotoCamera(rect, finFun, cs, time, isGotoBorder, toX, toY);
}

// Goes back to the whole scene at srcCameraScale; the last two arguments are accepted but ignored.
void KWorld::cameraBack(const pf::Value& finFun, const pf::Value& cs, double time, bool isGotoBorder, double,
                        double) {
    if (!cl) return;
    if (!gcl) gcl = std::make_shared<GotoCameraLogic>(this);
    currCameraLabel(std::nullopt);
    gcl->gotoCameraNum(readNum(mcObj, "screenX", 0) * bgScale_, contentWidth_, srcCameraScale, finFun, cs, time,
                       isGotoBorder);
}

void KWorld::cameraUnlock(const pf::Value& finFun, const pf::Value& cs, double time, bool isGotoBorder, double toX,
                          double toY) {
    if (_currCameraLabel) cameraBack(finFun, cs, time, isGotoBorder, toX, toY);
}

// A real change also clears stopCameraScale on the followed display. Setting the same label is a
// no-op, so the second clearing in cameraBack after gotoCamera has no effect.
void KWorld::currCameraLabel(const std::optional<std::string>& label) {
    if (label == _currCameraLabel) return;
    if (followDisplay) followDisplay->stopCameraScale = false;
    _currCameraLabel = label;
}

void KWorld::isLockCurrCamera(bool b) {
    if (gcl) gcl->isLockCurrCamera(b);
}

void KWorld::gotoCameraBorder(const std::string& label) {
    const pf::Value rect = getCameraObj(label);
    if (!rect.isNull()) gotoBorderObj(rect);
}

void KWorld::gotoBorderObj(const pf::Value& rect) {
    // Rectangles are stored unscaled: x 100 and w 800 at bgScale_ 1.5 give borders 150 and 1350.
    // The new span also changes the smallest scale cameraScale will accept.
    leftBorder = readNum(rect, "x", 0) * bgScale_;
    rightBorder = leftBorder + readNum(rect, "w", 0) * bgScale_;
    // Walks a copy, so the loop stays valid if a border check changes worldSprites.
    for (const auto& s : std::vector(worldSprites)) s->checkBorderWorld();
}

// ----- automatic zoom -----

void KWorld::addAutoCameraScale(const std::string& label) {
    const pf::Value rect = getCameraObj(label);
    if (rect.isNull()) return;
    if (!autoCameraScales_) autoCameraScales_.emplace();
    // The first registration of a label stands; adding it again does not refresh its rectangle.
    for (const auto& r : *autoCameraScales_)
        if (r.camerLabel == label) return;
    const double x = readNum(rect, "x", 0) * bgScale_;
    const double w = readNum(rect, "w", 0) * bgScale_;
    const double h = readNum(rect, "h", 0);
    // The height stays unscaled because bgScale_ would cancel out: screenH_ 600 and h 400 give
    // 1.5. A rectangle without a height takes the value srcCamera has at this moment.
    autoCameraScales_->push_back({label, x, w, x + w, h > 0 ? screenH_ / h : srcCamera});
}

void KWorld::removeAutoCameraScale(const std::string& label) {
    if (autoCameraScales_) std::erase_if(*autoCameraScales_, [&](const auto& r) { return r.camerLabel == label; });
}

void KWorld::addAllAutoCameraScale() {
    if (const pf::Object* rects = mcObj.get("cameraObj").objectPtr())
        for (const auto& [label, rect] : *rects)
            if (label.find(kAutoWord) != std::string::npos) addAutoCameraScale(label);
}

void KWorld::removeAllAutoCameraScale() {
    if (!autoCameraScales_) return;
    // Rectangles added by hand under labels without the mark are kept.
    std::erase_if(*autoCameraScales_, [](const auto& r) { return r.camerLabel.find(kAutoWord) != std::string::npos; });
}

void KWorld::stopAutoCameraScale(bool b) {
    if (b == _stopAutoCameraScale) return;
    _stopAutoCameraScale = b;
    if (b && followDisplay) followDisplay->stopCameraScale = false;
}

// Applies the zoom of the rectangle the followed position is in, or srcCamera outside them all. A
// hold, a current camera label or the stop flag suspends it.
void KWorld::moveCameraHandle(double time) {
    if (_stopAutoCameraScale || Util::checkIsHold() || _currCameraLabel || !autoCameraScales_) return;
    if (time == 0) time = 0.01;
    if (noAutoCameraScaleMove) time = 1;
    if (autoCameraScales_->empty()) return;
    const double fx = followX();
    // The search runs backwards, so where rectangles overlap the one added last wins. A position
    // exactly on an edge counts as outside.
    for (auto it = autoCameraScales_->rbegin(); it != autoCameraScales_->rend(); ++it) {
        if (!(it->x < fx && fx < it->x2)) continue;
        // srcCameraScale doubles as the record of the zoom already applied, so repeated calls
        // inside one rectangle do not restart it.
        if (srcCameraScale != it->scale) {
            const double s = it->scale;
            cameraScale2(s, time, time, NaN, false);
            srcCameraScale = s;
        }
        return;
    }
    if (srcCameraScale != srcCamera) {
        cameraScale2(srcCamera, time, time, NaN, false);
        srcCameraScale = srcCamera;
    }
}

// ----- camera listeners -----

void KWorld::addAutoCameraListener(const std::string& label, const pf::Value& fun, const pf::Value& cs) {
    const pf::Value rect = getCameraObj(label);
    if (rect.isNull()) return;
    if (!cameraListeners_) cameraListeners_.emplace();
    CameraListener* record = nullptr;
    for (auto& r : *cameraListeners_)
        if (r.cameraLabel == label) {
            record = &r;
            // Registering the same function again only replaces its cs value and leaves isLeft as
            // it was.
            for (auto& [f, c] : r.retFunArr)
                if (f == fun) {
                    c = cs;
                    return;
                }
            break;
        }
    if (record) {
        record->retFunArr.emplace_back(fun, cs);
    } else {
        const double x = readNum(rect, "x", 0) * bgScale_ + positionBgX;
        const double w = readNum(rect, "w", 0) * bgScale_;
        cameraListeners_->push_back({label, {{fun, cs}}, x, w, x + w, false});
        // Taken after push_back, which may move the stored records.
        record = &cameraListeners_->back();
    }
    // Remembers from which side the rectangle will be approached, which decides the edge tested in
    // fireCameraListeners. With the content at x -300 and a rectangle at 500, 300 < 500 makes
    // isLeft true. Adding another function to the label works this out afresh.
    record->isLeft = -(kwc ? kwc->x() : 0) < record->x;
}

void KWorld::removeAutoCameraListener(const std::string& label, const pf::Value& fun) {
    if (!cameraListeners_) return;
    for (auto it = cameraListeners_->begin(); it != cameraListeners_->end(); ++it) {
        if (it->cameraLabel != label) continue;
        // A nullish fun matches any record with the label. The whole record is erased, including
        // other functions registered under it.
        const bool holds = fun.isNullish() || std::any_of(it->retFunArr.begin(), it->retFunArr.end(),
                                                          [&](const auto& p) { return p.first == fun; });
        if (!holds) continue;
        cameraListeners_->erase(it);
        return;
    }
}

void KWorld::fireCameraListeners() {
    if (!cameraListeners_ || !cl) return;
    const double left = cl->left(), right = cl->right();
    bool zoomed = false;
    const auto main = followDisplay ? followDisplay->mainDisplay() : nullptr;
    std::vector<CameraListener> due;
    // Callbacks may add or remove listeners, so both the scan and the calls work on copies.
    const std::vector<CameraListener> records = *cameraListeners_;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        // With isLeft set, a record is due once the view's left edge has passed x, such as left
        // 600 for x 500; otherwise once the right edge lies before x2.
        if ((it->x < left && it->isLeft) || (it->x2 > right && !it->isLeft)) due.push_back(*it);
        // Independently of being due, a rectangle containing the main display zooms in to 1.3,
        // unless a camera label is current.
        if (!_currCameraLabel && main && it->x < main->x() && main->x() < it->x + it->w) {
            cameraScale2(1.3);
            zoomed = true;
        }
    }
    // Every relayed move while a record is due calls its callbacks again
    // (content starting a sequence there guards it itself).
    for (const auto& r : due)
        for (auto f = r.retFunArr.rbegin(); f != r.retFunArr.rend(); ++f) {
            pf::Value record = pf::Value::object({{"cameraLabel", pf::Value(r.cameraLabel)},
                                                  {"x", r.x},
                                                  {"w", r.w},
                                                  {"x2", r.x2},
                                                  {"isLeft", r.isLeft}});
            callQuietly(f->first, {record, f->second});
        }
    // Tested after the callbacks, so one that has just moved to a camera label is not undone by
    // the return zoom.
    if (!zoomed && !_currCameraLabel) backCamerScale();
}

void KWorld::storyLockCamera(bool b) {
    if (b == _storyLockCamera) return;
    // Set before the event, so listeners read the new state.
    _storyLockCamera = b;
    dispatchEventWith(EVENT_STORY_LOCK_CAMERA_MODIFY);
}
