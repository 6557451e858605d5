#pragma once
// The entry points of a movie module. A movie module is a shared object built
// by this project that links libpf; after mapping it the loader looks these
// up by name:
//
//   int  pf_module_abi()                      kModuleAbiVersion of the headers
//                                             the module was built with
//   int  pf_module_open(ModuleContext*)       registers the module's classes
//                                             and hooks; 0 on success
//   void pf_module_close(ModuleContext*)      the module's own teardown
//
// A module defines them with PF_DEFINE_MODULE(open, close) from two functions
// `int open(pf::classic::ModuleContext&)` and
// `void close(pf::classic::ModuleContext&)`. An exception thrown by either
// stays inside the module: open reports it as a failure, close swallows it,
// since the loader removes what the context recorded in any case.
#include <exception>

#include "platform/classic/ModuleContext.h"

namespace pf::classic {

// Raised whenever ModuleContext or these entry points change shape, so that a
// module built against other headers is refused instead of run.
inline constexpr int kModuleAbiVersion = 1;

inline constexpr const char* kModuleAbiSymbol = "pf_module_abi";
inline constexpr const char* kModuleOpenSymbol = "pf_module_open";
inline constexpr const char* kModuleCloseSymbol = "pf_module_close";

using ModuleAbiEntry = int (*)();
using ModuleOpenEntry = int (*)(ModuleContext*);
using ModuleCloseEntry = void (*)(ModuleContext*);

}  // namespace pf::classic

#define PF_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

#define PF_DEFINE_MODULE(openFunction, closeFunction)                                    \
    PF_MODULE_EXPORT int pf_module_abi() { return ::pf::classic::kModuleAbiVersion; }   \
    PF_MODULE_EXPORT int pf_module_open(::pf::classic::ModuleContext* context) {         \
        try {                                                                            \
            return openFunction(*context);                                               \
        } catch (const std::exception& e) {                                              \
            context->setFailure(e.what());                                               \
        } catch (...) {                                                                  \
            context->setFailure("unknown exception");                                    \
        }                                                                                \
        return -1;                                                                       \
    }                                                                                    \
    PF_MODULE_EXPORT void pf_module_close(::pf::classic::ModuleContext* context) {       \
        try {                                                                            \
            closeFunction(*context);                                                     \
        } catch (...) {                                                                  \
        }                                                                                \
    }
