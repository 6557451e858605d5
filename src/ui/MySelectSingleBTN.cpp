// Select groups: radio buttons, check boxes and toggles over bundle buttons.
#include "ui/MySelectSingleBTN.h"

#include <algorithm>
#include <charconv>

#include "bundle/source/MySourceManager.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/swf/SwfSprite.h"
#include "core/tools/Tool_Function.h"
#include "platform/gpu/Sprite.h"
#include "ui/BTNControllerGpu.h"
#include "ui/BTN_Gpu.h"
#include "ui/MySlideMC.h"

namespace {

// The length of the "btn_" prefix: names are read after it.
constexpr std::size_t kPrefixLength = 4;

// Reads the slot number from a button name. The whole rest after the prefix has to be one
// non-negative number: "btn_12" gives 12, while "btn_", "btn_a", "btn_3x" and a number too large
// for an int all give 0.
int slotOf(const std::string& name) {
    if (name.size() <= kPrefixLength) return 0;
    const std::string rest = name.substr(kPrefixLength);
    int n = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    // from_chars stops at the first character that is not a digit and still reports success, so
    // the end pointer is compared too; otherwise "btn_3x" would pass as 3.
    return ec == std::errc() && end == rest.data() + rest.size() && n >= 0 ? n : 0;
}

}  // namespace

// Only stores the settings. The buttons are bound by a later `initF`, or by the first `clickF`,
// which finds `Arr` empty and collects them from the sprite.
std::shared_ptr<MySelectSingleBTN> MySelectSingleBTN::create(const std::shared_ptr<pf::gpu::Sprite>& spr,
                                                             const pf::Value& onChange, const pf::Value& id,
                                                             bool multi, int valueType) {
    std::shared_ptr<MySelectSingleBTN> self(new MySelectSingleBTN());
    self->Spr = spr;
    self->FunChange = onChange;
    self->ID = id;
    self->canSelectMuti = multi;
    self->funValueType = valueType;
    return self;
}

// When no child matches the prefix, `initF` receives empty lists and makes the sprite itself the
// toggle, provided it is a movie clip.
std::shared_ptr<MySelectSingleBTN> MySelectSingleBTN::creatBtnFromSprite(const std::shared_ptr<pf::gpu::Sprite>& spr,
                                                                         const pf::Value& onChange,
                                                                         const pf::Value& id,
                                                                         const std::string& prefix, bool multi,
                                                                         int valueType) {
    auto [buttons, names] = getArrFromSpr(spr, prefix, valueType);
    auto self = create(spr, onChange, id, multi, valueType);
    self->initF(buttons, names);
    return self;
}

// Changes the caller's vector: each plain display object in it is replaced by the BTN_Gpu that
// wraps it, so caller and group hold the same button. Null entries stay null, which keeps the
// indexes of the others.
std::shared_ptr<MySelectSingleBTN> MySelectSingleBTN::creatBtnFromArr(
    const std::shared_ptr<pf::gpu::Sprite>& spr, std::vector<std::shared_ptr<pf::gpu::DisplayObject>>& buttons,
    const pf::Value& onChange, const pf::Value& id, bool multi) {
    Buttons wrapped;
    for (auto& entry : buttons) {
        std::shared_ptr<BTN_Gpu> b = std::dynamic_pointer_cast<BTN_Gpu>(entry);
        if (entry && !b) entry = b = BTN_Gpu::create(entry);
        wrapped.push_back(b);
    }
    auto self = create(spr, onChange, id, multi, ValueType_ArrayIndex);
    self->initF(wrapped, {});
    return self;
}

MySelectSingleBTN::~MySelectSingleBTN() = default;

// Builds the button list and the index-to-name map together, so that a name's key is also its
// button's place in the list. A null sprite gives two empty results.
std::pair<MySelectSingleBTN::Buttons, MySelectSingleBTN::Names> MySelectSingleBTN::getArrFromSpr(
    const std::shared_ptr<pf::gpu::Sprite>& spr, const std::string& prefix, int valueType) {
    Buttons buttons;
    Names names;
    if (!spr) return {buttons, names};
    // The matching clips are gathered first, so the loop over the sprite's children is over before
    // any button is made from them.
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> clips;
    for (const auto& child : spr->children())
        if (dynamic_cast<SwfMovieClip*>(child.get()) && child->name().starts_with(prefix)) clips.push_back(child);
    int next = 0;
    for (const auto& clip : clips) {
        const std::string name = clip->name();
        auto b = BTN_Gpu::create(clip);
        b->setNoAutoClear();
        b->setFrame(BTN_Gpu::FrameNor);
        // By index, the slot comes from the name; by name, slots are counted up in child order.
        // With "btn_0" and "btn_2" the index type gives three slots with slot 1 null, the name
        // type gives slots 0 and 1.
        const int slot = valueType == ValueType_ArrayIndex ? slotOf(name) : next++;
        // Growing the vector fills skipped slots with null pointers, which is why code that walks
        // `Arr` has to test each entry.
        if (buttons.size() <= static_cast<std::size_t>(slot)) buttons.resize(slot + 1);
        buttons[slot] = b;
        names[slot] = name;
    }
    return {buttons, names};
}

// Binds the buttons in one of two ways. A filled list becomes the choice set, with its second
// views, controller and scrolling; an empty list makes the sprite's own clip a toggle. The group
// must already be held by a shared_ptr, because the callbacks are made from shared_from_this.
void MySelectSingleBTN::initF(const Buttons& buttons, const Names& names) {
    if (destroyed_) return;
    if (buttons.empty()) {
        if (!std::dynamic_pointer_cast<SwfMovieClip>(Spr)) return;
        // Multiple choice together with a single entry in `Arr` is what `isToggle` tests, so both
        // are set in this branch.
        canSelectMuti = true;
        Dic_Down.clear();
        Btn = BTN_Gpu::create(Spr);
        Btn->setNoAutoClear();
        // The group owns the button and the button holds this callback, so a strong pointer here
        // would keep both alive for good.
        std::weak_ptr<MySelectSingleBTN> weak = std::static_pointer_cast<MySelectSingleBTN>(shared_from_this());
        Btn->initTouch(pf::Value::null(), pf::Value::null(), pf::Value(pf::Fn::make([weak] {
                           if (auto s = weak.lock()) s->clickF(0);
                       })));
        Arr = {Btn};
        return;
    }
    Arr = buttons;
    DicName = names;
    if (!names.empty() && Spr) {
        for (const auto& [index, name] : names) {
            // substr throws when its start lies beyond the end, so names shorter than the prefix
            // are passed over.
            if (name.size() < kPrefixLength) continue;
            auto second = Spr->getChildByName("V_" + name.substr(kPrefixLength));
            if (!second) continue;
            // "btn_abc" is paired with the child "V_abc". Its place, scale and library link are
            // noted, then the child is removed; `onShowSecondF` builds it anew when its button is
            // selected.
            Second info{second->x(), second->y(), second->scaleX(), second->scaleY(), {}, {}};
            if (auto* s = dynamic_cast<SwfSprite*>(second.get())) {
                info.swf = s->swfName;
                info.url = s->classLink;
            }
            infoSecond[index] = info;
            // Has to be read before the child is removed. The lowest index found is used for all
            // second views, so they appear at the depth of the backmost one.
            secondIndex_ = std::min(secondIndex_, Spr->getChildIndex(second.get()));
            second->removeFromParent(true);
        }
    }
    // This controller covers the plain case; `makeScrolling` replaces it when the buttons move to
    // a layer of their own.
    makeController(Spr);
    makeScrolling();
}

// Replaces the click controller with one for the given layer. Null buttons are passed along as
// well, so that the index it reports is the index in `Arr`.
void MySelectSingleBTN::makeController(const std::shared_ptr<pf::gpu::Sprite>& layer) {
    if (BC) BC->destroyF();
    BC.reset();
    if (!layer) return;
    BTNControllerGpu::Items items(Arr.begin(), Arr.end());
    std::weak_ptr<MySelectSingleBTN> weak = std::static_pointer_cast<MySelectSingleBTN>(shared_from_this());
    BC = BTNControllerGpu::create(layer, items, pf::Value(pf::Fn::make([weak](int i) {
                                      if (auto s = weak.lock()) s->clickF(i);
                                  })));
    // The group sets the normal and selected frames itself through `frame`.
    BC->autoChangeFrame = false;
    BC->冒泡方式 = std::string(BTNControllerGpu::冒泡_触发禁止);
    // A group may have been hidden before this controller existed, so the stored state is applied
    // again.
    BC->setVisible(visible_);
}

// Turns the group into a list when its sprite has an "_area" child and its metadata is an object;
// otherwise the buttons stay as they are.
void MySelectSingleBTN::makeScrolling() {
    auto* spr = dynamic_cast<SwfSprite*>(Spr.get());
    if (!spr) return;
    auto area = spr->getChildByName("_area");
    const pf::Value meta = spr->metaData;
    if (!area || !meta.isObject()) return;
    // The present controller works on `Spr`, but the buttons are about to move into a new layer,
    // so it goes first and a new one is made after the move.
    if (BC) BC->destroyF();
    BC.reset();
    auto layer = std::make_shared<pf::gpu::Sprite>();
    Spr->addChild(layer);
    for (const auto& b : Arr) {
        if (!b) continue;
        // The position is read before the change of parent and written back after it, so the
        // button keeps its coordinates.
        const double x = b->x(), y = b->y();
        layer->addChild(b);
        b->setX(x);
        b->setY(y);
    }
    makeController(layer);
    // The value "x" gives a horizontal list and anything else a vertical one, so exactly one axis
    // scrolls.
    const bool horizontal = meta.get("方向").toString() == "x";
    const pf::Value edge = meta.get("边界");
    McSlide = MySlideMC::create(layer, horizontal, !horizontal, {area->x(), area->y(), area->width(), area->height()},
                                edge.isNullish() ? "mid" : edge.toString());
    // Lets the list reach the group's controller while it is dragged. The group stays its owner
    // and unlinks it in `destroyF`.
    McSlide->BC2 = BC;
    if (meta.get("透明区域").toBoolean())
        McSlide->setValue("透明图", pf::Value(area));
    else
        area->removeFromParent(true);
    static constexpr const char* kAcross[] = {"左", "右"};
    static constexpr const char* kDown[] = {"上", "下"};
    for (const char* dir : horizontal ? kAcross : kDown) {
        auto arrow = Spr->getChildByName(std::string("_可滑动") + dir);
        if (!arrow) continue;
        // An arrow lies above the buttons, so it must not take the taps meant for them.
        arrow->setTouchable(false);
        Spr->setChildIndex(arrow.get(), Spr->numChildren() - 1);
        Dic可滑动状态mc[dir] = arrow;
    }
    if (!Dic可滑动状态mc.empty()) {
        std::weak_ptr<MySelectSingleBTN> weak = std::static_pointer_cast<MySelectSingleBTN>(shared_from_this());
        McSlide->setValue("移动事件", pf::Value(pf::Fn::make([weak] {
                              if (auto s = weak.lock()) s->updateArrows();
                          })));
    }
}

// The layer rests at `maxY` and moves down to `minY` as the list scrolls on. With limits 0 and
// -300, the up arrow is hidden at 0 and the down arrow at -300; in between both show.
void MySelectSingleBTN::updateArrows() {
    if (!McSlide || !McSlide->Layer) return;
    const double y = McSlide->Layer->y();
    if (auto up = Dic可滑动状态mc.find("上"); up != Dic可滑动状态mc.end()) up->second->setVisible(y < McSlide->maxY);
    if (auto down = Dic可滑动状态mc.find("下"); down != Dic可滑动状态mc.end())
        down->second->setVisible(y > McSlide->minY);
}

// Does nothing for -1, an index out of range or an empty slot, so callers can pass `Now` without
// checking that something is selected.
void MySelectSingleBTN::frame(int index, unsigned n) {
    if (has(index)) Arr[index]->setFrame(n);
}

int MySelectSingleBTN::indexOf(const std::string& name) const {
    for (const auto& [index, n] : DicName)
        if (n == name) return index;
    return -1;
}

// The path of a user's click: it changes the state for the group's mode and then reports. Clicking
// the selected radio button again does nothing and reports nothing, unless `force` is set or the
// selection can be cancelled.
void MySelectSingleBTN::clickF(int index, bool force) {
    if (destroyed_ || Busy) return;
    // Binds a group made with `create` alone. This has to come before the mode is looked at,
    // because `initF` may turn the group into a toggle and set `canSelectMuti`.
    if (Arr.empty() && Spr) {
        auto [buttons, names] = getArrFromSpr(Spr, "btn_", funValueType == ValueType_ArrayIndex ? 0 : 1);
        initF(buttons, names);
    }
    if (!canSelectMuti && !canCancel_) {
        if (index == Now && !force) return;
        // The old button is reset while `Now` still names it; after the assignment its index would
        // be lost.
        frame(Now, BTN_Gpu::FrameNor);
        Now = index;
        frame(Now, BTN_Gpu::FrameSelect);
        onShowSecondF();
    } else if (!canSelectMuti) {
        switchSingle(index);
    } else {
        // A button without an entry counts as off, so its first click turns it on.
        const auto on = Dic_Down.find(index);
        setNow(pf::Value(index), !(on != Dic_Down.end() && on->second));
    }
    // Reported last, so a callback that reads the group sees the new state.
    report(index);
}

// Resetting the old button first serves both outcomes. With 2 selected, choosing 2 leaves `Now` at
// -1, and choosing 4 returns 2 to its normal frame and selects 4.
void MySelectSingleBTN::switchSingle(int index) {
    frame(Now, BTN_Gpu::FrameNor);
    if (index == Now) {
        Now = -1;
    } else {
        Now = index;
        frame(Now, BTN_Gpu::FrameSelect);
    }
    onShowSecondF();
}

// Passes the button that was clicked, not the selection. After a cancelled choice the value is
// still that button, and the callback has to read `Now` to see that it is -1.
void MySelectSingleBTN::report(int index) {
    if (FunChange.isNullish() || destroyed_) return;
    pf::Value value;
    // Tested first because a toggle has just one button, whose index would tell the callback
    // nothing.
    if (isToggle()) {
        const auto on = Dic_Down.find(index);
        value = pf::Value(on != Dic_Down.end() && on->second);
    } else if (funValueType == ValueType_Name && DicName.contains(index)) {
        value = pf::Value(DicName.at(index));
    } else {
        value = pf::Value(index);
    }
    if (ID.isNullish() || ID == pf::Value(-1))
        Tool_Function::onRunFunction(FunChange, value);
    else
        Tool_Function::onRunFunction(FunChange, ID, value);
}

// An unknown name is ignored. Names exist only once `initF` has run, so this cannot start a group
// the way `clickF` can.
void MySelectSingleBTN::clickNameF(const std::string& name, bool force) {
    if (destroyed_ || Busy) return;
    const int index = indexOf(name);
    if (index >= 0) clickF(index, force);
}

// A null or undefined argument means index 0, which is the toggle's own. In single choice `on` is
// not read, and with `canCancel` set, naming the selected button deselects it.
void MySelectSingleBTN::setNow(const pf::Value& indexOrName, bool on) {
    if (destroyed_) return;
    int index = 0;
    if (indexOrName.isString()) {
        index = indexOf(indexOrName.toString());
        if (index < 0) return;
    } else if (!indexOrName.isNullish()) {
        index = indexOrName.toInt32();
    }
    if (!canSelectMuti) {
        if (index != Now || canCancel_) switchSingle(index);
        return;
    }
    const auto state = Dic_Down.find(index);
    // A button without an entry goes on even when `on` is false, so that its state is recorded and
    // `getNow` answers false instead of undefined.
    if (state != Dic_Down.end() && state->second == on) return;
    Dic_Down[index] = on;
    // In multiple choice `Now` is the button last turned on, and -1 after any is turned off: on 1,
    // on 2, off 1 leaves -1 although 2 is still on.
    Now = on ? index : -1;
    frame(index, on ? BTN_Gpu::FrameSelect : BTN_Gpu::FrameNor);
}

// The previous view goes first, so a selection without a second view, or none at all, leaves
// nothing showing.
void MySelectSingleBTN::onShowSecondF() {
    if (sprSecond) sprSecond->removeFromParent(true);
    sprSecond.reset();
    const auto info = infoSecond.find(Now);
    if (info == infoSecond.end() || !Spr || !MySourceManager::instance) return;
    sprSecond = MySourceManager::instance->getObjFromSwf(pf::Value(info->second.swf), pf::Value(info->second.url));
    if (!sprSecond) return;
    sprSecond->setX(info->second.x);
    sprSecond->setY(info->second.y);
    sprSecond->setScaleX(info->second.sx);
    sprSecond->setScaleY(info->second.sy);
    // The noted depth can lie beyond the present number of children, so it is capped at the end.
    Spr->addChildAt(sprSecond, std::min(secondIndex_, Spr->numChildren()));
}

// Single choice ignores the argument and returns the selected index. Multiple choice returns the
// state of the button asked for, or undefined when it was never set.
pf::Value MySelectSingleBTN::getNow(const pf::Value& which) const {
    if (!canSelectMuti) return pf::Value(Now);
    const int index = which.isString() ? indexOf(which.toString()) : which.toInt32();
    const auto state = Dic_Down.find(index);
    return state == Dic_Down.end() ? pf::Value() : pf::Value(state->second);
}

// With nothing selected, single choice gives null but multiple choice gives an empty object.
// Single choice keys its result by index, whatever `useName` says.
pf::Value MySelectSingleBTN::getAllSelected(bool useName) const {
    if (!canSelectMuti) {
        if (Now < 0) return pf::Value::null();
        pf::Value out = pf::Value::object();
        out.set(pf::Value(Now), pf::Value(true));
        return out;
    }
    pf::Value out = pf::Value::object();
    for (const auto& [index, on] : Dic_Down) {
        if (!on) continue;
        const auto name = DicName.find(index);
        if (useName && name != DicName.end())
            out.set(std::string_view(name->second), pf::Value(true));
        else
            out.set(pf::Value(index), pf::Value(true));
    }
    return out;
}

// The type of the result depends on the mode: a toggle gives its state, single choice the button's
// name, multiple choice the index in `Now` as text.
pf::Value MySelectSingleBTN::getNowName() const {
    if (isToggle()) {
        const auto state = Dic_Down.find(0);
        return state == Dic_Down.end() ? pf::Value() : pf::Value(state->second);
    }
    if (!canSelectMuti) {
        const auto name = DicName.find(Now);
        return Now < 0 || name == DicName.end() ? pf::Value() : pf::Value(name->second);
    }
    return Now == -1 ? pf::Value::null() : pf::Value(std::to_string(Now));
}

std::shared_ptr<BTN_Gpu> MySelectSingleBTN::getBTN_by_Name(const std::string& name) const {
    const int index = indexOf(name);
    return has(index) ? Arr[index] : nullptr;
}

void MySelectSingleBTN::onVisibleBtn(const std::string& name, bool visible) {
    if (auto b = getBTN_by_Name(name)) b->setVisible(visible);
}

// The flag is stored as well as applied, so that `makeController` can hand it to a later
// controller.
void MySelectSingleBTN::setVisible(bool v) {
    visible_ = v;
    if (Btn) Btn->setVisible(v);
    if (BC) BC->setVisible(v);
}

// Ends the group and takes its buttons and its sprite with it. The flag is set first, so a call
// made from within the teardown returns at once.
void MySelectSingleBTN::destroyF() {
    if (destroyed_) return;
    destroyed_ = true;
    // Holds the group until the end, since releasing the members may drop the last outside
    // reference to it.
    auto keep = shared_from_this();
    if (McSlide) {
        // The list destroys its `BC2` when it clears its layer. Unlinking it first leaves that to
        // the group, which does it once below.
        McSlide->BC2.reset();
        McSlide->destroyF();
    }
    McSlide.reset();
    if (BC) BC->destroyF();
    BC.reset();
    if (Btn) Btn->destroyF();
    Btn.reset();
    for (const auto& b : Arr)
        if (b) b->destroyF();
    Arr.clear();
    if (sprSecond) sprSecond->removeFromParent(true);
    sprSecond.reset();
    if (Spr) Spr->removeFromParent(true);
    Spr.reset();
    Dic可滑动状态mc.clear();
    // Drops whatever the callback has captured.
    FunChange = pf::Value();
}

bool MySelectSingleBTN::hasProperty(std::string_view name) const {
    for (std::string_view n : {"Now", "Busy", "canCancel", "canSelectMuti", "funValueType", "visible", "ID", "Spr"})
        if (name == n) return true;
    return false;
}

pf::Value MySelectSingleBTN::getProperty(std::string_view name) const {
    if (name == "Now") return pf::Value(Now);
    if (name == "Busy") return pf::Value(Busy);
    if (name == "canCancel") return pf::Value(canCancel_);
    if (name == "canSelectMuti") return pf::Value(canSelectMuti);
    if (name == "funValueType") return pf::Value(funValueType);
    if (name == "visible") return pf::Value(visible_);
    if (name == "ID") return ID;
    if (name == "Spr") return Spr ? pf::Value(Spr) : pf::Value::null();
    return pf::Value();
}

// Writing "Now" changes only the number: no frame, second view or callback follows, so use
// `setNow` for a visible change. "ID" and "Spr" can be read by name but not written, and give
// false here.
bool MySelectSingleBTN::setProperty(std::string_view name, const pf::Value& value) {
    if (name == "Busy") Busy = value.toBoolean();
    else if (name == "canCancel") canCancel_ = value.toBoolean();
    else if (name == "canSelectMuti") canSelectMuti = value.toBoolean();
    else if (name == "funValueType") funValueType = value.toInt32();
    else if (name == "visible") setVisible(value.toBoolean());
    else if (name == "Now") Now = value.toInt32();
    else return false;
    return true;
}

// Missing arguments arrive as undefined, which reads as false for the flags. `setNow` is the
// exception: with one argument it turns the button on.
pf::Value MySelectSingleBTN::callMethod(std::string_view name, std::span<const pf::Value> args) {
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value(); };
    if (name == "clickF") clickF(arg(0).toInt32(), arg(1).toBoolean());
    else if (name == "clickNameF") clickNameF(arg(0).toString(), arg(1).toBoolean());
    else if (name == "setNow") setNow(arg(0), args.size() > 1 ? arg(1).toBoolean() : true);
    else if (name == "getNow") return getNow(args.empty() ? pf::Value(-1) : arg(0));
    else if (name == "getAllSelected") return getAllSelected(arg(0).toBoolean());
    else if (name == "getNowName") return getNowName();
    else if (name == "getBTN_by_Name") {
        auto b = getBTN_by_Name(arg(0).toString());
        return b ? pf::Value(b) : pf::Value::null();
    } else if (name == "onVisibleBtn") onVisibleBtn(arg(0).toString(), arg(1).toBoolean());
    else if (name == "destroyF") destroyF();
    return pf::Value();
}
