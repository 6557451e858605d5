#pragma once
// The helpers' tests: the configuration at its defaults, log lines captured
// instead of printed, and the helper classes registered under a module of
// their own, which stands for the program's module in lookups by name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/ToolClasses.h"
#include "platform/dyn/ClassRegistry.h"

class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Config::restoreDefaults();
        CoreHooks::clearAll();
        CoreHooks::trace = [this](const std::string& line) { logLines.push_back(line); };
        module = std::make_unique<pf::ModuleClasses>("tools-test");
        registerToolClasses(*module);
    }

    void TearDown() override {
        Tool_Function::setProgramModule(pf::kCoreModule);
        Tool_Function::FunNewScriptClass = nullptr;
        Tool_Function::nowSource = nullptr;
        module.reset();
        Config::restoreDefaults();
        CoreHooks::clearAll();
    }

    std::unique_ptr<pf::ModuleClasses> module;
    std::vector<std::string> logLines;
};
