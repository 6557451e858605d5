// The gesture base.
#include "ui/MyGesture.h"

#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/gpu/DisplayObject.h"
#include "ui/MyMouseEventGpu.h"

// Keeps one target, one callback and the trackers made for that target, so that a derived gesture
// can recognise something and hand it to report. Trackers come from addMME and stay in Arr_MME
// until destroyF or the destructor ends them. An undefined value is stored as null, here and in
// setProperty, which lets report test for null alone.
MyGesture::MyGesture(const std::shared_ptr<pf::gpu::DisplayObject>& target, const pf::Value& callback,
                     const pf::Value& value)
    : Tar(target), FValue(value.isUndefined() ? pf::Value::null() : value), F(callback) {}

MyGesture::~MyGesture() {
    for (auto& mme : Arr_MME)
        if (mme) mme->destroyF();
}

std::shared_ptr<MyMouseEventGpu> MyGesture::addMME() {
    auto mme = MyMouseEventGpu::create(Tar);
    Arr_MME.push_back(mme);
    return mme;
}

// The callback may destroy this gesture, so a shared reference and a copy of F are held during the
// call. A null value is left out rather than passed: with value 7 the arguments are (kind, 7,
// extra), without one (kind, extra).
void MyGesture::report(std::string_view kind, const pf::Value& extra) {
    if (F.isNullish()) return;
    auto keep = shared_from_this();
    std::vector<pf::Value> args{pf::Value(std::string(kind))};
    if (!FValue.isNull()) args.push_back(FValue);
    if (!extra.isUndefined()) args.push_back(extra);
    const pf::Value f = F;
    Tool_Function::onRunFunction(f, std::span<const pf::Value>(args));
}

void MyGesture::destroyF() {
    Tar = nullptr;
    F = Tool_ObjUtils::destroyF_One(F);
    // Moved out before the trackers are ended, so code that reaches this gesture meanwhile finds
    // an empty list.
    auto trackers = std::move(Arr_MME);
    Arr_MME.clear();
    for (auto& mme : trackers)
        if (mme) mme->destroyF();
}

// ----- by name -----

bool MyGesture::hasProperty(std::string_view name) const {
    return name == "Tar" || name == "FValue" || name == "pause";
}

pf::Value MyGesture::getProperty(std::string_view name) const {
    if (name == "Tar") return Tar ? pf::Value(Tar) : pf::Value::null();
    if (name == "FValue") return FValue;
    if (name == "pause") return pf::Value(pause);
    return pf::Value();
}

bool MyGesture::setProperty(std::string_view name, const pf::Value& value) {
    if (name == "FValue") FValue = value.isUndefined() ? pf::Value::null() : value;
    else if (name == "pause") pause = value.toBoolean();
    else return false;
    return true;
}

pf::Value MyGesture::callMethod(std::string_view name, std::span<const pf::Value> args) {
    if (name == "destroyF") {
        destroyF();
        return pf::Value();
    }
    return pf::Host::callMethod(name, args);
}
