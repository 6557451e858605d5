#include "platform/gpu/MeshStyleValue.h"

#include "platform/gpu/AlphaThresholdStyle.h"

namespace pf::gpu {

pf::Value MeshStyleValue::wrap(std::shared_ptr<MeshStyle> style) {
    return style ? pf::Value(std::make_shared<MeshStyleValue>(std::move(style))) : pf::Value::null();
}

std::shared_ptr<MeshStyle> MeshStyleValue::of(const pf::Value& value) {
    auto host = value.asHost<MeshStyleValue>();
    return host ? host->style_ : nullptr;
}

bool MeshStyleValue::hasProperty(std::string_view name) const {
    return name == "threshold" && dynamic_cast<AlphaThresholdStyle*>(style_.get());
}

pf::Value MeshStyleValue::getProperty(std::string_view name) const {
    if (auto* alpha = dynamic_cast<AlphaThresholdStyle*>(style_.get()); alpha && name == "threshold")
        return pf::Value(alpha->threshold());
    return pf::Value();
}

bool MeshStyleValue::setProperty(std::string_view name, const pf::Value& value) {
    auto* alpha = dynamic_cast<AlphaThresholdStyle*>(style_.get());
    if (!alpha || name != "threshold") return false;
    alpha->setThreshold(value.toNumber());
    return true;
}

}  // namespace pf::gpu
