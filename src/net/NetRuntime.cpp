// The runtime of the stage, else the process's.
#include "net/NetRuntime.h"

#include "core/AppStage.h"
#include "core/Config.h"
#include "platform/runtime/Runtime.h"

pf::Runtime& NetRuntime::get() { return Config::mStage ? Config::mStage->runtime() : pf::Runtime::instance(); }
