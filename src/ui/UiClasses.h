#pragma once
// Registers the UI controls that scripts and data reach by name.
namespace pf {
class ModuleClasses;
}

// The pointer trackers and buttons of both display lists, the hit area and
// the digit-image number, under the given module.
void registerUiClasses(pf::ModuleClasses& module);
