#pragma once
// Registers the core's classes that scripts and the launcher reach by name.
namespace pf {
class ModuleClasses;
}

// Every class of src/core that is found by name, under the given module.
void registerCoreClasses(pf::ModuleClasses& module);
