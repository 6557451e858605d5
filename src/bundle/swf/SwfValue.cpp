#include "bundle/swf/SwfValue.h"

#include <string>

#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/swf/SwfSprite.h"

namespace {

pf::Value shown(std::shared_ptr<pf::gpu::DisplayObject> object) {
    return object ? pf::Value(std::move(object)) : pf::Value::null();
}

}  // namespace

pf::Value SwfValue::wrap(std::shared_ptr<Swf> swf) {
    return swf ? pf::Value(std::make_shared<SwfValue>(std::move(swf))) : pf::Value::null();
}

std::shared_ptr<Swf> SwfValue::of(const pf::Value& value) {
    auto host = value.asHost<SwfValue>();
    return host ? host->swf_ : nullptr;
}

bool SwfValue::hasProperty(std::string_view name) const { return name == "SwfName" || name == "textureSmoothing"; }

pf::Value SwfValue::getProperty(std::string_view name) const {
    if (name == "SwfName") return pf::Value(swf_->SwfName);
    if (name == "textureSmoothing") return pf::Value(swf_->textureSmoothing);
    return pf::Value();
}

bool SwfValue::setProperty(std::string_view name, const pf::Value& value) {
    if (name == "SwfName") swf_->SwfName = value.toString();
    else if (name == "textureSmoothing") swf_->textureSmoothing = value.toString();
    else return false;
    return true;
}

pf::Value SwfValue::callMethod(std::string_view name, std::span<const pf::Value> args) {
    const std::string link = args.empty() ? std::string() : args[0].toString();
    const pf::Value record = args.size() > 1 ? args[1] : pf::Value();
    if (name == "hasImage") return pf::Value(swf_->hasImage(link));
    if (name == "hasS9Image") return pf::Value(swf_->hasS9Image(link));
    if (name == "hasSprite") return pf::Value(swf_->hasSprite(link));
    if (name == "hasMovieClip") return pf::Value(swf_->hasMovieClip(link));
    if (name == "hasParticle") return pf::Value(swf_->hasParticle(link));
    // A missing symbol gives null, never an empty object.
    if (name == "createImage") return swf_->hasImage(link) ? shown(swf_->createImage(link, record)) : pf::Value::null();
    if (name == "createS9Image")
        return swf_->hasS9Image(link) ? shown(swf_->createS9Image(link, record)) : pf::Value::null();
    if (name == "createSprite")
        return swf_->hasSprite(link) ? shown(swf_->createSprite(link, record)) : pf::Value::null();
    if (name == "createMovieClip")
        return swf_->hasMovieClip(link) ? shown(swf_->createMovieClip(link, record)) : pf::Value::null();
    if (name == "creatParticle") return swf_->hasParticle(link) ? shown(swf_->creatParticle(link)) : pf::Value::null();
    if (name == "createDisplayObject") return shown(swf_->createDisplayObject(link));
    return pf::Host::callMethod(name, args);
}
