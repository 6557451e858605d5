// Script instances: construction, the host face, name resolution, calls, and
// the walk of statements and expressions.
#include "script/DY.h"

#include <cmath>
#include <exception>
#include <functional>

#include "core/tools/ClassValue.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Dictionary.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/dyn/Object.h"
#include "script/Log.h"
#include "script/Script.h"
#include "script/ScriptBuiltins.h"
#include "script/ScriptHost.h"

namespace parser {

namespace {

using pf::Value;
namespace T = GNodeType;

// Locals a frame keeps on the native stack; bigger frames allocate.
constexpr int kInlineSlots = 8;
// Arguments kept inline when a call evaluates them.
constexpr std::size_t kInlineArgs = 6;
// Native stack one entry may use; far below the 8 MB of the frame thread,
// with room for sanitizer builds whose frames are several times larger.
constexpr std::ptrdiff_t kStackBudget = 3 * 1024 * 1024;
// Constructor arguments a host class may be made with.
constexpr std::size_t kMaxConstructorArgs = 8;

// Operator codes the parser puts on nodes.
enum Op {
    kAdd = 1, kSub, kMul, kDiv, kMod, kAnd, kOr, kShl, kShr, kEq, kNe, kLt, kGt, kLe, kGe, kAs, kIs, kIn,
    kLogAnd, kLogOr, kAssign
};

struct Budget {
    int nesting = 0;
    std::int64_t steps = 0;
    int depth = 0;
    const char* stackBase = nullptr;
    int callDepthLimit = 0;
};
Budget budget;

void step() {
    if (--budget.steps < 0) throw ScriptLimitError("脚本运行超出步数上限");
}

const char* stackHere() {
    char here = 0;
    const char* p = &here;
    return p;
}

bool isReserved(std::string_view name) {
    return name == "call" || name == "executeST" || name == "getValue" || name == "pushstate" ||
           name == "popstate" || name == "toString" || name == "_rootnode";
}

DY* asDY(const Value& v) {
    if (!v.isHost()) return nullptr;
    return dynamic_cast<DY*>(v.asHost().get());
}

bool joinsAsText(const Value& v) { return v.isString() || !v.isPrimitive(); }

Value add(const Value& a, const Value& b) {
    if (a.isInt() && b.isInt()) return Value(static_cast<std::int64_t>(a.toInt32()) + b.toInt32());
    if (a.isNumber() && b.isNumber()) return Value(a.toNumber() + b.toNumber());
    if (joinsAsText(a) || joinsAsText(b)) return Value(a.toString() + b.toString());
    return Value(a.toNumber() + b.toNumber());
}

Value arith(int op, const Value& a, const Value& b) {
    switch (op) {
        case kAdd: return add(a, b);
        case kSub:
            if (a.isInt() && b.isInt()) return Value(static_cast<std::int64_t>(a.toInt32()) - b.toInt32());
            return Value(a.toNumber() - b.toNumber());
        case kMul:
            if (a.isInt() && b.isInt()) return Value(static_cast<std::int64_t>(a.toInt32()) * b.toInt32());
            return Value(a.toNumber() * b.toNumber());
        case kDiv: return Value(a.toNumber() / b.toNumber());
        case kMod: return Value(std::fmod(a.toNumber(), b.toNumber()));
        case kAnd: return Value(a.toInt32() & b.toInt32());
        case kOr: return Value(a.toInt32() | b.toInt32());
        case kShl: return Value(static_cast<std::int32_t>(a.toUint32() << (b.toUint32() & 31u)));
        case kShr: return Value(a.toInt32() >> (b.toUint32() & 31u));
        default: throw pf::ScriptError("解析出错=未知的语句");
    }
}

bool isInstanceOf(const Value& v, const Value& cls) {
    auto c = cls.asHost<ClassValue>();
    return c && c->isInstance(v);
}

// Two texts compare by their units, anything else as numbers (false with NaN).
template <class T>
bool ordered(int op, const T& x, const T& y) {
    switch (op) {
        case kLt: return x < y;
        case kGt: return x > y;
        case kLe: return x <= y;
        default: return x >= y;
    }
}

// Every comparison but "as" gives a Boolean.
bool test(int op, const Value& a, const Value& b) {
    switch (op) {
        case kEq: return looseEquals(a, b);
        case kNe: return !looseEquals(a, b);
        case kLt:
        case kGt:
        case kLe:
        case kGe:
            if (a.isString() && b.isString()) return ordered(op, *a.asStringPtr(), *b.asStringPtr());
            return ordered(op, a.toNumber(), b.toNumber());
        case kIs: return isInstanceOf(a, b);
        case kIn: return !b.isNullish() && b.has(a);
        default: throw pf::ScriptError("解析出错=未知的语句");
    }
}

Value compare(int op, const Value& a, const Value& b) {
    if (op == kAs) return isInstanceOf(a, b) ? a : Value::null();
    return Value(test(op, a, b));
}

std::string joinArgs(std::span<const Value> args) {
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ',';
        out += args[i].toString();
    }
    return out;
}

// Reads a property of any value by a name or an index.
Value propOf(const Value& c, const std::string* name, const Value& index) {
    if (name) {
        if (*name == "length" && (c.isString() || c.isArray())) return builtinLength(c);
        if (c.isHost()) return c.asHost()->getProperty(*name);
        return c.get(std::string_view(*name));
    }
    if (c.isString()) return builtinCharAt(c, index);
    return c.get(index);
}

void setPropOf(const Value& c, const std::string* name, const Value& index, Value v) {
    if (c.isPrimitive()) throw pf::ScriptError("不能设置属性=" + (name ? *name : index.toString()));
    if (name) {
        if (c.isHost()) {
            c.asHost()->setProperty(*name, v);
            return;
        }
        c.set(std::string_view(*name), std::move(v));
        return;
    }
    c.set(index, std::move(v));
}

// A name path that starts with a qualified class name (com.x.Config.f):
// the class and the part after its name, longest name first.
bool qualifiedPrefix(const GNode* ident, std::size_t maxParts, Value& cls, std::size_t& start) {
    std::size_t names = 0;
    while (names < maxParts && ident->child(names)->gtype == GNodeType::VarID) ++names;
    for (std::size_t n = names; n >= 1; --n) {
        std::string name = ident->child(0)->word;
        for (std::size_t i = 1; i < n; ++i) name += "." + ident->child(i)->word;
        Value found = Script::getDef(name);
        if (!found.isNullish()) {
            cls = found;
            start = n;
            return true;
        }
    }
    return false;
}

}  // namespace

// ----- entries and limits -----

ScriptEntry::ScriptEntry() {
    if (budget.nesting++ == 0) {
        const ScriptLimits& limits = ScriptHost::instance().limits();
        budget.steps = limits.steps;
        budget.depth = 0;
        budget.stackBase = stackHere();
        budget.callDepthLimit = limits.callDepth;
    }
}

ScriptEntry::~ScriptEntry() { --budget.nesting; }

struct DY::Place {
    bool ok = false;
    int slot = -1;  // a local of the current frame
    // The backing object, when the place is a field on it: no reference copy.
    pf::Object* object = nullptr;
    Value container;
    const std::string* name = nullptr;
    Value index;
};

struct DY::Args {
    // Only the arguments given are constructed.
    alignas(Value) unsigned char storage[sizeof(Value) * kInlineArgs];
    std::vector<Value> spilled;
    std::size_t count = 0;
    Value* inlined() { return reinterpret_cast<Value*>(storage); }
    const Value* inlined() const { return reinterpret_cast<const Value*>(storage); }
    Args() = default;
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;
    ~Args() {
        if (spilled.empty())
            for (std::size_t i = 0; i < count; ++i) inlined()[i].~Value();
    }
    void push(Value v) {
        if (count < kInlineArgs && spilled.empty()) {
            new (inlined() + count++) Value(std::move(v));
            return;
        }
        if (spilled.empty()) {
            spilled.reserve(count + 1);
            for (std::size_t i = 0; i < count; ++i) {
                spilled.push_back(std::move(inlined()[i]));
                inlined()[i].~Value();
            }
        }
        spilled.push_back(std::move(v));
        ++count;
    }
    std::span<const Value> span() const {
        return spilled.empty() ? std::span<const Value>(inlined(), count) : std::span<const Value>(spilled);
    }
};

// ----- construction -----

DY::DY(ClassRef cls) : root_(std::move(cls)) {
    _classname = root_->name;
    api_ = root_->API;
    apiObject_ = api_.asObject().get();
    super_ = Value::object();
    superObject_ = super_.asObject().get();
}

DY::~DY() = default;

std::shared_ptr<DY> DY::make(const std::string& className, std::span<const Value> args) {
    ScriptEntry entry;
    auto it = GenTree::Branch.find(className);
    if (it == GenTree::Branch.end()) throw pf::ScriptError("脚本类=" + className + "尚未定义");
    auto dy = std::make_shared<DY>(it->second);
    dy->api_.set("_root", Script::_root);
    for (const auto& [name, value] : Script::defaults) dy->api_.set(std::string_view(name), value);
    ++GenTree::apiVersion;
    for (const std::string& field : dy->root_->fieldOrder) {
        if (isReserved(field)) throw pf::ScriptError(className + "不能声明字段=" + field);
        const GNode* decl = dy->root_->fields.at(field).get();
        Value v = decl->gtype == T::AssignStm ? dy->getValue(decl->child(1)) : Value(0);
        dy->setProperty(field, v);
    }
    if (dy->root_->method(className)) dy->call(className, args);
    return dy;
}

Value DY::self() { return Value(std::static_pointer_cast<pf::Host>(shared_from_this())); }

void DY::setSuper(const Value& replacement) {
    Value next = replacement;
    if (next.isNullish()) next = Value::object();
    if (superObject_) {
        for (const auto& [key, value] : *superObject_) {
            if (next.isHost()) {
                if (!next.asHost()->setProperty(key, value))
                    throw pf::ScriptError(_classname + ">SUPER " + next.toString() + ">不能设置属性=" + key);
            } else if (!next.isPrimitive()) {
                next.set(std::string_view(key), value);
            } else {
                throw pf::ScriptError(_classname + ">SUPER " + next.toString() + ">不能设置属性=" + key);
            }
        }
    }
    super_ = next;
    superObject_ = super_.asObject().get();
}

// ----- host face -----

bool DY::hasProperty(std::string_view name) const {
    if (name == "_super" || name == "_rootnode") return true;
    return super_.has(name);
}

Value DY::getProperty(std::string_view name) const {
    if (name == "_super") return super_;
    if (name == "_rootnode") return Value(std::make_shared<ParsedClassValue>(root_));
    return super_.get(name);
}

bool DY::setProperty(std::string_view name, const Value& value) {
    if (name == "_super") {
        setSuper(value);
        return true;
    }
    if (name == "_rootnode") return false;
    if (super_.isHost()) return super_.asHost()->setProperty(name, value);
    super_.set(name, value);
    return true;
}

Value DY::callMethod(std::string_view name, std::span<const Value> args) {
    ScriptEntry entry;
    if (auto colons = name.rfind("::"); colons != std::string_view::npos) name.remove_prefix(colons + 2);
    std::string key(name);
    if (root_->method(key)) return call(key, args);
    if (super_.isHost()) return super_.asHost()->callMethod(name, args);
    Value fn = super_.get(name);
    if (fn.isFunction()) return fn.call(args);
    throw pf::ScriptError(_classname + ">SUPER " + super_.toString() + ">不存在此方法=" + key);
}

// ----- calls -----

Value DY::call(const std::string& name, std::span<const Value> args) {
    if (const GNode* fn = root_->method(name)) return invoke(fn, name, args);
    try {
        Value fn = backingGet(name);
        if (fn.isFunction()) return fn.call(args);
        if (super_.isHost() && !fn.isFunction()) {
            // A host backing object answers its own methods.
            return super_.asHost()->callMethod(name, args);
        }
        throw pf::ScriptError(_classname + "的方法:" + name + " 未定义");
    } catch (const ScriptLimitError&) {
        throw;
    } catch (const std::exception& e) {
        throw pf::ScriptError("调用>" + _classname + "类的" + name + joinArgs(args) + "出错>\r" + e.what());
    }
}

Value DY::invoke(const GNode* fn, const std::string& name, std::span<const Value> args) {
    step();
    if (budget.depth >= budget.callDepthLimit)
        throw ScriptLimitError("脚本调用层数超出上限=" + std::to_string(budget.depth));
    if (budget.stackBase && budget.stackBase - stackHere() > kStackBudget)
        throw ScriptLimitError("脚本调用层数超出上限=" + std::to_string(budget.depth));
    // The frame: exactly the method's slots, on the native stack when few.
    alignas(Value) unsigned char inlineSlots[sizeof(Value) * kInlineSlots];
    std::unique_ptr<Value[]> heapSlots;
    Value* slots = reinterpret_cast<Value*>(inlineSlots);
    const int slotCount = fn->slotCount;
    if (slotCount > kInlineSlots) {
        heapSlots = std::make_unique<Value[]>(static_cast<std::size_t>(slotCount));
        slots = heapSlots.get();
    }
    const GNode* params = fn->child(0);
    const std::size_t bound = std::min(params->childs.size(), args.size());
    if (slots != heapSlots.get())
        for (int i = 0; i < slotCount; ++i) new (slots + i) Value();
    // By each parameter's slot: a name given twice is one slot, the later argument wins.
    for (std::size_t i = 0; i < bound; ++i) slots[params->child(i)->slot] = args[i];
    struct Destroy {
        Value* slots;
        int count;
        ~Destroy() {
            for (int i = 0; i < count; ++i) slots[i].~Value();
        }
    } destroy{slots, slotCount > kInlineSlots ? 0 : slotCount};
    Frame frame{slots, fn->line()};
    Frame* outer = frame_;
    const bool outerReturn = isret;
    const std::size_t jumpDepth = jumpstates.size();
    isret = false;
    frame_ = &frame;
    ++budget.depth;
    auto restore = [&] {
        --budget.depth;
        frame_ = outer;
        isret = outerReturn;
        jumpstates.resize(jumpDepth);
    };
    try {
        Value result = executeST(fn->child(1));
        const bool returned = isret;
        restore();
        return returned ? result : Value();
    } catch (const std::exception& e) {
        restore();
        std::string text = "调用>" + _classname + "类的" + name + joinArgs(args) + "出错>\r" + e.what() + "\n    at " +
                           _classname + "." + name + " 行号:" + std::to_string(frame.line);
        if (dynamic_cast<const ScriptLimitError*>(&e)) throw ScriptLimitError(text);
        throw pf::ScriptError(text);
    }
}

Value DY::methodFunction(const std::string& name) {
    if (!root_->method(name)) throw pf::ScriptError(_classname + "的方法:" + name + " 未定义");
    auto it = wrappers_.find(name);
    if (it != wrappers_.end()) return it->second;
    std::weak_ptr<pf::Host> weak = weak_from_this();
    const bool oneArgument = root_->method(name)->child(0)->childs.size() == 1;
    pf::Fn fn;
    if (oneArgument) {
        fn = pf::Fn(
            [weak, name](std::span<const Value> args) -> Value {
                auto it = std::static_pointer_cast<DY>(weak.lock());
                if (!it) return Value();
                ScriptEntry entry;
                try {
                    Value arg = args.empty() ? Value() : args[0];
                    return it->call(name, std::span<const Value>(&arg, 1));
                } catch (const std::exception& e) {
                    // A failing handler must not break the dispatch that called it.
                    Log::debug(e.what());
                    return Value();
                }
            },
            1);
    } else {
        fn = pf::Fn::variadic([weak, name](std::span<const Value> args) -> Value {
            auto it = std::static_pointer_cast<DY>(weak.lock());
            if (!it) return Value();
            ScriptEntry entry;
            return it->call(name, args);
        });
    }
    Value v(fn);
    wrappers_.emplace(name, v);
    return v;
}

Value ProxyFunc::getAFunc(const std::shared_ptr<DY>& it, const std::string& funcname) {
    return it->methodFunction(funcname);
}

// ----- names -----

bool DY::backingHas(const std::string& name) const {
    if (superObject_) return superObject_->props().contains(name);
    return super_.has(std::string_view(name));
}

Value DY::backingGet(const std::string& name) const {
    if (superObject_) {
        const Value* v = superObject_->props().find(name);
        return v ? *v : Value();
    }
    return super_.get(std::string_view(name));
}

Value DY::apiGet(const std::string& name) const {
    const Value* v = apiObject_ ? apiObject_->props().find(name) : nullptr;
    return v ? *v : Value();
}

Value DY::readName(const GNode* ident) {
    if (frame_ && ident->slot >= 0) {
        const Value& local = frame_->slots[ident->slot];
        if (!local.isNullish()) return local;
    }
    const std::string& name = ident->child(0)->word;
    if (ident->pathFlags & GNode::kStartsWithSuper) return super_;
    Value field = backingGet(name);
    if (!field.isNullish()) return field;
    if (root_->method(name)) return methodFunction(name);
    Value entry = apiGet(name);
    if (!entry.isNullish()) return entry;
    if (name == "this") return self();
    if (Script::vm) return Script::vm->backingGet(name);
    return Value();
}

bool DY::resolvePlace(const GNode* ident, Place& place) {
    const std::size_t parts = ident->childs.size();
    const std::string& first = ident->child(0)->word;
    const std::uint8_t flags = ident->pathFlags;
    if (parts == 1 && flags == 0) {
        // The common places: a local, or a field on a plain backing object.
        if (frame_ && ident->slot >= 0 && !frame_->slots[ident->slot].isNullish()) {
            place.ok = true;
            place.slot = ident->slot;
            return true;
        }
        if (superObject_) {
            if (const Value* field = superObject_->props().find(first); field && !field->isNullish()) {
                place.ok = true;
                place.object = superObject_;
                place.name = &first;
                return true;
            }
        }
    } else if (parts == 2 && flags == GNode::kStartsWithThis && superObject_) {
        // this.name: a field of this instance unless the name is _super or _rootnode.
        const std::string& key = ident->child(1)->word;
        if (key != "_super" && key != "_rootnode") {
            place.ok = true;
            place.object = superObject_;
            place.name = &key;
            return true;
        }
    }
    // Index parts are evaluated before the walk starts.
    Value indexes[kInlineArgs];
    std::vector<Value> moreIndexes;
    auto indexOf = [&](std::size_t i) -> const Value& {
        return i < kInlineArgs ? indexes[i] : moreIndexes[i - kInlineArgs];
    };
    if (parts > kInlineArgs) moreIndexes.resize(parts - kInlineArgs);
    for (std::size_t i = 1; (flags & GNode::kHasIndex) && i < parts; ++i) {
        const GNode* part = ident->child(i);
        if (part->gtype == T::Index) (i < kInlineArgs ? indexes[i] : moreIndexes[i - kInlineArgs]) = getValue(part->child(0));
    }
    auto nameOf = [&](std::size_t i) -> const std::string* {
        const GNode* part = ident->child(i);
        return part->gtype == T::VarID ? &part->word : nullptr;
    };
    Value container;
    std::size_t start = 0;
    bool inFrame = false;
    if (flags & GNode::kStartsWithThis) {
        container = self();
        start = 1;
    } else if (flags & GNode::kStartsWithSuper) {
        container = self();
    } else if (frame_ && ident->slot >= 0 && !frame_->slots[ident->slot].isNullish()) {
        inFrame = true;
    } else if (backingHas(first) || !backingGet(first).isNullish()) {
        container = super_;
    } else if (root_->method(first)) {
        container = self();
    } else if (apiGet(first).toBoolean()) {
        container = api_;
    } else if (Value cls; qualifiedPrefix(ident, parts - 1 > 0 ? parts - 1 : 1, cls, start)) {
        container = cls;
    } else if (Script::vm && Script::vm->backingGet(first).toBoolean()) {
        container = Script::vm->self();
    } else {
        if (!frame_ || ident->slot < 0) return false;
        inFrame = true;
    }
    if (inFrame) {
        if (parts == 1) {
            place.ok = true;
            place.slot = ident->slot;
            return true;
        }
        container = frame_->slots[ident->slot];
        start = 1;
    }
    if (start >= parts) {
        // "this" alone: no place to store into.
        return false;
    }
    for (std::size_t i = start; i + 1 < parts; ++i) {
        if (!container.toBoolean()) break;
        container = propOf(container, nameOf(i), indexOf(i));
    }
    if (container.isNullish()) return false;
    place.ok = true;
    place.container = std::move(container);
    place.name = nameOf(parts - 1);
    if (!place.name) place.index = indexOf(parts - 1);
    return true;
}

Value DY::readPlace(const Place& place) const {
    if (place.slot >= 0) return frame_->slots[place.slot];
    if (place.object) {
        const Value* v = place.object->props().find(*place.name);
        return v ? *v : Value();
    }
    return propOf(place.container, place.name, place.index);
}

void DY::writePlace(const Place& place, Value value) {
    if (place.slot >= 0) {
        frame_->slots[place.slot] = std::move(value);
        return;
    }
    if (!place.container.isPrimitive() && place.container.identity() == apiObject_) ++GenTree::apiVersion;
    if (place.object) {
        if (Value* v = place.object->props().find(*place.name))
            *v = std::move(value);
        else
            place.object->set(*place.name, std::move(value));
        return;
    }
    setPropOf(place.container, place.name, place.index, std::move(value));
}

Value DY::readPath(const GNode* ident) {
    Place place;
    if (!resolvePlace(ident, place)) {
        if (ident->childs.size() == 1 && ident->child(0)->word == "this") return self();
        return Value();
    }
    Value v = readPlace(place);
    if (!v.isNullish()) return v;
    if (place.object && root_->method(*place.name)) return methodFunction(*place.name);
    if (DY* other = asDY(place.container); other && place.name && other->root_->method(*place.name))
        return other->methodFunction(*place.name);
    return Value();
}

void DY::setLocal(const GNode* decl, Value value) {
    if (frame_ && decl->slot >= 0) {
        frame_->slots[decl->slot] = std::move(value);
        return;
    }
    setProperty(decl->word, value);
}

void DY::evalArgs(const GNode* call, std::size_t exps, Args& args) {
    if (call->childs.size() <= exps) return;
    for (const auto& e : call->child(exps)->childs) args.push(getValue(e.get()));
}

Value DY::callNode(const GNode* node) {
    const GNode* callee = node->child(0);
    step();
    if (callee->childs.size() == 1) {
        const std::string& n = callee->child(0)->word;
        Args args;
        evalArgs(node, 1, args);
        if (callee->pathFlags & GNode::kIsTrace) {
            Log::debug(joinArgs(args.span()));
            return Value();
        }
        if (node->cachedClass != root_.get() || node->cachedVersion != root_->version) {
            node->cachedClass = root_.get();
            node->cachedVersion = root_->version;
            node->cachedMethod = root_->method(n);
        }
        if (const GNode* fn = node->cachedMethod; fn && superObject_ && !superObject_->props().contains(n)) {
            // The common case first: a method of this class and no function
            // of that name on the backing object or in the API.
            if (node->cachedApi != apiObject_ || node->cachedApiVersion != GenTree::apiVersion) {
                node->cachedApi = apiObject_;
                node->cachedApiVersion = GenTree::apiVersion;
                node->cachedApiFunction = apiGet(n).isFunction();
            }
            if (!node->cachedApiFunction) return invoke(fn, n, args.span());
        }
        Value own = backingGet(n);
        if (own.isFunction()) return own.call(args.span());
        Value entry = apiGet(n);
        if (entry.isFunction()) return entry.call(args.span());
        if (root_->method(n) || !Script::vm) return call(n, args.span());
        if (Script::vm->root_->method(n)) return Script::vm->call(n, args.span());
        if (!entry.isNullish()) throw pf::ScriptError(api_.toString() + "不存在" + n + "方法");
        for (const auto& [key, value] : *apiObject_) {
            if (value.isHost() && value.asHost()->hasProperty(n)) return value.asHost()->callMethod(n, args.span());
            if (value.isObject() && value.get(std::string_view(n)).isFunction())
                return value.get(std::string_view(n)).call(args.span());
        }
        Log::debug("类和全局都不存在该脚本方法=" + n + ",是否缺少imoprt?");
        return Value();
    }
    // A dotted call: the base, then the walk to the last part.
    const std::size_t parts = callee->childs.size();
    std::vector<Value> indexes(parts);
    for (std::size_t i = 1; i < parts; ++i)
        if (callee->child(i)->gtype == T::Index) indexes[i] = getValue(callee->child(i)->child(0));
    Args args;
    evalArgs(node, 1, args);
    const std::string& first = callee->child(0)->word;
    Value base;
    std::size_t start = 0;
    if (first == "this") {
        base = self();
        start = 1;
    } else if (frame_ && callee->slot >= 0 && !frame_->slots[callee->slot].isNullish()) {
        base = frame_->slots[callee->slot];
        start = 1;
    } else if (Value field = first == "_super" ? super_ : backingGet(first); !field.isNullish()) {
        base = field;
        start = 1;
    } else if (Value entry = apiGet(first); !entry.isNullish()) {
        base = entry;
        start = 1;
    } else if (Value cls; qualifiedPrefix(callee, parts - 1, cls, start)) {
        base = cls;
    } else if (Script::vm && Script::vm->backingGet(first).toBoolean()) {
        base = Script::vm->backingGet(first);
        start = 1;
    } else {
        throw pf::ScriptError("未定义方法=" + first);
    }
    for (std::size_t i = start; i + 1 < parts; ++i) {
        const GNode* part = callee->child(i);
        base = propOf(base, part->gtype == T::VarID ? &part->word : nullptr, indexes[i]);
    }
    const GNode* last = callee->child(parts - 1);
    std::string method = last->gtype == T::VarID ? last->word : indexes[parts - 1].toString();
    if (DY* other = asDY(base)) return other->call(method, args.span());
    return callValueMethod(base, method, args.span());
}

// ----- statements -----

Value DY::executeST(const GNode* node) {
    if (frame_ && node->hasToken) frame_->line = node->token.line;
    switch (node->gtype) {
        case T::Stms: {
            for (const auto& child : node->childs) {
                step();
                Value r = executeST(child.get());
                if (isret) return r;
                if (jumpstates.back() != 0) return Value();
            }
            return Value();
        }
        case T::AssignStm: {
            const GNode* target = node->child(0);
            Place place;
            if (target->gtype == T::VarDecl) {
                Value v = getValue(node->child(1));
                if (node->op != kAssign) {
                    Value old = frame_ && target->slot >= 0 ? frame_->slots[target->slot] : getProperty(target->word);
                    v = arith(node->op, old, v);
                }
                setLocal(target, std::move(v));
                return Value();
            }
            if (!resolvePlace(target, place)) throw pf::ScriptError("左值取值失败=" + target->toString());
            Value v = getValue(node->child(1));
            if (node->op != kAssign) v = arith(node->op, readPlace(place), v);
            writePlace(place, std::move(v));
            return Value();
        }
        case T::VarDecl: setLocal(node, Value(0)); return Value();
        case T::FunCall: callNode(node); return Value();
        case T::INCREMENT: return increment(node, false);
        case T::PREINCREMENT: return increment(node, true);
        case T::IfElseStm:
            for (const auto& branch : node->childs) {
                if (branch->gtype == T::ELSEIF) {
                    if (condition(branch->child(0))) return executeST(branch->child(1));
                } else {
                    return executeST(branch.get());
                }
            }
            return Value();
        case T::SWITCH: return switchStm(node);
        case T::WhileStm:
        case T::ForStm: return loop(node);
        case T::ForInStm: return forIn(node, false);
        case T::ForEACHStm: return forIn(node, true);
        case T::ReturnStm: {
            Value v = node->childs.empty() ? Value() : getValue(node->child(0));
            isret = true;
            return v;
        }
        case T::BREAK: jumpstates.back() = 1; return Value();
        case T::CONTINUE: jumpstates.back() = 2; return Value();
        case T::importStm: {
            const std::string& full = node->word;
            api_.set(std::string_view(full.substr(full.rfind('.') == std::string::npos ? 0 : full.rfind('.') + 1)), Script::getDef(full));
            ++GenTree::apiVersion;
            return Value();
        }
        case T::TRY: return tryStm(node);
        default: return Value();
    }
}

Value DY::loop(const GNode* node) {
    const bool counted = node->gtype == T::ForStm;
    if (counted) executeST(node->child(0));
    const GNode* cond = node->child(counted ? 1 : 0);
    const GNode* body = node->child(counted ? 3 : 1);
    pushstate();
    struct Pop {
        DY& d;
        std::size_t depth;
        ~Pop() { d.jumpstates.resize(depth - 1); }
    } pop{*this, jumpstates.size()};
    while (condition(cond)) {
        step();
        Value r = executeST(body);
        if (isret) return r;
        if (jumpstates.back() == 1) break;
        jumpstates.back() = 0;
        if (counted) executeST(node->child(2));
    }
    return Value();
}

Value DY::forIn(const GNode* node, bool values) {
    Value collection = getValue(node->child(1));
    std::vector<Value> items;
    if (auto a = collection.asArray()) {
        for (std::size_t i = 0; i < a->length(); ++i)
            items.push_back(values ? a->get(i) : Value(std::to_string(i)));
        for (const auto& [k, v] : a->named()) items.push_back(values ? v : Value(k));
    } else if (auto o = collection.asObject()) {
        for (const auto& [k, v] : *o) items.push_back(values ? v : Value(k));
    } else if (collection.isDictionary()) {
        throw pf::ScriptError("不支持枚举=" + collection.toString());
    } else if (asDY(collection)) {
        throw pf::ScriptError("不支持枚举=" + collection.toString());
    }
    pushstate();
    struct Pop {
        DY& d;
        std::size_t depth;
        ~Pop() { d.jumpstates.resize(depth - 1); }
    } pop{*this, jumpstates.size()};
    for (Value& item : items) {
        step();
        setLocal(node->child(0), std::move(item));
        Value r = executeST(node->child(2));
        if (isret) return r;
        if (jumpstates.back() == 1) break;
        jumpstates.back() = 0;
    }
    return Value();
}

Value DY::switchStm(const GNode* node) {
    Value subject = getValue(node->child(0));
    bool running = false;
    for (std::size_t c = 1; c < node->childs.size(); ++c) {
        const GNode* clause = node->child(c);
        std::size_t first = 0;
        if (clause->gtype == T::CASE) {
            first = 1;
            if (!running) running = looseEquals(getValue(clause->child(0)), subject);
        } else {
            running = true;
        }
        if (!running) continue;
        for (std::size_t s = first; s < clause->childs.size(); ++s) {
            const GNode* st = clause->child(s);
            if (st->gtype == T::BREAK) return Value();
            step();
            Value r = executeST(st);
            if (isret) return r;
        }
    }
    return Value();
}

Value DY::tryStm(const GNode* node) {
    Value result;
    std::exception_ptr pending;
    try {
        result = executeST(node->child(0));
    } catch (const ScriptLimitError&) {
        throw;
    } catch (const std::exception& e) {
        const GNode* handler = node->child(1);
        setLocal(handler->child(0), Value(std::string(e.what())));
        try {
            result = executeST(handler->child(1));
        } catch (const ScriptLimitError&) {
            throw;
        } catch (const std::exception&) {
            pending = std::current_exception();
        }
    }
    if (node->childs.size() > 2) {
        // The finally block runs whole, whatever ended the blocks before it.
        const bool returned = isret;
        const int jump = jumpstates.back();
        isret = false;
        jumpstates.back() = 0;
        Value r = executeST(node->child(2));
        if (isret) return r;
        isret = returned;
        if (jumpstates.back() == 0) jumpstates.back() = jump;
    }
    if (pending) std::rethrow_exception(pending);
    return result;
}

// ----- expressions -----

// A constant or a local read in place, without a copy; anything else is
// evaluated into `scratch`.
const Value& DY::operand(const GNode* node, Value& scratch) {
    if (node->gtype == T::ConstID && node->hasToken) return node->token.value;
    if (node->gtype == T::IDENT && frame_ && node->slot >= 0 && node->childs.size() == 1) {
        const Value& local = frame_->slots[node->slot];
        if (!local.isNullish()) return local;
    }
    scratch = getValue(node);
    return scratch;
}

// Whether evaluating the node can change a local (so a left operand read in
// place could change under it).
static bool readsOnly(const GNode* node) {
    return node->gtype == T::ConstID || (node->gtype == T::IDENT && node->pathFlags == 0 && node->childs.size() == 1);
}

// Applies `f` to the two operands of a binary node, left first, reading
// them in place where that cannot change what the left one sees.
template <class F>
auto DY::onOperands(const GNode* node, F&& f) {
    Value sa, sb;
    if (readsOnly(node->child(1))) {
        const Value& a = operand(node->child(0), sa);
        return f(a, operand(node->child(1), sb));
    }
    sa = getValue(node->child(0));
    return f(sa, operand(node->child(1), sb));
}

bool DY::condition(const GNode* node) {
    if (node->gtype == T::COP && node->op != kAs)
        return onOperands(node, [op = node->op](const Value& a, const Value& b) { return test(op, a, b); });
    if (node->gtype == T::LOPNot) return !condition(node->child(0));
    if (node->gtype == T::LOP) {
        bool left = condition(node->child(0));
        return node->op == kLogOr ? (left || condition(node->child(1))) : (left && condition(node->child(1)));
    }
    return getValue(node).toBoolean();
}

Value DY::getValue(const GNode* node) {
    switch (node->gtype) {
        case T::ConstID: return node->hasToken ? node->token.value : node->value();
        case T::IDENT:
            return node->childs.size() == 1 && !(node->pathFlags & GNode::kStartsWithThis) ? readName(node)
                                                                                           : readPath(node);
        case T::VarID: return Value(node->word);
        case T::MOP:
            return onOperands(node, [op = node->op](const Value& a, const Value& b) { return arith(op, a, b); });
        case T::COP: {
            if (node->op != kAs) return Value(condition(node));
            Value a = getValue(node->child(0));
            Value b = getValue(node->child(1));
            return compare(node->op, a, b);
        }
        case T::LOP: {
            bool left = condition(node->child(0));
            if (node->op == kLogOr) return left ? Value(true) : getValue(node->child(1));
            return left ? getValue(node->child(1)) : Value(false);
        }
        case T::LOPNot: return Value(!condition(node->child(0)));
        case T::Nagtive: {
            Value v = getValue(node->child(0));
            if (v.isInt() && v.toInt32() != 0 && v.toInt32() != INT32_MIN) return Value(-v.toInt32());
            return Value(-v.toNumber());
        }
        case T::INCREMENT: return increment(node, false);
        case T::PREINCREMENT: return increment(node, true);
        case T::newArray: {
            std::vector<Value> items;
            if (!node->childs.empty())
                for (const auto& e : node->child(0)->childs) items.push_back(getValue(e.get()));
            return Value::array(std::move(items));
        }
        case T::newObject: {
            Value o = Value::object();
            for (std::size_t i = 0; i + 1 < node->childs.size(); i += 2)
                o.set(std::string_view(node->child(i)->word), getValue(node->child(i + 1)));
            return o;
        }
        case T::newClass: return newClass(node);
        case T::FunCall: return callNode(node);
        default: throw pf::ScriptError("解析出错=未知的语句");
    }
}

Value DY::increment(const GNode* node, bool prefix) {
    const GNode* target = node->child(0);
    if (target->gtype != T::IDENT) return Value(0);
    Place place;
    if (!resolvePlace(target, place)) return Value(0);
    Value old = readPlace(place);
    Value next = arith(node->op == kSub ? kSub : kAdd, old, Value(1));
    writePlace(place, next);
    return prefix ? Value(next.toNumber()) : (old.isInt() ? old : Value(old.toNumber()));
}

Value DY::newClass(const GNode* node) {
    const std::string& full = node->child(0)->word;
    std::string last = full.substr(full.rfind('.') == std::string::npos ? 0 : full.rfind('.') + 1);
    Value cls = apiGet(last);
    if (cls.isNullish()) cls = Script::getDef(full);
    Args args;
    evalArgs(node, 1, args);
    if (auto hostClass = cls.asHost<ClassValue>()) {
        if (args.count > kMaxConstructorArgs)
            throw pf::ScriptError("解析出错=未知的语句" + cls.toString() + ">" + joinArgs(args.span()));
        return hostClass->construct(args.span());
    }
    if (GenTree::hasScript(full)) {
        std::shared_ptr<DY> made = DY::make(full, args.span());
        Log::debug("成功创建脚本类=" + full + "的实例");
        return Value(std::static_pointer_cast<pf::Host>(made));
    }
    Log::debug("脚本类=" + full + "尚未定义");
    return Value::null();
}

}  // namespace parser
