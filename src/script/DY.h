#pragma once
// DY: an instance of a parsed class of the class-source language, and the
// walker that runs its methods' trees.
//
// Host code sees an instance as a dynamic object: properties it reads and
// writes live on the backing object (`_super`, a plain object unless the
// script puts a host object there), and a method call runs the script method
// of that name, else the backing object's function.
//
// The walk works on pf::Value throughout, so nothing is converted when a value
// crosses to the host. What makes it fast is resolved once: a method's locals
// are slots of a frame array that lives on the native stack (no map, no
// allocation per call for up to kInlineSlots locals), operators are small
// codes on the nodes, and numbers stay unboxed inside the value.
//
// Every entry from the host runs under ScriptLimits: a step budget and a
// call-depth limit, checked on every statement, loop turn and call, each
// failing with a ScriptLimitError that no script `try` catches.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dyn/Host.h"
#include "platform/dyn/ScriptError.h"
#include "platform/dyn/Value.h"
#include "script/GenTree.h"

namespace parser {

// A script exceeded its step budget or call depth. Script `try` does not
// catch it: the entry from the host ends.
class ScriptLimitError : public pf::ScriptError {
public:
    using pf::ScriptError::ScriptError;
};

// One entry from the host into script code. The outermost entry sets the
// budget; entries nested inside it (a script calls host code that calls a
// script back) share that budget.
class ScriptEntry {
public:
    ScriptEntry();
    ~ScriptEntry();
    ScriptEntry(const ScriptEntry&) = delete;
    ScriptEntry& operator=(const ScriptEntry&) = delete;
};

class DY : public pf::Host {
public:
    // Makes an instance of the registered class: fields first, then the
    // constructor (the method named like the class) with the arguments.
    static std::shared_ptr<DY> make(const std::string& className, std::span<const pf::Value> args = {});

    explicit DY(ClassRef cls);
    ~DY() override;

    // ----- host face -----
    std::string_view className() const override { return "DY"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;
    std::string toString() const override { return _classname; }

    // Runs the method of that name (or the backing object's function).
    pf::Value call(const std::string& name, std::span<const pf::Value> args);
    pf::Value executeST(const GNode* node);
    pf::Value getValue(const GNode* node);
    void pushstate() { jumpstates.push_back(0); }
    void popstate() { jumpstates.pop_back(); }

    const ClassRef& _rootnode() const { return root_; }
    const pf::Value& _super() const { return super_; }
    void setSuper(const pf::Value& replacement);
    // The method as a host-callable function bound to this instance; one per
    // name. The function holds the instance weakly, so the cache is no cycle.
    pf::Value methodFunction(const std::string& name);
    pf::Value self();

    std::string _classname;
    bool isret = false;
    std::vector<int> jumpstates{0};

private:
    struct Frame {
        pf::Value* slots;
        int line;
    };
    struct Place;
    struct Args;

    pf::Value invoke(const GNode* fn, const std::string& name, std::span<const pf::Value> args);
    const pf::Value& operand(const GNode* node, pf::Value& scratch);
    bool condition(const GNode* node);
    template <class F>
    auto onOperands(const GNode* node, F&& f);
    pf::Value readName(const GNode* ident);
    pf::Value readPath(const GNode* ident);
    bool resolvePlace(const GNode* ident, Place& place);
    pf::Value readPlace(const Place& place) const;
    void writePlace(const Place& place, pf::Value value);
    void setLocal(const GNode* decl, pf::Value value);
    pf::Value callNode(const GNode* node);
    pf::Value increment(const GNode* node, bool prefix);
    pf::Value newClass(const GNode* node);
    pf::Value loop(const GNode* node);
    pf::Value forIn(const GNode* node, bool values);
    pf::Value switchStm(const GNode* node);
    pf::Value tryStm(const GNode* node);
    void evalArgs(const GNode* call, std::size_t exps, Args& args);
    bool backingHas(const std::string& name) const;
    pf::Value backingGet(const std::string& name) const;
    pf::Value apiGet(const std::string& name) const;

    ClassRef root_;
    pf::Value api_;
    pf::Object* apiObject_ = nullptr;
    pf::Value super_;
    // The backing object when it is a plain object (the usual case), for
    // reads without a shared-pointer copy.
    pf::Object* superObject_ = nullptr;
    Frame* frame_ = nullptr;
    std::unordered_map<std::string, pf::Value> wrappers_;
};

// The host-callable form of a method: ProxyFunc.getAFunc.
class ProxyFunc {
public:
    static pf::Value getAFunc(const std::shared_ptr<DY>& it, const std::string& funcname);
};

}  // namespace parser
