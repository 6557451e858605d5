// List items: a wrapped template copy with its own binding and values.
#include "ui/MySlideMC_defaultOne.h"

#include <cmath>

#include "bundle/tools/Tool_SpriteUtils.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/Fn.h"
#include "ui/MyViewAllCompsController.h"

// Wraps one sprite as a list item: initF puts the sprite inside this container, and initAC then
// builds a controller over it, so initAC does nothing until initF has supplied a container. Clicks
// reported by the controller are passed on to the owner's two callbacks with the item itself as
// first argument. The same members are reachable by name through the property and method
// functions, which hand unknown names to the base sprite. destroyF ends the item once and lets go
// of all of it.
std::shared_ptr<MySlideMC_defaultOne> MySlideMC_defaultOne::create() {
    return std::shared_ptr<MySlideMC_defaultOne>(new MySlideMC_defaultOne());
}

MySlideMC_defaultOne::~MySlideMC_defaultOne() = default;

void MySlideMC_defaultOne::initF(const std::shared_ptr<pf::gpu::DisplayObject>& sprite) {
    if (!sprite) return;
    sprBack = sprite;
    Tool_SpriteUtils::onAddchild_ChangeParent(std::static_pointer_cast<pf::gpu::DisplayObjectContainer>(shared_from_this()),
                                              sprite);
}

void MySlideMC_defaultOne::initAC(const std::optional<std::string>& numSwf) {
    auto content = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(sprBack);
    if (!content || destroyed_) return;
    // A repeated call replaces the controller, so the old one is destroyed before its pointer is
    // overwritten.
    if (ac) ac->destroyF();
    ac = MyViewAllCompsController::create(content, false, numSwf);
    // The item owns the controller, which is given these callbacks; a strong pointer in them could
    // form a cycle that keeps the item alive.
    const std::weak_ptr<MySlideMC_defaultOne> weak = std::static_pointer_cast<MySlideMC_defaultOne>(shared_from_this());
    ac->setFun_mbc_click(pf::Value(pf::Fn::make([weak](const pf::Value& button) {
        auto self = weak.lock();
        // The callback is looked up at click time, so the owner may set or change it after initAC.
        if (self && !self->Fun_mbcClick.isNullish())
            Tool_Function::onRunFunction(self->Fun_mbcClick, pf::Value(std::static_pointer_cast<pf::Host>(self)), button);
    })));
    ac->setFun_msb_click(pf::Value(pf::Fn::make([weak](const pf::Value& group, const pf::Value& value) {
        auto self = weak.lock();
        if (self && !self->Fun_msbClick.isNullish())
            Tool_Function::onRunFunction(self->Fun_msbClick, pf::Value(std::static_pointer_cast<pf::Host>(self)), group,
                                         value);
    })));
}

void MySlideMC_defaultOne::setValue(std::string_view key, const pf::Value& value) {
    // The store is created on the first write; until then getValue answers null without one.
    if (values.isNullish()) values = pf::Value::object();
    values.set(key, value);
}

pf::Value MySlideMC_defaultOne::getValue(std::string_view key) const {
    if (values.isNullish() || !values.has(key)) return pf::Value::null();
    return values.get(key);
}

// With realH at 0 or below the measured height is rounded down: 47.8 gives 47.
int MySlideMC_defaultOne::H() const { return realH > 0 ? realH : static_cast<int>(std::floor(height())); }

void MySlideMC_defaultOne::destroyF() {
    if (destroyed_) return;
    // Set before the teardown, so a nested call returns at once and initAC can't build a new
    // controller.
    destroyed_ = true;
    if (ac) ac->destroyF();
    ac.reset();
    Fun_mbcClick = pf::Value::null();
    Fun_msbClick = pf::Value::null();
    Tool_ObjUtils::destroyF_One(values);
    values = pf::Value::null();
    removeChildren(0, -1, true);
    sprBack.reset();
    removeFromParent(true);
}

bool MySlideMC_defaultOne::hasProperty(std::string_view name) const {
    return name == "sprBack" || name == "ac" || name == "realH" || name == "H" || name == "Fun_mbcClick" ||
           name == "Fun_msbClick" || pf::gpu::Sprite::hasProperty(name);
}

pf::Value MySlideMC_defaultOne::getProperty(std::string_view name) const {
    if (name == "sprBack") return sprBack ? pf::Value(std::static_pointer_cast<pf::Host>(sprBack)) : pf::Value::null();
    if (name == "ac") return ac ? pf::Value(std::static_pointer_cast<pf::Host>(ac)) : pf::Value::null();
    if (name == "realH") return pf::Value(realH);
    if (name == "H") return pf::Value(H());
    if (name == "Fun_mbcClick") return Fun_mbcClick;
    if (name == "Fun_msbClick") return Fun_msbClick;
    return pf::gpu::Sprite::getProperty(name);
}

bool MySlideMC_defaultOne::setProperty(std::string_view name, const pf::Value& value) {
    // Of the item's own names only these three can be written; sprBack, ac and H go to the base
    // sprite here.
    if (name == "realH") realH = value.toInt32();
    else if (name == "Fun_mbcClick") Fun_mbcClick = value;
    else if (name == "Fun_msbClick") Fun_msbClick = value;
    else return pf::gpu::Sprite::setProperty(name, value);
    return true;
}

pf::Value MySlideMC_defaultOne::callMethod(std::string_view name, std::span<const pf::Value> args) {
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value(); };
    if (name == "initF") initF(arg(0).asHost<pf::gpu::DisplayObject>());
    else if (name == "initAC")
        initAC(arg(0).isNullish() ? std::optional<std::string>() : std::optional<std::string>(arg(0).toString()));
    else if (name == "setValue") setValue(arg(0).toString(), arg(1));
    else if (name == "getValue") return getValue(arg(0).toString());
    else if (name == "destroyF") destroyF();
    else return pf::gpu::Sprite::callMethod(name, args);
    return pf::Value();
}
