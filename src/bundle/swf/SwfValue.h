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
#include "platform/dyn/HeldHost.h"

class SwfValue : public pf::HeldHost<SwfValue, Swf> {
public:
    using HeldHost::HeldHost;

    std::string_view className() const override { return "Swf"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;
};
