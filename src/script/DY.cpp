// Script instances: construction, the host face, name resolution, calls, and
// the interpreter: each tree is turned once into specialised operations over
// parser::Val, which then run the method.
#include "script/DY.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <type_traits>
#include <typeinfo>

#include "core/tools/ClassValue.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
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
    // The order and the values carry meaning. testVal and countLoop take the six comparisons as
    // the range kEq to kGe, so "as", "is" and "in" must stay outside it. Counting starts at 1
    // because 0 stands for "no operator" in AssignLocal::fusedOp and for "read the operator at run
    // time" in CountLoop::loop.
    kAdd = 1, kSub, kMul, kDiv, kMod, kAnd, kOr, kShl, kShr, kEq, kNe, kLt, kGt, kLe, kGe, kAs, kIs, kIn,
    kLogAnd, kLogOr, kAssign
};

// Steps between two readings of the clock for the time bound.
constexpr std::int64_t kStepsPerClockCheck = 4096;

// One budget shared by nested entries: the outermost ScriptEntry fills it, and entries opened
// inside that one draw on what is left. A script that calls a host function which calls back into
// a script therefore gets no fresh allowance.
struct Budget {
    // Entries open at the moment. The other fields are refilled when this goes from 0 to 1, so
    // their values mean something while it is above 0.
    int nesting = 0;
    // Counts down from the limit; below zero the run has used its allowance.
    std::int64_t steps = 0;
    // The step count at which the clock is read next.
    std::int64_t checkAt = 0;
    // Bytes left to grow by.
    std::int64_t bytes = 0;
    // The time the entry must end by (ScriptHost::nowMillis), 0 for none.
    double deadline = 0;
    // Methods running at the moment across instances, raised and lowered by DY::invoke.
    int depth = 0;
    // A stack address taken in the outermost entry. DY::invoke measures how far the native stack
    // has grown from here, and skips that check while this is null.
    const char* stackBase = nullptr;
    // A copy of the host's limit, so DY::invoke can test it without asking ScriptHost at each
    // call.
    int callDepthLimit = 0;
};
// On a cache line of its own: it is written at every step.
alignas(64) Budget budget;

// The slow half of step(): it runs when the count falls below checkAt, decides whether the run may
// go on, and sets the next reading. Kept out of line so that the test in step() stays small where
// it is inlined.
[[gnu::noinline]] void checkpoint() {
    // The count stays negative after this throw and checkAt does not go below zero, so a later
    // step in the same outermost entry lands here again. Code that swallows the exception does not
    // give the run new steps.
    if (budget.steps < 0) throw ScriptLimitError("脚本运行超出步数上限");
    // The clock is read here and not at each step, so a run can pass its deadline by up to
    // kStepsPerClockCheck steps before it is stopped. A deadline of 0 skips the reading.
    if (budget.deadline > 0 && ScriptHost::instance().nowMillis() > budget.deadline)
        throw ScriptLimitError("脚本运行超出时间上限");
    // With a limit of 10000 the first reading is due below 5904. At 5903 the next is set to 1807,
    // at 1806 it becomes 0, and from then on the test in step() waits for the count to reach -1,
    // which is the step limit itself.
    budget.checkAt = budget.steps > kStepsPerClockCheck ? budget.steps - kStepsPerClockCheck : 0;
}

// One decrement and one comparison cover both bounds, because checkAt is at least 0: running out
// of steps also falls below it. Statements, calls and loop turns go through here, so an empty
// endless loop is stopped as well.
inline void step() {
    if (--budget.steps < budget.checkAt) checkpoint();
}

// What a run grows by: texts by their new units, arrays by their elements,
// objects and instances by their entries.
void charge(std::int64_t bytes) {
    // Zero and negative amounts are ignored, so shrinking an array gives nothing back. The
    // subtraction sits behind that test and happens before the comparison: with 100 bytes left, a
    // first charge of 64 leaves 36, and a second leaves -28 and throws.
    if (bytes > 0 && (budget.bytes -= bytes) < 0) throw ScriptLimitError("脚本运行超出内存上限");
}
// A flat estimate for one entry, used for the body of a new array or object too: an object literal
// with two keys is charged 64 * 3 = 192 bytes.
constexpr std::int64_t kEntryBytes = 64;

// The address of a local tells how deep the native stack is. It is used for subtraction and must
// not be read through, since the local is gone on return.
const char* stackHere() {
    char here = 0;
    const char* p = &here;
    return p;
}

// Names a script class may not declare as fields; makeWith refuses the class when it finds one.
// "_super" is absent on purpose of the rule: a field of that name is allowed there and replaces
// the backing object through setProperty.
bool isReserved(std::string_view name) {
    return name == "call" || name == "executeST" || name == "getValue" || name == "pushstate" ||
           name == "popstate" || name == "toString" || name == "_rootnode";
}

// The instance a value holds, without taking a reference: the exact type is
// tested first, which costs a load where a cast walks the hierarchy.
DY* asDY(const Value& v) {
    // Null is the answer for anything that is not a script instance, so callers use the result as
    // the test and the pointer at once. The pointer holds no reference: it is good while the value
    // it came from is.
    pf::Host* host = v.hostPtr();
    if (!host) return nullptr;
    if (typeid(*host) == typeid(DY)) return static_cast<DY*>(host);
    return dynamic_cast<DY*>(host);
}

// The test behind "+": a text or a non-primitive on either side makes it a join, while null,
// undefined and Booleans count as numbers.
bool joinsAsText(const Value& v) { return v.isString() || !v.isPrimitive(); }

// The cases go from narrow to wide, and their order decides the result. Two ints are summed in 64
// bits, so 2147483647 + 1 gives 2147483648 and does not wrap. The text test comes after the number
// tests, so 1 + 2 is 3 but "1" + 2 is "12".
Value add(const Value& a, const Value& b) {
    if (a.isInt() && b.isInt()) return Value(static_cast<std::int64_t>(a.toInt32()) + b.toInt32());
    if (a.isNumber() && b.isNumber()) return Value(a.toNumber() + b.toNumber());
    if (joinsAsText(a) || joinsAsText(b)) return Value(a.toString() + b.toString());
    return Value(a.toNumber() + b.toNumber());
}

// The operator rules on boxed values. Increment::eval uses them directly, and arithSlow sends here
// the operand pairs it has no unboxed case for, such as "7" - 2, which converts both sides and
// gives 5.
Value arith(int op, const Value& a, const Value& b) {
    switch (op) {
        case kAdd: return add(a, b);
        case kSub:
            if (a.isInt() && b.isInt()) return Value(static_cast<std::int64_t>(a.toInt32()) - b.toInt32());
            return Value(a.toNumber() - b.toNumber());
        case kMul:
            // The product of two 32-bit ints fits in 64 bits (the largest is 2 to the power 62),
            // so nothing is lost before the value is stored.
            if (a.isInt() && b.isInt()) return Value(static_cast<std::int64_t>(a.toInt32()) * b.toInt32());
            return Value(a.toNumber() * b.toNumber());
        // Division is done on doubles even for two ints: 7 / 2 is 3.5, and a zero divisor gives an
        // infinity or NaN, not an exception.
        case kDiv: return Value(a.toNumber() / b.toNumber());
        // fmod keeps the sign of the left operand, so -7 % 3 is -1, and a zero divisor gives NaN.
        case kMod: return Value(std::fmod(a.toNumber(), b.toNumber()));
        case kAnd: return Value(a.toInt32() & b.toInt32());
        case kOr: return Value(a.toInt32() | b.toInt32());
        // The shift is made on the unsigned form, where moving bits past the top is well defined,
        // and the count is cut to 0..31 because a shift by 32 or more is undefined in C++. 1 << 33
        // therefore gives 2.
        case kShl: return Value(static_cast<std::int32_t>(a.toUint32() << (b.toUint32() & 31u)));
        // The left operand stays signed, so the sign is carried along: -8 >> 1 is -4.
        case kShr: return Value(a.toInt32() >> (b.toUint32() & 31u));
        default: throw pf::ScriptError("解析出错=未知的语句");
    }
}

// A right operand that is no class value answers false instead of failing, so "x is 5" is false
// and "x as 5" gives null.
bool isInstanceOf(const Value& v, const Value& cls) {
    auto c = cls.asHost<ClassValue>();
    return c && c->isInstance(v);
}

// Two texts compare by their units, anything else as numbers (false with NaN).
template <class T>
bool ordered(int op, const T& x, const T& y) {
    // The last case stands for kGe, so callers must pass one of the four ordering codes; test()
    // does.
    switch (op) {
        case kLt: return x < y;
        case kGt: return x > y;
        case kLe: return x <= y;
        default: return x >= y;
    }
}

// Every comparison but "as" gives a Boolean.
bool test(int op, const Value& a, const Value& b) {
    // The boxed form of the comparisons, reached from testSlow. An operator code outside the
    // listed ones throws, "as" included: that one yields a value and is handled in compare.
    switch (op) {
        case kEq: return looseEquals(a, b);
        case kNe: return !looseEquals(a, b);
        case kLt:
        case kGt:
        case kLe:
        case kGe:
            // Two texts go by their units, so "10" < "9" is true; with a number on one side both
            // are converted, and "10" < 9 is false.
            if (a.isString() && b.isString()) return ordered(op, *a.asText(), *b.asText());
            return ordered(op, a.toNumber(), b.toNumber());
        case kIs: return isInstanceOf(a, b);
        // The right operand is the container and the left one the key. A null or undefined
        // container holds nothing, so the answer is false and not an error.
        case kIn: return !b.isNullish() && b.has(a);
        default: throw pf::ScriptError("解析出错=未知的语句");
    }
}

// "as" hands back the left operand itself when it is an instance of the class and null when it is
// not; the other operators give a Boolean.
Value compare(int op, const Value& a, const Value& b) {
    if (op == kAs) return isInstanceOf(a, b) ? a : Value::null();
    return Value(test(op, a, b));
}

// Reads a property of any value by a name or an index.
Value propOf(const Value& c, const std::string* name, const Value& index) {
    // Callers pass either a name, for a dotted part, or a null name with the computed index. The
    // name form is tried first, and then the index is not looked at.
    if (name) {
        // Texts and arrays answer "length" here, before the general property lookup, which other
        // values use for a field of that name.
        if (*name == "length" && (c.isString() || c.isArray())) return builtinLength(c);
        if (c.isHost()) return c.asHost()->getProperty(*name);
        return c.get(std::string_view(*name));
    }
    // Indexing a text gives a character through the built-in; other values use the index as a key.
    if (c.isString()) return builtinCharAt(c, index);
    return c.get(index);
}

void setPropOf(const Value& c, const std::string* name, const Value& index, Value v) {
    // A store into a primitive is an error that names the property, since there is nothing that
    // could keep the value. The index is turned into text for the message when there is no name.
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
    // Counts the leading plain names, at most maxParts of them. An index part ends a class name,
    // since com["x"] cannot be part of one.
    std::size_t names = 0;
    while (names < maxParts && ident->child(names)->gtype == GNodeType::VarID) ++names;
    // For com.x.Config.f with maxParts 3 this asks for "com.x.Config", then "com.x", then "com".
    // When the first is found, start becomes 3 and the caller goes on at f.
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
    // On failure cls and start are left as they came. Callers try further sources afterwards with
    // the same start, so it must not be changed here.
    return false;
}

}  // namespace

namespace {

// The text join of "+": one new text holding both operands' text forms.
void appendText(std::string& out, const Val& v) {
    // A text is appended straight from its storage; other values are first turned into their text
    // form.
    if (v.isString())
        out += *v.held().asText();
    else
        out += v.toString();
}

// Zero for anything but a text, so a number joined to a text counts as new units in joinTexts.
std::size_t textSize(const Val& v) { return v.isString() ? v.held().asText()->size() : 0; }

// Charges what the result adds beyond its longer text operand: "abc" + "de" makes 5 units and is
// charged 2. A loop that builds a text piece by piece thus pays for its growth and not for the
// whole text at each turn.
Val joinTexts(const Val& a, const Val& b) {
    std::string out;
    appendText(out, a);
    appendText(out, b);
    charge(static_cast<std::int64_t>(out.size()) - static_cast<std::int64_t>(std::max(textSize(a), textSize(b))));
    return Val(Value(std::move(out)));
}

// The arithmetic and bit operators; numbers stay unboxed, anything else
// takes the pf::Value rules.
[[gnu::noinline]] Val arithSlow(int op, const Val& a, const Val& b) {
    // Cases run from cheapest to most general: two ints, two numbers, a join, then the boxed
    // rules. An operator a case does not know leaves its switch and reaches the last line, as the
    // bit operators do for two doubles, where arith converts them to 32-bit ints.
    if (a.isInt() && b.isInt()) {
        // Widened first, so sums, differences and products are exact before Val::integer receives
        // them.
        const std::int64_t x = a.intValue(), y = b.intValue();
        switch (op) {
            case kAdd: return Val::integer(x + y);
            case kSub: return Val::integer(x - y);
            case kMul: return Val::integer(x * y);
            // The quotient of two ints is made as a double, as in arith, so 1 / 2 is 0.5.
            case kDiv: return Val(static_cast<double>(x) / static_cast<double>(y));
            case kMod: return Val(std::fmod(static_cast<double>(x), static_cast<double>(y)));
            case kAnd: return Val(static_cast<std::int32_t>(x & y));
            case kOr: return Val(static_cast<std::int32_t>(x | y));
            case kShl:
                return Val(static_cast<std::int32_t>(static_cast<std::uint32_t>(x) << (static_cast<std::uint32_t>(y) & 31u)));
            case kShr: return Val(static_cast<std::int32_t>(x) >> (static_cast<std::uint32_t>(y) & 31u));
            default: break;
        }
    } else if (a.isNumber() && b.isNumber()) {
        const double x = a.toNumber(), y = b.toNumber();
        switch (op) {
            case kAdd: return Val(x + y);
            case kSub: return Val(x - y);
            case kMul: return Val(x * y);
            case kDiv: return Val(x / y);
            case kMod: return Val(std::fmod(x, y));
            default: break;
        }
    } else if (op == kAdd && (a.isRef() || b.isRef())) {
        // With "+" one reference operand is enough for a join. Pairs without one, such as true +
        // 1, go on to the boxed rules and add as numbers.
        return joinTexts(a, b);
    }
    return Val(arith(op, a.value(), b.value()));
}

// The inlined front of the arithmetic: "+" and "-" on numbers are settled here, and other
// operators or operands take the call to arithSlow. Both ways must give the same result, so a
// change to these two operators belongs in both places.
[[gnu::always_inline]] inline Val arithVal(int op, const Val& a, const Val& b) {
    if (op == kAdd || op == kSub) {
        if (a.isInt() && b.isInt()) {
            const std::int64_t x = a.intValue(), y = b.intValue();
            return Val::integer(op == kAdd ? x + y : x - y);
        }
        if (a.isNumber() && b.isNumber()) {
            const double x = a.asDouble(), y = b.asDouble();
            return Val(op == kAdd ? x + y : x - y);
        }
    }
    return arithSlow(op, a, b);
}

// The comparisons but "as"; numbers compare unboxed.
[[gnu::noinline]] bool testSlow(int op, const Val& a, const Val& b) {
    // Two numbers under "is" or "in" enter this block too, match no case and go on to test().
    if (a.isNumber() && b.isNumber()) {
        const double x = a.asDouble(), y = b.asDouble();
        switch (op) {
            case kEq: return x == y;
            case kNe: return !(x == y);
            case kLt: return x < y;
            case kGt: return x > y;
            case kLe: return x <= y;
            case kGe: return x >= y;
            default: break;
        }
    }
    return test(op, a.value(), b.value());
}

// The caller must pass a code from kEq to kGe, since the last case is taken as >=. With NaN on
// either side != is true and the other five are false, as C++ doubles give it.
template <class T>
[[gnu::always_inline]] inline bool compareAs(int op, T x, T y) {
    switch (op) {
        case kEq: return x == y;
        case kNe: return x != y;
        case kLt: return x < y;
        case kGt: return x > y;
        case kLe: return x <= y;
        default: return x >= y;
    }
}

[[gnu::always_inline]] inline bool compareInts(int op, std::int32_t x, std::int32_t y) { return compareAs(op, x, y); }

// Numbers of either kind compare here: a bound handed in by the host is a
// Number even when it is integral.
[[gnu::always_inline]] inline bool testVal(int op, const Val& a, const Val& b) {
    // Relies on the order of the enum: kEq to kGe are neighbours. Codes outside the range, and
    // operands that are not both numbers, go to testSlow.
    if (op >= kEq && op <= kGe) {
        if (a.isInt() && b.isInt()) return compareInts(op, a.intValue(), b.intValue());
        if (a.isNumber() && b.isNumber()) return compareAs(op, a.asDouble(), b.asDouble());
    }
    return testSlow(op, a, b);
}

// The arguments as they appear in trace lines and error texts, for example 1,a for the number 1
// and the text a. An empty list gives an empty text.
std::string joinArgs(std::span<const Val> args) {
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ',';
        out += args[i].toString();
    }
    return out;
}

// A short list built in place: on the native stack up to kInlineArgs
// entries, only the entries asked for constructed.
template <class V>
class InlineList {
public:
    // Up to kInlineArgs entries live in buf_, which is raw storage, so exactly n of them are
    // constructed by hand; a longer list is allocated with its entries already made. Six arguments
    // stay on the stack and seven allocate.
    [[gnu::always_inline]] explicit InlineList(std::size_t n) : n_(n) {
        if (n > kInlineArgs) {
            heap_ = std::make_unique<V[]>(n);
            p_ = heap_.get();
        } else {
            p_ = reinterpret_cast<V*>(buf_);
            for (std::size_t i = 0; i < n; ++i) new (p_ + i) V();
        }
    }
    // Mirrors the constructor: entries in buf_ are destroyed by hand, n_ of them, while the heap
    // entries are left to the unique_ptr. Destroying both kinds here would end the heap entries
    // twice.
    [[gnu::always_inline]] ~InlineList() {
        if (!heap_)
            for (std::size_t i = 0; i < n_; ++i) p_[i].~V();
    }
    // Not copyable, because p_ may point into the object's own buffer and a copy would point into
    // the old one.
    InlineList(const InlineList&) = delete;
    InlineList& operator=(const InlineList&) = delete;
    V& operator[](std::size_t i) { return p_[i]; }
    const V& operator[](std::size_t i) const { return p_[i]; }
    std::size_t size() const { return n_; }
    std::span<const V> span() const { return {p_, n_}; }

private:
    // Bytes and not V objects, so a list of two entries pays for two constructions and not for
    // six.
    alignas(V) unsigned char buf_[sizeof(V) * kInlineArgs];
    std::unique_ptr<V[]> heap_;
    V* p_;
    std::size_t n_;
};

// Arguments as the host takes them.
struct HostArgs : InlineList<Value> {
    // Boxes the arguments one by one. The span taken from it is good while the object lives; calls
    // that write HostArgs(...).span() as an argument rely on the temporary lasting to the end of
    // that full expression.
    explicit HostArgs(std::span<const Val> args) : InlineList<Value>(args.size()) {
        for (std::size_t i = 0; i < args.size(); ++i) (*this)[i] = args[i].value();
    }
};

// A field's place in the backing object, remembered by a node: instances
// of one class lay their fields out alike, so the position is checked
// against the key and searched for only when it does not hold.
// Names are short: compared here, without a call into the C library. A
// text whose room holds 16 bytes (every short one) is read 8 bytes at a time,
// the bytes past its end masked off.
[[gnu::always_inline]] inline bool sameName(const std::string& a, const std::string& b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    // A capacity of at least 15 means 16 bytes of room with the terminator, so reading two blocks
    // of 8 stays inside the storage. The byte order matters because the masking below expects the
    // first characters in the low bytes of the word.
    if (std::endian::native == std::endian::little && n <= 16 && a.capacity() >= 15 && b.capacity() >= 15) {
        std::uint64_t x0, y0;
        std::memcpy(&x0, x, 8);
        std::memcpy(&y0, y, 8);
        if (n <= 8) {
            // The left shift pushes out the bytes past the end: for n = 3 it is by 40, which
            // leaves the three low bytes of the difference. Length 0 is answered before it, since
            // a shift by 64 is undefined.
            return n == 0 || ((x0 ^ y0) << (64 - 8 * n)) == 0;
        }
        if (x0 != y0) return false;
        std::uint64_t x1, y1;
        std::memcpy(&x1, x + 8, 8);
        std::memcpy(&y1, y + 8, 8);
        // The same masking on the second block. For n = 10 the shift is 128 - 80 = 48, which
        // leaves the two bytes that belong to the name; for n = 16 it is 0 and the whole block
        // counts.
        return ((x1 ^ y1) << (128 - 8 * n)) == 0;
    }
    // Longer names, texts with too little room and big-endian machines compare byte by byte.
    for (std::size_t i = 0; i < n; ++i)
        if (x[i] != y[i]) return false;
    return true;
}

// Whether the object has the key, scanned here while it keeps no index.
bool hasKey(const pf::Object& object, const std::string& key) {
    const auto& props = object.props();
    // Above kIndexFrom entries the lookup is left to the container; up to that number a plain scan
    // is made here.
    if (props.size() > pf::Object::Props::kIndexFrom) return props.contains(key);
    for (const auto& entry : props)
        if (sameName(entry.first, key)) return true;
    return false;
}

// The full search, which also refreshes the caller's remembered position. When the key is missing
// the position keeps its old value, which does no harm because findField compares the key before
// it uses one.
[[gnu::noinline]] Value* findFieldAnew(pf::Object& object, const std::string& key, std::size_t& position) {
    auto& props = object.props();
    Value* found = props.find(key);
    if (found) {
        const auto* first = &*props.begin();
        // Turns the found pointer back into an index: entries lie side by side, so the distance
        // from the first entry's value, divided by the entry size, is the position. A value three
        // entry sizes further on gives 3.
        position = static_cast<std::size_t>((reinterpret_cast<const char*>(found) -
                                             reinterpret_cast<const char*>(&first->second)) /
                                            static_cast<std::ptrdiff_t>(sizeof(*first)));
    }
    return found;
}

// The check of the remembered place stays inline; the search is a call.
[[gnu::always_inline]] inline Value* findField(pf::Object& object, const std::string& key, std::size_t& position) {
    // The remembered position is a hint. Another instance may have fewer fields, hence the size
    // test, or another order, hence the key test; a wrong hint costs a search and cannot return
    // another field's value.
    auto& props = object.props();
    if (position < props.size()) {
        auto& entry = *(props.begin() + static_cast<std::ptrdiff_t>(position));
        if (sameName(entry.first, key)) [[likely]]
            return &entry.second;
    }
    return findFieldAnew(object, key, position);
}

// What a host method made on a text or an array: the growth is charged.
void chargeCall(const Value& base, std::size_t lengthBefore, const Value& result) {
    // Compares the array's length with the one taken before the call, and counts the units by
    // which a returned text exceeds the base text. A call that lengthens an array by two is
    // charged two values; a text of 10 units made from one of 3 is charged 7. When the base is no
    // text the whole result counts.
    std::int64_t grown = 0;
    if (pf::Array* a = base.arrayPtr())
        grown += (static_cast<std::int64_t>(a->length()) - static_cast<std::int64_t>(lengthBefore)) *
                 static_cast<std::int64_t>(sizeof(Value));
    if (const auto s = result.asText()) {
        const std::size_t from = base.isString() ? base.asText()->size() : 0;
        if (s->size() > from) grown += static_cast<std::int64_t>(s->size() - from);
    }
    // May be negative when the array shrank; charge() ignores that.
    charge(grown);
}

}  // namespace

// The method wrappers alive, by their function's hash: a call through a
// field that holds one goes straight to the method. Entries leave with their
// instance. Never destroyed, so instances that outlive static destruction
// can still leave.
struct WrapperTarget {
    // A plain pointer: it stays good because ~DY takes the instance's entries out of the table
    // before the instance is gone.
    DY* owner;
    std::string name;
    // The method has exactly one parameter, so its wrapper passes one argument and logs failures;
    // callWrapper has to act the same way.
    bool oneArgument;
    // Kept for comparison, because the table is keyed by the hash alone and two functions may
    // share one.
    pf::Fn fn;
    // The method, while its class keeps this version.
    const GNode* method;
    // The class version at the time of registration. callWrapper uses the method pointer while
    // this matches and looks the method up by name otherwise.
    std::uint64_t version;
};
// Counts entries leaving, so a pointer to an entry kept since is still good
// while the count is the same.
std::uint64_t wrapperDepartures = 0;
std::unordered_map<std::size_t, WrapperTarget>& wrapperTargets() {
    static auto* targets = new std::unordered_map<std::size_t, WrapperTarget>();
    return *targets;
}
// Null means the function is not known as a method wrapper, or shares its hash with another one;
// the caller then uses the ordinary host call, which gives the same result by a longer way.
const WrapperTarget* wrapperTarget(const pf::Fn& fn) {
    auto& targets = wrapperTargets();
    if (targets.empty()) return nullptr;
    auto it = targets.find(fn.hash());
    return it != targets.end() && it->second.fn == fn ? &it->second : nullptr;
}

// ----- entries and limits -----

ScriptEntry::ScriptEntry() {
    // The outermost entry alone sets the limits. An inner one, for instance a wrapper called back
    // by the host during a run, raises the count and leaves the remaining steps, bytes and time as
    // they are.
    if (budget.nesting++ == 0) {
        const ScriptLimits& limits = ScriptHost::instance().limits();
        budget.steps = limits.steps;
        budget.checkAt = limits.steps > kStepsPerClockCheck ? limits.steps - kStepsPerClockCheck : 0;
        budget.bytes = limits.memoryBytes;
        // A time limit of 0 or less leaves the deadline at 0, which checkpoint() reads as no time
        // bound.
        budget.deadline = limits.callMillis > 0 ? ScriptHost::instance().nowMillis() + limits.callMillis : 0;
        budget.depth = 0;
        budget.stackBase = stackHere();
        budget.callDepthLimit = limits.callDepth;
    }
}

// Runs during unwinding as well, so a failed run does not leave the count raised. Without that the
// next outermost entry would be taken for an inner one and go on with a spent budget.
ScriptEntry::~ScriptEntry() { --budget.nesting; }

// Where a name path leads, in one of three forms: a slot of the running frame, a named field on a
// backing object, or a container with a name or an index. readPlace and writePlace test the forms
// in that order. A place is found once and may be both read and written, as "+=" and "++" do.
struct DY::Place {
    bool ok = false;
    int slot = -1;  // a local of the current frame
    // The backing object, when the place is a field on it: no reference copy.
    pf::Object* object = nullptr;
    // Holds a reference, so the container survives when the value being evaluated replaces the
    // variable it came from.
    Value container;
    // Points at a word in the syntax tree and is null when the last part is an index.
    const std::string* name = nullptr;
    Value index;
};

// ----- construction -----

DY::DY(ClassRef cls) : root_(std::move(cls)) {
    // A new instance begins with an empty plain object behind it; makeWith fills in the fields.
    // The two raw pointers are shortcuts into root_'s API and into super_, so superObject_ has to
    // be taken anew whenever super_ changes, as setSuper does, and is null while the backing value
    // is no plain object.
    _classname = root_->name;
    apiObject_ = root_->API.objectPtr();
    super_ = Value(std::make_shared<pf::Object>());
    superObject_ = super_.objectPtr();
}

DY::~DY() {
    // Takes this instance's wrappers out of the table so that no entry points at a dead instance.
    // Raising the departure count makes call sites drop the entry pointers they kept, which may be
    // the ones erased here.
    for (const auto& [name, fn] : wrappers_)
        if (const pf::Fn* f = fn.asFunction()) {
            wrapperTargets().erase(f->hash());
            ++wrapperDepartures;
        }
}

std::shared_ptr<DY> DY::make(const std::string& className, std::span<const Value> args) {
    InlineList<Val> vals(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) vals[i] = Val(args[i]);
    // Opened before the class lookup, so construction from the host is bounded. The entry inside
    // makeWith is then a nested one and shares its limits.
    ScriptEntry entry;
    // Looks among the classes already in Branch; a name that is not there is an error here, while
    // "new" inside a script also asks GenTree::hasScript and looks again.
    auto it = GenTree::Branch.find(className);
    if (it == GenTree::Branch.end()) throw pf::ScriptError("脚本类=" + className + "尚未定义");
    return makeWith(it->second, vals.span());
}

// Builds an instance in a fixed order: the class's API object is brought up to date, field names
// are checked, the fields get their starting values, and the constructor runs last, so it finds
// its fields set.
std::shared_ptr<DY> DY::makeWith(const ClassRef& parsed, std::span<const Val> args) {
    ScriptEntry entry;
    // The shared owner has to exist before initialisers or the constructor run, because "this" and
    // method wrappers are made from shared_from_this and weak_from_this.
    auto dy = std::make_shared<DY>(parsed);
    GenTree& cls = *dy->root_;
    const std::string& className = cls.name;
    // Charged ahead of the work: the instance itself plus one entry per declared field.
    charge(static_cast<std::int64_t>(sizeof(DY)) + kEntryBytes * static_cast<std::int64_t>(cls.fieldOrder.size()));
    // The default API goes into the class's API object; again only when the
    // defaults, the root or the object itself changed since.
    const void* root = Script::_root.identity();
    // Any of three changes triggers the refresh: a new version of the defaults, a write to this
    // class's API object since the last refresh, or another root. When none applies, construction
    // skips the copying, which is the usual case for a class made many times.
    if (cls.defaultsApplied != Script::defaultsVersion || cls.apiWritesSeen != cls.apiWrites || cls.rootApplied != root) {
        dy->root_->API.set("_root", Script::_root);
        for (const auto& [name, value] : Script::defaults) dy->root_->API.set(std::string_view(name), value);
        // Tells call sites and "new" expressions that what they remember of the API may be out of
        // date.
        ++GenTree::apiVersion;
        cls.defaultsApplied = Script::defaultsVersion;
        cls.apiWritesSeen = cls.apiWrites;
        cls.rootApplied = root;
    }
    // The position is kept on the class, so a name is checked once and fields declared later are
    // checked at the next construction. On a refused name it does not advance, so the class is
    // refused again next time.
    for (; cls.fieldsChecked < cls.fieldOrder.size(); ++cls.fieldsChecked)
        if (isReserved(cls.fieldOrder[cls.fieldsChecked]))
            throw pf::ScriptError(className + "不能声明字段=" + cls.fieldOrder[cls.fieldsChecked]);
    // These two names do not live on the backing object: setProperty treats them apart. The first
    // character is tested first because it rules out nearly every ordinary name at once.
    auto special = [](const std::string& field) {
        return field[0] == '_' && (field == std::string_view("_super") || field == std::string_view("_rootnode"));
    };
    // Fields may be added to a class after its first instance. A count that differs from
    // fieldOrder shows this and has the declarations and the template of defaults built anew.
    if (cls.fieldInits.size() != cls.fieldOrder.size()) {
        cls.fieldInits.clear();
        cls.fieldDefaults.reset();
        bool constant = true;
        for (const std::string& field : cls.fieldOrder) {
            const GNode* decl = cls.fields.at(field).get();
            cls.fieldInits.push_back(decl);
            // One special field or one initialiser that is not a literal makes the whole class go
            // the slow way. "var a = 1; var b;" qualifies for the template, "var a = []" does not,
            // since each instance needs an array of its own.
            constant = constant && !special(field) &&
                       (decl->gtype != T::AssignStm || decl->child(1)->gtype == T::ConstID);
        }
        if (constant) {
            pf::Object::Props defaults;
            defaults.reserve(cls.fieldInits.size());
            for (std::size_t i = 0; i < cls.fieldInits.size(); ++i) {
                const GNode* decl = cls.fieldInits[i];
                // A field without an initialiser starts as 0, not undefined, the same as a local
                // declared without a value.
                defaults.set(cls.fieldOrder[i], decl->gtype == T::AssignStm ? dy->getValue(decl->child(1)) : Value(0));
            }
            cls.fieldDefaults = std::move(defaults);
        }
    }
    // Copying the finished template replaces the evaluation of the initialisers. It also gives
    // instances the same field order, on which the remembered positions of findField depend for
    // their speed.
    if (cls.fieldDefaults && dy->superObject_) {
        // Constants only: the values every instance starts with, in their order.
        dy->superObject_->props() = *cls.fieldDefaults;
    } else {
        dy->superObject_->reserve(cls.fieldOrder.size());
        // By position: an initialiser that adds a field to the class ends the walk.
        for (std::size_t i = 0; i < cls.fieldInits.size(); ++i) {
            const GNode* decl = cls.fieldInits[i];
            // Evaluated one after another on the instance being built, so an initialiser can read
            // the fields before it: with "var a = 2; var b = a + 1" b becomes 3.
            Value v = decl->gtype == T::AssignStm ? dy->getValue(decl->child(1)) : Value(0);
            const std::string& field = cls.fieldOrder[i];
            // The pointer is tested for each field, because a "_super" field among the earlier
            // ones may have replaced the backing object with something that is no plain object.
            // From then on fields go through setProperty.
            if (dy->superObject_ && !special(field))
                dy->superObject_->set(field, std::move(v));
            else
                dy->setProperty(field, v);
        }
    }
    // The constructor's return value is dropped; an exception from it leaves makeWith and the
    // instance is released.
    if (const GNode* constructor = cls.constructor()) dy->invoke(constructor, className, args);
    return dy;
}

// Needs a shared owner; on an instance that has none shared_from_this throws.
Value DY::self() { return Value(std::static_pointer_cast<pf::Host>(shared_from_this())); }

// Exchanges the backing object and carries the present fields over to the new one, so the instance
// keeps its state. Fields held by a backing value that is no plain object are not copied.
void DY::setSuper(const Value& replacement) {
    Value next = replacement;
    // Null or undefined gives a fresh empty object, so "_super = null" keeps the fields and takes
    // away the old holder.
    if (next.isNullish()) next = Value::object();
    if (superObject_) {
        for (const auto& [key, value] : *superObject_) {
            if (next.isHost()) {
                // A host object may refuse a property. That is reported and not passed over, since
                // the field's value would be lost with the exchange.
                if (!next.asHost()->setProperty(key, value))
                    throw pf::ScriptError(_classname + ">SUPER " + next.toString() + ">不能设置属性=" + key);
            } else if (!next.isPrimitive()) {
                next.set(std::string_view(key), value);
            } else {
                throw pf::ScriptError(_classname + ">SUPER " + next.toString() + ">不能设置属性=" + key);
            }
        }
    }
    // The exchange comes after the whole copy, so when a field is refused the instance still
    // stands on its old backing object. The shortcut pointer must follow at once, because field
    // access goes through it.
    super_ = next;
    superObject_ = super_.objectPtr();
}

// Two counters for two readers: apiVersion makes remembered API lookups stale everywhere, and
// apiWrites makes the next construction of this class lay the defaults over its API object again.
// Code that stores into the API object has to call this.
void DY::noteApiWrite() {
    ++GenTree::apiVersion;
    ++root_->apiWrites;
}

// ----- host face -----

bool DY::hasProperty(std::string_view name) const {
    // Tells of the backing object's properties and the two special names. Methods of the class are
    // not included; a dotted read falls back to them in readPath.
    if (name == "_super" || name == "_rootnode") return true;
    return super_.has(name);
}

Value DY::getProperty(std::string_view name) const {
    if (name == "_super") return super_;
    if (name == "_rootnode") return Value(std::make_shared<ParsedClassValue>(root_));
    return super_.get(name);
}

// A false result means refused. "_rootnode" can be read and not replaced, a host backing object
// decides for itself, and on a plain one the field is set or added.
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

// The host's way into a script method. The class's methods go first, then a host backing object,
// then a function stored as a field, and a name found nowhere is an error.
Value DY::callMethod(std::string_view name, std::span<const Value> args) {
    ScriptEntry entry;
    // Cuts a namespace prefix at its last "::", so "a::b::run" is looked up as "run".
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
    // The boxed face of callVal: it converts the arguments and the result and adds no rule of its
    // own.
    InlineList<Val> vals(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) vals[i] = Val(args[i]);
    return callVal(name, vals.span()).take();
}

// Runs a method of the class straight through invoke, which writes its own error text. Other names
// are served by the backing object, and failures there, the undefined name included, are wrapped
// with class, name and arguments.
Val DY::callVal(const std::string& name, std::span<const Val> args) {
    if (const GNode* fn = root_->method(name)) return invoke(fn, name, args);
    try {
        HostArgs hostArgs(args);
        Value fn = backingGet(name);
        if (fn.isFunction()) return Val(fn.call(hostArgs.span()));
        if (super_.isHost()) {
            // A host backing object answers its own methods.
            return Val(super_.asHost()->callMethod(name, hostArgs.span()));
        }
        throw pf::ScriptError(_classname + "的方法:" + name + " 未定义");
    } catch (const ScriptLimitError&) {
        // Passed on unchanged, because the type tells the handlers further out that the run is
        // over; wrapping it in a ScriptError would let a script's catch block hold it.
        throw;
    } catch (const std::exception& e) {
        throw pf::ScriptError("调用>" + _classname + "类的" + name + joinArgs(args) + "出错>\r" + e.what());
    }
}

// Gives the function value that stands for a method. One is made per name and kept in wrappers_,
// so reading the same method twice gives equal functions, which matters where a listener is
// compared with one registered earlier.
Value DY::methodFunction(const std::string& name) {
    if (!root_->method(name)) throw pf::ScriptError(_classname + "的方法:" + name + " 未定义");
    auto it = wrappers_.find(name);
    if (it != wrappers_.end()) return it->second;
    // A weak reference, because the wrapper is stored in the instance itself: a strong one would
    // be a cycle and keep the instance alive for good. Called after the instance has gone, the
    // wrapper returns undefined.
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
                    // The method gets exactly one argument: a missing one becomes undefined and
                    // further ones are dropped.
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
        // With no parameter or several, the arguments pass through as given and a failure reaches
        // the caller, unlike the one-argument form.
        fn = pf::Fn::variadic([weak, name](std::span<const Value> args) -> Value {
            auto it = std::static_pointer_cast<DY>(weak.lock());
            if (!it) return Value();
            ScriptEntry entry;
            return it->call(name, args);
        });
    }
    Value v(fn);
    wrappers_.emplace(name, v);
    // Registers the wrapper so that script call sites can go straight to the method. The entry
    // holds this instance's plain pointer and is taken out in the destructor.
    wrapperTargets()[fn.hash()] = WrapperTarget{this, name, oneArgument, fn, root_->method(name), root_->version};
    return v;
}

Value ProxyFunc::getAFunc(const std::shared_ptr<DY>& it, const std::string& funcname) {
    return it->methodFunction(funcname);
}

// ----- names -----

bool DY::backingHas(const std::string& name) const {
    // Tells a field that holds null from one that is absent, which backingGet alone cannot;
    // resolvePlace needs this so that a null field can be assigned.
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

// Resolves a single name: local, "_super", field, method, API entry, "this", then the fields of
// Script::vm. Null or undefined at one level passes the search on, so with a local x that is null
// and a field x holding 5, the name reads 5. A name found nowhere is undefined and no error.
Val DY::readName(const GNode* ident) {
    if (frame_ && ident->slot >= 0) {
        const Val& local = frame_->slots[ident->slot];
        if (!local.isNullish()) return local;
    }
    const std::string& name = ident->child(0)->word;
    if (ident->pathFlags & GNode::kStartsWithSuper) return Val(super_);
    Value field = backingGet(name);
    if (!field.isNullish()) return Val(std::move(field));
    // A method named without a call gives its wrapper, so it can be handed on as a callback.
    if (root_->method(name)) return Val(methodFunction(name));
    Value entry = apiGet(name);
    if (!entry.isNullish()) return Val(std::move(entry));
    if (name == "this") return Val(self());
    if (Script::vm) return Val(Script::vm->backingGet(name));
    return Val();
}

// `indexes` holds the value of every index part, computed before the walk.
bool DY::resolvePlace(const GNode* ident, std::span<const Value> indexes, Place& place) {
    // Finds where a path leads without reading its last part, so the caller can store there. The
    // fast cases come first; then the first part picks a container, and the parts up to the last
    // but one are walked. False means there is no place.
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
        // The field need not exist yet: writePlace adds it, so "this.hp = 3" creates hp. The two
        // special names take the long way because setProperty has its own rules for them.
        if (key != "_super" && key != "_rootnode") {
            place.ok = true;
            place.object = superObject_;
            place.name = &key;
            return true;
        }
    }
    auto nameOf = [&](std::size_t i) -> const std::string* {
        const GNode* part = ident->child(i);
        return part->gtype == T::VarID ? &part->word : nullptr;
    };
    Value container;
    std::size_t start = 0;
    bool inFrame = false;
    // "this" is used up here, so the walk starts at the second part. "_super" is not: the
    // container is the instance, start stays 0, and the walk reads _super as its first property.
    if (flags & GNode::kStartsWithThis) {
        container = self();
        start = 1;
    } else if (flags & GNode::kStartsWithSuper) {
        container = self();
    } else if (frame_ && ident->slot >= 0 && !frame_->slots[ident->slot].isNullish()) {
        // For containers that hold the first part as a property, start stays 0. For a field a in
        // a.b.c the container begins as super_, the walk reads a and then b, and the place is c on
        // the value of b.
        inFrame = true;
    } else if (backingHas(first) || !backingGet(first).isNullish()) {
        container = super_;
    } else if (root_->method(first)) {
        container = self();
    } else if (apiGet(first).toBoolean()) {
        // The API object becomes the container, so an assignment to such a name changes the entry
        // for the whole class; writePlace then notes the write.
        container = root_->API;
    } else if (Value cls; qualifiedPrefix(ident, parts - 1 > 0 ? parts - 1 : 1, cls, start)) {
        // The last part is kept out of the class name, since it is the property to reach. Config.f
        // asks for "Config" alone and leaves f.
        container = cls;
    } else if (Script::vm && Script::vm->backingGet(first).toBoolean()) {
        container = Script::vm->self();
    } else {
        // Reached when nothing else claims the name. A local that holds null then takes the
        // assignment itself; it was passed over above so that a field of the same name could come
        // first.
        if (!frame_ || ident->slot < 0) return false;
        inFrame = true;
    }
    if (inFrame) {
        if (parts == 1) {
            place.ok = true;
            place.slot = ident->slot;
            return true;
        }
        // A local is already a value, so its part is used up and the walk goes on from the second
        // one.
        container = frame_->slots[ident->slot].value();
        start = 1;
    }
    if (start >= parts) {
        // "this" alone: no place to store into.
        return false;
    }
    // Stops at the last part but one, and early at a falsy value. If that value is null or
    // undefined the line after the loop reports no place, so reading a.b.c with b missing gives
    // undefined and does not throw.
    for (std::size_t i = start; i + 1 < parts; ++i) {
        if (!container.toBoolean()) break;
        container = propOf(container, nameOf(i), indexes[i]);
    }
    if (container.isNullish()) return false;
    place.ok = true;
    place.container = std::move(container);
    place.name = nameOf(parts - 1);
    if (!place.name) place.index = indexes[parts - 1];
    return true;
}

// Must be called with the same frame that resolvePlace saw, since a slot number has a meaning in
// that frame alone.
Value DY::readPlace(const Place& place) const {
    if (place.slot >= 0) return frame_->slots[place.slot].value();
    if (place.object) {
        const Value* v = place.object->props().find(*place.name);
        return v ? *v : Value();
    }
    return propOf(place.container, place.name, place.index);
}

void DY::writePlace(const Place& place, Value value) {
    if (place.slot >= 0) {
        frame_->slots[place.slot] = Val(std::move(value));
        return;
    }
    // Has to come before the store forms below, as they return. Without the note, remembered
    // lookups in CallName and NewClass would go on giving the old entry.
    if (!place.container.isPrimitive() && place.container.identity() == apiObject_) noteApiWrite();
    if (place.object) {
        if (Value* v = place.object->props().find(*place.name))
            *v = std::move(value);
        else
            place.object->set(*place.name, std::move(value));
        return;
    }
    if (!place.name) {
        // A store past the end lengthens the array, and the growth is charged: from length 3 to 10
        // that is 7 values. Replacing an element costs nothing.
        if (pf::Array* a = place.container.arrayPtr()) {
            const std::size_t before = a->length();
            setPropOf(place.container, place.name, place.index, std::move(value));
            charge((static_cast<std::int64_t>(a->length()) - static_cast<std::int64_t>(before)) *
                   static_cast<std::int64_t>(sizeof(Value)));
            return;
        }
    }
    setPropOf(place.container, place.name, place.index, std::move(value));
}

Val DY::readPath(const GNode* ident, std::span<const Value> indexes) {
    Place place;
    // No place means undefined, apart from "this" standing alone, which is a value but nothing
    // that could be stored into.
    if (!resolvePlace(ident, indexes, place)) {
        if (ident->childs.size() == 1 && ident->child(0)->word == "this") return Val(self());
        return Val();
    }
    Value v = readPlace(place);
    if (!v.isNullish()) return Val(std::move(v));
    // A field without a value may share its name with a method: this.run then gives the wrapper of
    // run. The next test does the same for a path that ends on another instance, whose own wrapper
    // is returned.
    if (place.object && root_->method(*place.name)) return Val(methodFunction(*place.name));
    if (DY* other = asDY(place.container); other && place.name && other->root_->method(*place.name))
        return Val(other->methodFunction(*place.name));
    return Val();
}

// Stores by declaration, so a local that holds null is written directly and not passed over as in
// resolvePlace. Outside a method, or for a declaration without a slot, the value becomes a
// property of the instance.
void DY::setLocal(const GNode* decl, Val value) {
    if (frame_ && decl->slot >= 0) {
        frame_->slots[decl->slot] = std::move(value);
        return;
    }
    setProperty(decl->word, value.value());
}

// ----- the interpreter's operations -----

struct DY::Code {
    // A compiled expression. It hangs on the syntax tree and serves every instance of the class,
    // so it keeps no state of a run: the instance comes in as d, and the mutable members of the
    // nodes are remembered lookups that are checked before use.
    struct Ex {
        virtual ~Ex() = default;
        virtual Val eval(DY& d) const = 0;
        // Conditions ask for this instead of eval, so that comparisons and logic nodes can answer
        // without making a value first.
        virtual bool truth(DY& d) const { return eval(d).truthy(); }
        // The value in place when it can be read without evaluating anything
        // (a constant, a local holding a value); null otherwise.
        virtual const Val* peek(DY&) const { return nullptr; }
    };
    using ExP = std::unique_ptr<Ex>;

    // A compiled statement. It reports an early end through the instance, with isret for a return
    // and the last jump state for break and continue, and the surrounding block or loop looks
    // there.
    struct St {
        int line = -1;
        virtual ~St() = default;
        virtual void run(DY& d) const = 0;
    };
    using StP = std::unique_ptr<St>;

    // A method: its body and the slots of its parameters.
    struct Method {
        // Owns the compiled tree; `returned` below points into it and is good as long as this is.
        StP body;
        std::vector<int> params;
        // No parameter named twice, so each slot is bound once.
        bool distinctParams = true;
        // The value of a body that is one return statement with a value.
        const Ex* returned = nullptr;
        int returnLine = -1;
    };

    // Records the line before the statement runs, so the error text made in invoke names the
    // statement that failed. Statements run outside a method have no frame to record it in.
    static void exec(DY& d, const St& s) {
        if (s.line >= 0 && d.frame_) d.frame_->line = s.line;
        s.run(d);
    }

    // Returns a reference either to the value in place or to scratch, so scratch must outlive its
    // use. A reference to a local follows later changes of that local; callers must not run code
    // that writes it while they still need the old value.
    static const Val& operand(DY& d, const Ex& e, Val& scratch) {
        if (const Val* p = e.peek(d)) return *p;
        scratch = e.eval(d);
        return scratch;
    }

    // Whether evaluating the node leaves every local as it was, so an
    // operand before it may be read in place.
    static bool readsOnly(const GNode* n) {
        return n->gtype == T::ConstID || (n->gtype == T::IDENT && n->pathFlags == 0 && n->childs.size() == 1);
    }
    // A single name with a slot and no flags, so a path through "this" or "_super" and a trace
    // call do not count. The specialised nodes rest on this test: they read the slot directly.
    static bool plainLocal(const GNode* ident) {
        return ident->gtype == T::IDENT && ident->childs.size() == 1 && ident->pathFlags == 0 && ident->slot >= 0;
    }

    // The index parts of a name path, evaluated in order before the walk.
    struct Indexes {
        // Has as many entries as the path has parts, so positions here, in the path and in the
        // evaluated list agree.
        std::vector<ExP> parts;  // null for a name part
        bool any = false;
        void build(const GNode* ident) {
            for (std::size_t i = 0; i < ident->childs.size(); ++i) {
                const GNode* part = ident->child(i);
                if (i > 0 && part->gtype == T::Index) {
                    parts.push_back(make(part->child(0)));
                    any = true;
                } else {
                    parts.push_back(nullptr);
                }
            }
        }
        // The list must be as long as the path; entries of name parts stay undefined. Without an
        // index part nothing is evaluated.
        void eval(DY& d, InlineList<Value>& out) const {
            if (!any) return;
            for (std::size_t i = 0; i < parts.size(); ++i)
                if (parts[i]) out[i] = parts[i]->eval(d).take();
        }
    };

    // A single name read past its local: a field at its remembered place,
    // else the full rules.
    static Val readField(DY& d, const GNode* ident, std::size_t& position) {
        // The caller has already dealt with the local. An absent field, or one without a value,
        // goes through readName, where methods, the API and the globals get their turn.
        if (d.superObject_ && ident->pathFlags == 0) {
            if (const Value* f = findField(*d.superObject_, ident->child(0)->word, position); f && !f->isNullish())
                return Val(*f);
        }
        return d.readName(ident);
    }

    // ----- expressions -----

    struct Const : Ex {
        Val v;
        explicit Const(Val value) : v(std::move(value)) {}
        Val eval(DY&) const override { return v; }
        bool truth(DY&) const override { return v.truthy(); }
        const Val* peek(DY&) const override { return &v; }
    };

    // A name that is a local of its method; a local that holds null or
    // undefined passes the read on to fields, methods, the API and globals.
    struct Local : Ex {
        const GNode* ident;
        int slot;
        mutable std::size_t position = 0;
        explicit Local(const GNode* n) : ident(n), slot(n->slot) {}
        // Null while the local holds null or undefined, because the name may then mean something
        // else and needs the full read.
        const Val* peek(DY& d) const override {
            if (!d.frame_) return nullptr;
            const Val& v = d.frame_->slots[slot];
            return v.isNullish() ? nullptr : &v;
        }
        Val eval(DY& d) const override {
            if (const Val* v = peek(d)) return *v;
            return readField(d, ident, position);
        }
        bool truth(DY& d) const override {
            if (const Val* v = peek(d)) return v->truthy();
            return readField(d, ident, position).truthy();
        }
    };

    // A single name that is no local: a field is found at its remembered place.
    struct Name : Ex {
        const GNode* ident;
        mutable std::size_t position = 0;
        explicit Name(const GNode* n) : ident(n) {}
        Val eval(DY& d) const override {
            // A name that has a slot and a frame needs its local looked at first. readName does
            // that and readField does not, so the short way is for the other names.
            if (!d.frame_ || ident->slot < 0) return readField(d, ident, position);
            return d.readName(ident);
        }
    };

    struct Path : Ex {
        const GNode* ident;
        Indexes indexes;
        explicit Path(const GNode* n) : ident(n) { indexes.build(n); }
        // Index parts are evaluated before the walk begins, so a call inside an index has run
        // before the base of the path is read.
        Val eval(DY& d) const override {
            InlineList<Value> idx(ident->childs.size());
            indexes.eval(d, idx);
            return d.readPath(ident, idx.span());
        }
    };

    // local.name: a field of a plain object or of an instance's plain
    // backing object, read at its remembered place.
    struct LocalDot : Ex {
        const GNode* ident;
        int slot;
        const std::string& key;
        mutable std::size_t position = 0;
        explicit LocalDot(const GNode* n) : ident(n), slot(n->slot), key(n->child(1)->word) {}
        // An instance is read through its backing object, except for the two names that are not
        // fields. When there is no value there the full path read follows, which can still give a
        // method's wrapper.
        Val eval(DY& d) const override {
            if (d.frame_) {
                const Val& c = d.frame_->slots[slot];
                if (c.isRef()) {
                    pf::Object* object = c.held().objectPtr();
                    if (!object && key != "_super" && key != "_rootnode")
                        if (DY* other = asDY(c.held())) object = other->superObject_;
                    if (object)
                        if (const Value* f = findField(*object, key, position); f && !f->isNullish()) return Val(*f);
                }
            }
            // Both parts are names, so the two entries stay undefined; they are there because the
            // path read expects one per part.
            InlineList<Value> idx(2);
            return d.readPath(ident, idx.span());
        }
    };

    // local[index]: an array element read in place.
    struct LocalIndex : Ex {
        const GNode* ident;
        int slot;
        ExP index;
        explicit LocalIndex(const GNode* n) : ident(n), slot(n->slot), index(make(n->child(1)->child(0))) {}
        // Hands `use` the element when the local holds an array and the index
        // is an int (undefined past the end), else the value the full path
        // read gives.
        template <class F>
        auto read(DY& d, F&& use) const {
            // The index is evaluated before the local is read, so the array used is the one the
            // local holds afterwards.
            Val scratch;
            const Val& i = operand(d, *index, scratch);
            if (d.frame_ && i.isInt() && i.intValue() >= 0) {
                const Val& c = d.frame_->slots[slot];
                if (c.isRef() && c.held().isArray()) {
                    const pf::Array* a = c.held().arrayPtr();
                    const auto at = static_cast<std::size_t>(i.intValue());
                    static const Value none;
                    return use(at < a->items().size() ? a->items()[at] : none);
                }
            }
            InlineList<Value> idx(2);
            // The computed index is handed on. Evaluating it again in the full path would run its
            // side effects twice, as in a[i++].
            idx[1] = i.value();
            return use(d.readPath(ident, idx.span()));
        }
        // A null element comes out as undefined, the same as from readPath, so the short and the
        // long way agree.
        Val eval(DY& d) const override {
            return read(d, [](const auto& e) {
                if constexpr (std::is_same_v<std::decay_t<decltype(e)>, Val>)
                    return e;
                else
                    return e.isNullish() ? Val() : Val(e);
            });
        }
        bool truth(DY& d) const override {
            return read(d, [](const auto& e) {
                if constexpr (std::is_same_v<std::decay_t<decltype(e)>, Val>)
                    return e.truthy();
                else
                    return e.toBoolean();
            });
        }
    };

    // Operands of a binary operator, by what they are: a constant, a local
    // of the method, or any expression. The operator is one class per pair,
    // so reading a local or a constant costs no call.
    struct ConstOperand {
        Val v;
        // A literal keeps its value in its token where it has one; otherwise the node gives it. It
        // is read once, when the node is compiled.
        explicit ConstOperand(const GNode* n) : v(n->hasToken ? n->token.value : n->value()) {}
        const Val& get(DY&, Val&) const { return v; }
        Val take(DY&) const { return v; }
    };
    struct LocalOperand {
        const GNode* ident;
        int slot;
        mutable std::size_t position = 0;
        explicit LocalOperand(const GNode* n) : ident(n), slot(n->slot) {}
        // Returns the slot itself when it holds a value, and scratch when the name had to be
        // looked up further. The rare second case is a call of its own, which keeps the inlined
        // part short.
        [[gnu::always_inline]] const Val& get(DY& d, Val& scratch) const {
            if (d.frame_) {
                const Val& v = d.frame_->slots[slot];
                if (!v.isNullish()) return v;
            }
            return fallback(d, scratch);
        }
        [[gnu::noinline]] const Val& fallback(DY& d, Val& scratch) const {
            scratch = readField(d, ident, position);
            return scratch;
        }
        Val take(DY& d) const {
            Val scratch;
            return get(d, scratch);
        }
    };
    struct AnyOperand {
        ExP e;
        // Only what can be read in place is asked first: constants and
        // locals, which mostly come as the two operands above.
        bool inPlace;
        explicit AnyOperand(const GNode* n) : e(make(n)), inPlace(n->gtype == T::ConstID || n->gtype == T::VarID || plainLocal(n)) {}
        const Val& get(DY& d, Val& scratch) const {
            if (inPlace) return operand(d, *e, scratch);
            scratch = e->eval(d);
            return scratch;
        }
        Val take(DY& d) const { return e->eval(d); }
    };

    // Evaluates the left operand before the right one and hands both to the operator. The operand
    // classes are template arguments, so the compiler can merge their access into the operator.
    template <class A, class B>
    struct Binary : Ex {
        int op;
        A a;
        B b;
        // The left operand may be read in place when the right one cannot
        // change it.
        bool inPlace;
        explicit Binary(const GNode* n) : op(n->op), a(n->child(0)), b(n->child(1)), inPlace(readsOnly(n->child(1))) {}
        template <class F>
        auto apply(DY& d, F&& f) const {
            Val sa, sb;
            // Decides whether the left operand may be used by reference. In i + i++ with i = 3 the
            // right side changes i to 4 and yields 3: the copy taken below gives 3 + 3 = 6, while
            // a reference would see 4 and give 7.
            if (inPlace) {
                const Val& x = a.get(d, sa);
                return f(x, b.get(d, sb));
            }
            sa = a.take(d);
            return f(sa, b.get(d, sb));
        }
    };

    template <class A, class B>
    struct Arith : Binary<A, B> {
        using Binary<A, B>::Binary;
        Val eval(DY& d) const override {
            return this->apply(d, [op = this->op](const Val& x, const Val& y) { return arithVal(op, x, y); });
        }
    };

    // The Boolean is the natural result, so truth does the work and eval wraps it: the reverse of
    // the other nodes.
    template <class A, class B>
    struct Compare : Binary<A, B> {
        using Binary<A, B>::Binary;
        bool truth(DY& d) const override {
            return this->apply(d, [op = this->op](const Val& x, const Val& y) { return testVal(op, x, y); });
        }
        Val eval(DY& d) const override { return Val(truth(d)); }
    };

    template <template <class, class> class Node>
    static ExP binary(const GNode* n) {
        auto kind = [](const GNode* c) {
            if (c->gtype == T::ConstID) return 0;
            if (plainLocal(c)) return 1;
            return 2;
        };
        // Number of the left kind times three plus the right kind. i < 10 with i a local is 1 * 3
        // + 0 = 3, which takes a local and a constant.
        switch (kind(n->child(0)) * 3 + kind(n->child(1))) {
            case 0: return std::make_unique<Node<ConstOperand, ConstOperand>>(n);
            case 1: return std::make_unique<Node<ConstOperand, LocalOperand>>(n);
            case 2: return std::make_unique<Node<ConstOperand, AnyOperand>>(n);
            case 3: return std::make_unique<Node<LocalOperand, ConstOperand>>(n);
            case 4: return std::make_unique<Node<LocalOperand, LocalOperand>>(n);
            case 5: return std::make_unique<Node<LocalOperand, AnyOperand>>(n);
            case 6: return std::make_unique<Node<AnyOperand, ConstOperand>>(n);
            case 7: return std::make_unique<Node<AnyOperand, LocalOperand>>(n);
            default: return std::make_unique<Node<AnyOperand, AnyOperand>>(n);
        }
    }

    // Apart from the other comparisons because its result is the left operand or null and no
    // Boolean.
    struct As : Ex {
        ExP a, b;
        As(const GNode* n) : a(make(n->child(0))), b(make(n->child(1))) {}
        Val eval(DY& d) const override {
            Value x = a->eval(d).take();
            Value y = b->eval(d).take();
            return Val(compare(kAs, x, y));
        }
    };

    struct Logic : Ex {
        bool isOr;
        ExP a, b;
        Logic(const GNode* n) : isOr(n->op == kLogOr), a(make(n->child(0))), b(make(n->child(1))) {}
        Val eval(DY& d) const override {
            const bool left = a->truth(d);
            // The left side decides as a Boolean, and when it settles the matter the result is
            // that Boolean: 5 || 7 gives true. When it does not, the right side's own value comes
            // through, so 0 || 7 gives 7. In 0 && f() the call is not made.
            if (isOr) return left ? Val(true) : b->eval(d);
            return left ? b->eval(d) : Val(false);
        }
        bool truth(DY& d) const override {
            const bool left = a->truth(d);
            return isOr ? (left || b->truth(d)) : (left && b->truth(d));
        }
    };

    struct Not : Ex {
        ExP a;
        explicit Not(const GNode* n) : a(make(n->child(0))) {}
        bool truth(DY& d) const override { return !a->truth(d); }
        Val eval(DY& d) const override { return Val(!a->truth(d)); }
    };

    struct Negate : Ex {
        ExP a;
        explicit Negate(const GNode* n) : a(make(n->child(0))) {}
        Val eval(DY& d) const override {
            Val v = a->eval(d);
            // Two ints must not be negated as ints: 0, whose negative is the double -0, and the
            // smallest one, whose negative 2147483648 does not fit. Both go through the double.
            if (v.isInt() && v.intValue() != 0 && v.intValue() != INT32_MIN) return Val(-v.intValue());
            return Val(-v.toNumber());
        }
    };

    // "++" and "--", before or after; a local holding a number is changed in place.
    struct Increment : Ex {
        const GNode* target;
        bool prefix;
        int op;
        bool local;
        Indexes indexes;
        Increment(const GNode* n, bool pre)
            : target(n->child(0)), prefix(pre), op(n->op == kSub ? kSub : kAdd), local(plainLocal(n->child(0))) {
            if (target->gtype == T::IDENT) indexes.build(target);
        }
        Val eval(DY& d) const override {
            // A target that is no name path is not evaluated; the expression gives 0.
            if (target->gtype != T::IDENT) return Val(std::int32_t(0));
            if (local && d.frame_) {
                Val& v = d.frame_->slots[target->slot];
                const int by = op == kSub ? -1 : 1;
                if (v.isInt()) {
                    const std::int32_t old = v.intValue();
                    // Computed in 64 bits so the edge shows: 2147483647 plus one does not fit and
                    // the local turns into the double 2147483648.
                    const std::int64_t next = static_cast<std::int64_t>(old) + by;
                    if (next >= INT32_MIN && next <= INT32_MAX)
                        v.setInt(static_cast<std::int32_t>(next));
                    else
                        v.setNum(static_cast<double>(next));
                    return prefix ? Val(static_cast<double>(next)) : Val(old);
                }
                if (v.tag() == Val::Num) {
                    const double old = v.numValue();
                    v.setNum(old + by);
                    return Val(prefix ? old + by : old);
                }
            }
            // The general way for fields, paths, and locals that hold no number. The place is
            // found once, so an index with side effects runs once although the value is read and
            // written.
            InlineList<Value> idx(target->childs.size());
            indexes.eval(d, idx);
            Place place;
            // A path that leads nowhere changes nothing and gives 0.
            if (!d.resolvePlace(target, idx.span(), place)) return Val(std::int32_t(0));
            Value old = d.readPlace(place);
            Value next = arith(op, old, Value(1));
            d.writePlace(place, next);
            return prefix ? Val(next.toNumber()) : (old.isInt() ? Val(old) : Val(old.toNumber()));
        }
    };

    struct NewArray : Ex {
        std::vector<ExP> items;
        explicit NewArray(const GNode* n) {
            if (!n->childs.empty())
                for (const auto& e : n->child(0)->childs) items.push_back(make(e.get()));
        }
        Val eval(DY& d) const override {
            std::vector<Value> values;
            values.reserve(items.size());
            for (const auto& e : items) values.push_back(e->eval(d).take());
            // Charged after the elements are evaluated, since their own growth is charged as it
            // happens: three elements cost 64 bytes plus three values here.
            charge(kEntryBytes + static_cast<std::int64_t>(values.size() * sizeof(Value)));
            return Val(Value::array(std::move(values)));
        }
    };

    struct NewObject : Ex {
        std::vector<const std::string*> keys;
        std::vector<ExP> values;
        explicit NewObject(const GNode* n) {
            // Children come in pairs of key and value. The keys are pointers into the tree, which
            // outlives the compiled node that hangs on it.
            for (std::size_t i = 0; i + 1 < n->childs.size(); i += 2) {
                keys.push_back(&n->child(i)->word);
                values.push_back(make(n->child(i + 1)));
            }
        }
        Val eval(DY& d) const override {
            auto o = std::make_shared<pf::Object>();
            o->reserve(keys.size());
            // Values are evaluated in the order written, and a key given twice keeps the later
            // one.
            for (std::size_t i = 0; i < keys.size(); ++i) o->set(*keys[i], values[i]->eval(d).take());
            charge(kEntryBytes * static_cast<std::int64_t>(1 + keys.size()));
            return Val(Value(std::move(o)));
        }
    };

    struct NewClass : Ex {
        const GNode* node;
        std::string full, last;
        std::vector<ExP> args;
        // The lines logged when an instance is made and when the class is unknown.
        std::string madeLine, unknownLine;
        explicit NewClass(const GNode* n)
            : node(n), full(n->child(0)->word), madeLine("成功创建脚本类=" + full + "的实例"),
              unknownLine("脚本类=" + full + "尚未定义") {
            // The part after the last dot, "Hero" for "com.x.Hero", or the whole name without a
            // dot. Imports are stored in the API object under the same short form.
            last = full.substr(full.rfind('.') == std::string::npos ? 0 : full.rfind('.') + 1);
            if (n->childs.size() > 1)
                for (const auto& e : n->child(1)->childs) args.push_back(make(e.get()));
        }
        // What the class lookup last answered for the full name, while the
        // allow-list and the registry stay as they were.
        mutable Value found;
        mutable std::uint64_t foundAllowList = UINT64_MAX;
        mutable std::size_t foundRegistry = 0;
        // Remembers the answer, a missing class included, while the allow-list version and the
        // size of the registry are the same. The starting version is one that makes the first call
        // do the lookup.
        Value lookup() const {
            const std::uint64_t allowList = ScriptHost::instance().allowListVersion();
            const std::size_t registry = pf::ClassRegistry::instance().size();
            if (foundAllowList != allowList || foundRegistry != registry) {
                found = Script::getDef(full);
                foundAllowList = allowList;
                foundRegistry = registry;
            }
            return found;
        }
        // The API object's entry under the last part, while no API object changed.
        mutable const void* apiSeen = nullptr;
        mutable std::uint64_t apiSeenVersion = 0;
        mutable Value apiEntry;
        Val eval(DY& d) const override {
            // The node is shared by the instances of the class, so the API object is compared as
            // well as the global version; either difference means looking again.
            if (apiSeen != d.apiObject_ || apiSeenVersion != GenTree::apiVersion) {
                apiEntry = d.apiGet(last);
                apiSeen = d.apiObject_;
                apiSeenVersion = GenTree::apiVersion;
            }
            // A copy, because evaluating the arguments may run this same node again, and that may
            // refresh the remembered entry.
            Value cls = apiEntry;
            if (cls.isNullish()) cls = lookup();
            InlineList<Val> values(args.size());
            for (std::size_t i = 0; i < args.size(); ++i) values[i] = args[i]->eval(d);
            // A host class is made directly and takes at most kMaxConstructorArgs arguments.
            // Anything else is looked for among the script classes by the full name, not the short
            // one.
            if (auto hostClass = cls.asHost<ClassValue>()) {
                if (args.size() > kMaxConstructorArgs)
                    throw pf::ScriptError("解析出错=未知的语句" + cls.toString() + ">" + joinArgs(values.span()));
                return Val(hostClass->construct(HostArgs(values.span()).span()));
            }
            auto parsed = GenTree::Branch.find(full);
            // When the class is not in Branch, hasScript is asked and Branch searched once more,
            // as the first answer may be out of date after that call.
            if (parsed != GenTree::Branch.end() || (GenTree::hasScript(full) && (parsed = GenTree::Branch.find(full)) != GenTree::Branch.end())) {
                std::shared_ptr<DY> made = DY::makeWith(parsed->second, values.span());
                Log::debug(madeLine);
                return Val(Value(std::static_pointer_cast<pf::Host>(std::move(made))));
            }
            // An unknown class is logged and gives null; the script goes on. The arguments have
            // been evaluated by then.
            Log::debug(unknownLine);
            return Val::null();
        }
    };

    // A call by a single name.
    struct CallName : Ex {
        std::string name;
        bool trace;
        std::vector<ExP> args;
        // The method last found for the name, while the class and its
        // version are the same; whether the API held a function of that name.
        mutable std::uint64_t cls = 0, version = 0;
        mutable const GNode* method = nullptr;
        mutable const void* api = nullptr;
        mutable std::uint64_t apiVersion = 0;
        mutable bool apiFunction = false;
        // The method wrapper the field last held.
        mutable const WrapperTarget* lastTarget = nullptr;
        mutable std::uint64_t lastDepartures = 0;
        mutable std::size_t fieldPosition = 0;
        explicit CallName(const GNode* n) : name(n->child(0)->child(0)->word), trace(n->child(0)->pathFlags & GNode::kIsTrace) {
            if (n->childs.size() > 1)
                for (const auto& e : n->child(1)->childs) args.push_back(make(e.get()));
        }
        // Arguments come first, then the callee is looked for: a function on the backing object, a
        // function in the API, a method of the class, a method of Script::vm, and last the API
        // entries that have such a method. A function stored in a field therefore hides a method
        // of the same name.
        Val eval(DY& d) const override {
            step();
            InlineList<Val> values(args.size());
            for (std::size_t i = 0; i < args.size(); ++i) values[i] = args[i]->eval(d);
            // A trace call writes its arguments to the log and gives undefined; no function is
            // looked for.
            if (trace) {
                Log::debug(joinArgs(values.span()));
                return Val();
            }
            GenTree& own = *d.root_;
            // uid and version together say whether the remembered method still belongs to this
            // class in its present state; a changed class gets a new lookup.
            if (cls != own.uid || version != own.version) {
                cls = own.uid;
                version = own.version;
                method = own.method(name);
            }
            // The direct call is allowed when the backing object has no such key at all. A key
            // that is there may hold a function that comes first, so the fuller search below has
            // to decide.
            if (method && d.superObject_ && !hasKey(*d.superObject_, name)) {
                // The common case first: a method of this class and no function
                // of that name on the backing object or in the API.
                if (api != d.apiObject_ || apiVersion != GenTree::apiVersion) {
                    api = d.apiObject_;
                    apiVersion = GenTree::apiVersion;
                    apiFunction = d.apiGet(name).isFunction();
                }
                if (!apiFunction) return d.invoke(method, name, values.span());
            }
            if (const Value* f = d.superObject_ ? findField(*d.superObject_, name, fieldPosition) : nullptr;
                f && f->isFunction()) {
                const pf::Fn& fn = *f->asFunction();
                // The kept pointer leads into the wrapper table. It may be used while no entry has
                // left, and the function is compared too, since the field may hold another one by
                // now.
                if (!(lastTarget && lastDepartures == wrapperDepartures && lastTarget->fn == fn)) {
                    lastTarget = wrapperTarget(fn);
                    lastDepartures = wrapperDepartures;
                }
                if (lastTarget) return callWrapper(d, *lastTarget, values.span());
            }
            Value field = d.backingGet(name);
            if (field.isFunction()) return Val(field.call(HostArgs(values.span()).span()));
            Value entry = d.apiGet(name);
            if (entry.isFunction()) return Val(entry.call(HostArgs(values.span()).span()));
            // An own method wins over one of Script::vm. Without a vm the call goes to callVal in
            // either case, which raises the error for an undefined method.
            if (own.method(name) || !Script::vm) return d.callVal(name, values.span());
            if (Script::vm->root_->method(name)) return Script::vm->callVal(name, values.span());
            if (!entry.isNullish()) throw pf::ScriptError(d.root_->API.toString() + "不存在" + name + "方法");
            HostArgs hostArgs(values.span());
            // The last resort: the first API entry, in the object's order, that has a method of
            // this name takes the call. When none has, the miss is logged and the result is
            // undefined.
            for (const auto& [key, value] : *d.apiObject_) {
                if (value.isHost() && value.asHost()->hasProperty(name))
                    return Val(value.asHost()->callMethod(name, hostArgs.span()));
                if (value.isObject() && value.get(std::string_view(name)).isFunction())
                    return Val(value.get(std::string_view(name)).call(hostArgs.span()));
            }
            Log::debug("类和全局都不存在该脚本方法=" + name + ",是否缺少imoprt?");
            return Val();
        }
    };

    // What a method wrapper does when called, without the trip through the
    // host's argument list: the one-argument form passes one argument and
    // logs a failure instead of passing it on.
    static Val callWrapper(DY& d, const WrapperTarget& target, std::span<const Val> values) {
        // Another instance is kept alive for the call, as the wrapper does;
        // the running one is alive already.
        std::shared_ptr<DY> keep;
        // The target lies in the table as long as its owner lives, so holding the owner also keeps
        // the target's name and method readable to the end of the call.
        if (target.owner != &d) keep = std::static_pointer_cast<DY>(target.owner->shared_from_this());
        DY& owner = *target.owner;
        ScriptEntry entry;
        auto call = [&](std::span<const Val> args) {
            // The stored method pointer counts while the class still has the version it was
            // registered with; after a change the name is looked up again.
            if (target.method && target.version == owner.root_->version) return owner.invoke(target.method, target.name, args);
            return owner.callVal(target.name, args);
        };
        if (!target.oneArgument) return call(values);
        try {
            // Further arguments are cut off and a missing one becomes undefined, exactly as in the
            // wrapper made by methodFunction.
            if (!values.empty()) return call(values.first(1));
            const Val none;
            return call(std::span<const Val>(&none, 1));
        } catch (const std::exception& e) {
            Log::debug(e.what());
            return Val();
        }
    }

    // A dotted call: the base, the walk, then the method of the last part.
    struct CallPath : Ex {
        const GNode* callee;
        Indexes indexes;
        std::vector<ExP> args;
        mutable std::uint64_t cls = 0, version = 0;
        mutable const GNode* method = nullptr;
        explicit CallPath(const GNode* n) : callee(n->child(0)) {
            indexes.build(callee);
            // Recognises local.name(...), where the base is a slot and the method name is fixed,
            // so neither an index nor a walk is needed.
            localInstance = callee->childs.size() == 2 && callee->pathFlags == 0 && callee->slot >= 0 &&
                            callee->child(1)->gtype == T::VarID;
            if (n->childs.size() > 1)
                for (const auto& e : n->child(1)->childs) args.push_back(make(e.get()));
        }
        // local.m(...) on an instance: the local keeps it alive for the call.
        bool localInstance = false;
        // Remembers the method for the class last seen here. A method of the class comes before a
        // function in a field of that name, the reverse of a call by a single name; callVal
        // handles names that are no method.
        Val callOn(DY& other, const std::string& name, std::span<const Val> values) const {
            GenTree& theirs = *other.root_;
            if (cls != theirs.uid || version != theirs.version) {
                cls = theirs.uid;
                version = theirs.version;
                method = theirs.method(name);
            }
            if (method) return other.invoke(method, name, values);
            return other.callVal(name, values);
        }
        Val eval(DY& d) const override {
            if (localInstance && d.frame_) {
                const Val& b = d.frame_->slots[callee->slot];
                // A host value in the local: the arguments are evaluated once here, and if it
                // turns out to be no script instance they are handed to generic as they are.
                if (b.isRef() && b.held().isHost()) {
                    step();
                    InlineList<Val> values(args.size());
                    for (std::size_t i = 0; i < args.size(); ++i) values[i] = args[i]->eval(d);
                    // The arguments cannot change the local; read it again all the same.
                    const Val& now = d.frame_->slots[callee->slot];
                    if (DY* other = now.isRef() ? asDY(now.held()) : nullptr)
                        return callOn(*other, callee->child(1)->word, values.span());
                    return generic(d, values);
                }
            }
            step();
            InlineList<Val> none(0);
            // The flag tells generic to evaluate the arguments itself, after the index parts.
            return generic(d, none, true);
        }
        // Evaluates indexes, then arguments unless they were given, then finds the base from the
        // first part, walks to the part before the last, and calls the last part as a method on
        // what it reached.
        Val generic(DY& d, InlineList<Val>& given, bool evaluate = false) const {
            const std::size_t parts = callee->childs.size();
            InlineList<Value> idx(parts);
            indexes.eval(d, idx);
            InlineList<Val> evaluated(evaluate ? args.size() : 0);
            for (std::size_t i = 0; evaluate && i < args.size(); ++i) evaluated[i] = args[i]->eval(d);
            InlineList<Val>& values = evaluate ? evaluated : given;
            const std::string& first = callee->child(0)->word;
            Value base;
            std::size_t start = 0;
            // `start` is the first part still to be walked. The first part is used up by each of
            // these sources except a class name, which may take several: for com.x.Config.load
            // start becomes 3 and the walk has nothing left to do.
            if (first == "this") {
                base = d.self();
                start = 1;
            } else if (d.frame_ && callee->slot >= 0 && !d.frame_->slots[callee->slot].isNullish()) {
                base = d.frame_->slots[callee->slot].value();
                start = 1;
            } else if (Value field = first == "_super" ? d.super_ : d.backingGet(first); !field.isNullish()) {
                base = field;
                start = 1;
            } else if (Value entry = d.apiGet(first); !entry.isNullish()) {
                base = entry;
                start = 1;
            } else if (Value found; qualifiedPrefix(callee, parts - 1, found, start)) {
                base = found;
            } else if (Script::vm && Script::vm->backingGet(first).toBoolean()) {
                base = Script::vm->backingGet(first);
                start = 1;
            } else {
                // Unlike a read, which gives undefined, a call on an unknown base is an error.
                throw pf::ScriptError("未定义方法=" + first);
            }
            for (std::size_t i = start; i + 1 < parts; ++i) {
                const GNode* part = callee->child(i);
                base = propOf(base, part->gtype == T::VarID ? &part->word : nullptr, idx[i]);
            }
            const GNode* last = callee->child(parts - 1);
            // A computed last part names the method by its text, so a["run"]() calls run.
            std::string name = last->gtype == T::VarID ? last->word : idx[parts - 1].toString();
            if (DY* other = asDY(base)) {
                // A computed name may differ at the next run, so it must not go through callOn,
                // whose remembered method is checked against the class and not against the name.
                if (last->gtype != T::VarID) return other->callVal(name, values.span());
                return callOn(*other, name, values.span());
            }
            // Taken before the call, because the host method may change the array in place and
            // chargeCall needs both lengths.
            const std::size_t before = base.length();
            Value result = callValueMethod(base, name, HostArgs(values.span()).span());
            chargeCall(base, before, result);
            return Val(std::move(result));
        }
    };

    // Throws when it is evaluated, not when the method is compiled, so an unsupported expression
    // on a branch that is not taken does no harm.
    struct Unknown : Ex {
        Val eval(DY&) const override { throw pf::ScriptError("解析出错=未知的语句"); }
    };

    // Picks the node for an expression by its type and shape. It runs once per syntax node, so
    // whatever can be decided from the tree is decided here and not at each run.
    static ExP make(const GNode* n) {
        switch (n->gtype) {
            case T::ConstID: return std::make_unique<Const>(Val(n->hasToken ? n->token.value : n->value()));
            // A bare name outside a path stands for its own text.
            case T::VarID: return std::make_unique<Const>(Val(Value(n->word)));
            case T::IDENT:
                // "this" alone is kept out of the single-name nodes and goes to Path, where
                // readPath turns it into the instance.
                if (n->childs.size() == 1 && !(n->pathFlags & GNode::kStartsWithThis)) {
                    if (plainLocal(n)) return std::make_unique<Local>(n);
                    return std::make_unique<Name>(n);
                }
                // The flags must be exactly the index flag: a path through "this" or "_super" has
                // others set and needs the full walk.
                if (n->childs.size() == 2 && n->pathFlags == GNode::kHasIndex && n->slot >= 0)
                    return std::make_unique<LocalIndex>(n);
                if (n->childs.size() == 2 && n->pathFlags == 0 && n->slot >= 0 && n->child(1)->gtype == T::VarID)
                    return std::make_unique<LocalDot>(n);
                return std::make_unique<Path>(n);
            case T::MOP: return binary<Arith>(n);
            case T::COP:
                if (n->op == kAs) return std::make_unique<As>(n);
                return binary<Compare>(n);
            case T::LOP: return std::make_unique<Logic>(n);
            case T::LOPNot: return std::make_unique<Not>(n);
            case T::Nagtive: return std::make_unique<Negate>(n);
            case T::INCREMENT: return std::make_unique<Increment>(n, false);
            case T::PREINCREMENT: return std::make_unique<Increment>(n, true);
            case T::newArray: return std::make_unique<NewArray>(n);
            case T::newObject: return std::make_unique<NewObject>(n);
            case T::newClass: return std::make_unique<NewClass>(n);
            case T::FunCall:
                // A callee with one part may be a method, a field, an API entry or a trace; with
                // more parts it has a base to find first.
                if (n->child(0)->childs.size() == 1) return std::make_unique<CallName>(n);
                return std::make_unique<CallPath>(n);
            default: return std::make_unique<Unknown>();
        }
    }

    // ----- statements -----

    // Whether the subtree holds a node of that type.
    static bool holds(const GNode* n, int type) {
        // Looks through the whole subtree, inner loops included. A break that belongs to an inner
        // loop therefore makes the outer one look at its jump state too, which costs a test and
        // changes nothing.
        if (n->gtype == type) return true;
        for (const auto& c : n->childs)
            if (holds(c.get(), type)) return true;
        return false;
    }
    // Only a return statement sets the return flag, and only a break or a
    // continue a jump state (the parser allows them only inside a loop or a
    // switch clause), so a statement list that holds neither need not look.
    struct Block : St {
        std::vector<StP> items;
        bool mayReturn = true, mayJump = true;
        void run(DY& d) const override {
            for (const auto& s : items) {
                // Counted per statement, so long straight code uses up steps as loops do.
                step();
                exec(d, *s);
                if (mayReturn && d.isret) return;
                // The state is left set, since it belongs to the loop around this block, which
                // reads and clears it after the body.
                if (mayJump && d.jumpstates.back() != 0) return;
            }
        }
    };

    // With a single statement nothing follows that a return or a jump would have to skip, so
    // neither is looked at; the flags stay set for whoever runs this block.
    struct Block1 : St {
        StP item;
        void run(DY& d) const override {
            step();
            exec(d, *item);
        }
    };

    struct Nothing : St {
        void run(DY&) const override {}
    };

    // "++" or "--" on a local holding a number, as a statement.
    struct IncrementLocal : St {
        Increment inc;
        explicit IncrementLocal(const GNode* n) : inc(n, n->gtype == T::PREINCREMENT) {}
        void run(DY& d) const override {
            if (d.frame_) {
                Val& v = d.frame_->slots[inc.target->slot];
                const int by = inc.op == kSub ? -1 : 1;
                // Both ends of the int range are left out, so adding or taking one cannot
                // overflow; eval handles them by going over to a double.
                if (v.isInt() && v.intValue() != INT32_MAX && v.intValue() != INT32_MIN) {
                    v.setInt(v.intValue() + by);
                    return;
                }
                if (v.tag() == Val::Num) {
                    v.setNum(v.numValue() + by);
                    return;
                }
            }
            inc.eval(d);
        }
    };

    // A call or an increment standing as a statement.
    struct Evaluate : St {
        ExP e;
        explicit Evaluate(ExP x) : e(std::move(x)) {}
        void run(DY& d) const override { e->eval(d); }
    };

    // var name = value (or op= value): always the local, or the instance
    // outside a method.
    struct AssignDeclared : St {
        const GNode* decl;
        int op;
        ExP value;
        explicit AssignDeclared(const GNode* n) : decl(n->child(0)), op(n->op), value(make(n->child(1))) {}
        void run(DY& d) const override {
            Val v = value->eval(d);
            if (op != kAssign) {
                // The old value comes straight from the slot, even when it is null. Reading by
                // name would pass a null local over and could pick up a field of that name.
                Val old = d.frame_ && decl->slot >= 0 ? d.frame_->slots[decl->slot] : Val(d.getProperty(decl->word));
                v = arithVal(op, old, v);
            }
            d.setLocal(decl, std::move(v));
        }
    };

    // The place of a name path, found before the value is evaluated.
    struct AssignPath : St {
        const GNode* target;
        int op;
        ExP value;
        Indexes indexes;
        AssignPath(const GNode* n) : target(n->child(0)), op(n->op), value(make(n->child(1))) { indexes.build(target); }
        // For targets with index parts: these are evaluated first, then assignAt does the rest.
        void assign(DY& d) const {
            InlineList<Value> idx(target->childs.size());
            indexes.eval(d, idx);
            assignAt(d, idx);
        }
        // The order is place, value, old value, store. In a.b = f() the object found for a before
        // the call receives the value, even if f puts another one into a; with "+=" the old value
        // is read after f has run.
        void assignAt(DY& d, const InlineList<Value>& idx) const {
            Place place;
            // A target that leads nowhere, such as a field of null, is an error, while reading the
            // same path gives undefined.
            if (!d.resolvePlace(target, idx.span(), place)) throw pf::ScriptError("左值取值失败=" + target->toString());
            Val v = value->eval(d);
            if (op != kAssign) v = arithVal(op, Val(d.readPlace(place)), v);
            d.writePlace(place, std::move(v).take());
        }
        void run(DY& d) const override { assign(d); }
    };

    // name = value for a field of the backing object (a name with no local
    // value); the rest go the full way.
    struct AssignField : AssignPath {
        mutable std::size_t position = 0;
        explicit AssignField(const GNode* n) : AssignPath(n) {}
        void assignField(DY& d) const {
            if (d.superObject_) {
                const std::string& key = target->child(0)->word;
                if (const Value* f = findField(*d.superObject_, key, position); f && !f->isNullish()) {
                    Val v = value->eval(d);
                    // Looked up a second time because evaluating the value may have added fields,
                    // removed this one or exchanged the backing object; the first pointer must not
                    // be used after that.
                    Value* now = findField(*d.superObject_, key, position);
                    if (op != kAssign) v = arithVal(op, now ? Val(*now) : Val(), v);
                    if (now)
                        storeElement(*now, std::move(v));
                    else
                        d.superObject_->set(key, std::move(v).take());
                    return;
                }
            }
            // Fields that are absent or null end here, where resolvePlace may find that the name
            // means an API entry or a global.
            assign(d);
        }
        void run(DY& d) const override { assignField(d); }
    };

    // name = value for a local that holds a value. Texts grow in place:
    // s += x, and s = s + a + b ... where the parts are constants or names.
    struct AssignLocal : AssignField {
        int slot;
        std::vector<ExP> appended;  // the parts after s in s = s + a + b ...
        // s = s + x and s = s - x, where x cannot change s, run as s += x
        // and s -= x while s holds a value.
        int fusedOp = 0;
        ExP fused;
        // Whether the expression holds a "++" or "--" on this slot. Nothing else inside an
        // expression can write the local: assignments are statements, and a called method has a
        // frame of its own.
        static bool increments(const GNode* n, int slot) {
            if ((n->gtype == T::INCREMENT || n->gtype == T::PREINCREMENT) && !n->childs.empty() &&
                n->child(0)->gtype == T::IDENT && n->child(0)->slot == slot)
                return true;
            for (const auto& c : n->childs)
                if (increments(c.get(), slot)) return true;
            return false;
        }
        explicit AssignLocal(const GNode* n) : AssignField(n), slot(target->slot) {
            if (op != kAssign) return;
            const GNode* rhs = n->child(1);
            // Turns s = s + x into s += x, which saves reading s separately. It is limited to x
            // without an increment of s, because the fused form reads s after x and not before.
            if (rhs->gtype == T::MOP && (rhs->op == kAdd || rhs->op == kSub) && plainLocal(rhs->child(0)) &&
                rhs->child(0)->slot == slot && !increments(rhs->child(1), slot)) {
                fusedOp = rhs->op;
                fused = make(rhs->child(1));
            }
            std::vector<const GNode*> parts;
            const GNode* e = rhs;
            // The tree of s + a + b leans left, so walking down the left side meets b, then a, and
            // ends at s. The parts are put back in written order afterwards. One part that is
            // neither a constant nor a single name ends the walk early, and then the form does not
            // match.
            while (e->gtype == T::MOP && e->op == kAdd && readsOnly(e->child(1))) {
                parts.push_back(e->child(1));
                e = e->child(0);
            }
            if (parts.empty() || !plainLocal(e) || e->slot != slot) return;
            for (auto it = parts.rbegin(); it != parts.rend(); ++it) appended.push_back(make(*it));
        }
        void run(DY& d) const override {
            // A local without a value may stand for a field of the same name, so the assignment
            // has to look there first.
            if (!d.frame_ || d.frame_->slots[slot].isNullish()) return assignField(d);
            Val& here = d.frame_->slots[slot];
            // Valid for a text alone: with s = "a", s + 1 + 2 joins to "a12", and appending the
            // pieces gives the same. With s a number the sum has to be formed from the left, so
            // that case goes on below.
            if (!appended.empty() && here.isString()) {
                // Copies of a text share it: a text only this local holds
                // grows in place, a shared one is copied into a value of its
                // own. The local's text is the one read before the parts
                // (reading one may run code that gives the local another value).
                pf::Value before = here.held();
                Val scratch;
                std::string tail;
                for (const auto& part : appended) appendText(tail, operand(d, *part, scratch));
                charge(static_cast<std::int64_t>(tail.size()));
                pf::Value& now = d.frame_->slots[slot].held();
                if (strictEquals(now, before)) {
                    // Drops the second reference to the text. With it still held the text would
                    // count as shared and be copied at each append.
                    before = pf::Value();
                    now.appendText(tail);
                    return;
                }
                // The local got another value while the parts were read. The result is still built
                // on the text read first, as the written expression asks.
                now = pf::Value(std::string(*before.asText()) + tail);
                return;
            }
            const int how = fused ? fusedOp : op;
            Val v = fused ? fused->eval(d) : value->eval(d);
            // Fetched again after the evaluation, because the value's expression may have changed
            // the local, as in s += s++.
            Val& now = d.frame_->slots[slot];
            if (now.isInt() && v.isInt() && (how == kAdd || how == kSub)) {
                const std::int64_t r = how == kAdd ? std::int64_t(now.intValue()) + v.intValue()
                                                   : std::int64_t(now.intValue()) - v.intValue();
                if (r >= INT32_MIN && r <= INT32_MAX)
                    now.setInt(static_cast<std::int32_t>(r));
                else
                    now.setNum(static_cast<double>(r));
                return;
            }
            // Appends in place, so building a text of n pieces does not copy the whole of it at
            // each turn.
            if (how == kAdd && now.isString()) {
                std::string tail;
                appendText(tail, v);
                now.held().appendText(tail);
                charge(static_cast<std::int64_t>(tail.size()));
                return;
            }
            if (how != kAssign) v = arithVal(how, now, v);
            now = std::move(v);
        }
    };

    // s += a[j] and s = s + a[j] with all three locals: while s holds a
    // number, a an array and j an int index of one of its numbers, the sum is
    // made here from the element in place; anything else goes the way of
    // any assignment to a local.
    struct AddElementToLocal : AssignLocal {
        int arraySlot, indexSlot;
        AddElementToLocal(const GNode* n, const GNode* element)
            : AssignLocal(n), arraySlot(element->slot), indexSlot(element->child(1)->child(0)->slot) {}
        // The element read when it is one: a local array indexed by a plain
        // local, or null.
        static const GNode* elementOf(const GNode* n) {
            // Matches the two written forms and returns the element node. The array's slot must
            // differ from the sum's, and the index must be a plain local, so that reading the
            // element cannot change what is being added to.
            const GNode* target = n->child(0);
            const GNode* rhs = n->child(1);
            const GNode* e = nullptr;
            if (n->op == kAdd)
                e = rhs;
            else if (n->op == kAssign && rhs->gtype == T::MOP && rhs->op == kAdd && plainLocal(rhs->child(0)) &&
                     rhs->child(0)->slot == target->slot)
                e = rhs->child(1);
            if (!e || e->gtype != T::IDENT || e->pathFlags != GNode::kHasIndex || e->childs.size() != 2 ||
                e->slot < 0 || e->slot == target->slot || !plainLocal(e->child(1)->child(0)))
                return nullptr;
            return e;
        }
        void run(DY& d) const override {
            if (d.frame_) [[likely]] {
                Val* slots = d.frame_->slots;
                Val& sum = slots[slot];
                const Val& j = slots[indexSlot];
                const Val& c = slots[arraySlot];
                if (sum.isNumber() && j.isInt() && c.isRef()) {
                    if (const pf::Array* a = c.held().arrayPtr()) {
                        // One comparison covers both ends: as unsigned, an index of -1 becomes
                        // 4294967295 and fails the length test like an index past the end.
                        const auto at = static_cast<std::uint32_t>(j.intValue());
                        if (at < a->items().size()) {
                            const Value& e = a->items()[at];
                            if (e.isInt()) {
                                const std::int32_t y = e.toInt32();
                                if (sum.isInt()) {
                                    // Summed in 64 bits; a result outside the int range turns the
                                    // local into a double, as in AssignLocal.
                                    const std::int64_t r = std::int64_t(sum.intValue()) + y;
                                    if (r >= INT32_MIN && r <= INT32_MAX)
                                        sum.setInt(static_cast<std::int32_t>(r));
                                    else
                                        sum.setNum(static_cast<double>(r));
                                } else {
                                    sum.setNum(sum.numValue() + y);
                                }
                                return;
                            }
                            if (e.kind() == pf::Kind::Number) {
                                sum.setNum(sum.asDouble() + e.toNumber());
                                return;
                            }
                        }
                    }
                }
            }
            // Everything the short way does not cover, such as a text sum, a null element or an
            // index out of range, is evaluated from the start; nothing has been changed up to
            // here.
            AssignLocal::run(d);
        }
    };

    // Stores into an array element or a field: a number or a Boolean over
    // one of its kind is written in place.
    [[gnu::always_inline]] static void storeElement(Value& item, Val v) {
        // References are moved in; the other kinds are written by their tag, so a number replacing
        // a number needs no new value.
        if (v.isRef()) {
            item = std::move(v.held());
            return;
        }
        switch (v.tag()) {
            case Val::Bool: item.setBoolean(v.boolValue()); break;
            case Val::Int: item.setInt(v.intValue()); break;
            case Val::Num: item.setNumber(v.numValue()); break;
            case Val::Null: item = Value(nullptr); break;
            default: item = Value(); break;
        }
    }

    // local[index] = value on an array; one class per kind of index and value.
    template <class I, class V>
    struct AssignLocalIndex : AssignPath {
        int slot;
        I index;
        V given;
        // Whether the value's evaluation leaves the local as it was, so the
        // array may be reached through it without a reference of its own.
        bool valueReadsOnly;
        explicit AssignLocalIndex(const GNode* n)
            : AssignPath(n), slot(target->slot), index(target->child(1)->child(0)), given(n->child(1)),
              valueReadsOnly(readsOnly(n->child(1))) {}
        void run(DY& d) const override {
            Val scratch;
            // The index is evaluated first and copied into `at` below, before the value's
            // expression can change the variable it came from.
            const Val& i = index.get(d, scratch);
            if (d.frame_ && i.isInt() && i.intValue() >= 0 && d.frame_->slots[slot].isRef()) {
                if (pf::Array* array = d.frame_->slots[slot].held().arrayPtr()) {
                    const auto at = static_cast<std::size_t>(i.intValue());
                    Value keep;
                    // The value's expression may give the local another array and so release this
                    // one. The extra reference keeps it alive until the store, which goes to the
                    // array that was there before.
                    if (!valueReadsOnly) keep = d.frame_->slots[slot].held();
                    pf::Array& a = *array;
                    Val v = given.take(d);
                    // "+=" on an element past the end combines with undefined, as there is no old
                    // value.
                    if (op != kAssign) v = arithVal(op, Val(at < a.length() ? a.items()[at] : Value()), v);
                    // The length is read after the value was evaluated, since that may have made
                    // the array longer or shorter.
                    if (at < a.length()) {
                        storeElement(a.items()[at], std::move(v));
                        return;
                    }
                    const std::size_t before = a.length();
                    if (at == before)
                        a.push(std::move(v).take());
                    else
                        a.set(at, std::move(v).take());
                    charge((static_cast<std::int64_t>(a.length()) - static_cast<std::int64_t>(before)) *
                           static_cast<std::int64_t>(sizeof(Value)));
                    return;
                }
            }
            // For anything but an array with a non-negative int index. The value has not been
            // evaluated yet, so assignAt does that once; the index is passed on and not computed
            // again.
            InlineList<Value> idx(2);
            idx[1] = i.value();
            assignAt(d, idx);
        }
    };

    static StP assignLocalIndex(const GNode* n) {
        const bool localIndex = plainLocal(n->child(0)->child(1)->child(0));
        const GNode* v = n->child(1);
        const int value = v->gtype == T::ConstID ? 0 : plainLocal(v) ? 1 : 2;
        if (localIndex) {
            if (value == 0) return std::make_unique<AssignLocalIndex<LocalOperand, ConstOperand>>(n);
            if (value == 1) return std::make_unique<AssignLocalIndex<LocalOperand, LocalOperand>>(n);
            return std::make_unique<AssignLocalIndex<LocalOperand, AnyOperand>>(n);
        }
        if (value == 0) return std::make_unique<AssignLocalIndex<AnyOperand, ConstOperand>>(n);
        if (value == 1) return std::make_unique<AssignLocalIndex<AnyOperand, LocalOperand>>(n);
        return std::make_unique<AssignLocalIndex<AnyOperand, AnyOperand>>(n);
    }

    struct Declare : St {
        const GNode* decl;
        explicit Declare(const GNode* n) : decl(n) {}
        // A declaration without a value sets 0 each time it runs, so a variable declared in a loop
        // body starts anew at each turn. Not being null, it also hides a field of the same name
        // from then on.
        void run(DY& d) const override { d.setLocal(decl, Val(std::int32_t(0))); }
    };

    struct If : St {
        std::vector<std::pair<ExP, StP>> branches;  // no condition: an else
        void run(DY& d) const override {
            // Tested in order; the first branch that holds runs and the rest are skipped. An else
            // has no condition and stands last in effect, since nothing after it is reached.
            for (const auto& [cond, block] : branches) {
                if (!cond || cond->truth(d)) return exec(d, *block);
            }
        }
    };

    // Pushes a jump state for a loop and pops it however the loop ends.
    struct JumpState {
        DY& d;
        std::size_t depth;
        // Remembers the size with its own entry included. The destructor cuts back to one less, so
        // entries left above it by an exception go as well.
        explicit JumpState(DY& dy) : d(dy), depth(dy.jumpstates.size() + 1) { d.pushstate(); }
        ~JumpState() { d.jumpstates.resize(depth - 1); }
    };

    struct Loop : St {
        // The parts of a loop; `first` and `next` are empty for a while loop. The statements are
        // owned here, and `single` points into `body`.
        StP first, next, body;
        ExP cond;
        bool emptyBody = false;
        // The body's one statement, run here instead of through its block,
        // and the line it leaves in the frame (its own, else its block's).
        const St* single = nullptr;
        int singleLine = -1;
        // Whether the body holds a return statement, a break or a continue
        // (see Block).
        bool mayReturn = true, mayJump = true;
        // One turn of the body; false when a return or a break ends the loop.
        // A single statement counts two steps, its block's and its own.
        [[gnu::always_inline]] bool turn(DY& d) const {
            if (single) {
                // Two steps at once, so a body counts the same whether it is run through its block
                // or directly. As the count may jump past checkAt by one, the test is "below" and
                // not "equal".
                budget.steps -= 2;
                if (budget.steps < budget.checkAt) checkpoint();
                if (singleLine >= 0 && d.frame_) d.frame_->line = singleLine;
                single->run(d);
            } else {
                // Counted even for an empty body, which is what ends while (true) {} at the step
                // limit.
                step();
                if (!emptyBody) exec(d, *body);
            }
            if (mayReturn && d.isret) return false;
            if (mayJump) {
                // 1 is a break and ends the loop; 2 is a continue and needs no more than being
                // cleared, because the block has already stopped. The state must be 0 before the
                // next turn or its first statement would be the last.
                int& jump = d.jumpstates.back();
                if (jump == 1) return false;
                jump = 0;
            }
            return true;
        }
        void run(DY& d) const override {
            // Runs before the jump state is pushed, as it belongs to the code around the loop.
            if (first) exec(d, *first);
            JumpState state(d);
            while (cond->truth(d)) {
                if (!turn(d)) return;
                // Also reached after a continue, which is what moves a for loop on.
                if (next) exec(d, *next);
            }
        }
    };

    // for (...; i < bound; i++) with i a local and the bound a constant or a
    // local: while both hold ints, the test and the step are done here.
    struct CountLoop : Loop {
        int slot = -1, boundSlot = -1, op = 0, stepSlot = -1;
        int nextLine = -1;
        Val bound;
        // The step: a constant int, or the int in a local (i += k).
        std::int32_t by = 1;
        void run(DY& d) const override { loop<0, false>(d); }
        // The loop with its comparison (0: the one in `op`) and the kind of
        // its step (a local or a constant) fixed, so a turn tests neither.
        // The frame is the method's own for the whole loop (a call inside
        // puts it back when it returns), so its slots are found once.
        template <int Cmp, bool ByLocal>
        [[gnu::always_inline]] void loop(DY& d) const {
            // Runs the loop with the counter held in its slot and touched directly. Whenever a
            // value is not of the expected kind the ordinary condition or step statement takes
            // over for that turn, so the script may change counter, bound or step in the body.
            if (first) exec(d, *first);
            JumpState state(d);
            Frame* const frame = d.frame_;
            Val* const slots = frame->slots;
            Val& counter = slots[slot];
            // References and not copies, so a bound or a step that the body changes counts from
            // the next test on.
            const Val& b = boundSlot >= 0 ? slots[boundSlot] : bound;
            // Without a step variable this refers to the constant bound as a stand-by and is not
            // read.
            const Val& stepValue = stepSlot >= 0 ? slots[stepSlot] : bound;
            while (true) {
                bool go;
                if (counter.isInt() && b.isInt())
                    go = compareInts(Cmp ? Cmp : op, counter.intValue(), b.intValue());
                else if (counter.isInt() && b.tag() == Val::Num)
                    go = compareAs(Cmp ? Cmp : op, double(counter.intValue()), b.numValue());
                else
                    go = cond->truth(d);
                if (!go || !turn(d)) return;
                // The step does not go through exec here, so its line is recorded by hand for an
                // error in the step or in the next test.
                if (nextLine >= 0) frame->line = nextLine;
                std::int64_t stepBy = by;
                bool fast = counter.isInt();
                if (Cmp ? ByLocal : stepSlot >= 0) {
                    const Val& v = stepValue;
                    fast = fast && v.isInt();
                    // For i -= k the sign is in `by`: with k = 3 and by = -1 the counter moves by
                    // -3. The negation is made in 64 bits so that the smallest int does not
                    // overflow.
                    stepBy = v.isInt() ? (by < 0 ? -std::int64_t(v.intValue()) : v.intValue()) : 0;
                }
                const std::int64_t moved = std::int64_t(counter.intValue()) + stepBy;
                // When the sum leaves the int range, or a kind does not fit, the compiled step
                // statement does the work and the counter may become a double.
                if (fast && moved >= INT32_MIN && moved <= INT32_MAX)
                    counter.setInt(static_cast<std::int32_t>(moved));
                else
                    next->run(d);
            }
        }
    };

    template <int Cmp, bool ByLocal>
    struct CountLoopOf : CountLoop {
        void run(DY& d) const override { loop<Cmp, ByLocal>(d); }
    };
    template <int Cmp>
    static std::unique_ptr<CountLoop> countLoopOf(bool byLocal) {
        if (byLocal) return std::make_unique<CountLoopOf<Cmp, true>>();
        return std::make_unique<CountLoopOf<Cmp, false>>();
    }
    static std::unique_ptr<CountLoop> countLoopFor(int op, bool byLocal) {
        // The four ordering operators get a loop with the comparison built in. == and != use the
        // general one, which reads its operator at run time.
        switch (op) {
            case kLt: return countLoopOf<kLt>(byLocal);
            case kLe: return countLoopOf<kLe>(byLocal);
            case kGt: return countLoopOf<kGt>(byLocal);
            case kGe: return countLoopOf<kGe>(byLocal);
            default: return std::make_unique<CountLoop>();
        }
    }

    struct ForIn : St {
        const GNode* decl;
        ExP collection;
        StP body;
        bool values;
        void run(DY& d) const override {
            // The items are collected before the first turn, so changes the body makes to the
            // collection do not alter the walk.
            Value c = collection->eval(d).take();
            std::vector<Value> items;
            if (auto a = c.asArray()) {
                // Keys of an array are texts, "0", "1" and so on, unless the loop asks for values;
                // the array's named entries follow the numbered ones.
                for (std::size_t i = 0; i < a->length(); ++i)
                    items.push_back(values ? a->get(i) : Value(std::to_string(i)));
                for (const auto& [k, v] : a->named()) items.push_back(values ? v : Value(k));
            } else if (auto o = c.asObject()) {
                for (const auto& [k, v] : *o) items.push_back(values ? v : Value(k));
            } else if (c.isDictionary() || asDY(c)) {
                // Dictionaries and script instances are refused with an error. Null, numbers and
                // other values that match no branch give an empty list and no turn.
                throw pf::ScriptError("不支持枚举=" + c.toString());
            }
            JumpState state(d);
            for (Value& item : items) {
                step();
                // The loop variable is set before each turn and keeps its last value when the loop
                // is over.
                d.setLocal(decl, Val(std::move(item)));
                exec(d, *body);
                if (d.isret) return;
                int& jump = d.jumpstates.back();
                if (jump == 1) break;
                jump = 0;
            }
        }
    };

    struct Switch : St {
        struct Clause {
            ExP value;  // null for the default clause
            std::vector<StP> items;  // null for a break directly in the clause
        };
        ExP subject;
        std::vector<Clause> clauses;
        void run(DY& d) const override {
            // Clauses are taken in the order written. Once one matches, the following ones run too
            // until a break or a return, and their values are no longer evaluated.
            Value s = subject->eval(d).take();
            bool running = false;
            for (const Clause& clause : clauses) {
                if (clause.value) {
                    if (!running) running = looseEquals(clause.value->eval(d).take(), s);
                } else {
                    // A default clause starts running where it stands, so cases written after it
                    // are not tested when it is reached.
                    running = true;
                }
                if (!running) continue;
                for (const auto& item : clause.items) {
                    // Null marks a break written directly in the clause; it ends the switch and
                    // leaves the loop's jump state alone.
                    if (!item) return;
                    step();
                    exec(d, *item);
                    if (d.isret) return;
                }
            }
        }
    };

    struct Try : St {
        // Runs the block, hands a failure to the handler as its text, and runs the finally block
        // before anything still pending goes on. Limit errors pass straight through without
        // handler or finally, so a script cannot hold off the end of its run.
        StP block, handler, finally;
        const GNode* caught;
        void run(DY& d) const override {
            std::exception_ptr pending;
            try {
                exec(d, *block);
            } catch (const ScriptLimitError&) {
                throw;
            } catch (const std::exception& e) {
                d.setLocal(caught, Val(Value(std::string(e.what()))));
                try {
                    exec(d, *handler);
                } catch (const ScriptLimitError&) {
                    throw;
                } catch (const std::exception&) {
                    // Kept and not rethrown at once, so that the finally block runs first.
                    pending = std::current_exception();
                }
            }
            if (finally) {
                // The finally block runs whole, whatever ended the blocks before it.
                const bool returned = d.isret;
                // The flags are saved and cleared, because otherwise the finally block would stop
                // after its first statement when the blocks before it returned or jumped.
                Val result = returned ? d.ret_ : Val();
                const int jump = d.jumpstates.back();
                d.isret = false;
                d.jumpstates.back() = 0;
                exec(d, *finally);
                // A return inside finally replaces the earlier result and also drops a pending
                // error.
                if (d.isret) return;
                d.isret = returned;
                if (returned) d.ret_ = std::move(result);
                // A jump made in finally stands; without one the earlier jump is put back.
                if (d.jumpstates.back() == 0) d.jumpstates.back() = jump;
            }
            if (pending) std::rethrow_exception(pending);
        }
    };

    struct Return : St {
        ExP value;
        void run(DY& d) const override {
            // Without a value the result is undefined. The flag is set after the evaluation, as
            // calls inside it use the same flag and restore it.
            d.ret_ = value ? value->eval(d) : Val();
            d.isret = true;
        }
    };

    struct Jump : St {
        // 1 for break and 2 for continue, the values Loop::turn and ForIn read.
        int state;
        explicit Jump(int s) : state(s) {}
        void run(DY& d) const override { d.jumpstates.back() = state; }
    };

    struct Import : St {
        std::string full, last;
        explicit Import(const GNode* n) : full(n->word) {
            last = full.substr(full.rfind('.') == std::string::npos ? 0 : full.rfind('.') + 1);
        }
        void run(DY& d) const override {
            // Stored in the class's API object, so the import holds for all instances of the
            // class. The write has to be noted, or call sites would go on using what they
            // remember.
            d.root_->API.set(std::string_view(last), Script::getDef(full));
            d.noteApiWrite();
        }
    };

    static StP block(const GNode* n) {
        // A single statement gets the smaller block, which is also the shape that loops and
        // one-line methods recognise to run the statement directly.
        if (n->childs.size() == 1) {
            auto b = std::make_unique<Block1>();
            b->item = statement(n->child(0));
            return b;
        }
        auto b = std::make_unique<Block>();
        for (const auto& c : n->childs) b->items.push_back(statement(c.get()));
        b->mayReturn = holds(n, T::ReturnStm);
        b->mayJump = holds(n, T::BREAK) || holds(n, T::CONTINUE);
        return b;
    }

    // Chooses the narrowest node whose conditions the target meets: a declaration, a local, a
    // field by its single name, an element of a local array, then any path. The order matters,
    // since the general node would accept the narrower targets too.
    static StP assignment(const GNode* n) {
        const GNode* target = n->child(0);
        if (target->gtype == T::VarDecl) return std::make_unique<AssignDeclared>(n);
        if (target->gtype == T::IDENT && target->pathFlags == 0 && target->childs.size() == 1) {
            if (target->slot >= 0) {
                if (const GNode* element = AddElementToLocal::elementOf(n))
                    return std::make_unique<AddElementToLocal>(n, element);
                return std::make_unique<AssignLocal>(n);
            }
            return std::make_unique<AssignField>(n);
        }
        if (target->gtype == T::IDENT && target->pathFlags == GNode::kHasIndex && target->childs.size() == 2 &&
            target->slot >= 0)
            return assignLocalIndex(n);
        return std::make_unique<AssignPath>(n);
    }

    // A counted loop of the shape CountLoop runs, or null.
    static std::unique_ptr<Loop> countLoop(const GNode* n) {
        const GNode* cond = n->child(1);
        const GNode* next = n->child(2);
        if (cond->gtype != T::COP || cond->op < kEq || cond->op > kGe || !plainLocal(cond->child(0))) return nullptr;
        // The step must move the variable that is tested; for (...; i < n; j++) is left to the
        // plain loop.
        if (!plainLocal(next->child(0)) || next->child(0)->slot != cond->child(0)->slot) return nullptr;
        const bool increment = next->gtype == T::INCREMENT || next->gtype == T::PREINCREMENT;
        const bool added = next->gtype == T::AssignStm && (next->op == kAdd || next->op == kSub) &&
                           ((next->child(1)->gtype == T::ConstID && next->child(1)->value().isInt()) ||
                            plainLocal(next->child(1)));
        if (!increment && !added) return nullptr;
        const GNode* limit = cond->child(1);
        if (limit->gtype != T::ConstID && !plainLocal(limit)) return nullptr;
        // A local bound or step that holds no int is left to the loop's own
        // test and step statement.
        const bool byLocal = added && next->child(1)->gtype != T::ConstID;
        auto loop = countLoopFor(cond->op, byLocal);
        loop->slot = cond->child(0)->slot;
        loop->op = cond->op;
        const int sign = next->op == kSub ? -1 : 1;
        loop->by = sign;
        if (added) {
            if (next->child(1)->gtype == T::ConstID) {
                const std::int64_t by = sign * std::int64_t(next->child(1)->value().toInt32());
                // The negative of the smallest int does not fit, so a loop with i -= -2147483648
                // is left to the general form.
                if (by < INT32_MIN || by > INT32_MAX) return nullptr;
                loop->by = static_cast<std::int32_t>(by);
            } else {
                loop->stepSlot = next->child(1)->slot;
            }
        }
        if (limit->gtype == T::ConstID)
            loop->bound = Val(limit->hasToken ? limit->token.value : limit->value());
        else
            loop->boundSlot = limit->slot;
        return loop;
    }

    // Picks the node for a statement, as make does for expressions. Types it does not know become
    // a statement without effect, whereas an unknown expression throws when evaluated.
    static StP statementOf(const GNode* n) {
        switch (n->gtype) {
            case T::Stms: return block(n);
            case T::AssignStm: return assignment(n);
            case T::VarDecl: return std::make_unique<Declare>(n);
            case T::INCREMENT:
            case T::PREINCREMENT:
                if (plainLocal(n->child(0))) return std::make_unique<IncrementLocal>(n);
                return std::make_unique<Evaluate>(make(n));
            case T::FunCall: return std::make_unique<Evaluate>(make(n));
            case T::IfElseStm: {
                auto s = std::make_unique<If>();
                for (const auto& branch : n->childs) {
                    if (branch->gtype == T::ELSEIF)
                        s->branches.emplace_back(make(branch->child(0)), statement(branch->child(1)));
                    else
                        s->branches.emplace_back(nullptr, statement(branch.get()));
                }
                return s;
            }
            case T::SWITCH: {
                auto s = std::make_unique<Switch>();
                s->subject = make(n->child(0));
                for (std::size_t c = 1; c < n->childs.size(); ++c) {
                    const GNode* clause = n->child(c);
                    Switch::Clause out;
                    std::size_t from = 0;
                    if (clause->gtype == T::CASE) {
                        out.value = make(clause->child(0));
                        from = 1;
                    }
                    for (std::size_t i = from; i < clause->childs.size(); ++i) {
                        const GNode* item = clause->child(i);
                        // A break directly in the clause is stored as null, so it ends the switch
                        // and does not become a jump for the loop around it.
                        out.items.push_back(item->gtype == T::BREAK ? nullptr : statement(item));
                    }
                    s->clauses.push_back(std::move(out));
                }
                return s;
            }
            case T::WhileStm:
            case T::ForStm: {
                const bool counted = n->gtype == T::ForStm;
                // Tries the counted form for a for loop first. The parts are then filled in for
                // either kind, because the counted loop falls back on its condition and step.
                auto s = counted ? countLoop(n) : nullptr;
                if (!s) s = std::make_unique<Loop>();
                if (counted) {
                    s->first = statement(n->child(0));
                    s->next = statement(n->child(2));
                }
                s->cond = make(n->child(counted ? 1 : 0));
                s->body = statement(n->child(counted ? 3 : 1));
                s->emptyBody = n->child(counted ? 3 : 1)->childs.empty();
                if (auto* one = dynamic_cast<const Block1*>(s->body.get())) {
                    // The body's block is skipped at run time; its line is used when the statement
                    // has none, so errors name the line they would through the block.
                    s->single = one->item.get();
                    s->singleLine = s->single->line >= 0 ? s->single->line : s->body->line;
                }
                const GNode* body = n->child(counted ? 3 : 1);
                s->mayReturn = holds(body, T::ReturnStm);
                s->mayJump = holds(body, T::BREAK) || holds(body, T::CONTINUE);
                if (auto* c = dynamic_cast<CountLoop*>(s.get())) c->nextLine = s->next->line;
                return s;
            }
            case T::ForInStm:
            case T::ForEACHStm: {
                auto s = std::make_unique<ForIn>();
                s->decl = n->child(0);
                s->collection = make(n->child(1));
                s->body = statement(n->child(2));
                s->values = n->gtype == T::ForEACHStm;
                return s;
            }
            case T::ReturnStm: {
                auto s = std::make_unique<Return>();
                if (!n->childs.empty()) s->value = make(n->child(0));
                return s;
            }
            case T::BREAK: return std::make_unique<Jump>(1);
            case T::CONTINUE: return std::make_unique<Jump>(2);
            case T::importStm: return std::make_unique<Import>(n);
            case T::TRY: {
                auto s = std::make_unique<Try>();
                s->block = statement(n->child(0));
                s->caught = n->child(1)->child(0);
                s->handler = statement(n->child(1)->child(1));
                if (n->childs.size() > 2) s->finally = statement(n->child(2));
                return s;
            }
            default: return std::make_unique<Nothing>();
        }
    }

    static StP statement(const GNode* n) {
        StP s = statementOf(n);
        // The line comes from the node's token; -1 leaves the line recorded before in place.
        s->line = n->hasToken ? n->token.line : -1;
        return s;
    }

    // What a node became, made on its first run and kept on the node.
    static const St& statementFor(const GNode* n) {
        // Kept on the node as an untyped pointer, so what is stored here must be a statement and
        // is cast back as one. The compiled form points into the tree and lives on it, so neither
        // outlasts the other's use.
        if (!n->asStatement) n->asStatement = std::shared_ptr<const St>(statement(n));
        return *static_cast<const St*>(n->asStatement.get());
    }
    static const Ex& expressionFor(const GNode* n) {
        if (!n->asExpression) n->asExpression = std::shared_ptr<const Ex>(make(n));
        return *static_cast<const Ex*>(n->asExpression.get());
    }
    [[gnu::always_inline]] static const Method& methodFor(const GNode* fn) {
        if (!fn->asMethod) [[unlikely]]
            compileMethod(fn);
        return *static_cast<const Method*>(fn->asMethod.get());
    }
    [[gnu::noinline]] static void compileMethod(const GNode* fn) {
        {
            // Compiles body and parameters, and notes two shapes that invoke shortens: a body that
            // is one return with a value, and parameters with distinct slots.
            auto m = std::make_shared<Method>();
            m->body = statement(fn->child(1));
            if (auto* one = dynamic_cast<const Block1*>(m->body.get())) {
                if (auto* r = dynamic_cast<const Return*>(one->item.get()); r && r->value) {
                    m->returned = r->value.get();
                    m->returnLine = r->line;
                }
            }
            for (const auto& p : fn->child(0)->childs) {
                // A parameter name given twice shares one slot. Then the slots must be assigned
                // and not initialised, as the second write would meet a value that is already
                // there.
                if (std::find(m->params.begin(), m->params.end(), p->slot) != m->params.end()) m->distinctParams = false;
                m->params.push_back(p->slot);
            }
            fn->asMethod = std::shared_ptr<const Method>(m);
        }
    }
};

// Runs one method call: checks the limits, sets up a frame with the arguments in their slots, runs
// the body and puts back the state of the call around it. The same instance may already be
// running, so frame, return flag and jump states are saved here and restored on both ways out.
Val DY::invoke(const GNode* fn, const std::string& name, std::span<const Val> args) {
    step();
    // Two bounds on recursion: the number of calls, and the native stack actually used, since
    // methods with deeply nested expressions take far more of it per call.
    if (budget.depth >= budget.callDepthLimit)
        throw ScriptLimitError("脚本调用层数超出上限=" + std::to_string(budget.depth));
    if (budget.stackBase && budget.stackBase - stackHere() > kStackBudget)
        throw ScriptLimitError("脚本调用层数超出上限=" + std::to_string(budget.depth));
    const Code::Method& method = Code::methodFor(fn);
    // The frame: exactly the method's slots, on the native stack when few.
    const int slotCount = fn->slotCount;
    alignas(Val) unsigned char inlineSlots[sizeof(Val) * kInlineSlots];
    std::unique_ptr<Val[]> heapSlots;
    Val* slots = reinterpret_cast<Val*>(inlineSlots);
    if (slotCount > kInlineSlots) {
        heapSlots = std::make_unique<Val[]>(static_cast<std::size_t>(slotCount));
        slots = heapSlots.get();
    } else {
        // Slots are made as undefined, so a parameter without an argument reads as undefined.
        // Those on the stack are constructed one by one, up to the method's count.
        for (int i = 0; i < slotCount; ++i) new (slots + i) Val();
    }
    // Ends the stack slots when the call is left, by an exception too. The count is 0 for heap
    // slots, which their unique_ptr destroys.
    struct Destroy {
        Val* slots;
        int count;
        ~Destroy() {
            for (int i = 0; i < count; ++i) slots[i].~Val();
        }
    } destroy{slots, slotCount > kInlineSlots ? 0 : slotCount};
    // By each parameter's slot: a name given twice is one slot, the later argument wins.
    const std::size_t bound = std::min(method.params.size(), args.size());
    if (method.distinctParams)
        for (std::size_t i = 0; i < bound; ++i) slots[method.params[i]].initFrom(args[i]);
    else
        for (std::size_t i = 0; i < bound; ++i) slots[method.params[i]] = args[i];
    Frame frame{slots, fn->line()};
    Frame* outer = frame_;
    const bool outerReturn = isret;
    const std::size_t jumpDepth = jumpstates.size();
    // Cleared for the new call: a flag left from the call around it would stop this body after its
    // first statement.
    isret = false;
    frame_ = &frame;
    ++budget.depth;
    auto restore = [&] {
        --budget.depth;
        frame_ = outer;
        isret = outerReturn;
        // An exception may have left entries of this call's loops behind, and the call outside
        // must find its own state last.
        if (jumpstates.size() != jumpDepth) jumpstates.resize(jumpDepth);
    };
    try {
        if (method.returned) {
            // A body that is one return statement: its value, with the
            // step and the lines its block and statement would take.
            if (method.body->line >= 0) frame.line = method.body->line;
            step();
            if (method.returnLine >= 0) frame.line = method.returnLine;
            Val result = method.returned->eval(*this);
            restore();
            return result;
        }
        Code::exec(*this, *method.body);
        Val result;
        if (isret) {
            result = std::move(ret_);
            // Emptied so that the instance does not keep the returned object alive until its next
            // return.
            ret_ = Val();
        }
        restore();
        return result;
    } catch (const std::exception& e) {
        // State is put back before the text is made, because turning arguments into text may run
        // code. The frame is a local of this function, so its line can still be read.
        restore();
        std::string text = "调用>" + _classname + "类的" + name + joinArgs(args) + "出错>\r" + e.what() + "\n    at " +
                           _classname + "." + name + " 行号:" + std::to_string(frame.line);
        // The kind of error is kept while the text grows by one call per level, so the outermost
        // message shows the whole chain and a limit still passes through the script's catch
        // blocks.
        if (dynamic_cast<const ScriptLimitError*>(&e)) throw ScriptLimitError(text);
        throw pf::ScriptError(text);
    }
}

// Runs one statement on the instance with whatever frame is current. The result is the value of a
// return inside it, or undefined when it did not return.
Value DY::executeST(const GNode* node) {
    Code::exec(*this, Code::statementFor(node));
    if (!isret) return Value();
    Val result = std::move(ret_);
    ret_ = Val();
    return std::move(result).take();
}

// Evaluates one expression on the instance. makeWith uses it for field initialisers, where no
// method is running, so names resolve to fields, methods and the API and not to locals.
Value DY::getValue(const GNode* node) { return Code::expressionFor(node).eval(*this).take(); }

}  // namespace parser
