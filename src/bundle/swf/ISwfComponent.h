#pragma once
// ISwfComponent: what a component attached to a bundle sprite would offer.
// Bundle sprites accept and look up none (their component operations do
// nothing), so nothing implements it; it keeps the seam where components
// would attach.
#include <string>

#include "platform/dyn/Value.h"

class SwfSprite;

class ISwfComponent {
public:
    virtual ~ISwfComponent() = default;
    virtual std::string name() const = 0;
    virtual void setName(std::string name) = 0;
    // The sprite that owns the component.
    virtual SwfSprite* initialization() const = 0;
    virtual pf::Value editableProperties() const = 0;
    virtual void setEditableProperties(pf::Value properties) = 0;
};
