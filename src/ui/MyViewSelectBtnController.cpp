// The select binding of a screen's "SBtn_" children.
#include "ui/MyViewSelectBtnController.h"

#include "bundle/swf/SwfSprite.h"
#include "core/tools/Tool_Function.h"
#include "ui/BTN_Gpu.h"
#include "ui/MySelectSingleBTN.h"

namespace {

// Group names are accepted with or without the prefix: "SBtn_tab" and "tab" reach the same group.
std::string stripped(std::string name) {
    if (name.starts_with(MyViewSelectBtnController::kPrefix))
        name.erase(0, MyViewSelectBtnController::kPrefix.size());
    return name;
}

}  // namespace

// Gathers the matching children, then turns each into a select group with its own metadata and
// applies its initial selection. The result is never null: a null sprite gives a controller with
// no groups.
std::shared_ptr<MyViewSelectBtnController> MyViewSelectBtnController::create(
    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr, const pf::Value& f) {
    std::shared_ptr<MyViewSelectBtnController> self(new MyViewSelectBtnController());
    self->Fun = f;
    if (!spr) return self;
    // Collected before any group is built, so that building one can't shift the child indices this
    // scan depends on.
    std::vector<std::shared_ptr<SwfSprite>> groups;
    const int count = spr->numChildren();
    for (int i = 0; i < count && i < spr->numChildren(); ++i) {
        auto child = std::dynamic_pointer_cast<SwfSprite>(spr->getChildAt(i));
        if (child && child->name().starts_with(kPrefix) && child->name().size() > kPrefix.size())
            groups.push_back(child);
    }
    // The groups are owned by the controller and hold this handler. A strong pointer here would
    // close a cycle and keep the controller alive for good; with the weak one, a change after its
    // end is dropped.
    std::weak_ptr<MyViewSelectBtnController> weak = self;
    const pf::Value handler(pf::Fn::make([weak](const pf::Value& group, const pf::Value& value) {
        if (auto s = weak.lock()) s->onChange(group, value);
    }));
    for (const auto& child : groups) {
        const std::string name = stripped(child->name());
        const pf::Value meta = child->metaData;
        auto get = [&](const char* key) { return meta.isObject() ? meta.get(key) : pf::Value(); };
        // Without metadata a group looks for "btn_" children, allows a single selection and
        // reports values by name.
        const pf::Value prefix = get("前缀"), multi = get("多选"), type = get("参数");
        auto group = MySelectSingleBTN::creatBtnFromSprite(
            child, handler, pf::Value(name), prefix.isNullish() ? "btn_" : prefix.toString(), multi.toBoolean(),
            type.isNullish() ? MySelectSingleBTN::ValueType_Name : type.toInt32());
        // Stored before the initial selection is applied, because a click below can report a
        // change while create is still running.
        self->DicMc[name] = group;
        if (meta.isObject() && meta.has("初始")) {
            // "初始" sets the selection directly and wins when both keys are present; "初始且事件" goes
            // through a click instead.
            group->setNow(get("初始"));
        } else if (meta.isObject() && meta.has("初始且事件")) {
            const pf::Value first = get("初始且事件");
            // An integer picks the button by index, anything else by name.
            if (first.isInt())
                group->clickF(first.toInt32());
            else
                group->clickNameF(first.toString());
        }
    }
    return self;
}

MyViewSelectBtnController::~MyViewSelectBtnController() = default;

void MyViewSelectBtnController::onChange(const pf::Value& group, const pf::Value& value) {
    // The -1 test filters out cleared selections. The null test on Fun also silences the
    // controller after destroyF, which resets it.
    if (Fun.isNullish() || value.isNullish() || value == pf::Value(-1)) return;
    Tool_Function::onRunFunction(Fun, group, value);
}

// An unknown name does nothing; only a null one addresses all groups.
void MyViewSelectBtnController::setNow(const pf::Value& name, const pf::Value& value, bool on) {
    if (name.isNullish()) {
        for (const auto& [n, group] : DicMc) group->setNow(value, on);
    } else if (auto group = getSBtn(name.toString())) {
        group->setNow(value, on);
    }
}

void MyViewSelectBtnController::clickF(const std::string& name, const pf::Value& button, bool force) {
    auto group = getSBtn(name);
    if (!group) return;
    // With a single button there is nothing to choose, so index 0 is clicked whatever `button`
    // holds, even null.
    if (group->Arr.size() == 1)
        group->clickF(0, force);
    else if (button.isInt())
        group->clickF(button.toInt32(), force);
    else
        group->clickNameF(button.toString(), force);
}

std::shared_ptr<MySelectSingleBTN> MyViewSelectBtnController::getSBtn(const std::string& name) const {
    const auto found = DicMc.find(stripped(name));
    return found == DicMc.end() ? nullptr : found->second;
}

// Pausing sets the group's Busy flag and leaves its selection alone; a null name covers every
// group.
void MyViewSelectBtnController::onPauseF(const pf::Value& name, bool paused) {
    if (name.isNullish()) {
        for (const auto& [n, group] : DicMc) group->Busy = paused;
    } else if (auto group = getSBtn(name.toString())) {
        group->Busy = paused;
    }
}

void MyViewSelectBtnController::destroyF() {
    // Reset first, so that a change raised while the groups are being destroyed no longer reaches
    // the owner.
    Fun = pf::Value();
    auto groups = std::move(DicMc);
    DicMc.clear();
    for (const auto& [n, group] : groups) group->destroyF();
}

pf::Value MyViewSelectBtnController::callMethod(std::string_view name, std::span<const pf::Value> args) {
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value(); };
    // `on` needs the count check: a missing argument would otherwise read as false, while the C++
    // default is true.
    if (name == "setNow") setNow(arg(0), arg(1), args.size() > 2 ? arg(2).toBoolean() : true);
    else if (name == "clickF") clickF(arg(0).toString(), arg(1), arg(2).toBoolean());
    else if (name == "getSBtn") {
        auto g = getSBtn(arg(0).toString());
        return g ? pf::Value(g) : pf::Value::null();
    } else if (name == "onPauseF") onPauseF(arg(0), arg(1).toBoolean());
    else if (name == "destroyF") destroyF();
    return pf::Value();
}
