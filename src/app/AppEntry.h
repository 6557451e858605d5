#pragma once
// The main module's entry: what it does when the launcher loads it (register
// every class scripts and the launcher reach, install every seam the layers
// provide, read the settings) and when it is unloaded (tear down whatever is
// still running, so that none of its code is called afterwards).
namespace pf::classic {
class ModuleContext;
}

int openMainModule(pf::classic::ModuleContext& context);
void closeMainModule(pf::classic::ModuleContext& context);
