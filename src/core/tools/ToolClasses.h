#pragma once
// Registers the helper classes with the class registry, under the module of
// the program that holds them, so that scripts and lookups by name reach
// their statics.
namespace pf {
class ModuleClasses;
}

void registerToolClasses(pf::ModuleClasses& module);
