#pragma once
// CorviScript_component: a script of the coroutine language attached to a
// display object of the GPU display layer, its owner. The script defines
// hooks (start, every frame, pointer press, teardown) and reaches the
// framework through globals: the classes on the script allow-list, the
// owner, the component and a few of its methods. Class-style text (typed
// members, modifiers, constructions, for-in loops) is rewritten into
// function declarations and initial global values; plain function text is
// compiled unchanged.
//
// The frame loop sends "enter" through its script slots; the destroy helper
// tears the component down. A component whose owner has gone (released or
// destroyed without the helper) tears itself down at its next event, so it
// never runs for a display object that no longer exists.
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/tools/IScriptComponent.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"
#include "script/CorviScriptOne.h"

class MyEventManagerOne;

class CorviScript_component : public pf::Host, public IScriptComponent {
public:
    CorviScript_component() = default;
    ~CorviScript_component() override;

    // ----- class state -----
    static std::map<std::string, pf::Value>& DicClass();
    static std::map<std::string, pf::Value>& Dic_customClass();

    // The members of class-style text, or null when the text is refused.
    static pf::Value parseCode(const std::string& script, bool cache);
    // Rewrites one function of class-style text into the coroutine language.
    static std::string rebuildFunctionStr(const std::string& fstr);
    static void registCustomClass(const std::string& name, const pf::Value& cls);
    static void runEnterForOwner(const pf::Value& one);
    static pf::Value findOne(const pf::Value& tar, const pf::Value& cls);
    static void onDestroyOne(CorviScript_component& component);

    // ----- a component -----
    void init(const pf::Value& tar, const pf::Value& script, const pf::Value& info = pf::Value::null());
    pf::Value getGlobalValue(const std::string& name);
    void ____getEvent(const std::string& type, const pf::Value& val = pf::Value::null());
    pf::Value getValue(const std::string& name);
    void setValue(const std::string& name, const pf::Value& val);
    bool haveScriptFunction(const std::string& name);
    pf::Value getClassByName(const std::string& cname);
    pf::Value newClassByName(const std::string& cname, std::span<const pf::Value> args);
    // Load a picture (MyLoader's "pic") or a text ("str") and give cb the
    // result, null on failure; a component torn down by then calls nothing.
    void loadPic(const std::string& url, const pf::Value& cb);
    void loadString(const std::string& url, const pf::Value& cb);
    void addEventListener(const std::string& ename, const pf::Value& fun, bool once = false);
    void dispatchEvent(const std::string& ename, const pf::Value& val = pf::Value::null(),
                       const pf::Value& cb = pf::Value::null());

    // Hooks a subclass may override.
    virtual void onInit() {}
    virtual void onEnterF() {}
    virtual void onMouseDownF(const pf::Value& p) { (void)p; }

    // ----- IScriptComponent -----
    bool isDestroy() const override { return isDestroy_; }
    void setIsDestroy(bool value) override { isDestroy_ = value; }
    pf::Value runFun(std::string_view funName, std::span<const pf::Value> args) override;
    void onDestroyOne() override { onDestroyOne(*this); }

    pf::Value owner() const;
    CorviScriptOne* cso() const { return cso_.get(); }

    bool needEnter = true;
    bool needMouse = false;
    int indexEnter = 0;
    bool pause = false;
    bool stopMouseEventMop = false;
    bool haveScript = false;

    std::string_view className() const override { return "CorviScript_component"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    void load(std::string_view kind, const std::string& url, const pf::Value& cb);
    // The script names globals after the framework's classes; the list the
    // component offers (only those on the allow-list become globals).
    static const std::vector<std::string>& frameworkClasses();
    void installGlobals();
    void loadMembers(const pf::Value& members);
    bool ownerGone() const;
    std::shared_ptr<MyEventManagerOne> group();

    std::weak_ptr<pf::Host> owner_;
    bool hadOwner_ = false;
    std::unique_ptr<CorviScriptOne> cso_;
    std::shared_ptr<MyEventManagerOne> meo_;
    bool isDestroy_ = false;
    bool slotTaken_ = false;
    pf::Value valuesDic_ = pf::Value::null();
    bool inRelay_ = false;
};
