// The core's classes reached by name: the configuration, the frame loop, and
// the general helpers of tools/.
#include "core/CoreClasses.h"

#include "core/Config.h"
#include "core/MainManager.h"
#include "core/MyLoader.h"
#include "core/MySceneManager.h"
#include "core/tools/ToolClasses.h"

void registerCoreClasses(pf::ModuleClasses& module) {
    Config::registerClass(module);
    MainManager::registerClass(module);
    MyLoader::registerClass(module);
    MySceneManager::registerClass(module);

    registerToolClasses(module);
}
