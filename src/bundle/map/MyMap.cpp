// MyMap: the camera point is clamped to limits that keep the world covering
// the screen; layers are placed at whole units and objects culled only on
// frames in which that placement changed.
#include "bundle/map/MyMap.h"

#include <algorithm>

#include "bundle/map/MyMap_objdata.h"
#include "bundle/source/MySourceManager.h"
#include "bundle/tools/Tool_ImgUtils.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "bundle/tween/TmpTween.h"
#include "core/Config.h"
#include "core/MainManager.h"
#include "core/MainManagerOne.h"
#include "core/tools/Point.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/Tween.h"

namespace {

// Turns a camera point in world units into one whole-unit offset shared by the layers, and shows
// or hides registered objects against the visible part of the world. After construction, initF
// places the option's objects in batches and computes the limits at the end; addAutoEnterFrame
// then runs enterF on each frame. Drags, flicks and timed moves only change the camera or the
// target it follows, and enterF carries that over to the layers. Zooming recomputes the limits and
// runs enterF itself. destroyF sets `destroyed_`, which turns later updates, moves and batches
// into no-ops.
constexpr std::size_t kBatch = 30;

// Cuts towards zero, so -3.7 gives -3. NaN and infinities give 0, and larger values are clamped
// first, because casting a double outside the int range is undefined.
int toInt(double v) {
    if (!std::isfinite(v)) return 0;
    v = std::trunc(v);
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

double num(const pf::Value& v, const char* key) { return v.get(key).toNumber(); }

// The tracker may be what is calling the map when the map goes: it stops
// listening at once and is freed a frame later, once its dispatch returned.
void retire(std::unique_ptr<PointerTracker> t) {
    if (!t) return;
    t->destroyF();
    // With no frame loop to wait for, the tracker is freed on return.
    if (!MainManager::_instence) return;
    // The empty callback exists only to own the tracker, which is freed when the callback is
    // released.
    std::shared_ptr<PointerTracker> parked(std::move(t));
    MainManager::_instence->add_delayFunction(pf::Value(pf::Fn::make([parked] {})), 1);
}

}  // namespace

MyMap::MyMap(const MyMap_opition& opt) : option(opt) {
    for (int key = 1; key <= 4; ++key) {
        // Layers are added in key order, so a higher key is drawn above a lower one.
        auto l = std::make_shared<pf::gpu::Sprite>();
        addChild(l);
        layers_[key] = l;
        DicObjects[key];
    }
    const double realW = Config::stageRealW, realH = Config::stageRealH;
    camera.x = realW / 2 + option.xMin;
    camera.y = realH / 2 + option.yMin;
    if (option.camera_scaleMin > 0) camera.sMin = option.camera_scaleMin;
    // The smallest scale at which the world still covers the screen on both axes: a 1000 by 600
    // screen over a 2000 by 1000 world gives 0.5 and 0.6, so 0.6 counts. A world without size
    // gives no finite value and leaves the minimum alone.
    const double fill = std::max(realW / (option.xMax - option.xMin), realH / (option.yMax - option.yMin));
    if (std::isfinite(fill) && camera.sMin < fill) camera.sMin = fill;
    mmo_ = std::make_unique<MainManagerOne>();
}

MyMap::~MyMap() {
    // The frame registry, the tween driver and the tracker must never call a gone map.
    mmo_.reset();
    if (tmpT_) tmpT_->destroyF();
    retire(std::move(mme_));
}

std::shared_ptr<pf::gpu::Sprite> MyMap::layer(int key) const {
    auto it = layers_.find(key);
    return it == layers_.end() ? nullptr : it->second;
}

// The largest layer offset puts the world's left or top edge on the screen's edge, the smallest
// does so for the right or bottom edge; the camera limits are the same bounds in world units. For
// a world from 0 to 2000 on a 1000 wide screen at scale 2, offsets run from -3000 to 0 and the
// camera from 250 to 1750. Must run again whenever the scale changes.
void MyMap::computeLimits() {
    const double s = camera.scale, realW = Config::stageRealW, realH = Config::stageRealH;
    x_layerMax = toInt(-option.xMin * s);
    x_layerMin = toInt(realW - option.xMax * s);
    y_layerMax = toInt(-option.yMin * s);
    y_layerMin = toInt(realH - option.yMax * s);
    cx_max = toInt((realW / 2 - x_layerMin) / s);
    cx_min = toInt((realW / 2 - x_layerMax) / s);
    cy_max = toInt((realH / 2 - y_layerMin) / s);
    cy_min = toInt((realH / 2 - y_layerMax) / s);
}

// The step is in screen units, so 10 at scale 2 moves the camera by 5. The limits must have been
// computed before, as they start at 0. The change callback runs even when clamping cancels the
// step.
void MyMap::changeCameraPosition(double dx, double dy) {
    camera.x = Tool_Function::math_limiteNumber(camera.x + dx / camera.scale, cx_min, cx_max);
    camera.y = Tool_Function::math_limiteNumber(camera.y + dy / camera.scale, cy_min, cy_max);
    if (!changeF_.isNullish()) Tool_Function::onRunFunction(changeF_);
}

void MyMap::changeCameraPositionDirect(double x, double y) {
    camera.x = x;
    camera.y = y;
    // The zero step applies the clamp and the change callback to the new position.
    changeCameraPosition(0, 0);
}

// enterF reads the target's x and y anew on each pass. Timed moves use the same field for their
// proxy, so starting one displaces a followed target, and its end leaves the field null.
void MyMap::cameraLookAt(const pf::Value& target) { camera.tarFollow = target; }

void MyMap::enterF() {
    if (destroyed_) return;
    if (!camera.tarFollow.isNullish()) {
        camera.x = num(camera.tarFollow, "x");
        camera.y = num(camera.tarFollow, "y");
        changeCameraPosition(0, 0);
    }
    const double s = camera.scale;
    // Puts the camera point at the middle of the screen: a width of 1000, camera x 400 and scale 2
    // give 500 - 800 = -300.
    realx = toInt(Config::stageRealW / 2.0 - camera.x * s);
    realy = toInt(Config::stageRealH / 2.0 - camera.y * s);
    // Clamped again in layer units, because the camera limits are cut to whole world units. With a
    // world starting at 0, a 1000 wide screen and scale 3, the lower limit is 166 instead of
    // 166.67, which gives an offset of 2 and would bare a strip at the edge.
    realx = toInt(Tool_Function::math_limiteNumber(realx, x_layerMin, x_layerMax));
    realy = toInt(Tool_Function::math_limiteNumber(realy, y_layerMin, y_layerMax));
    for (auto& [key, l] : layers_) {
        l->setX(realx);
        l->setY(realy);
    }
    for (auto& [key, flag] : needSortLayers) {
        if (!flag) continue;
        // A sort request holds for one pass; whoever changes the order again must set the flag
        // again.
        flag = false;
        onSortLayer(key);
    }
    // The first pass counts as moved, so that registered objects are checked once even if the
    // offset is 0,0.
    const bool moved = !hasLast_ || realx != lastx_ || realy != lasty_;
    if (moved) {
        hasLast_ = true;
        lastx_ = realx;
        lasty_ = realy;
    }
    cull(moved);
}

// Turns the screen's edges into world units: offset -300 at scale 2 and width 1000 give 150 to
// 650. A full pass checks the registered objects, any other pass only those with `needCheck` set.
void MyMap::cull(bool full) {
    const double s = camera.scale;
    limite_x0 = toInt(-realx / s);
    limite_x1 = toInt((Config::stageRealW - realx) / s);
    limite_y0 = toInt(-realy / s);
    limite_y1 = toInt((Config::stageRealH - realy) / s);
    for (auto& [key, list] : DicObjects) {
        std::erase_if(list, [](const auto& o) { return !o || o->isDestroyed; });
        // A copy: showing makes content, which may add objects.
        const auto objects = list;
        for (const auto& o : objects) {
            if (!full && !o->needCheck) continue;
            bool shown = true;
            // An object without a rectangle cannot be tested and counts as in view. One that
            // merely touches the edge is in view too, since the comparisons are strict.
            if (o->rec) {
                const auto& r = *o->rec;
                const double left = o->x() + r.x, top = o->y() + r.y;
                if (left > limite_x1 || top > limite_y1) shown = false;
                else if (left + r.w < limite_x0 || top + r.h < limite_y0) shown = false;
            }
            // Cleared before the call, so that a check requested while showing stays set for the
            // next pass.
            o->needCheck = false;
            o->onShowF(shown);
        }
    }
}

// Gets the content's bounds by making a temporary instance, measuring it in its own coordinates
// and destroying it. Results are cached per bundle and link; a failure is not, so a later call
// tries again.
std::optional<MyMap_object::Rec> MyMap::measure(const std::string& swf, const std::string& url) {
    if (url.empty()) return std::nullopt;
    // Two bundles may use the same link name for different content.
    const std::string key = swf + '\x1f' + url;
    if (auto it = Recs_building.find(key); it != Recs_building.end()) return it->second;
    if (!MySourceManager::instance) return std::nullopt;
    auto inst = MySourceManager::instance->getObjFromSwf(pf::Value(swf), pf::Value(url));
    if (!inst) return std::nullopt;
    const auto b = Tool_SpriteUtils::getBounds(*inst, inst.get());
    Tool_ObjUtils::destroyF_One(inst);
    MyMap_object::Rec r{b.x, b.y, b.width, b.height};
    Recs_building[key] = r;
    return r;
}

std::shared_ptr<MyMap_object> MyMap::addChildToLayer(const std::shared_ptr<pf::gpu::DisplayObject>& display, int key,
                                                     double x, double y, bool inAlwaysArea) {
    // Checked before wrapping, so that a wrong key does not pull the display out of its present
    // parent.
    if (!layer(key)) {
        Config::Log("Map中没有图层", key);
        return nullptr;
    }
    // An object that is already a map object is used directly; other displays get a wrapper that
    // takes over their name and, where known, their bundle and link.
    auto obj = std::dynamic_pointer_cast<MyMap_object>(display);
    if (!obj) {
        obj = std::make_shared<MyMap_object>();
        obj->mc = display;
        if (auto source = MyMap_object::sourceOf(display.get())) {
            obj->swf = source->swf;
            obj->url = source->url;
        }
        if (display) {
            obj->setName(display->name());
            obj->addChild(display);
        }
        obj->isShowed = true;
    }
    place(obj, key, inAlwaysArea);
    if (!std::isnan(x)) obj->setX(x);
    if (!std::isnan(y)) obj->setY(y);
    // A rectangle that was set beforehand is kept. If nothing can be measured the object stays
    // without one, and culling treats it as in view.
    if (!obj->rec) obj->rec = measure(obj->swf, obj->url);
    return obj;
}

bool MyMap::place(const std::shared_ptr<MyMap_object>& obj, int key, bool registered) {
    auto l = layer(key);
    if (!l) {
        Config::Log("Map中没有图层", key);
        return false;
    }
    l->addChild(obj);
    // Only registered objects are culled or reached through DicObjects on teardown; others depend
    // on their layer alone. Indexing also creates the list for a layer inserted later.
    if (registered) {
        obj->inAlwaysArea = true;
        DicObjects[key].push_back(obj);
    }
    return true;
}

// Makes one tile just to read its size, then places map objects that carry only the link and a
// rectangle, so the tiles need no measuring of their own.
bool MyMap::addGripGround(const std::string& bundle, const std::string& link) {
    if (destroyed_ || !MySourceManager::instance) return false;
    auto tile = MySourceManager::instance->getObjFromSwf(pf::Value(bundle), pf::Value(link));
    if (!tile) return false;
    const double w = tile->width(), h = tile->height();
    Tool_ObjUtils::destroyF_One(tile);
    // A tile without size would never fill the world.
    if (!(w > 0) || !(h > 0)) return false;
    option.gripW = w;
    option.gripH = h;
    // Kept fractional so that a partly covered end still gets a tile: a width of 250 with tiles of
    // 100 gives 2.5, and i takes 0, 1 and 2.
    const double columns = (option.xMax - option.xMin) / w, rows = (option.yMax - option.yMin) / h;
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            auto obj = std::make_shared<MyMap_object>();
            obj->swf = bundle;
            obj->url = link;
            obj->rec = MyMap_object::Rec{0, 0, w, h};
            if (!place(obj, 1, true)) return false;
            obj->setX(i * w);
            obj->setY(j * h);
        }
    }
    return true;
}

int MyMap::insertLayer(int index, const std::shared_ptr<pf::gpu::Sprite>& sprite) {
    if (!sprite || destroyed_) return -1;
    index = std::clamp(index, 0, numChildren());
    for (const auto& [key, l] : layers_)
        if (l == sprite) {
            // The sprite is already a child, so moving it does not lengthen the list and the last
            // valid index is one lower.
            addChildAt(sprite, std::min(index, numChildren() - 1));
            return key;
        }
    addChildAt(sprite, index);
    if (auto first = layer(1)) {
        sprite->setX(first->x());
        sprite->setY(first->y());
    }
    // Looks for a free key from the layer count upwards: with keys 1 to 4 it starts at 4 and ends
    // at 5, while with 1, 2 and 4 it takes the freed 3.
    int key = static_cast<int>(layers_.size());
    while (layers_.count(key)) ++key;
    layers_[key] = sprite;
    sprite->setScaleX(camera.scale);
    sprite->setScaleY(camera.scale);
    return key;
}

void MyMap::removeLayer(const std::shared_ptr<pf::gpu::DisplayObject>& sprite) {
    if (!sprite) return;
    std::erase_if(layers_, [&](const auto& entry) { return entry.second == sprite; });
    Tool_ObjUtils::destroyF_One(sprite);
}

void MyMap::removeLayer(int key) {
    auto it = layers_.find(key);
    // Also lets the -1 that insertLayer returns on failure pass without effect.
    if (key < 0 || it == layers_.end()) return;
    // Held locally, so the sprite outlives its map entry until it has been destroyed.
    auto l = std::move(it->second);
    layers_.erase(it);
    // The culling list of the key stays; its destroyed objects drop out on the next update.
    Tool_ObjUtils::destroyF_One(l);
}

// The end callback is stored first because fewer than 30 records are finished within this very
// call. In that case the camera change made at the end comes before `changeF_` is set and is not
// reported to it.
void MyMap::initF(const pf::Value& onInitEnd, const pf::Value& onCameraChange) {
    funInitEnd_ = onInitEnd;
    createBatch();
    changeF_ = onCameraChange;
}

// Continues from `initIndex_`, so 65 records take three runs of 30, 30 and 5. A list of exactly 30
// needs a second, empty run to reach finishInit. An option that is not an array counts as an empty
// list.
void MyMap::createBatch() {
    if (destroyed_) return;
    const pf::Value list = option.objectsAlways;
    const std::size_t n = list.isArray() ? list.length() : 0;
    std::size_t made = 0;
    while (initIndex_ < n) {
        const MyMap_objdata d = MyMap_objdata::fromValue(list.at(initIndex_++));
        // A record that names no preset it can be made from is left out.
        if (const auto preset = d.preset(option.presuppositions)) {
            const auto source = preset->resolve(option.swfs);
            auto obj = std::make_shared<MyMap_object>();
            obj->swf = source.swf;
            obj->url = source.url;
            obj->rec = preset->rec;
            if (place(obj, preset->layer, true)) {
                if (d.name) obj->setName(*d.name);
                // The matrix goes in before x and y, so that the record's own position has the
                // last word.
                if (d.mt) obj->setTransformationMatrix(*d.mt);
                obj->setX(d.x);
                obj->setY(d.y);
            }
        }
        // Skipped records count too, which bounds the work of a frame even when many are left out.
        if (++made == kBatch) {
            mmo_->add_delayFunction(pf::Value(pf::Fn::make([this] { createBatch(); })), 1);
            return;
        }
    }
    finishInit();
}

// The limits must exist before the camera is clamped to them. The callback is taken out of its
// field before it runs, so it is called once and may itself change or destroy the map.
void MyMap::finishInit() {
    computeLimits();
    changeCameraPosition(0, 0);
    const pf::Value f = std::move(funInitEnd_);
    funInitEnd_ = pf::Value::null();
    Tool_Function::onRunFunction(f);
}

void MyMap::addAutoEnterFrame() {
    enterF();
    // Further calls still update at once but do not register a second frame function.
    if (autoFrame_) return;
    autoFrame_ = true;
    mmo_->addEnterFrameFun(pf::Fn::make([this] { enterF(); }));
}

// Makes the tracker on first use and reports through `made` whether this call did so. The map must
// be owned by a shared_ptr by then.
PointerTracker* MyMap::tracker(bool* made) {
    if (made) *made = false;
    if (mme_ || destroyed_) return mme_.get();
    if (!PointerTracker::make) return nullptr;
    mme_ = PointerTracker::make(sharedFromThis());
    if (made) *made = mme_ != nullptr;
    return mme_.get();
}

bool MyMap::addMouseClickHandler(const pf::Value& onTap) {
    auto* t = tracker();
    if (!t) return false;
    // The handler holds the map only while it runs: a tap may end the screen.
    std::weak_ptr<MyMap> weak = std::static_pointer_cast<MyMap>(sharedFromThis());
    t->setValue("点击", pf::Value(pf::Fn::make([weak, onTap](const pf::Value& point) {
        auto self = weak.lock();
        if (!self || self->destroyed_ || point.isNullish()) return;
        // A copy of its own keeps the callback alive if the call replaces or drops this handler.
        const pf::Value f = onTap;
        Tool_Function::onRunFunction(f, self->onTapPoint(point));
    })));
    return true;
}

bool MyMap::addMouseMovieHandler(const pf::Value& onSlide) {
    bool made = false;
    auto* t = tracker(&made);
    if (!t) return false;
    // The course map pans from the first unit of travel; a tracker made
    // earlier for taps keeps its own threshold.
    if (made) t->setValue("_开始移动距离", pf::Value(1));
    pf::Value handler = onSlide;
    if (handler.isNullish()) {
        // The map owns the tracker, so a strong pointer in the handler given to it could keep the
        // map alive for good.
        std::weak_ptr<MyMap> weak = std::static_pointer_cast<MyMap>(sharedFromThis());
        handler = pf::Value(pf::Fn::make([weak](const pf::Value& record) {
            if (auto self = weak.lock()) self->onMoveWithSlideDic(record);
        }));
    }
    t->setValue("滑动", handler);
    return true;
}

bool MyMap::addMouseRollHandler(const pf::Value& onWheel) {
    auto* t = tracker();
    if (!t) return false;
    t->setValue("滚轮", onWheel);
    return true;
}

// Reverses the placement done by enterF, using the offset of its last pass: x 100 with offset -300
// at scale 2 becomes 200.
pf::Value MyMap::onTapPoint(const pf::Value& point) {
    endMove();
    const double s = camera.scale;
    point.set("x", pf::Value((num(point, "x") - realx) / s));
    point.set("y", pf::Value((num(point, "y") - realy) / s));
    return point;
}

void MyMap::onMoveWithSlideDic(const pf::Value& slide) {
    if (busy) return;
    const std::string kind = slide.get("类型").isString() ? slide.get("类型").toString() : "";
    double x = num(slide, "x"), y = num(slide, "y");
    if (std::isnan(x)) x = 0;
    if (std::isnan(y)) y = 0;
    if (kind == "移动") {
        // An empty step must not interrupt a glide that is under way.
        if (x == 0 && y == 0) return;
        endMove();
        // Negated because the world follows the pointer: dragging to the right moves the camera to
        // the left.
        changeCameraPosition(-x, -y);
    } else if (kind == "滑动") {
        const double fps = Config::playSpeedTrue;
        // Turns the braking rate per second into one per frame, matching speeds in units per
        // frame. With A_Slide 20 and 40 frames a second, a is 0.5; a speed of 10 then needs 10 /
        // 0.5 = 20 frames, or 0.5 seconds, and covers 10 * 10 / (2 * 0.5) = 100 units.
        const double a = A_Slide / fps;
        if (!(a > 0)) return;
        if (std::abs(x) < 1) x = 0;
        if (std::abs(y) < 1) y = 0;
        if (!std::isnan(spdMax)) {
            x = std::clamp(x, -spdMax, spdMax);
            y = std::clamp(y, -spdMax, spdMax);
        }
        // Both axes share one tween, so the one that takes longer to stop sets the duration.
        const int frames = std::max(toInt(std::abs(x) / a), toInt(std::abs(y) / a));
        const double gx = (x < 0 ? -1 : 1) * x * x / (2 * a);
        const double gy = (y < 0 ? -1 : 1) * y * y / (2 * a);
        // Clamped here so that the tween eases out at the world's edge rather than running on
        // against it.
        const double tx = Tool_Function::math_limiteNumber(camera.x - gx, cx_min, cx_max);
        const double ty = Tool_Function::math_limiteNumber(camera.y - gy, cy_min, cy_max);
        onMoveToTar(pf::Value::object({{"x", pf::Value(tx)}, {"y", pf::Value(ty)}}), frames / fps);
    }
}

void MyMap::endMove() {
    if (!tmpT_) return;
    // Taken out of the field first, so a nested call finds no running move. The end callback comes
    // last, when the move's state is cleared and a new move can start from inside it.
    auto t = std::move(tmpT_);
    tmpT_ = nullptr;
    t->destroyF();
    camera.tarFollow = pf::Value::null();
    proxy_ = nullptr;
    const pf::Value f = std::move(moveEnd_);
    moveEnd_ = pf::Value::null();
    Tool_Function::onRunFunction(f);
}

void MyMap::onMoveToTar(const pf::Value& target, double seconds, const std::string& easing, const pf::Value& onEnd) {
    if (destroyed_) return;
    // A newer move replaces the running one, which still reports its end.
    endMove();
    const double tx = num(target, "x"), ty = num(target, "y");
    // Targets less than 100 units away on both axes are reached at once, whatever the duration.
    if (std::abs(tx - camera.x) < 100 && std::abs(ty - camera.y) < 100) seconds = 0;
    // Written as a negation so that a NaN duration also takes the direct way.
    if (!(seconds > 0)) {
        changeCameraPositionDirect(tx, ty);
        Tool_Function::onRunFunction(onEnd);
        return;
    }
    proxy_ = std::make_shared<Point>(camera.x, camera.y);
    camera.tarFollow = pf::Value(proxy_);
    auto tween = std::make_shared<pf::gpu::Tween>(proxy_, seconds, easing.empty() ? "easeOut" : easing);
    tween->animate("x", tx);
    tween->animate("y", ty);
    moveEnd_ = onEnd;
    tmpT_ = TmpTween::create(tween, pf::Value(pf::Fn::make([this] {
        // A move already ended by endMove has reported its end, so nothing is left to do here.
        if (!tmpT_) return;
        tmpT_ = nullptr;
        if (proxy_) {
            // Takes over the tween's final values, which enterF may not have read yet.
            camera.x = proxy_->x;
            camera.y = proxy_->y;
            changeCameraPosition(0, 0);
        }
        camera.tarFollow = pf::Value::null();
        proxy_ = nullptr;
        const pf::Value f = std::move(moveEnd_);
        moveEnd_ = pf::Value::null();
        Tool_Function::onRunFunction(f);
    })));
}

void MyMap::scaleCamera(double delta) {
    // NaN would pass through the clamp and spoil the scale for good.
    if (destroyed_ || std::isnan(delta)) return;
    camera.scale = std::clamp(camera.scale + delta, camera.sMin, camera.sMax);
    for (auto& [key, l] : layers_) {
        l->setScaleX(camera.scale);
        l->setScaleY(camera.scale);
    }
    // Far-out zoom shrinks textures a lot; mip-maps keep them from shimmering.
    const bool wantMip = camera.scale < 0.5;
    // The setting is applied only when the scale crosses 0.5, not on each zoom step.
    if (wantMip != isMip) {
        isMip = wantMip;
        for (auto& [key, l] : layers_) Tool_ImgUtils::setMipMap(l.get(), wantMip);
        Config::Log(wantMip ? "设置Mipmap！" : "取消Mipmap！");
    }
    // The limits depend on the scale and must be renewed before enterF clamps the layers with
    // them.
    computeLimits();
    enterF();
}

// Sorts by rising y, so an object further down is drawn over those behind it.
void MyMap::onSortLayer(int key) {
    if (auto l = layer(key)) l->sortChildren([](const auto& a, const auto& b) { return a.y() < b.y(); });
}

void MyMap::destroyF() {
    if (destroyed_) return;
    // Set first, so that calls coming back during the teardown find the map closed.
    destroyed_ = true;
    if (mmo_) mmo_->destroyF();
    // Unlike endMove this does not report the end of the move: the callbacks are dropped uncalled.
    if (tmpT_) {
        auto t = std::move(tmpT_);
        tmpT_ = nullptr;
        t->destroyF();
    }
    moveEnd_ = changeF_ = funInitEnd_ = pf::Value::null();
    camera.tarFollow = pf::Value::null();
    retire(std::move(mme_));
    for (auto& [key, list] : DicObjects)
        for (auto& o : list)
            if (o) o->destroyF();
    DicObjects.clear();
    // Moved to a local map, so that code reached while the sprites are destroyed finds no layers
    // here.
    auto layers = std::move(layers_);
    layers_.clear();
    for (auto& [key, l] : layers) Tool_ObjUtils::destroyF_One(l);
    // Comes last, since leaving the parent may release the last reference to the map.
    removeFromParent(true);
}
