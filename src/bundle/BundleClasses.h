#pragma once
// Registers the bundle tool classes that scripts reach by name.
namespace pf {
class ModuleClasses;
}

// The resource manager and resource groups, the image, text-field and
// screen-fit helpers and the frame-loop tween, under the given module.
void registerBundleClasses(pf::ModuleClasses& module);
