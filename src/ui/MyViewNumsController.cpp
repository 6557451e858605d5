// The number binding of a screen's "num_" children.
#include "ui/MyViewNumsController.h"

#include "bundle/tools/Tool_SpriteUtils.h"
#include "ui/ImageNum.h"

// Builds the whole binding at once: the sprite helper returns the numbers by key, and the ones
// that are ImageNum objects go into Nums, which every later call looks up. A null sprite leaves
// Nums empty, so those calls then find nothing.
MyViewNumsController::MyViewNumsController(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr,
                                           const std::optional<std::string>& font,
                                           const std::optional<std::string>& bundle) {
    if (!spr) return;
    for (const auto& [key, number] : Tool_SpriteUtils::onGetAll_ImageNum(spr, font, bundle))
        if (auto n = std::dynamic_pointer_cast<ImageNum>(number)) Nums[key] = n;
}

MyViewNumsController::~MyViewNumsController() = default;

// A missing key gives null rather than an exception. The show and set methods below rely on this
// to skip keys that the screen doesn't have.
std::shared_ptr<ImageNum> MyViewNumsController::getNum(const std::string& key) const {
    const auto found = Nums.find(key);
    return found == Nums.end() ? nullptr : found->second;
}

void MyViewNumsController::onShowF(const std::string& key, const pf::Value& value) {
    if (auto n = getNum(key)) n->showF(value);
}

void MyViewNumsController::onAppendShowF(const std::string& key, const pf::Value& value) {
    if (auto n = getNum(key)) n->appendShowF(value);
}

void MyViewNumsController::setValueToNum(const std::string& key, const std::string& option, const pf::Value& value) {
    if (auto n = getNum(key)) n->setValue(option, value);
}

void MyViewNumsController::destroyF() {
    // The map is emptied before any number is destroyed, so a lookup made during the loop finds
    // nothing, and a second destroyF has nothing left to destroy.
    auto numbers = std::move(Nums);
    Nums.clear();
    for (const auto& [key, n] : numbers) n->destroyF();
}

pf::Value MyViewNumsController::callMethod(std::string_view name, std::span<const pf::Value> args) {
    // Missing arguments read as a default Value, so a short argument list never indexes past the
    // span.
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value(); };
    if (name == "getNum") {
        auto n = getNum(arg(0).toString());
        return n ? pf::Value(n) : pf::Value::null();
    }
    if (name == "onShowF") onShowF(arg(0).toString(), arg(1));
    else if (name == "onAppendShowF") onAppendShowF(arg(0).toString(), arg(1));
    else if (name == "setValueToNum") setValueToNum(arg(0).toString(), arg(1).toString(), arg(2));
    else if (name == "destroyF") destroyF();
    return pf::Value();
}
