#pragma once
// Registers the UI controls that scripts and data reach by name.
namespace pf {
class ModuleClasses;
}

// The pointer trackers, buttons and button groups of both display lists, the
// hit area, the button binding, the gestures, the key codes, the debug log
// and the digit-image number, under the given module.
void registerUiClasses(pf::ModuleClasses& module);
