// The classic-list button group.
#include "ui/BTNController.h"

#include "core/tools/Tool_Function.h"
#include "platform/classic/DisplayObjectContainer.h"
#include "platform/dyn/Array.h"
#include "ui/BTN_Original.h"

// Keeps one entry per list element, in order, so the positions in the result are the indexes that
// clicks later report. A value that is not an array gives an empty list.
BTNController::Items BTNController::itemsOf(const pf::Value& list) {
    Items items;
    if (auto arr = list.asArray())
        for (std::size_t i = 0; i < arr->length(); ++i)
            items.push_back(arr->get(i).asHost<pf::classic::DisplayObject>());
    return items;
}

// Wires each item to its index: the button's click function captures the position and leads to
// `onClick`, which runs `fClick` with it. The functions hold the group weakly because the group
// owns the buttons; a strong pointer would form a cycle and the group would never be freed.
std::shared_ptr<BTNController> BTNController::create(const std::shared_ptr<pf::classic::DisplayObjectContainer>& layer,
                                                     const Items& items, const pf::Value& fClick,
                                                     const pf::Value& downF, const pf::Value& upF,
                                                     const pf::Value& fNone) {
    std::shared_ptr<BTNController> self(new BTNController());
    self->layer_ = layer;
    self->funClick_ = fClick;
    self->funDown_ = downF;
    self->funUp_ = upF;
    self->FunClickNone = fNone;
    std::weak_ptr<BTNController> weak = self;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i]) {
            // The empty slot keeps later indexes equal to item positions: for items A, null, C a
            // click on C reports 2, not 1.
            self->buttons_.push_back(nullptr);
            continue;
        }
        auto button = BTN_Original::create(items[i]);
        const int index = static_cast<int>(i);
        button->initTouch(pf::Value::null(), pf::Value::null(), pf::Value(pf::Fn::make([weak, index] {
                              if (auto s = weak.lock()) s->onClick(index);
                          })));
        self->buttons_.push_back(std::move(button));
    }
    return self;
}

BTNController::~BTNController() = default;

void BTNController::onClick(int index) {
    if (pause_ || destroyed_ || funClick_.isNullish()) return;
    // The callback may drop the last outside owner of the group, so this pointer holds it until
    // the call returns.
    auto keep = shared_from_this();
    Tool_Function::onRunFunction(funClick_, pf::Value(index));
}

int BTNController::checkIn(int x, int y) const {
    // Where hit areas overlap, the lowest index wins. Empty slots are skipped without shifting the
    // numbers.
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i] && buttons_[i]->checkIn(x, y)) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<BTN_Original> BTNController::button(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= buttons_.size()) return nullptr;
    return buttons_[static_cast<std::size_t>(index)];
}

void BTNController::destroyF() {
    if (destroyed_) return;
    // Set before anything is torn down, so a nested call returns at once and a late click finds
    // the group closed. The button list and the layer are moved into locals for the same reason:
    // code run by the teardown sees them already empty.
    destroyed_ = true;
    auto keep = shared_from_this();
    auto buttons = std::move(buttons_);
    for (auto& button : buttons)
        if (button) button->destroyF();
    funClick_ = funDown_ = funUp_ = FunClickNone = pf::Value::null();
    if (layer_) {
        auto layer = std::move(layer_);
        // With the flag off, the group only lets go of its layer, whose children and parent stay
        // as they are.
        if (auto清理) {
            // The classic clear: the children go and the layer leaves its parent.
            layer->removeChildren();
            if (auto* parent = layer->parent()) parent->removeChild(layer.get());
        }
    }
}

// ----- by name -----

bool BTNController::hasProperty(std::string_view name) const {
    // These six names are the ones `getProperty` and `setProperty` handle; a new property has to
    // be added in all three places.
    for (std::string_view n : {"冒泡", "_允许滑动", "autoChangeFrame", "auto清理", "FunClickNone", "Name"})
        if (name == n) return true;
    return false;
}

pf::Value BTNController::getProperty(std::string_view name) const {
    if (name == "冒泡") return pf::Value(冒泡);
    if (name == "_允许滑动") return pf::Value(_允许滑动);
    if (name == "autoChangeFrame") return pf::Value(autoChangeFrame);
    if (name == "auto清理") return pf::Value(auto清理);
    if (name == "FunClickNone") return FunClickNone;
    if (name == "Name") return pf::Value(Name);
    return pf::Value();
}

bool BTNController::setProperty(std::string_view name, const pf::Value& value) {
    // A null `Name` is stored as the empty string instead of being converted to text. An unknown
    // name changes nothing and returns false.
    if (name == "冒泡") 冒泡 = value.toBoolean();
    else if (name == "_允许滑动") _允许滑动 = value.toBoolean();
    else if (name == "autoChangeFrame") autoChangeFrame = value.toBoolean();
    else if (name == "auto清理") auto清理 = value.toBoolean();
    else if (name == "FunClickNone") FunClickNone = value;
    else if (name == "Name") Name = value.isNullish() ? std::string() : value.toString();
    else return false;
    return true;
}

pf::Value BTNController::callMethod(std::string_view name, std::span<const pf::Value> args) {
    // Arguments the caller left out are read as null.
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value::null(); };
    if (name == "checkIn") return pf::Value(checkIn(arg(0).toInt32(), arg(1).toInt32()));
    if (name == "setPause") setPause(arg(0).toBoolean());
    else if (name == "stopNowEvent") stopNowEvent();
    else if (name == "destroyF") destroyF();
    else return pf::Host::callMethod(name, args);
    return pf::Value();
}
