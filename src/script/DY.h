#pragma once
// DY: an instance of a parsed class of the class-source language, and the
// interpreter that runs its methods.
//
// Host code sees an instance as a dynamic object: properties it reads and
// writes live on the backing object (`_super`, a plain object unless the
// script puts a host object there), and a method call runs the script method
// of that name, else the backing object's function.
//
// A tree is turned once into a tree of small specialised operations (see
// DY.cpp): the shape of a node decides what runs, so a local read, a numeric
// comparison or a field write does only its own work. Locals are slots of a
// frame array on the native stack; values inside the interpreter are
// parser::Val (numbers and Booleans unboxed) and become pf::Value where they
// leave it (fields, array elements, host calls).
//
// Every entry from the host runs under ScriptLimits: a step budget, a time
// bound, a memory budget and a call-depth limit, each failing with a
// ScriptLimitError that no script `try` catches.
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
#include "script/Val.h"

namespace parser {

// A script exceeded its step budget, time bound, memory budget or call depth. Script `try` does not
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
    // What every statement reaches first, together at the object's start:
    // the current frame, the backing object when it is a plain object (the
    // usual case, read without a shared-pointer copy), and the class's API
    // object (root_->API) when it is a plain object.
    struct Frame;
    Frame* frame_ = nullptr;
    pf::Object* superObject_ = nullptr;
    pf::Object* apiObject_ = nullptr;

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
    // The jump-state stack: one entry per running loop, on the instance
    // itself up to a few, so making an instance allocates nothing for it.
    class JumpStates {
    public:
        int& back() { return onHeap_ ? heap_.back() : inline_[size_ - 1]; }
        void push_back(int state) {
            if (!onHeap_ && size_ < kInline) {
                inline_[size_++] = state;
                return;
            }
            spill();
            heap_.push_back(state);
        }
        void pop_back() {
            if (onHeap_)
                heap_.pop_back();
            else
                --size_;
        }
        std::size_t size() const { return onHeap_ ? heap_.size() : size_; }
        void resize(std::size_t n) {
            if (!onHeap_ && n <= kInline) {
                for (std::size_t i = size_; i < n; ++i) inline_[i] = 0;
                size_ = n;
                return;
            }
            spill();
            heap_.resize(n);
        }
        void assign(std::size_t n, int state) {
            onHeap_ = false;
            heap_.clear();
            size_ = 0;
            for (std::size_t i = 0; i < n; ++i) push_back(state);
        }

    private:
        static constexpr std::size_t kInline = 4;
        void spill() {
            if (onHeap_) return;
            heap_.assign(inline_, inline_ + size_);
            onHeap_ = true;
        }
        int inline_[kInline] = {0};
        std::size_t size_ = 1;
        bool onHeap_ = false;
        std::vector<int> heap_;
    };
    JumpStates jumpstates;

private:
    struct Frame {
        Val* slots;
        int line;
    };
    struct Place;
    struct Code;

    static std::shared_ptr<DY> makeWith(const ClassRef& cls, std::span<const Val> args);
    Val invoke(const GNode* fn, const std::string& name, std::span<const Val> args);
    Val callVal(const std::string& name, std::span<const Val> args);
    Val readName(const GNode* ident);
    Val readPath(const GNode* ident, std::span<const pf::Value> indexes);
    bool resolvePlace(const GNode* ident, std::span<const pf::Value> indexes, Place& place);
    pf::Value readPlace(const Place& place) const;
    void writePlace(const Place& place, pf::Value value);
    void setLocal(const GNode* decl, Val value);
    bool backingHas(const std::string& name) const;
    pf::Value backingGet(const std::string& name) const;
    pf::Value apiGet(const std::string& name) const;
    void noteApiWrite();

    ClassRef root_;
    pf::Value super_;
    // The value of the return statement that set `isret`.
    Val ret_;
    std::unordered_map<std::string, pf::Value> wrappers_;
};

// The host-callable form of a method: ProxyFunc.getAFunc.
class ProxyFunc {
public:
    static pf::Value getAFunc(const std::shared_ptr<DY>& it, const std::string& funcname);
};

}  // namespace parser
