// The binding facade: prefix binding, name-addressed queries and commands,
// the busy switch.
#include "ui/MyViewAllCompsController.h"


#include "bundle/swf/SwfMovieClip.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/TextField.h"
#include "ui/MySelectSingleBTN.h"
#include "ui/MySlideMC.h"
#include "ui/MySlideMC_defaultOne.h"
#include "ui/MyViewBtnController.h"
#include "ui/MyViewNumsController.h"
#include "ui/MyViewPBController.h"
#include "ui/MyViewSelectBtnController.h"
#include "ui/MyViewSlideMCs.h"
#include "ui/MyViewTXController.h"
#include "ui/UiTrace.h"

namespace {

// Wraps a facade method as a function value that a child controller can hold. The capture is weak
// because the facade owns the controllers: a strong one would form a cycle and neither side would
// be freed. Once the facade is gone, a late event finds no target and does nothing.
template <class F>
pf::Value relay(const std::weak_ptr<MyViewAllCompsController>& weak, F f) {
    return pf::Value(pf::Fn::make([weak, f](const pf::Value& a, const pf::Value& b) {
        if (auto self = weak.lock()) f(*self, a, b);
    }));
}

}  // namespace

// The private constructor rules out std::make_shared, hence the plain new. Binding is a second
// step because bind calls shared_from_this, which works only once a shared_ptr owns the object. A
// null sprite gives an empty facade whose queries report "not found".
std::shared_ptr<MyViewAllCompsController> MyViewAllCompsController::create(
    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite, bool, const std::optional<std::string>& numSwf) {
    std::shared_ptr<MyViewAllCompsController> self(new MyViewAllCompsController());
    self->sprBack = sprite;
    self->bind(numSwf);
    return self;
}

// Only releases references; destroyF is not run from here, so an owner that wants the controls
// torn down must call it first.
MyViewAllCompsController::~MyViewAllCompsController() = default;

// Walks the direct children and lets the first one of a kind create the controller for that kind.
// The prefix tests are case-sensitive, so "SBtn_a" does not fall into the "btn_" branch. Children
// without a name or with another prefix get no controller, though ownChild still finds the named
// ones.
void MyViewAllCompsController::bind(const std::optional<std::string>& numSwf) {
    if (!sprBack) return;
    const std::weak_ptr<MyViewAllCompsController> weak =
        std::static_pointer_cast<MyViewAllCompsController>(shared_from_this());
    // The count is read again at every step: inputs append children.
    for (int i = 0; i < sprBack->numChildren(); ++i) {
        auto child = sprBack->getChildAt(i);
        if (!child || child->name().empty()) continue;
        const std::string& name = child->name();
        if (name.starts_with("tx_") || name.starts_with("txi_")) {
            if (!MT) MT = std::make_shared<MyViewTXController>(sprBack);
        } else if (name.starts_with("btn_")) {
            // The button controller already bound the sprite's "btn_" children when it was
            // created, so further ones need no work here.
            if (MBC) continue;
            // The three relays are passed whether or not a callback is set yet.
            // MyViewBtnController installs its release handler only if it was given a release
            // function at creation, so passing the relay at once is what lets Fun_mbc_up be set
            // later.
            MBC = MyViewBtnController::create(
                sprBack, relay(weak, [](auto& s, const pf::Value& n, const pf::Value&) { s.relayClick(n); }),
                relay(weak, [](auto& s, const pf::Value& n, const pf::Value&) { s.relayDown(n); }),
                relay(weak, [](auto& s, const pf::Value& n, const pf::Value&) { s.relayUp(n); }));
            // Reaches the buttons bound so far, which is why it must come after create has
            // collected them.
            MBC->onEventStop();
        } else if (name.starts_with("SBtn_")) {
            if (!MSB)
                MSB = MyViewSelectBtnController::create(
                    sprBack, relay(weak, [](auto& s, const pf::Value& g, const pf::Value& v) { s.relaySelect(g, v); }));
        } else if (name.starts_with("slide_")) {
            if (!MS) MS = MyViewSlideMCs::create(sprBack);
        } else if (name.starts_with("num_")) {
            // The digit bundle goes to this sprite's numbers only; the recursive create for
            // "combo_" children below does not pass it on.
            if (!MNum) MNum = std::make_shared<MyViewNumsController>(sprBack, std::nullopt, numSwf);
        } else if (name.starts_with("pb_")) {
            if (!MPB) MPB = std::make_shared<MyViewPBController>(sprBack);
        } else if (name.starts_with("combo_")) {
            // A "combo_" child that is not a container is skipped. The recursion binds deeper
            // combos as well, so "combo_a" holding "combo_b" gives a facade in this DicAC whose
            // own DicAC holds the other. The map sorts by name, so searches visit "combo_10"
            // before "combo_2", whatever the child order.
            if (auto group = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(child))
                DicAC[name] = create(group);
        }
    }
}

// ----- relays and callbacks -----

void MyViewAllCompsController::relayClick(const pf::Value& name) { Tool_Function::onRunFunction(funClick_, name); }
// The relays read the callback member at the moment of the event, so replacing or clearing it
// needs no rebinding of the buttons.
void MyViewAllCompsController::relayDown(const pf::Value& name) { Tool_Function::onRunFunction(Fun_mbc_down, name); }
void MyViewAllCompsController::relayUp(const pf::Value& name) { Tool_Function::onRunFunction(Fun_mbc_up, name); }
// Passes two arguments on to the select callback: the group first, then the value.
void MyViewAllCompsController::relaySelect(const pf::Value& group, const pf::Value& value) {
    Tool_Function::onRunFunction(funSelect_, group, value);
}

// A nested facade relays its buttons to its own funClick_, not to its parent's, so the function
// has to be copied down. The recursion reaches all depths, and passing null clears the callback
// there too.
void MyViewAllCompsController::setFun_mbc_click(const pf::Value& f) {
    funClick_ = f;
    for (auto& [name, group] : DicAC) group->setFun_mbc_click(f);
}

// Copied down for the same reason as the click callback: each nested facade answers its select
// groups from its own funSelect_.
void MyViewAllCompsController::setFun_msb_click(const pf::Value& f) {
    funSelect_ = f;
    for (auto& [name, group] : DicAC) group->setFun_msb_click(f);
}

// Nothing is stored in the facade. Without a button controller the function is dropped, so a call
// made on a sprite with no "btn_" child has no later effect.
void MyViewAllCompsController::setFun_mbc_none(const pf::Value& f) {
    if (MBC) MBC->addNoneClick(f);
}

// ----- queries -----

std::optional<std::string> MyViewAllCompsController::getText(const std::string& name) const {
    // An empty text of this group does not end the search. If "tx_name" is empty here and holds
    // "Bob" in "combo_a", the result is "Bob"; if it is empty everywhere, the result is nullopt,
    // because the nested calls apply the same test.
    if (MT)
        if (auto t = MT->getText(name); t && !t->empty()) return t;
    for (const auto& [key, group] : DicAC)
        if (auto t = group->getText(name)) return t;
    return std::nullopt;
}

std::shared_ptr<pf::gpu::TextField> MyViewAllCompsController::getTextField(const std::string& name) const {
    if (MT)
        if (auto field = MT->getTextField(name)) return field;
    for (const auto& [key, group] : DicAC)
        if (auto field = group->getTextField(name)) return field;
    return nullptr;
}

double MyViewAllCompsController::getRatio(const std::string& name) const {
    // The comparison is with -1 and not with zero, so an empty bar with ratio 0 is a hit and stops
    // the search.
    if (MPB)
        if (const double r = MPB->getRatio(name); r != -1) return r;
    for (const auto& [key, group] : DicAC)
        if (const double r = group->getRatio(name); r != -1) return r;
    return -1;
}

std::shared_ptr<MySelectSingleBTN> MyViewAllCompsController::getSBtn(const std::string& name) const {
    if (MSB)
        if (auto g = MSB->getSBtn(name)) return g;
    for (const auto& [key, group] : DicAC)
        if (auto g = group->getSBtn(name)) return g;
    return nullptr;
}

// Finding the group in this sprite settles the answer, even if nothing is selected in it. In
// nested facades a null or empty result cannot be told apart from a missing group, so the search
// moves on to the next one and ends with null.
pf::Value MyViewAllCompsController::getSBtnNowOn(const std::string& name) const {
    if (MSB)
        if (auto g = MSB->getSBtn(name)) return g->getNowName();
    for (const auto& [key, group] : DicAC) {
        const pf::Value now = group->getSBtnNowOn(name);
        if (!now.isNullish() && !(now.isString() && now.toString().empty())) return now;
    }
    return pf::Value::null();
}

std::shared_ptr<MySlideMC> MyViewAllCompsController::getSlideOne(const std::string& name) const {
    if (MS)
        if (auto list = MS->getSlide(name)) return list;
    for (const auto& [key, group] : DicAC)
        if (auto list = group->getSlideOne(name)) return list;
    return nullptr;
}

// The bundle is handed on unchanged, nullopt included, so its meaning is left to MyViewSlideMCs at
// every depth.
std::shared_ptr<MySlideMC_defaultOne> MyViewAllCompsController::getSlideDefaultOne(
    const std::optional<std::string>& bundle, const std::string& name) const {
    if (MS)
        if (auto one = MS->getDefaultOne(bundle, name)) return one;
    for (const auto& [key, group] : DicAC)
        if (auto one = group->getSlideDefaultOne(bundle, name)) return one;
    return nullptr;
}

std::shared_ptr<pf::gpu::DisplayObject> MyViewAllCompsController::getSlideOneSprite(
    const std::optional<std::string>& bundle, const std::string& name) const {
    if (MS)
        if (auto one = MS->getSlideOne_ByNameFromSwf(bundle, name)) return one;
    for (const auto& [key, group] : DicAC)
        if (auto one = group->getSlideOneSprite(bundle, name)) return one;
    return nullptr;
}

// Unlike the commands further down, this stops at the first list that accepts the item. With a
// list of the same name here and in a combo, only the one here gets it, and the nested one is
// tried only if the first returns false.
bool MyViewAllCompsController::addSlideMc(const std::string& name, const pf::Value& args) {
    if (MS && MS->addSlideMc(name, args)) return true;
    for (auto& [key, group] : DicAC)
        if (group->addSlideMc(name, args)) return true;
    return false;
}

// Looks at this sprite only and needs no prefix, so it also finds children that no controller
// handles. destroyF leaves sprBack set, so this lookup keeps working afterwards.
std::shared_ptr<pf::gpu::DisplayObject> MyViewAllCompsController::ownChild(const std::string& name) const {
    return sprBack ? sprBack->getChildByName(name) : nullptr;
}

// Nested facades run this same method and trace their own misses. A name found only in the second
// combo therefore leaves a line from the first, and a name found nowhere with two flat combos
// leaves three. A trace line alone does not mean that the outer call failed.
std::shared_ptr<pf::gpu::DisplayObject> MyViewAllCompsController::getChildByName(const std::string& name) const {
    if (auto child = ownChild(name)) return child;
    for (const auto& [key, group] : DicAC)
        if (auto child = group->getChildByName(name)) return child;
    UiTrace::line("getChildByName没有元件：" + name);
    return nullptr;
}

// A child that exists but is not a SwfMovieClip counts as a miss, so the caller goes on to search
// the nested groups.
bool MyViewAllCompsController::ownGotoAndStop(const std::string& name, const pf::Value& frame) {
    auto clip = std::dynamic_pointer_cast<SwfMovieClip>(ownChild(name));
    if (!clip) return false;
    clip->gotoAndStop(frame);
    return true;
}

// Moves only the first matching clip, in this sprite before the combos. Misses are traced at each
// level, as in getChildByName.
bool MyViewAllCompsController::onGotoAndStopMc(const std::string& name, const pf::Value& frame) {
    if (ownGotoAndStop(name, frame)) return true;
    for (auto& [key, group] : DicAC)
        if (group->onGotoAndStopMc(name, frame)) return true;
    UiTrace::line("onGotoAndStopMc没有mc：" + name);
    return false;
}

// ----- commands -----

void MyViewAllCompsController::setText(const std::string& name, const pf::Value& text) {
    // No early exit: a field with this name here and one in a combo both receive the text. The
    // other commands below follow the same pattern, and a name found nowhere is not reported to
    // the caller.
    if (MT) MT->setText(name, text);
    for (auto& [key, group] : DicAC) group->setText(name, text);
}

void MyViewAllCompsController::addChangeEventListener(const std::string& name, const pf::Value& f) {
    // Listeners are attached only where the name is a typed input; for a plain text field of that
    // name the call is passed over.
    if (MT && MT->getInput(name)) MT->addChangeEventListener(name, f);
    for (auto& [key, group] : DicAC) group->addChangeEventListener(name, f);
}

void MyViewAllCompsController::setNum(const std::string& name, const pf::Value& value) {
    if (MNum) MNum->onShowF(name, value);
    for (auto& [key, group] : DicAC) group->setNum(name, value);
}

void MyViewAllCompsController::changeNumValue(const std::string& name, const std::string& option,
                                              const pf::Value& value) {
    if (MNum) MNum->setValueToNum(name, option, value);
    for (auto& [key, group] : DicAC) group->changeNumValue(name, option, value);
}

void MyViewAllCompsController::setPBRatio(const std::string& name, const pf::Value& ratio) {
    if (MPB) MPB->setRatio(name, ratio);
    for (auto& [key, group] : DicAC) group->setPBRatio(name, ratio);
}

// A nullopt name reaches all bound buttons, here and in the nested groups, because
// MyViewBtnController treats it as "no filter".
void MyViewAllCompsController::onVisibleBtn(const std::optional<std::string>& name, bool visible) {
    if (MBC) MBC->onVisible(name, visible);
    for (auto& [key, group] : DicAC) group->onVisibleBtn(name, visible);
}

// Works on any direct child, prefixed or not. Unlike getChildByName it does not stop at the first
// hit and traces nothing on a miss.
void MyViewAllCompsController::onVisibleOneChild(const std::string& name, bool visible) {
    if (auto child = ownChild(name)) child->setVisible(visible);
    for (auto& [key, group] : DicAC) group->onVisibleOneChild(name, visible);
}

void MyViewAllCompsController::clickSBtn(const std::string& name, const pf::Value& button) {
    if (MSB) MSB->clickF(name, button);
    for (auto& [key, group] : DicAC) group->clickSBtn(name, button);
}

// The facade keeps no busy flag of its own; the state lives in the controllers. The button
// controller reads Busy as events arrive, so the switch needs no pass over the buttons and also
// covers ones added later.
void MyViewAllCompsController::setBusy(bool busy) {
    if (MBC) MBC->Busy = busy;
    if (MSB) MSB->onPauseF(pf::Value::null(), busy);
    if (MS) MS->setPauseF(std::nullopt, busy);
    if (MT) MT->onStopInput(busy);
    for (auto& [key, group] : DicAC) group->setBusy(busy);
}

// The flag is set before any teardown, so a second or re-entrant call returns at once. Each
// controller is destroyed while the facade still holds it and released afterwards. With the
// pointers null and DicAC empty, later queries that rely on controllers find nothing. Clearing the
// callbacks drops whatever those functions keep alive.
void MyViewAllCompsController::destroyF() {
    if (destroyed_) return;
    destroyed_ = true;
    if (MT) MT->destroyF();
    if (MBC) MBC->destroyF();
    if (MSB) MSB->destroyF();
    if (MS) MS->destroyF();
    if (MNum) MNum->destroyF();
    if (MPB) MPB->destroyF();
    MT.reset();
    MBC.reset();
    MSB.reset();
    MS.reset();
    MNum.reset();
    MPB.reset();
    for (auto& [key, group] : DicAC) group->destroyF();
    DicAC.clear();
    funClick_ = pf::Value::null();
    funSelect_ = pf::Value::null();
    Fun_mbc_down = pf::Value::null();
    Fun_mbc_up = pf::Value::null();
}

// ----- reached by name -----

bool MyViewAllCompsController::hasProperty(std::string_view name) const {
    return name == "Fun_mbc_click" || name == "Fun_msb_click" || name == "Fun_mbc_down" || name == "Fun_mbc_up" ||
           name == "Fun_mbc_none" || name == "MT" || name == "MBC" || name == "MSB" || name == "MS" ||
           name == "MNum" || name == "MPB" || name == "DicAC";
}

pf::Value MyViewAllCompsController::getProperty(std::string_view name) const {
    // Turns a shared pointer into a script value, with an empty pointer becoming null instead of a
    // value around nothing.
    auto host = [](const auto& p) { return p ? pf::Value(std::static_pointer_cast<pf::Host>(p)) : pf::Value::null(); };
    if (name == "Fun_mbc_click") return funClick_;
    if (name == "Fun_msb_click") return funSelect_;
    if (name == "Fun_mbc_down") return Fun_mbc_down;
    if (name == "Fun_mbc_up") return Fun_mbc_up;
    if (name == "MT") return host(MT);
    if (name == "MBC") return host(MBC);
    if (name == "MSB") return host(MSB);
    if (name == "MS") return host(MS);
    if (name == "MNum") return host(MNum);
    if (name == "MPB") return host(MPB);
    if (name == "DicAC") {
        // Without combos the answer is null, not an empty object. Otherwise the object is built
        // anew on each read: its entries are the live nested facades, but adding or removing keys
        // does not change DicAC.
        if (DicAC.empty()) return pf::Value::null();
        pf::Value out = pf::Value::object();
        for (const auto& [key, group] : DicAC) out.set(std::string_view(key), host(group));
        return out;
    }
    return pf::Value();
}

// Click and select go through their setters so that nested groups get them too, while press and
// release are plain assignments for this group. Controller names such as "MT" can be read but not
// written, and give false.
bool MyViewAllCompsController::setProperty(std::string_view name, const pf::Value& value) {
    if (name == "Fun_mbc_click") setFun_mbc_click(value);
    else if (name == "Fun_msb_click") setFun_msb_click(value);
    else if (name == "Fun_mbc_down") Fun_mbc_down = value;
    else if (name == "Fun_mbc_up") Fun_mbc_up = value;
    else if (name == "Fun_mbc_none") setFun_mbc_none(value);
    else return false;
    return true;
}

// Dispatches by method name. Queries return straight from their branch, while commands run through
// the else-if chain and share the empty value at the end. Names not listed go to pf::Host.
pf::Value MyViewAllCompsController::callMethod(std::string_view name, std::span<const pf::Value> args) {
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value(); };
    auto text = [&](std::size_t i) { return arg(i).toString(); };
    // Keeps a null or missing argument apart from a text. For onVisibleBtn, the arguments null and
    // false hide all buttons, whereas converting null to a string would look for a button of that
    // name.
    auto optText = [&](std::size_t i) {
        return arg(i).isNullish() ? std::optional<std::string>() : std::optional<std::string>(text(i));
    };
    auto host = [](const auto& p) { return p ? pf::Value(std::static_pointer_cast<pf::Host>(p)) : pf::Value::null(); };
    if (name == "getText") {
        const auto t = getText(text(0));
        return t ? pf::Value(*t) : pf::Value::null();
    }
    if (name == "getTextField") return host(getTextField(text(0)));
    if (name == "getRatio") return pf::Value(getRatio(text(0)));
    if (name == "getSBtn") return host(getSBtn(text(0)));
    if (name == "getSBtnNowOn") return getSBtnNowOn(text(0));
    if (name == "getSlideOne") return host(getSlideOne(text(0)));
    if (name == "getSlideDefaultOne") return host(getSlideDefaultOne(optText(0), text(1)));
    if (name == "getSlideOneSprite") return host(getSlideOneSprite(optText(0), text(1)));
    if (name == "addSlideMc") return pf::Value(addSlideMc(text(0), arg(1)));
    if (name == "getChildByName") return host(getChildByName(text(0)));
    if (name == "onGotoAndStopMc") return pf::Value(onGotoAndStopMc(text(0), arg(1)));
    // From here on the branches have no result of their own, so they must stay in one chain: only
    // an unmatched name may reach the pf::Host fallback.
    if (name == "setText") setText(text(0), arg(1));
    else if (name == "addChangeEventListener") addChangeEventListener(text(0), arg(1));
    else if (name == "setNum") setNum(text(0), arg(1));
    else if (name == "changeNumValue") changeNumValue(text(0), text(1), arg(2));
    else if (name == "setPBRatio") setPBRatio(text(0), arg(1));
    else if (name == "onVisibleBtn") onVisibleBtn(optText(0), arg(1).toBoolean());
    else if (name == "onVisibleOneChild") onVisibleOneChild(text(0), arg(1).toBoolean());
    else if (name == "clickSBtn") clickSBtn(text(0), arg(1));
    else if (name == "setBusy") setBusy(arg(0).toBoolean());
    else if (name == "destroyF") destroyF();
    else return pf::Host::callMethod(name, args);
    return pf::Value();
}
