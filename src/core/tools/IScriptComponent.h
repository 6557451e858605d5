#pragma once
// IScriptComponent: what the destroy helper needs of a script component
// (`CorviScript_component`, built with the script languages above the core).
// The component is a pf::Host that also implements this interface; the
// helpers find it by a cast, so the core does not depend on the script layer.
#include <span>
#include <string_view>

#include "platform/dyn/Value.h"

class IScriptComponent {
public:
    virtual ~IScriptComponent() = default;

    // `isDestroy`: true while the component is being or has been torn down.
    virtual bool isDestroy() const = 0;
    virtual void setIsDestroy(bool value) = 0;
    // Calls the script's function of that name, else the component's own
    // method, else nothing; gives that function's result.
    virtual pf::Value runFun(std::string_view name, std::span<const pf::Value> args) = 0;
    // `CorviScript_component.onDestroyOne` with this component: tears it down
    // once (a second call does nothing).
    virtual void onDestroyOne() = 0;
};
