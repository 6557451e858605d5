/*
 * Lets scripts read and write the threshold of a held AlphaThresholdStyle. The dynamic cast
 * decides on each access: with another kind of style, or another name, reads give a default Value
 * and writes are refused.
 */
#include "platform/gpu/MeshStyleValue.h"

#include "platform/gpu/AlphaThresholdStyle.h"

namespace pf::gpu {

bool MeshStyleValue::hasProperty(std::string_view name) const {
    return name == "threshold" && dynamic_cast<AlphaThresholdStyle*>(held_.get());
}

pf::Value MeshStyleValue::getProperty(std::string_view name) const {
    if (auto* alpha = dynamic_cast<AlphaThresholdStyle*>(held_.get()); alpha && name == "threshold")
        return pf::Value(alpha->threshold());
    return pf::Value();
}

bool MeshStyleValue::setProperty(std::string_view name, const pf::Value& value) {
    auto* alpha = dynamic_cast<AlphaThresholdStyle*>(held_.get());
    if (!alpha || name != "threshold") return false;
    alpha->setThreshold(value.toNumber());
    return true;
}

}  // namespace pf::gpu
