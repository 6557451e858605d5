// The helper classes that are reached by name.
#include "core/tools/ToolClasses.h"

#include "core/tools/MyPools.h"
#include "core/tools/Tool_ArrayUtils.h"
#include "core/tools/Tool_DictionUtils.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "core/tools/Tool_RectangleUtils.h"
#include "core/tools/Tool_StringBuild.h"
#include "platform/dyn/ClassRegistry.h"

void registerToolClasses(pf::ModuleClasses& module) {
    // Lookups by name find the classes of this module: the program's own.
    Tool_Function::setProgramModule(module.id());
    Tool_Function::registerClass(module);
    Tool_StringBuild::registerClass(module);
    Tool_ObjUtils::registerClass(module);
    Tool_ArrayUtils::registerClass(module);
    Tool_DictionUtils::registerClass(module);
    Tool_RectangleUtils::registerClass(module);
    MyPools::registerClass(module);
}
