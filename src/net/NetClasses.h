#pragma once
// Registers the server link's classes that scripts reach by name.
namespace pf {
class ModuleClasses;
}

// The command object, the HTTP helper, the command channel and the login
// service, under the given module.
void registerNetClasses(pf::ModuleClasses& module);
