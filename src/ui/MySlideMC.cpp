// The kinetic list of the GPU layer.
#include "ui/MySlideMC.h"

#include <algorithm>
#include <cmath>

#include "bundle/source/MySourceManager.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "bundle/tween/MyTween.h"
#include "core/MainManager.h"
#include "core/MyTweenerManager.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/Quad.h"
#include "ui/BTNControllerGpu.h"
#include "ui/MyMouseEventGpu.h"
#include "ui/MyScoll.h"

namespace {

// Null as long as there is no main manager or it has no tween manager, so callers test the result.
MyTweenerManager* tweens() {
    return MainManager::_instence && MainManager::_instence->MTM ? MainManager::_instence->MTM.get() : nullptr;
}

// With several base classes, one object can have different addresses as a void pointer. Going
// through pf::Host first fixes which of them is the key.
const void* tweenKey(const pf::gpu::Sprite* layer) { return static_cast<const pf::Host*>(layer); }

pf::gpu::Rectangle rectOf(const pf::Value& v) {
    return {v.get("x").toNumber(), v.get("y").toNumber(), v.get("width").toNumber(), v.get("height").toNumber()};
}

}  // namespace

// Connects the list to its layer in one of two ways. A layer that already has a parent is measured
// here; one without is added as a child and measured in `addedToStageF`. A null layer gives a list
// without content.
std::shared_ptr<MySlideMC> MySlideMC::create(const std::shared_ptr<pf::gpu::Sprite>& layer, bool canX, bool canY,
                                             const pf::gpu::Rectangle& rec, std::string showType, bool canOut) {
    std::shared_ptr<MySlideMC> self(new MySlideMC());
    self->Layer = layer;
    self->canX = canX;
    self->canY = canY;
    self->showRec = rec;
    self->ST = std::move(showType);
    self->canGoOut = canOut;
    if (!layer) return self;
    Tool_Function::onTouchable(pf::Value(layer));
    if (layer->parent()) {
        Tool_SpriteUtils::onAddchild_ChangeParent(self, layer);
        // Measuring makes callbacks through shared_from_this, so it can run only here, once a
        // shared_ptr owns the list, and not in the constructor.
        self->setValue("rec", pf::Value::object({{"x", pf::Value(rec.x)},
                                                 {"y", pf::Value(rec.y)},
                                                 {"width", pf::Value(rec.width)},
                                                 {"height", pf::Value(rec.height)}}));
    } else {
        self->addChild(layer);
    }
    return self;
}

MySlideMC::~MySlideMC() = default;

// Measures again with the same rectangle. The layer's position at this moment becomes its upper
// limit, so it should be at rest at the start of its content.
void MySlideMC::addedToStageF() {
    setValue("rec", pf::Value::object({{"x", pf::Value(showRec.x)},
                                       {"y", pf::Value(showRec.y)},
                                       {"width", pf::Value(showRec.width)},
                                       {"height", pf::Value(showRec.height)}}));
}

// The list's settings by key. A key that matches no branch is ignored, as is every key after
// `destroyF`.
void MySlideMC::setValue(std::string_view key, const pf::Value& value) {
    if (destroyed_) return;
    if (key == "rec") {
        // The layer's current position becomes the start of the scroll range, cut to whole
        // numbers, so 10.7 becomes 10. A null value keeps the old rectangle and start and only
        // measures again.
        if (!value.isNullish() && Layer) {
            showRec = rectOf(value);
            maxX = static_cast<int>(Layer->x());
            maxY = static_cast<int>(Layer->y());
        }
        checkMINXY();
    } else if (key == "按钮集") {
        const pf::Value list = value.at(0);
        if (!list.isArray()) return;
        // The array holds the items, the click callback and, optionally, a value to pass along.
        // Without a third entry, undefined is passed, which leaves the earlier value in place.
        setItemSet(list, BTNControllerGpu::itemsOf(list), value.at(1), value.length() > 2 ? value.at(2) : pf::Value());
    } else if (key == "按钮集2") {
        const pf::Value a = value.at(0), b = value.at(1);
        // The old items go before the new value is checked, so passing something other than two
        // arrays empties the list.
        destroyItems();
        if (!a.isArray() || !b.isArray()) return;
        Fun_clickBtn = value.at(2);
        Fun_clickBtn2 = value.at(3);
        std::weak_ptr<MySlideMC> weak = std::static_pointer_cast<MySlideMC>(shared_from_this());
        if (BC) BC->destroyF();
        if (BC2) BC2->destroyF();
        // Two controllers share one layer, each with its own callback: the first array reports to
        // `Fun_clickBtn`, the second to `Fun_clickBtn2`.
        BC = BTNControllerGpu::create(Layer, BTNControllerGpu::itemsOf(a), pf::Value(pf::Fn::make([weak](int i) {
                                          if (auto s = weak.lock()) s->clickBtn(i);
                                      })));
        BC->needSlide = false;
        BC2 = BTNControllerGpu::create(Layer, BTNControllerGpu::itemsOf(b), pf::Value(pf::Fn::make([weak](int i) {
                                           if (auto s = weak.lock()) s->clickBtn2(i);
                                       })));
        BC2->needSlide = false;
        // The optional fifth entry names the items the list itself looks after, for hiding them
        // out of view and for destroying them.
        if (value.at(4).isArray()) {
            arrOneList_ = value.at(4);
            Arr_one = BTNControllerGpu::itemsOf(arrOneList_);
        }
        onCheckVisible();
    } else if (key == "按钮集自动清理") {
        if (BC) BC->autoClear = true;
    } else if (key == "透明图") {
        if (imgTouming) imgTouming->removeFromParent(true);
        imgTouming = value.asHost<pf::gpu::DisplayObject>();
        // Index 0 puts the image behind the layer, and `rejuseSize` then stretches it over the
        // visible rectangle.
        if (imgTouming) addChildAt(imgTouming, 0);
        rejuseSize();
    } else if (key == "移动事件") {
        Fun_move = value;
    } else if (key == "down事件") {
        Fun_down = value;
        if (MME) MME->addDownHandler(value);
    } else if (key == "x滑动") {
        canX = value.toBoolean();
        rejuseSize();
    } else if (key == "y滑动") {
        canY = value.toBoolean();
        rejuseSize();
    } else if (key == "回弹") {
        canGoOut = value.toBoolean();
    } else if (key == "底层") {
        if (auto o = value.asHost<pf::gpu::DisplayObject>()) addChildAt(o, 0);
    } else if (key == "点击事件") {
        Fun_click = value;
        // Before the list is measured there is no `MME` yet; `rejuseSize` then attaches the stored
        // callback when it makes one.
        if (MME) {
            std::weak_ptr<MySlideMC> weak = std::static_pointer_cast<MySlideMC>(shared_from_this());
            MME->addClickHandler(pf::Value(pf::Fn::make([weak](const pf::Value& p) {
                if (auto s = weak.lock()) s->clickNoneF(p);
            })));
        }
    } else if (key == "暂停") {
        busy = value.toBoolean();
    } else if (key == "滑动条") {
        setScroll(value.asHost<MyScoll>());
    } else if (key == "改变x") {
        if (canX && Layer) moveTo(true, value.toNumber());
    } else if (key == "改变y") {
        if (canY && Layer) moveTo(false, value.toNumber());
    } else if (key == "控制元件") {
        // Gestures are taken from this object instead of the list, so the handler has to be made
        // again.
        MC_Control = value.asHost<pf::gpu::DisplayObject>();
        rejuseSize();
    } else if (key == "停止冒泡") {
        if (MME) MME->setValue("停止冒泡");
        if (BC) BC->冒泡方式 = std::string(BTNControllerGpu::冒泡_禁止);
    } else if (key == "分割线") {
        // Only stores the description and clears the old lines; new ones are drawn by the next
        // `setItemSet`.
        needSplitLine = true;
        infoSplitLine = value;
        for (const auto& line : Arr_SplitLines) line->removeFromParent(true);
        Arr_SplitLines.clear();
    }
}

// Wraps the items in a new array, which `setItemSet` takes for a different list and so destroys
// the items held before. Do not pass items that the list already holds.
void MySlideMC::setItems(const Items& items, const pf::Value& onItemClick, const pf::Value& clickValue) {
    std::vector<pf::Value> list;
    for (const auto& item : items) list.push_back(item ? pf::Value(item) : pf::Value::null());
    setItemSet(pf::Value::array(std::move(list)), items, onItemClick, clickValue);
}

// Takes over a set of items. It does not measure, so after a change in the length of the content
// the caller has to run `checkMINXY`, or scrolling keeps its old limits.
void MySlideMC::setItemSet(const pf::Value& list, const Items& items, const pf::Value& onItemClick,
                           const pf::Value& clickValue) {
    if (destroyed_) return;
    // The same array handed in again, for example with more items in it, keeps its items; another
    // array means that the old ones are done with. This has to run before `Arr_one` is
    // overwritten.
    if (list.identity() != arrOneList_.identity()) destroyItems();
    Fun_clickBtn = onItemClick;
    if (!clickValue.isUndefined()) Fun_clickValue = clickValue;
    arrOneList_ = list;
    Arr_one = items;
    makeController();
    onCheckVisible();
    if (needSplitLine) drawSplitLines();
}

// Destroys the items themselves, not just the references, so nobody else may still be using them.
void MySlideMC::destroyItems() {
    for (const auto& item : Arr_one)
        if (item) Tool_ObjUtils::destroyF_One(pf::Value(item));
    Arr_one.clear();
    arrOneList_ = pf::Value();
}

// The controller reports positions in the list it was given, so it has to be made again whenever
// `Arr_one` changes.
void MySlideMC::makeController() {
    if (BC) BC->destroyF();
    std::weak_ptr<MySlideMC> weak = std::static_pointer_cast<MySlideMC>(shared_from_this());
    BC = BTNControllerGpu::create(Layer, Arr_one, pf::Value(pf::Fn::make([weak](int i) {
                                      if (auto s = weak.lock()) s->clickBtn(i);
                                  })));
    BC->needSlide = false;
}

// Draws one line per row, or per column in a horizontal list. With items at y 10, 10, 10 and 110,
// lines belong to the first and the fourth.
void MySlideMC::drawSplitLines() {
    auto* sources = MySourceManager::instance.get();
    const pf::gpu::DisplayObject* previous = nullptr;
    const pf::gpu::DisplayObject* first = nullptr;
    const double tx = infoSplitLine.get("x").toNumber(), ty = infoSplitLine.get("y").toNumber();
    for (const auto& item : Arr_one) {
        if (!item) continue;
        if (!first) first = item.get();
        // An item opens a row when it is the first or lies lower than the one before it; in a
        // horizontal list, any change of x opens a column.
        const bool opens = !previous || (canX && !canY ? item->x() != previous->x() : item->y() > previous->y());
        previous = item.get();
        if (!opens || !sources) continue;
        auto line = sources->getObjFromSwf(infoSplitLine.get("swf"), infoSplitLine.get("url"));
        if (!line) continue;
        if (canX && !canY) {
            line->setX(item->x() + (tx - first->x()));
            line->setY(ty);
        } else {
            line->setX(tx);
            // The given position is that of the first row's line, and later lines keep the same
            // distance to their row: ty 5, first item at 10 and a row at 110 give 105.
            line->setY(item->y() + (ty - first->y()));
        }
        // Index 0 keeps the lines behind the items.
        Layer->addChildAt(line, 0);
        Arr_SplitLines.push_back(line);
    }
}

// Works out how far the layer may travel and rebuilds what depends on it: mask, scroll bar and
// gesture handler. The stored `maxX` and `maxY` serve as the start, not the layer's present
// position, so it can run while the list is scrolled.
void MySlideMC::checkMINXY() {
    if (destroyed_ || !Layer) return;
    measured_ = true;
    minX = maxX;
    minY = maxY;
    if (Canv) Canv->dispose();
    // The mask is at least one unit in each direction, even for an empty rectangle.
    Canv = std::make_shared<pf::gpu::Quad>(std::max(showRec.width, 1.0), std::max(showRec.height, 1.0));
    Canv->setX(showRec.x);
    Canv->setY(showRec.y);
    setMask(Canv);
    const pf::gpu::Rectangle b = Layer->getBounds(Layer.get());
    const double farX = b.x + Layer->width(), farY = b.y + Layer->height();
    // The distance from start to end, normally negative. For a view of 400 and content ending at
    // 1000 it is -600, which puts the last item at the view's edge; "mid" gives 200 - 1000 = -800,
    // which lets it come up to the middle.
    auto reach = [&](double view, double far) {
        if (ST == "mid") return std::floor(view / 2) - far;
        if (ST == "max") return kMaxModeReach - far;
        return view - far;
    };
    minX = static_cast<int>(minX + reach(showRec.width, farX));
    minY = static_cast<int>(minY + reach(showRec.height, farY));
    // Content shorter than the view gives a positive reach: 400 - 300 = 100. Capping it makes both
    // limits equal, so the list stays put, and keeps the lower limit below the upper one, as
    // std::clamp requires.
    minX = std::min(minX, maxX);
    minY = std::min(minY, maxY);
    // The bar is set up again because the range has changed.
    if (Scroll) setScroll(Scroll);
    rejuseSize();
}

// The bar takes positive distances, so the limit is negated: `minY` -600 and a view of 400 give
// init(600, 400). A list that moves both ways shows its vertical range.
void MySlideMC::setScroll(const std::shared_ptr<MyScoll>& bar) {
    Scroll = bar;
    if (!bar) return;
    if (canX && !canY)
        bar->init(-minX, showRec.width);
    else
        bar->init(-minY, showRec.height);
}

// Fits the background image to the view and replaces the gesture handler. Handlers attached
// directly to the old `MME` go with it; sliding and the stored click callback are attached again
// here.
void MySlideMC::rejuseSize() {
    if (destroyed_) return;
    if (imgTouming) {
        imgTouming->setX(showRec.x);
        imgTouming->setY(showRec.y);
        imgTouming->setWidth(showRec.width);
        imgTouming->setHeight(showRec.height);
    }
    if (MME) MME->destroyF();
    // The control object, when set, receives the gestures in place of the list.
    std::shared_ptr<pf::gpu::DisplayObject> target = MC_Control ? MC_Control : sharedFromThis();
    MME = MyMouseEventGpu::create(target);
    std::weak_ptr<MySlideMC> weak = std::static_pointer_cast<MySlideMC>(shared_from_this());
    MME->addSlideHandler(pf::Value(pf::Fn::make([weak](const pf::Value& record) {
        if (auto s = weak.lock()) s->slideF(record);
    })));
    if (!Fun_click.isNullish())
        MME->addClickHandler(pf::Value(pf::Fn::make([weak](const pf::Value& p) {
            if (auto s = weak.lock()) s->clickNoneF(p);
        })));
}

// Sorts the gesture records: "移动" carries a step of the drag, "滑动" the speed at its end. Both are
// dropped while the list is busy or sliding is switched off.
void MySlideMC::slideF(const pf::Value& record) {
    if (destroyed_ || busy || noSlide || !Layer) return;
    const std::string type = record.get("类型").toString();
    if (type == "移动")
        dragStep(record.get("x").toNumber(), record.get("y").toNumber());
    else if (type == "滑动")
        release(record.get("x").toNumber(), record.get("y").toNumber());
}

// Moves the layer by one step of a drag. The wheel handler uses it too.
void MySlideMC::dragStep(double dx, double dy) {
    // With a stop callback set, the layer's tween is replaced by none, so it does not go on
    // against the drag.
    if (!FunStop.isNullish())
        if (auto* t = tweens()) t->newTween(tweenKey(Layer.get()), nullptr);
    if (!FunBottom.isNullish()) Tool_Function::onRunFunction(FunBottom, pf::Value("中断"));
    if (!FunTop.isNullish()) Tool_Function::onRunFunction(FunTop, pf::Value("中断"));
    // The callbacks above may have destroyed the list, and `Layer` is null from then on.
    if (destroyed_) return;
    // Only the limit in the direction of the step is tested, so a layer pulled too far can come
    // back gradually. From -4 with a step of 10 and an upper limit of 0, it goes to 6 when
    // `canGoOut` is set and stops at 0 otherwise.
    auto axis = [&](double pos, double step, int lo, int hi) {
        if (step > 0 && pos + step >= hi) return canGoOut ? pos + step : double(hi);
        if (step <= 0 && pos + step <= lo) return canGoOut ? pos + step : double(lo);
        return pos + step;
    };
    if (canX) Layer->setX(axis(Layer->x(), dx, minX, maxX));
    if (canY) Layer->setY(axis(Layer->y(), dy, minY, maxY));
    if (BC2) BC2->pauseF(false);
    if (BC) BC->pauseF(false);
    xyChange();
}

// Lets the layer run on after a drag. At a vertical limit, the callback for that end is asked
// first, and by returning true it takes over and no tween starts.
void MySlideMC::release(double vx, double vy) {
    if (canY) {
        // `FunBottom` belongs to `maxY`, the start of the content, when the release still points
        // downwards; `FunTop` belongs to `minY` in the same way.
        if (!FunBottom.isNullish() && vy > 0 && Layer->y() >= maxY &&
            Tool_Function::onRunFunction(FunBottom, pf::Value("开始")) == pf::Value(true))
            return;
        // A callback may destroy the list without returning true, so this is checked before the
        // layer is used again.
        if (destroyed_) return;
        if (!FunTop.isNullish() && vy < 0 && Layer->y() <= minY &&
            Tool_Function::onRunFunction(FunTop, pf::Value("开始")) == pf::Value(true))
            return;
        if (destroyed_) return;
    }
    std::weak_ptr<MySlideMC> weak = std::static_pointer_cast<MySlideMC>(shared_from_this());
    // Passing `xyChange` to the tween lets the bar and the items' visibility follow its movement
    // as they follow a drag. The weak pointers keep a running tween from holding on to the list.
    auto tween = MyTween::create(pf::Value(Layer), pf::Value(pf::Fn::make([weak] {
                                     if (auto s = weak.lock()) s->onTStop();
                                 })),
                                 pf::Value::null(), pf::Value(pf::Fn::make([weak] {
                                     if (auto s = weak.lock()) s->xyChange();
                                 })));
    tween->initXYLine(vx, vy, minX, maxX, minY, maxY, canX, canY, canGoOut);
}

void MySlideMC::onTStop() {
    if (destroyed_) return;
    if (!FunStop.isNullish()) Tool_Function::onRunFunction(FunStop);
}

// Everything that has to follow a change of position runs from here, so code that moves the layer
// should end with this call.
void MySlideMC::xyChange() {
    if (destroyed_ || !Layer) return;
    if (!Fun_move.isNullish()) Tool_Function::onRunFunction(Fun_move);
    // The move callback may have destroyed the list.
    if (destroyed_) return;
    // The layer moves to negative values as the list scrolls on, while the bar wants a growing
    // distance: a y of -250 is reported as 250.
    if (Scroll) Scroll->changeNow(canY ? -Layer->y() : -Layer->x());
    onCheckVisible();
}

// Stays within the limits even when dragging may go beyond them. Callers make sure that there is a
// layer.
void MySlideMC::moveTo(bool xAxis, double v) {
    if (xAxis)
        Layer->setX(std::clamp(v, double(minX), double(maxX)));
    else
        Layer->setY(std::clamp(v, double(minY), double(maxY)));
    xyChange();
}

// An item's own "H" takes precedence over the height it is drawn with, so an item can reserve more
// or less room than it fills.
double MySlideMC::itemHeight(const pf::gpu::DisplayObject& item) const {
    if (item.hasProperty("H")) return item.getProperty("H").toNumber();
    return item.height();
}

// Hides items outside the view. Each axis is checked only when its item size, `w0` or `h0`, is
// above zero, so leaving them at 0 switches this off.
void MySlideMC::onCheckVisible() {
    if (destroyed_ || !Layer || Arr_one.empty()) return;
    if (canX && w0 > 0) {
        const double lx = Layer->x();
        for (const auto& item : Arr_one) {
            if (!item) continue;
            const double x = item->x() + lx;
            // Item positions are relative to the layer, so its offset is added first. An item that
            // begins up to one `w0` before the view may still reach into it: with `w0` 100 and a
            // view starting at 0, -100 stays visible and -101 does not.
            item->setVisible(x >= showRec.x - w0 && x <= showRec.width);
        }
    }
    if (canY && h0 > 0) {
        const double ly = Layer->y();
        for (const auto& item : Arr_one) {
            if (!item) continue;
            const double y = item->y() + ly;
            // With `isDefaultOne` the item's own lower edge counts, since items may be taller than
            // `h0`. One at -220 with height 200 ends at -20 and stays visible for `h0` 50, though
            // its top alone would hide it.
            const double top = isDefaultOne ? y + item->height() : y;
            item->setVisible(!(top < showRec.y - h0 || y > showRec.height));
        }
    }
}

int MySlideMC::visibleItemCount() const {
    return static_cast<int>(std::count_if(Arr_one.begin(), Arr_one.end(),
                                          [](const auto& item) { return item && item->visible(); }));
}

// Ends the gesture before reporting, so the tap does not also carry on as a slide.
void MySlideMC::clickBtn(int i) {
    if (destroyed_ || busy) return;
    onStopSlide();
    if (destroyed_) return;
    // `nowFirstIndex` shifts the result for a list that shows a section of a longer one: with 20,
    // a click on item 3 reports 23. A click value, when set, goes in front of the index.
    if (Fun_clickValue.isUndefined())
        Tool_Function::onRunFunction(Fun_clickBtn, pf::Value(nowFirstIndex + i));
    else
        Tool_Function::onRunFunction(Fun_clickBtn, Fun_clickValue, pf::Value(nowFirstIndex + i));
}

void MySlideMC::clickBtn2(int i) {
    if (destroyed_ || busy) return;
    onStopSlide();
    if (destroyed_) return;
    Tool_Function::onRunFunction(Fun_clickBtn2, pf::Value(nowFirstIndex + i));
}

// Converts the point to the layer's coordinates, so it can be compared with item positions: y 120
// with the layer at -300 gives 420. Without a point the callback receives null.
void MySlideMC::clickNoneF(const pf::Value& point) {
    if (destroyed_ || busy) return;
    pf::Value p = pf::Value::null();
    if (!point.isNullish() && Layer)
        p = pf::Value::object({{"x", pf::Value(point.get("x").toNumber() - Layer->x())},
                               {"y", pf::Value(point.get("y").toNumber() - Layer->y())}});
    Tool_Function::onRunFunction(Fun_click, p);
}

void MySlideMC::onStopSlide() {
    if (MME) MME->setValue("停止本次");
}

// The flag blocks what comes later, and the gesture in progress is ended separately. Switching the
// pause off only clears the flag.
void MySlideMC::pause(bool on) {
    setValue("暂停", pf::Value(on));
    if (on) onStopSlide();
}

// Brings an item to the start of the view, less a small inset. It goes through `moveTo`, so an
// item near the end stops where the content ends, and nothing moves before the limits are
// measured.
void MySlideMC::onSlideToOne(int index) {
    if (index < 0 || index >= static_cast<int>(Arr_one.size()) || !Arr_one[index]) return;
    const auto& item = Arr_one[index];
    if (canX)
        setValue("改变x", pf::Value(-item->x() + kSlideToInset));
    else
        setValue("改变y", pf::Value(-item->y() + kSlideToInset));
}

// Takes one item out, closes the gap and brings the controller, limits and position up to date. An
// index outside the controller's list or the item list is ignored.
void MySlideMC::removeAt(int n, bool destroyItem) {
    if (!BC || n < 0 || n >= static_cast<int>(BC->Arr_tar.size()) || n >= static_cast<int>(Arr_one.size())) return;
    const auto removed = Arr_one[n];
    if (isDefaultOne && removed) {
        // The items below move up by the removed height plus the gap above it. With height 100 at
        // y 0, 110 and 220, removing the middle one gives 100 + 110 - 0 - 100 = 110, so the last
        // lands at 110.
        double d = itemHeight(*removed);
        if (n > 0 && Arr_one[n - 1]) d += removed->y() - Arr_one[n - 1]->y() - itemHeight(*Arr_one[n - 1]);
        for (std::size_t k = n + 1; k < Arr_one.size(); ++k)
            if (Arr_one[k]) Arr_one[k]->setY(Arr_one[k]->y() - d);
    } else {
        // Each later item takes its predecessor's place, which suits grids with several items in a
        // row. It runs from the end, because going forwards would read places already overwritten
        // and pile the items up.
        for (std::size_t k = Arr_one.size() - 1; k > static_cast<std::size_t>(n); --k) {
            if (!Arr_one[k] || !Arr_one[k - 1]) continue;
            Arr_one[k]->setX(Arr_one[k - 1]->x());
            Arr_one[k]->setY(Arr_one[k - 1]->y());
        }
    }
    // Without `destroyItem` the caller keeps the item and has to dispose of it.
    if (destroyItem && removed) Tool_ObjUtils::destroyF_One(pf::Value(removed));
    Arr_one.erase(Arr_one.begin() + n);
    if (auto list = arrOneList_.asArray()) {
        std::vector<pf::Value> rest;
        for (const auto& item : Arr_one) rest.push_back(item ? pf::Value(item) : pf::Value::null());
        // The caller's array is left alone and a new one is kept. Handing the old array to
        // `setItemSet` afterwards therefore counts as a different list and destroys the items.
        arrOneList_ = pf::Value::array(std::move(rest));
    }
    makeController();
    checkMINXY();
    // The shorter content may have raised the lower limit above the present position, so the layer
    // is brought back into range.
    if (canX) Layer->setX(std::clamp(Layer->x(), double(minX), double(maxX)));
    if (canY) Layer->setY(std::clamp(Layer->y(), double(minY), double(maxY)));
    onCheckVisible();
}

// Shifts the items from `start` on, for instance to make room for one that grows. The limits stay
// as they were, so run `checkMINXY` afterwards if the content's length has changed.
void MySlideMC::moveAllOnes(int dx, int dy, int start) {
    for (std::size_t k = std::max(start, 0); k < Arr_one.size(); ++k) {
        if (!Arr_one[k]) continue;
        Arr_one[k]->setX(Arr_one[k]->x() + dx);
        Arr_one[k]->setY(Arr_one[k]->y() + dy);
    }
    onCheckVisible();
}

// The handler hangs on the present `MME`, which `rejuseSize` replaces, so call this after the list
// has been measured, and again after each new measure.
void MySlideMC::addMouseRollController() {
    if (!MME) return;
    std::weak_ptr<MySlideMC> weak = std::static_pointer_cast<MySlideMC>(shared_from_this());
    MME->addWheelHandler(pf::Value(pf::Fn::make([weak](double delta) {
        // This pointer also keeps the list alive when a callback inside `dragStep` destroys it, so
        // restoring the flag below is still valid.
        auto s = weak.lock();
        if (!s || s->destroyed_ || s->busy || s->noSlide || !s->Layer) return;
        const double step = delta > 0 ? -kWheelStep : kWheelStep;
        const bool out = s->canGoOut;
        // A wheel turn has no release that would bring the layer back, so going beyond the limits
        // is switched off for this step.
        s->canGoOut = false;
        if (s->canX && !s->canY)
            s->dragStep(step, 0);
        else
            s->dragStep(0, step);
        s->canGoOut = out;
    })));
}

// The visible part in the layer's coordinates: a layer at y -250 gives an area that starts at 250.
pf::gpu::Rectangle MySlideMC::getNowShowArea() const {
    return {Layer ? -Layer->x() : 0, Layer ? -Layer->y() : 0, showRec.width, showRec.height};
}

// Finds the first item in list order that begins at or after the start of the view, so one that is
// partly scrolled out is passed over. With items at 0, 100 and 200 and the layer at -150, it is
// the one at 200.
std::shared_ptr<pf::gpu::DisplayObject> MySlideMC::getNowFirstOne() const {
    const pf::gpu::Rectangle area = getNowShowArea();
    for (const auto& item : Arr_one)
        if (item && (canX ? item->x() >= area.x : item->y() >= area.y)) return item;
    return nullptr;
}

// Ends the list together with its controller and scroll bar. The layer, the items and `BC2` are
// destroyed only with `autoClearLayer`; otherwise just the references are dropped and their owner
// has to clear them.
void MySlideMC::destroyF() {
    if (destroyed_) return;
    // Keeps the list alive until the last line, even when one of the releases below drops the last
    // outside reference.
    auto keep = shared_from_this();
    if (MME) MME->destroyF();
    MME.reset();
    if (BC) BC->destroyF();
    BC.reset();
    if (Scroll) Scroll->destroyF();
    Scroll.reset();
    destroyed_ = true;
    if (autoClearLayer) {
        if (BC2) BC2->destroyF();
        if (Layer) Layer->removeFromParent(true);
        for (const auto& item : Arr_one)
            if (item) Tool_ObjUtils::destroyF_One(pf::Value(item));
    }
    BC2.reset();
    Layer.reset();
    Arr_one.clear();
    arrOneList_ = pf::Value();
    // Callbacks may have captured objects that hold this list, so they are released here.
    Fun_clickBtn = Fun_clickValue = Fun_clickBtn2 = Fun_click = Fun_move = Fun_down = pf::Value();
    FunBottom = FunTop = FunStop = pf::Value();
    for (const auto& line : Arr_SplitLines) line->removeFromParent(true);
    Arr_SplitLines.clear();
    // The mask is taken off before its quad is disposed of.
    setMask(nullptr);
    if (Canv) Canv->dispose();
    Canv.reset();
    imgTouming.reset();
    MC_Control.reset();
    removeFromParent();
    dispose();
}

bool MySlideMC::hasProperty(std::string_view name) const {
    for (std::string_view n : {"Layer", "canX", "canY", "maxX", "maxY", "minX", "minY", "numOneRow", "w0", "h0",
                               "isDefaultOne", "noSlide", "autoClearLayer", "nowFirstIndex", "FunBottom", "FunTop",
                               "FunStop", "BC", "BC2", "busy", "canGoOut", "ST"})
        if (name == n) return true;
    return Sprite::hasProperty(name);
}

// The limits are read-only by name, since `checkMINXY` works them out. Names not found here are
// passed on to Sprite.
pf::Value MySlideMC::getProperty(std::string_view name) const {
    auto host = [](const auto& p) { return p ? pf::Value(p) : pf::Value::null(); };
    if (name == "Layer") return host(Layer);
    if (name == "canX") return pf::Value(canX);
    if (name == "canY") return pf::Value(canY);
    if (name == "maxX") return pf::Value(maxX);
    if (name == "maxY") return pf::Value(maxY);
    if (name == "minX") return pf::Value(minX);
    if (name == "minY") return pf::Value(minY);
    if (name == "numOneRow") return pf::Value(numOneRow);
    if (name == "w0") return pf::Value(w0);
    if (name == "h0") return pf::Value(h0);
    if (name == "isDefaultOne") return pf::Value(isDefaultOne);
    if (name == "noSlide") return pf::Value(noSlide);
    if (name == "autoClearLayer") return pf::Value(autoClearLayer);
    if (name == "nowFirstIndex") return pf::Value(nowFirstIndex);
    if (name == "busy") return pf::Value(busy);
    if (name == "canGoOut") return pf::Value(canGoOut);
    if (name == "ST") return pf::Value(ST);
    if (name == "FunBottom") return FunBottom;
    if (name == "FunTop") return FunTop;
    if (name == "FunStop") return FunStop;
    if (name == "BC") return host(BC);
    if (name == "BC2") return host(BC2);
    return Sprite::getProperty(name);
}

// Most of these take effect at the next use; a new `w0` or `h0`, for example, shows at the next
// visibility check. The axes are changed through `setValue`, which also renews the gesture
// handler.
bool MySlideMC::setProperty(std::string_view name, const pf::Value& value) {
    if (name == "numOneRow") numOneRow = value.toInt32();
    else if (name == "w0") w0 = value.toInt32();
    else if (name == "h0") h0 = value.toInt32();
    else if (name == "isDefaultOne") isDefaultOne = value.toBoolean();
    else if (name == "noSlide") noSlide = value.toBoolean();
    else if (name == "autoClearLayer") autoClearLayer = value.toBoolean();
    else if (name == "nowFirstIndex") nowFirstIndex = value.toInt32();
    else if (name == "FunBottom") FunBottom = value;
    else if (name == "FunTop") FunTop = value;
    else if (name == "FunStop") FunStop = value;
    else if (name == "BC2") BC2 = value.asHost<BTNControllerGpu>();
    else if (name == "pause") pause(value.toBoolean());
    else return Sprite::setProperty(name, value);
    return true;
}

// Missing arguments arrive as undefined, so `removeAt` with an index alone keeps the item, and
// `moveAllOnes` without a start moves them all.
pf::Value MySlideMC::callMethod(std::string_view name, std::span<const pf::Value> args) {
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value(); };
    if (name == "setValue") setValue(arg(0).toString(), arg(1));
    else if (name == "getValue") return getValue(arg(0).toString());
    else if (name == "addedToStageF") addedToStageF();
    else if (name == "checkMINXY") checkMINXY();
    else if (name == "rejuseSize") rejuseSize();
    else if (name == "onStopSlide") onStopSlide();
    else if (name == "onSlideToOne") onSlideToOne(arg(0).toInt32());
    else if (name == "onCheckVisible") onCheckVisible();
    else if (name == "removeAt") removeAt(arg(0).toInt32(), arg(1).toBoolean());
    else if (name == "moveAllOnes") moveAllOnes(arg(0).toInt32(), arg(1).toInt32(), arg(2).toInt32());
    else if (name == "addMouseRollController") addMouseRollController();
    else if (name == "getNowShowArea") {
        const auto r = getNowShowArea();
        return pf::Value::object({{"x", pf::Value(r.x)},
                                  {"y", pf::Value(r.y)},
                                  {"width", pf::Value(r.width)},
                                  {"height", pf::Value(r.height)}});
    } else if (name == "getNowFirstOne") {
        auto one = getNowFirstOne();
        return one ? pf::Value(one) : pf::Value::null();
    } else if (name == "destroyF") destroyF();
    else return Sprite::callMethod(name, args);
    return pf::Value();
}
