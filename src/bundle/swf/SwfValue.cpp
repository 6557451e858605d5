/*
 * Lets dynamic callers drive a loaded bundle by member name, comparing the name with fixed strings
 * and forwarding to the held Swf. Property writes go straight to that bundle's fields, so other
 * holders of the same bundle see them. Methods take a class link first and, for most creators, a
 * record second. Method names not matched here go on to the host base class.
 */
#include "bundle/swf/SwfValue.h"

#include <string>

#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/swf/SwfSprite.h"

namespace {

// Turns an empty pointer into an explicit null, so a script can test the result.
pf::Value shown(std::shared_ptr<pf::gpu::DisplayObject> object) {
    return object ? pf::Value(std::move(object)) : pf::Value::null();
}

}  // namespace

bool SwfValue::hasProperty(std::string_view name) const { return name == "SwfName" || name == "textureSmoothing"; }

pf::Value SwfValue::getProperty(std::string_view name) const {
    if (name == "SwfName") return pf::Value(held_->SwfName);
    if (name == "textureSmoothing") return pf::Value(held_->textureSmoothing);
    return pf::Value();
}

bool SwfValue::setProperty(std::string_view name, const pf::Value& value) {
    // The value is stored in its string form whatever its type. An unknown name changes nothing
    // and reports false.
    if (name == "SwfName") held_->SwfName = value.toString();
    else if (name == "textureSmoothing") held_->textureSmoothing = value.toString();
    else return false;
    return true;
}

pf::Value SwfValue::callMethod(std::string_view name, std::span<const pf::Value> args) {
    const std::string link = args.empty() ? std::string() : args[0].toString();
    const pf::Value record = args.size() > 1 ? args[1] : pf::Value();
    if (name == "hasImage") return pf::Value(held_->hasImage(link));
    if (name == "hasS9Image") return pf::Value(held_->hasS9Image(link));
    if (name == "hasSprite") return pf::Value(held_->hasSprite(link));
    if (name == "hasMovieClip") return pf::Value(held_->hasMovieClip(link));
    if (name == "hasParticle") return pf::Value(held_->hasParticle(link));
    // A missing symbol gives null, never an empty object.
    if (name == "createImage") return held_->hasImage(link) ? shown(held_->createImage(link, record)) : pf::Value::null();
    if (name == "createS9Image")
        return held_->hasS9Image(link) ? shown(held_->createS9Image(link, record)) : pf::Value::null();
    if (name == "createSprite")
        return held_->hasSprite(link) ? shown(held_->createSprite(link, record)) : pf::Value::null();
    if (name == "createMovieClip")
        return held_->hasMovieClip(link) ? shown(held_->createMovieClip(link, record)) : pf::Value::null();
    if (name == "creatParticle") return held_->hasParticle(link) ? shown(held_->creatParticle(link)) : pf::Value::null();
    // The link may be of any kind, so no single has-test fits; an empty result becomes null in
    // `shown`.
    if (name == "createDisplayObject") return shown(held_->createDisplayObject(link));
    return pf::Host::callMethod(name, args);
}
