#pragma once
// MyAscriptClass: runs one class of the class-source language for a popup
// that the game server pushes. It loads the class (or the version the update
// store holds of it), makes one instance, hands it a reference to itself
// (`MAC`), lets the popup call its functions by name and destroys it.
//
// Through MAC a popup reaches host classes by name, but only those on the
// script allow-list (ScriptHost): the popup's code comes from the server, and
// the allow-list is what the app has decided such code may touch.
//
// The runner owns its instance and the instance sees the runner weakly, so
// whoever shows the popup keeps the runner for as long as its code should
// live (a code-only popup too); dropping the runner frees both.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace parser {
class DY;
}

// What the runner reads of the older update store: versions and stored class sources.
class ScriptCodeStore {
public:
    virtual ~ScriptCodeStore() = default;
    virtual double getVertion(const std::string& name) = 0;
    // The stored source of a class; empty when it is missing.
    virtual std::optional<std::string> get代码资源(const std::string& name) = 0;
};

class MyAscriptClass : public pf::Host {
public:
    // Static functions, values and objects reached by name take at most this
    // many arguments; with more nothing is called or made.
    static constexpr std::size_t kMaxStaticArgs = 3;
    static constexpr std::size_t kMaxConstructorArgs = 5;

    // Throws pf::ScriptError when the class name is no identifier, the stored
    // source is missing, the source does not parse or the instance fails.
    static std::shared_ptr<MyAscriptClass> create(const std::string& className, const pf::Value& v,
                                                  std::span<const pf::Value> args = {});

    pf::Value runFunction(const std::string& name, std::span<const pf::Value> args = {});
    void destroyF();
    pf::Value getFunReturn(const std::string& funName) const;
    bool hasFunction(const std::string& name) const;

    pf::Value runStaticFun(const std::string& className, const std::string& funName, std::span<const pf::Value> args);
    pf::Value getStaticValue(const std::string& className, const std::string& funName);
    void setStaticValue(const std::string& className, const std::string& funName, const pf::Value& val);
    pf::Value getObjByClass(const std::string& className, std::span<const pf::Value> args);
    pf::Value getClass(const std::string& className);
    void onSendHttp(const std::string& url, const pf::Value& data);
    void onCreatValByClass(const std::string& valName, const std::string& className, std::span<const pf::Value> args);

    // pf::Host: the reflection operations above, called by name from the script.
    std::string_view className() const override { return "MyAscriptClass"; }
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

    std::string classType;
    std::shared_ptr<parser::DY> ascriptIns;
    pf::Value Dic_Value = pf::Value::object();

    // The app's update store; none means no class has a stored version.
    static inline std::shared_ptr<ScriptCodeStore> codeStore;
    // Sends one HTTP request for a script; unset, scripts cannot send.
    static inline std::function<void(const std::string& url, const pf::Value& data)> httpSender;

private:
    MyAscriptClass() = default;
};
