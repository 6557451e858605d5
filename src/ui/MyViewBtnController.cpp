// The button binding of a sprite's "btn_" children.
#include "ui/MyViewBtnController.h"

#include <vector>

#include "bundle/sound/MySoundManager.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "ui/BTN_Gpu.h"
#include "ui/MyMouseEventGpu.h"

namespace {

constexpr std::string_view kPrefix = "btn_";
// Key in Dic_BtnSound that pressSound tries last, for buttons without an entry of their own.
constexpr std::string_view kDefaultSound = "默认";

// Reads a table entry as text. A value that is neither object nor dictionary, a missing key and a
// null entry all give nullopt, so pressSound can chain its lookups without checking the tables
// first.
std::optional<std::string> entryOf(const pf::Value& table, std::string_view key) {
    if (!table.isObject() && !table.isDictionary()) return std::nullopt;
    const pf::Value v = table.get(key);
    if (v.isNullish()) return std::nullopt;
    return v.toString();
}

}  // namespace

// The callbacks are stored before the children are bound because addOneBtn looks at funUp_ to
// decide on a release handler. addNoneClick needs sprite_ to be set. A null sprite gives a
// controller without buttons.
std::shared_ptr<MyViewBtnController> MyViewBtnController::create(
    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite, const pf::Value& fClick, const pf::Value& fDown,
    const pf::Value& fUp, const pf::Value& fNone) {
    std::shared_ptr<MyViewBtnController> self(new MyViewBtnController());
    self->sprite_ = sprite;
    self->funClick_ = fClick;
    self->funDown_ = fDown;
    self->funUp_ = fUp;
    if (sprite) {
        Tool_Function::onTouchable(pf::Value(std::static_pointer_cast<pf::Host>(sprite)));
        for (int i = 0; i < sprite->numChildren(); ++i) {
            auto child = sprite->getChildAt(i);
            if (child && child->name().starts_with(kPrefix)) self->addOneBtn(sprite, child->name());
        }
    }
    self->addNoneClick(fNone);
    return self;
}

// destroyF cannot be called here, since it uses shared_from_this and no shared_ptr owns the object
// any more. Only the click tracker is shut down; after an earlier destroyF it is already null.
MyViewBtnController::~MyViewBtnController() {
    if (mme_) mme_->destroyF();
}

// Also usable after creation, and with a container other than the bound sprite. A name that yields
// no BTN_Gpu is ignored, and a name already in use has its map entry replaced.
void MyViewBtnController::addOneBtn(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite,
                                    const std::string& name) {
    if (destroyed_) return;
    auto button = std::dynamic_pointer_cast<BTN_Gpu>(Tool_SpriteUtils::getBtn(sprite, name));
    if (!button) return;
    Dic_Btn[name] = button;
    // The controller holds the button and the button holds these handlers, so a strong capture
    // would keep both alive for good.
    std::weak_ptr<MyViewBtnController> weak = std::static_pointer_cast<MyViewBtnController>(shared_from_this());
    // Builds a function value from a member function pointer. The button's name arrives as the
    // argument, so onDown, onUp and clickF each serve all buttons.
    auto handler = [weak](void (MyViewBtnController::*on)(const std::string&)) {
        return pf::Value(pf::Fn::make([weak, on](const pf::Value& name) {
            if (auto s = weak.lock()) ((*s).*on)(name.toString());
        }));
    };
    // The release handler is decided once, here: with a null funUp_ the button gets none. Press
    // and click handlers are installed regardless, because onDown also plays the sound and report
    // copes with a null callback.
    button->initTouch(handler(&MyViewBtnController::onDown),
                      funUp_.isNullish() ? pf::Value::null() : handler(&MyViewBtnController::onUp),
                      handler(&MyViewBtnController::clickF), pf::Value(name));
}

// Runs a callback with the name alone, or with Value in front if one is set. For "btn_ok" and
// Value 7 the call is f(7, "btn_ok"); with a null Value it is f("btn_ok").
void MyViewBtnController::report(const pf::Value& f, const std::string& name) {
    if (f.isNullish() || destroyed_) return;
    // The callback may drop the last outside reference to this controller, for example by closing
    // its window. This one keeps the object alive until the call has returned.
    auto keep = shared_from_this();
    if (Value.isNull()) Tool_Function::onRunFunction(f, pf::Value(name));
    else Tool_Function::onRunFunction(f, Value, pf::Value(name));
}

// The lookup goes from specific to general: this controller's Dic_Sound, then Dic_BtnSound under
// the button's name, then Dic_BtnSound under the default key. If "btn_ok" has "a" in the first
// table and "b" in the second, "a" plays. Switching needBtnSound off skips all three.
std::optional<std::string> MyViewBtnController::pressSound(std::string_view name) const {
    if (!needBtnSound) return std::nullopt;
    if (auto own = entryOf(Dic_Sound, name)) return own;
    if (auto shared = entryOf(Dic_BtnSound, name)) return shared;
    return entryOf(Dic_BtnSound, kDefaultSound);
}

// Busy silences the sound as well as the callback. The sound starts before the callback runs, so
// it is not lost if the callback destroys the controller.
void MyViewBtnController::onDown(const std::string& name) {
    if (Busy || destroyed_) return;
    if (auto sound = pressSound(name)) MySoundManager::instance().play(*sound);
    report(funDown_, name);
}

// Busy is tested at the moment of release, so a press that was reported before the group became
// busy may have no matching release report.
void MyViewBtnController::onUp(const std::string& name) {
    if (!Busy) report(funUp_, name);
}

// Serves the buttons and also calls by name, so a click triggered from script is dropped while
// Busy is set, just like a real one.
void MyViewBtnController::clickF(const std::string& name) {
    if (!Busy) report(funClick_, name);
}

// At most one tracker is created, at the first call with a function while a sprite is bound. Its
// handler runs the function it was created with. A null function, as create may pass, sets up no
// tracker.
void MyViewBtnController::addNoneClick(const pf::Value& f) {
    funNone_ = f;
    if (f.isNullish() || mme_ || !sprite_ || destroyed_) return;
    mme_ = MyMouseEventGpu::create(sprite_);
    const pf::Value first = f;
    mme_->addClickHandler(pf::Value(pf::Fn::make([first](const pf::Value& point) {
        Tool_Function::onRunFunction(first, point);
    })));
}

// Dic_Sound can be assigned from outside to any value, so anything that cannot hold entries is
// replaced by a new object first. The entry then wins over Dic_BtnSound in pressSound.
void MyViewBtnController::addBtnSound(const std::string& button, const std::string& sound) {
    if (!Dic_Sound.isObject() && !Dic_Sound.isDictionary()) Dic_Sound = pf::Value::object();
    Dic_Sound.set(std::string_view(button), pf::Value(sound));
}

void MyViewBtnController::can鼠标滑过(bool flag) {
    for (auto& [name, button] : Dic_Btn) button->can鼠标滑过 = flag;
}

void MyViewBtnController::onVisible(const std::optional<std::string>& name, bool visible) {
    onChange属性(name, "visible", pf::Value(visible));
}

void MyViewBtnController::onPause(const std::optional<std::string>& name, bool pause) {
    onChange属性(name, "pause", pf::Value(pause));
}

// Applies to the buttons bound at the time of the call; the setting is not remembered for ones
// added later.
void MyViewBtnController::onEventStop(bool stop) {
    for (auto& [name, button] : Dic_Btn) button->setEventStop(stop);
}

void MyViewBtnController::changeFrame(const std::string& name, unsigned frame) {
    if (auto button = getBtnByName(name)) button->setFrame(frame);
}

// Common path of onVisible and onPause: nullopt means all buttons, a name means that one, and an
// unknown name changes nothing.
void MyViewBtnController::onChange属性(const std::optional<std::string>& name, std::string_view property,
                                       const pf::Value& value) {
    if (!name) {
        for (auto& [n, button] : Dic_Btn) button->setProperty(property, value);
    } else if (auto button = getBtnByName(*name)) {
        button->setProperty(property, value);
    }
}

std::shared_ptr<BTN_Gpu> MyViewBtnController::getBtnByName(std::string_view name) const {
    auto it = Dic_Btn.find(name);
    return it == Dic_Btn.end() ? nullptr : it->second;
}

// Gives the first hit in the order of Dic_Btn. Where buttons overlap, that order decides and not
// which one is drawn on top.
std::optional<std::string> MyViewBtnController::checkInBtn(int x, int y) const {
    for (const auto& [name, button] : Dic_Btn)
        if (button->checkIn(x, y)) return name;
    return std::nullopt;
}

// The flag comes first, so handlers that fire during teardown do nothing. The extra reference
// keeps the object alive if destroying a button releases the last outside one. The sprite itself
// is only let go, not destroyed.
void MyViewBtnController::destroyF() {
    if (destroyed_) return;
    destroyed_ = true;
    auto keep = shared_from_this();
    funClick_ = funDown_ = funUp_ = funNone_ = pf::Value::null();
    // The map is moved to a local so that code reached from a button's destroyF cannot alter the
    // container being walked; lookups made meanwhile find no buttons. The clear is needed because
    // a moved-from map has no guaranteed content.
    auto buttons = std::move(Dic_Btn);
    Dic_Btn.clear();
    for (auto& [name, button] : buttons) button->destroyF();
    if (mme_) {
        // Moving the tracker out leaves mme_ null before its destroyF runs, so neither a nested
        // call nor the destructor destroys it twice.
        auto tracker = std::move(mme_);
        tracker->destroyF();
    }
    Dic_Sound = Tool_ObjUtils::destroyF_One(Dic_Sound);
    sprite_ = nullptr;
}

// ----- by name -----

bool MyViewBtnController::hasProperty(std::string_view name) const {
    for (std::string_view n : {"Busy", "Value", "Dic_Sound", "needBtnSound", "Dic_Btn"})
        if (name == n) return true;
    return false;
}

pf::Value MyViewBtnController::getProperty(std::string_view name) const {
    if (name == "Busy") return pf::Value(Busy);
    if (name == "Value") return Value;
    if (name == "Dic_Sound") return Dic_Sound;
    if (name == "needBtnSound") return pf::Value(needBtnSound);
    if (name == "Dic_Btn") {
        if (destroyed_) return pf::Value::null();
        // A new object on each read. Its buttons are the live ones, but adding a key to it binds
        // nothing; that takes addOneBtn.
        pf::Value dic = pf::Value::object();
        for (const auto& [n, button] : Dic_Btn) dic.set(std::string_view(n), pf::Value(button));
        return dic;
    }
    return pf::Value();
}

bool MyViewBtnController::setProperty(std::string_view name, const pf::Value& value) {
    // Value stores undefined as null because report tests only for null; an undefined left in
    // place would be passed to callbacks as an extra first argument.
    if (name == "Busy") Busy = value.toBoolean();
    else if (name == "Value") Value = value.isUndefined() ? pf::Value::null() : value;
    else if (name == "Dic_Sound") Dic_Sound = value;
    else if (name == "needBtnSound") needBtnSound = value.toBoolean();
    else return false;
    return true;
}

pf::Value MyViewBtnController::callMethod(std::string_view name, std::span<const pf::Value> args) {
    // Missing arguments read as null, which optName turns into nullopt, so onVisible and onPause
    // then address all buttons. onEventStop differs: called with no arguments it means true, while
    // a given argument is converted to a boolean.
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value::null(); };
    auto optName = [&](std::size_t i) {
        return arg(i).isNullish() ? std::nullopt : std::optional<std::string>(arg(i).toString());
    };
    if (name == "addOneBtn")
        addOneBtn(arg(0).asHost<pf::gpu::DisplayObjectContainer>(), arg(1).toString());
    else if (name == "clickF") clickF(arg(0).toString());
    else if (name == "addNoneClick") addNoneClick(arg(0));
    else if (name == "addBtnSound") addBtnSound(arg(0).toString(), arg(1).toString());
    else if (name == "can鼠标滑过") can鼠标滑过(arg(0).toBoolean());
    else if (name == "onVisible") onVisible(optName(0), arg(1).toBoolean());
    else if (name == "onPause") onPause(optName(0), arg(1).toBoolean());
    else if (name == "onEventStop") onEventStop(args.empty() || arg(0).toBoolean());
    else if (name == "changeFrame") changeFrame(arg(0).toString(), arg(1).toUint32());
    else if (name == "onChange属性") onChange属性(optName(0), arg(1).toString(), arg(2));
    else if (name == "getBtnByName") {
        auto b = getBtnByName(arg(0).toString());
        return b ? pf::Value(b) : pf::Value::null();
    } else if (name == "checkInBtn") {
        auto n = checkInBtn(arg(0).toInt32(), arg(1).toInt32());
        return n ? pf::Value(*n) : pf::Value::null();
    } else if (name == "destroyF") destroyF();
    else return pf::Host::callMethod(name, args);
    return pf::Value();
}
