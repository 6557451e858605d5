// FrameScriptBridge: frame scripts as class-source instances.
#include "script/FrameScriptBridge.h"

#include "engine/movie/ExecKScript.h"
#include "script/DY.h"
#include "script/GenTree.h"
#include "script/Script.h"
#include "script/ScriptHost.h"

namespace {

// Lets the engine run frame scripts written in the class-source language: install fills
// ExecKScript's hooks, and the makeScript hook parses a text, makes its instance and wraps it in
// this adapter, which holds the instance and passes calls to it.
class ClassSourceFrameScript final : public FrameScript {
public:
    explicit ClassSourceFrameScript(std::shared_ptr<parser::DY> instance) : instance_(std::move(instance)) {}
    // Looks only at methods of the parsed class, so a function found just on the backing object
    // counts as undeclared, though call can still reach it.
    bool declares(const std::string& method) const override { return instance_->_rootnode()->method(method) != nullptr; }
    pf::Value call(const std::string& method, std::span<const pf::Value> args) override {
        return instance_->callMethod(method, args);
    }
    pf::Value value() override { return pf::Value(std::static_pointer_cast<pf::Host>(instance_)); }

private:
    std::shared_ptr<parser::DY> instance_;
};

}  // namespace

void FrameScriptBridge::install() {
    ExecKScript::makeScript = [](const std::string& text, std::span<const pf::Value> five) -> std::shared_ptr<FrameScript> {
        parser::Script::ensureInit();
        auto instance = parser::Script::newFrameScript(text, five);
        // A null instance is passed on as null, so no adapter is built around nothing.
        if (!instance) return nullptr;
        return std::make_shared<ClassSourceFrameScript>(std::move(instance));
    };
    ExecKScript::resetScriptCaches = [] { parser::Script::resetCaches(); };
    ExecKScript::classAllowed = [](std::string_view name) { return ScriptHost::instance().findClass(name) != nullptr; };
}

void FrameScriptBridge::uninstall() {
    ExecKScript::makeScript = nullptr;
    ExecKScript::resetScriptCaches = nullptr;
    ExecKScript::classAllowed = nullptr;
}
