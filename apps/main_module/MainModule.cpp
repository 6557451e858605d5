// The main module: the shared object the launcher loads as "assets/Main.swf".
#include "app/AppEntry.h"
#include "platform/classic/ModuleEntry.h"

PF_DEFINE_MODULE(openMainModule, closeMainModule)
