#pragma once
// SwfValue: a loaded asset bundle as a dynamic value, what the resource
// manager's `getSwf` gives scripts. A script tests it, reads and sets its
// `SwfName` and `textureSmoothing`, asks whether it has a symbol (`hasImage`,
// `hasS9Image`, `hasSprite`, `hasMovieClip`, `hasParticle`) and makes new
// display objects of it (`createImage`, `createS9Image`, `createSprite`,
// `createMovieClip`, `creatParticle`, and `createDisplayObject` for a link of
// any kind). The bundle stays the resource manager's: a script
// cannot dispose it, and a value it keeps holds the bundle's data alive but
// adds no reference count.
#include <memory>

#include "bundle/swf/Swf.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

class SwfValue : public pf::Host {
public:
    explicit SwfValue(std::shared_ptr<Swf> swf) : swf_(std::move(swf)) {}

    // Null for a null bundle.
    static pf::Value wrap(std::shared_ptr<Swf> swf);
    // The bundle a value holds; null for any other value.
    static std::shared_ptr<Swf> of(const pf::Value& value);

    std::string_view className() const override { return "Swf"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    std::shared_ptr<Swf> swf_;
};
