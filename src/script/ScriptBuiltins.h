#pragma once
// What the class-source language offers on its own values: the members of
// texts, arrays and numbers that scripts call, the classes of its default API
// (Number, int, String, Math) as records of the class registry, and the
// default API's functions.
#include <memory>
#include <span>
#include <string>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"
#include "script/GenTree.h"

namespace parser {

// The "length" of a text (in 16-bit units) or an array.
pf::Value builtinLength(const pf::Value& v);
// text[i]: the unit at i as a text, undefined past the end.
pf::Value builtinCharAt(const pf::Value& text, const pf::Value& index);
// Calls method `name` on a value that is not a script instance: a host's
// own method, a function held by an object, or a member of a text, an array
// or a number. Anything else fails with base + "不存在" + name + "方法".
pf::Value callValueMethod(const pf::Value& base, const std::string& name, std::span<const pf::Value> args);

// Registers Number, int, String and Math with the class registry (once) and
// fills the default API in its order.
void installDefaultApi();

// A parsed class as a value (an instance's `_rootnode`): its name and its
// methods (`motheds`, name to true).
class ParsedClassValue : public pf::Host {
public:
    explicit ParsedClassValue(ClassRef cls) : cls_(std::move(cls)) {}
    std::string_view className() const override { return "GenTree"; }
    bool hasProperty(std::string_view name) const override { return name == "name" || name == "motheds"; }
    pf::Value getProperty(std::string_view name) const override;
    const ClassRef& parsed() const { return cls_; }

private:
    ClassRef cls_;
};

}  // namespace parser
