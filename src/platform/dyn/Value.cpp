/*
 * Carries out the operations of a dynamic value whose variant `v_` holds a primitive, a text, a
 * function or a shared pointer to a container or host. Methods switch on kind() and hand the work
 * to what is held, with keys first turned into an array index or a text where the container needs
 * one. Copies of a Value share their container, so set and remove are const: they change the
 * container and not the Value. Array printing and deep comparison keep lists of open work and
 * remember what they have met, so cycles end. sameKey and keyHash must change together.
 */
#include "platform/dyn/Value.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <unordered_set>

#include "platform/dyn/Array.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Dictionary.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/dyn/Object.h"

namespace pf {

// Header and characters share one allocation sized here. `capacity` must be at least the text's
// size, as the copy does not check it.
detail::Text::Block* detail::Text::makeBlock(std::string_view text, std::size_t capacity) {
    auto* b = new (::operator new(sizeof(Block) + capacity)) Block;
    b->size = text.size();
    b->capacity = capacity;
    std::memcpy(b->bytes(), text.data(), text.size());
    return b;
}

// Tries the cheapest way first: into the inline bytes, then into a block this text alone holds,
// and last into a new, larger block.
void detail::Text::append(std::string_view tail) {
    if (tail.empty()) return;
    const std::string_view now = view();
    const std::size_t size = now.size() + tail.size();
    Block* b = block();
    if (!b && size <= kInline) {
        std::memcpy(bytes_ + now.size(), tail.data(), tail.size());
        // The byte after the inline characters holds their count.
        bytes_[kInline] = static_cast<unsigned char>(size);
        return;
    }
    // A block with a second holder is not written in place, or that holder's text would change
    // with it.
    if (b && b->refs.load(std::memory_order_acquire) == 1 && size <= b->capacity) {
        // `tail` may be this very text: memmove, and the size set after.
        std::memmove(b->bytes() + b->size, tail.data(), tail.size());
        b->size = size;
        return;
    }
    // Doubling keeps repeated appends cheap: adding 10 bytes to a 100-byte text gives room for
    // 200, so the next 90 bytes need no new block.
    Block* grown = makeBlock(now, std::max(size, 2 * now.size()));
    // Copied before the old block is let go, since `tail` may point into it.
    std::memcpy(grown->bytes() + now.size(), tail.data(), tail.size());
    grown->size = size;
    *this = Text();
    setBlock(grown);
}

// A null pointer becomes the Null kind, here and in the constructors below. A value of a container
// kind therefore holds a real container, and the switches in this file dereference it unchecked.
Value::Value(std::shared_ptr<Array> a) {
    if (a) v_ = std::move(a); else v_ = nullptr;
}
Value::Value(std::shared_ptr<Object> o) {
    if (o) v_ = std::move(o); else v_ = nullptr;
}
Value::Value(std::shared_ptr<Dictionary> d) {
    if (d) v_ = std::move(d); else v_ = nullptr;
}
Value::Value(std::shared_ptr<ByteArray> b) {
    if (b) v_ = std::move(b); else v_ = nullptr;
}
Value::Value(Fn f) {
    if (f) v_ = std::move(f); else v_ = nullptr;
}
Value::Value(std::shared_ptr<Host> h, HostTag) {
    if (h) v_ = std::move(h); else v_ = nullptr;
}

Value Value::array(std::initializer_list<Value> items) { return Value(std::make_shared<Array>(std::vector<Value>(items))); }
Value Value::array(std::vector<Value> items) { return Value(std::make_shared<Array>(std::move(items))); }

Value Value::object(std::initializer_list<std::pair<std::string_view, Value>> props) {
    auto o = Object::withRoom(props.size());
    for (const auto& [k, v] : props) o->set(k, v);
    return Value(std::move(o));
}

Value Value::dictionary() { return Value(std::make_shared<Dictionary>()); }
Value Value::byteArray() { return Value(std::make_shared<ByteArray>()); }

// True for a double with a whole value in the int32 range: 3.0 passes, 3.5 and 2147483648.0 do
// not. NaN fails the trunc test and infinity the range test.
bool Value::isIntegral() const {
    if (isInt()) return true;
    if (kind() != Kind::Number) return false;
    double d = std::get<double>(v_);
    return std::trunc(d) == d && d >= std::numeric_limits<std::int32_t>::min() &&
           d <= std::numeric_limits<std::int32_t>::max();
}

// Gives the caller a further share in the container, or null for another kind. The four methods
// after it work alike.
std::shared_ptr<Array> Value::asArray() const {
    auto* p = std::get_if<std::shared_ptr<Array>>(&v_);
    return p ? *p : nullptr;
}
std::shared_ptr<Object> Value::asObject() const {
    auto* p = std::get_if<std::shared_ptr<Object>>(&v_);
    return p ? *p : nullptr;
}
std::shared_ptr<Dictionary> Value::asDictionary() const {
    auto* p = std::get_if<std::shared_ptr<Dictionary>>(&v_);
    return p ? *p : nullptr;
}
std::shared_ptr<ByteArray> Value::asByteArray() const {
    auto* p = std::get_if<std::shared_ptr<ByteArray>>(&v_);
    return p ? *p : nullptr;
}
std::shared_ptr<Host> Value::asHost() const {
    auto* p = std::get_if<std::shared_ptr<Host>>(&v_);
    return p ? *p : nullptr;
}

// The container's address, or null for primitives and functions. Two nulls say nothing about
// equality, so callers must sort those kinds out first, as strictEquals does.
const void* Value::identity() const {
    switch (kind()) {
        case Kind::Array: return std::get<std::shared_ptr<Array>>(v_).get();
        case Kind::Object: return std::get<std::shared_ptr<Object>>(v_).get();
        case Kind::Dictionary: return std::get<std::shared_ptr<Dictionary>>(v_).get();
        case Kind::ByteArray: return std::get<std::shared_ptr<ByteArray>>(v_).get();
        case Kind::Host: return std::get<std::shared_ptr<Host>>(v_).get();
        case Kind::Function: {
            // Bound members compare by their binding, so their identity is the
            // hash-equal class of bindings; callers that need identity of
            // functions compare Fns directly.
            return nullptr;
        }
        default: return nullptr;
    }
}

// Only the empty text is false, so "0" and "false" are true; containers are true even when empty.
bool Value::toBooleanOther() const {
    switch (kind()) {
        case Kind::Undefined:
        case Kind::Null: return false;
        case Kind::Boolean: return std::get<bool>(v_);
        case Kind::Int: return std::get<std::int32_t>(v_) != 0;
        case Kind::Number: {
            double d = std::get<double>(v_);
            return d != 0 && !std::isnan(d);
        }
        case Kind::String: return !std::get<detail::Text>(v_).view().empty();
        default: return true;
    }
}

double Value::toNumber() const {
    switch (kind()) {
        // Undefined and null part ways here: NaN for the one, 0 for the other.
        case Kind::Undefined: return std::numeric_limits<double>::quiet_NaN();
        case Kind::Null: return 0;
        case Kind::Boolean: return std::get<bool>(v_) ? 1 : 0;
        case Kind::Int: return std::get<std::int32_t>(v_);
        case Kind::Number: return std::get<double>(v_);
        case Kind::String: return stringToNumber(std::get<detail::Text>(v_).view());
        // An array holding just 5 prints as "5" and so counts as 5.
        default: return stringToNumber(toString());  // ToPrimitive is the text form here
    }
}

std::int32_t Value::toInt32() const {
    if (isInt()) return std::get<std::int32_t>(v_);
    return pf::toInt32(toNumber());
}

std::uint32_t Value::toUint32() const {
    // The cast wraps modulo 2^32, so -1 gives 4294967295.
    if (isInt()) return static_cast<std::uint32_t>(std::get<std::int32_t>(v_));
    return pf::toUint32(toNumber());
}

namespace {

// Arrays being printed on this thread; one met again inside itself prints
// as "" where the source runtime would recurse for ever.
thread_local std::unordered_set<const Array*> printing;

// The elements' texts joined by `separator`, nested arrays' by ",", walked
// with a list of open arrays instead of recursing, so a deep array prints
// on any stack. `markTop`: `top` itself counts as being printed.
std::string joined(const Array& top, std::string_view separator, bool markTop) {
    std::string out;
    // An array already being printed further out on this thread gives "" at once. Array::join
    // passes false and skips this test: for an array a holding 1 and itself, toString gives "1,",
    // while join with "-" prints a once more inside and gives "1-1,".
    if (markTop && !printing.insert(&top).second) return out;
    struct Open {
        const Array* array;
        std::size_t next;
    };
    std::vector<Open> open{{&top, 0}};
    // Unmarks what is still open when an element's text throws.
    struct Unmark {
        std::vector<Open>& open;
        bool markTop;
        ~Unmark() {
            // The set outlives this call, and a mark left behind would make its array print as ""
            // from then on. An unmarked top is skipped, because its mark, if it has one, belongs
            // to an outer print.
            for (std::size_t i = markTop ? 0 : 1; i < open.size(); ++i) printing.erase(open[i].array);
        }
    } unmark{open, markTop};
    while (!open.empty()) {
        // This reference may dangle after the push_back below, so `next` is advanced before it and
        // `o` is not used afterwards.
        Open& o = open.back();
        const std::vector<Value>& items = o.array->items();
        if (o.next == items.size()) {
            // The mark goes as soon as the array is finished, so an array that occurs twice side
            // by side prints twice; only one inside itself is cut off.
            if (open.size() > 1 || markTop) printing.erase(o.array);
            open.pop_back();
            continue;
        }
        const Value& v = items[o.next];
        // The caller's separator applies to the outermost array alone.
        if (o.next++ > 0) out += open.size() == 1 ? separator : std::string_view(",");
        // The separator is already written, so 1, null, 2 prints as "1,,2".
        if (v.isNullish()) continue;
        if (const Array* inner = v.arrayPtr()) {
            if (printing.insert(inner).second) open.push_back({inner, 0});
            continue;
        }
        out += v.toString();
    }
    return out;
}

}  // namespace

// Array::join is here beside Value::toString: both walk with the set of
// arrays being printed.
std::string Array::join(std::string_view separator) const { return joined(*this, separator, false); }

std::string Value::toString() const {
    switch (kind()) {
        case Kind::Undefined: return "undefined";
        case Kind::Null: return "null";
        case Kind::Boolean: return std::get<bool>(v_) ? "true" : "false";
        case Kind::Int: return std::to_string(std::get<std::int32_t>(v_));
        case Kind::Number: return numberToString(std::get<double>(v_));
        case Kind::String: return std::string(std::get<detail::Text>(v_).view());
        case Kind::Array: return joined(*std::get<std::shared_ptr<Array>>(v_), ",", true);
        case Kind::Object: return "[object Object]";
        case Kind::Dictionary: return "[object Dictionary]";
        case Kind::ByteArray: {
            // The bytes become the text one for one, with no decoding.
            const auto& bytes = std::get<std::shared_ptr<ByteArray>>(v_)->bytes();
            return std::string(bytes.begin(), bytes.end());
        }
        case Kind::Function: return "function Function() {}";
        case Kind::Host: return std::get<std::shared_ptr<Host>>(v_)->toString();
    }
    return "";
}

std::string_view Value::typeOf() const {
    switch (kind()) {
        case Kind::Undefined: return "undefined";
        case Kind::Boolean: return "boolean";
        case Kind::Int:
        case Kind::Number: return "number";
        case Kind::String: return "string";
        case Kind::Function: return "function";
        case Kind::Host: return std::get<std::shared_ptr<Host>>(v_)->typeOf();
        // Null lands here too and reports "object".
        default: return "object";
    }
}

std::string Value::kindName() const {
    switch (kind()) {
        case Kind::Undefined: return "void";
        case Kind::Null: return "null";
        case Kind::Boolean: return "Boolean";
        case Kind::Int: return "int";
        // Goes by the number held and not by its storage: a double 3.0 is named "int", 3.5
        // "Number".
        case Kind::Number: return isIntegral() ? "int" : "Number";
        case Kind::String: return "String";
        case Kind::Array: return "Array";
        case Kind::Object: {
            auto cn = std::get<std::shared_ptr<Object>>(v_)->className();
            return cn.empty() ? "Object" : std::string(cn);
        }
        case Kind::Dictionary: return "Dictionary";
        case Kind::ByteArray: return "ByteArray";
        case Kind::Function: return "Function";
        case Kind::Host: return std::string(std::get<std::shared_ptr<Host>>(v_)->className());
    }
    return "";
}

namespace {

// The array index a key value stands for, if any.
std::optional<std::uint32_t> arrayIndex(const Value& key) {
    if (key.isInt()) {
        auto i = key.toInt32();
        // A negative number is no index; get, set, has and remove then treat it as the named
        // property "-1" and the like.
        if (i >= 0) return static_cast<std::uint32_t>(i);
        return std::nullopt;
    }
    if (key.kind() == Kind::Number) {
        double d = key.toNumber();
        // The largest index is 4294967294. NaN fails the first comparison, and the cast runs only
        // after the range is known to fit.
        if (d >= 0 && d < 4294967295.0 && std::trunc(d) == d) return static_cast<std::uint32_t>(d);
        return std::nullopt;
    }
    if (auto s = key.asText()) return Array::indexFromKey(*s);
    return std::nullopt;
}

}  // namespace

// A number and its text reach the same member of an object, because the key is turned into text; a
// dictionary gets the key itself. Kinds without members, texts and byte arrays among them, read as
// undefined.
Value Value::get(const Value& key) const {
    switch (kind()) {
        case Kind::Array: {
            const auto& a = std::get<std::shared_ptr<Array>>(v_);
            if (auto i = arrayIndex(key)) return a->get(*i);
            if (auto* v = a->named().find(key.toString())) return *v;
            return Value();
        }
        case Kind::Object: return std::get<std::shared_ptr<Object>>(v_)->get(key.toString());
        case Kind::Dictionary: return std::get<std::shared_ptr<Dictionary>>(v_)->get(key);
        case Kind::Host: return std::get<std::shared_ptr<Host>>(v_)->getProperty(key.toString());
        default: return Value();
    }
}

Value Value::get(std::string_view key) const {
    switch (kind()) {
        case Kind::Object: return std::get<std::shared_ptr<Object>>(v_)->get(key);
        case Kind::Host: return std::get<std::shared_ptr<Host>>(v_)->getProperty(key);
        case Kind::Array:
        // These two need the key as a value: an array to see whether the text is an index, a
        // dictionary to look it up.
        case Kind::Dictionary: return get(Value(key));
        default: return Value();
    }
}

Value Value::at(std::size_t index) const {
    // Arrays are read directly; for other kinds the index is an ordinary key, so a dictionary
    // looks for the number and not for a position.
    if (auto a = asArray()) return a->get(index);
    return get(Value(index));
}

// The write is seen through every Value that shares the container. On a primitive, byte array or
// function it is dropped without an error.
void Value::set(const Value& key, Value value) const {
    switch (kind()) {
        case Kind::Array: {
            const auto& a = std::get<std::shared_ptr<Array>>(v_);
            if (auto i = arrayIndex(key))
                a->set(*i, std::move(value));
            else
                a->named().set(key.toString(), std::move(value));
            return;
        }
        case Kind::Object: std::get<std::shared_ptr<Object>>(v_)->set(key.toString(), std::move(value)); return;
        case Kind::Dictionary: std::get<std::shared_ptr<Dictionary>>(v_)->set(key, std::move(value)); return;
        case Kind::Host: std::get<std::shared_ptr<Host>>(v_)->setProperty(key.toString(), value); return;
        default: return;
    }
}

void Value::set(std::string_view key, Value value) const {
    // Spares objects the text value that the general path would build.
    if (auto o = asObject()) {
        o->set(key, std::move(value));
        return;
    }
    set(Value(key), std::move(value));
}

bool Value::has(const Value& key) const {
    switch (kind()) {
        case Kind::Array: {
            const auto& a = std::get<std::shared_ptr<Array>>(v_);
            // Any index below the length counts as present, even where the element is undefined.
            if (auto i = arrayIndex(key)) return *i < a->length();
            return a->named().contains(key.toString());
        }
        case Kind::Object: return std::get<std::shared_ptr<Object>>(v_)->has(key.toString());
        case Kind::Dictionary: return std::get<std::shared_ptr<Dictionary>>(v_)->has(key);
        case Kind::Host: return std::get<std::shared_ptr<Host>>(v_)->hasProperty(key.toString());
        default: return false;
    }
}

bool Value::has(std::string_view key) const {
    // An object answers a text key itself, without a text value made for it.
    if (kind() == Kind::Object) return std::get<std::shared_ptr<Object>>(v_)->has(key);
    return has(Value(key));
}

bool Value::remove(const Value& key) const {
    switch (kind()) {
        case Kind::Array: {
            // delete on an array leaves a hole, as in the source model.
            const auto& a = std::get<std::shared_ptr<Array>>(v_);
            if (auto i = arrayIndex(key)) {
                if (*i >= a->length()) return false;
                // The length and the later indices stay as they were, so has() still reports this
                // index as present and get() reads undefined.
                a->items()[*i] = Value();
                return true;
            }
            return a->named().erase(key.toString());
        }
        case Kind::Object: return std::get<std::shared_ptr<Object>>(v_)->remove(key.toString());
        case Kind::Dictionary: return std::get<std::shared_ptr<Dictionary>>(v_)->remove(key);
        // Hosts are not asked: removing from one changes nothing and returns false.
        default: return false;
    }
}

// An array's named properties are not counted, and a text is measured in bytes, so one Chinese
// character of three UTF-8 bytes has length 3. Hosts and the remaining kinds give 0.
std::size_t Value::length() const {
    switch (kind()) {
        case Kind::Array: return std::get<std::shared_ptr<Array>>(v_)->length();
        case Kind::Object: return std::get<std::shared_ptr<Object>>(v_)->size();
        case Kind::Dictionary: return std::get<std::shared_ptr<Dictionary>>(v_)->size();
        case Kind::ByteArray: return std::get<std::shared_ptr<ByteArray>>(v_)->length();
        case Kind::String: return std::get<detail::Text>(v_).view().size();
        default: return 0;
    }
}

Value Value::call(std::span<const Value> args) const {
    if (auto* f = asFunction()) return f->call(args);
    // Calling something that is not a function yields undefined and does not throw.
    return Value();
}

bool strictEquals(const Value& a, const Value& b) {
    // Int and Number are two storages of one type, so 1 equals 1.0 across them. NaN equals
    // nothing, itself included.
    if (a.isNumber() && b.isNumber()) {
        if (a.isInt() && b.isInt()) return std::get<std::int32_t>(a.v_) == std::get<std::int32_t>(b.v_);
        return a.toNumber() == b.toNumber();
    }
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case Kind::Undefined:
        case Kind::Null: return true;
        case Kind::Boolean: return std::get<bool>(a.v_) == std::get<bool>(b.v_);
        case Kind::String: {
            const auto& x = std::get<detail::Text>(a.v_);
            const auto& y = std::get<detail::Text>(b.v_);
            // Two texts on one block are equal without reading their bytes.
            return x.sameBlock(y) || x.view() == y.view();
        }
        case Kind::Function: return std::get<Fn>(a.v_) == std::get<Fn>(b.v_);
        // Containers and hosts are equal only when they are the same instance; deepEquals compares
        // contents.
        default: return a.identity() == b.identity();
    }
}

bool looseEquals(const Value& a, const Value& b) {
    if (a.isNullish() && b.isNullish()) return true;
    // Settled before any conversion, so null does not turn into 0 and equal the number 0.
    if (a.isNullish() || b.isNullish()) return false;
    if (a.kind() == b.kind() || (a.isNumber() && b.isNumber())) return strictEquals(a, b);
    // Booleans and texts meet other primitives as numbers; references meet
    // primitives through their text form.
    if (a.isBoolean()) return looseEquals(Value(a.toNumber()), b);
    if (b.isBoolean()) return looseEquals(a, Value(b.toNumber()));
    if (a.isNumber() && b.isString()) return a.toNumber() == b.toNumber();
    if (a.isString() && b.isNumber()) return a.toNumber() == b.toNumber();
    // An array holding just 5 becomes "5" and so equals the number 5. The result is a text, so
    // this step is not repeated for that side.
    if (!a.isPrimitive() && b.isPrimitive()) return looseEquals(Value(a.toString()), b);
    if (a.isPrimitive() && !b.isPrimitive()) return looseEquals(a, Value(b.toString()));
    // Two references of different kinds end here.
    return false;
}

namespace {

struct PairHash {
    std::size_t operator()(const std::pair<const void*, const void*>& p) const {
        // Weighting the first address makes the hash depend on the order within the pair.
        return std::hash<const void*>()(p.first) * 31 + std::hash<const void*>()(p.second);
    }
};

using PairSet = std::unordered_set<std::pair<const void*, const void*>, PairHash>;
using PairList = std::vector<std::pair<const Value*, const Value*>>;

// Compares what `a` and `b` hold themselves and lists the pairs of their
// members still to compare, last first, so the walk takes them in order.
bool compareShallow(const Value& a, const Value& b, PairSet& seen, PairList& todo) {
    // Stricter than strictEquals: a value of kind Int and one of kind Number differ here even when
    // both are 1.
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case Kind::Number: {
            double x = a.toNumber(), y = b.toNumber();
            // NaN matches NaN, so data holding one equals its copy.
            return x == y || (std::isnan(x) && std::isnan(y));
        }
        case Kind::Array:
        case Kind::Object:
        case Kind::Dictionary:
        case Kind::ByteArray:
        case Kind::Host: break;
        default: return strictEquals(a, b);
    }
    // One shared container needs no walk, and its members are not listed.
    if (a.identity() == b.identity()) return true;
    // A pair already met is assumed equal: cycles compare by shape.
    if (!seen.emplace(a.identity(), b.identity()).second) return true;
    switch (a.kind()) {
        case Kind::Array: {
            const Array* x = a.arrayPtr();
            const Array* y = b.arrayPtr();
            if (x->length() != y->length() || x->named().size() != y->named().size()) return false;
            // Named entries are listed before the elements and both from the end, so the walk,
            // which pops from the back, starts with element 0. Entries are matched by position:
            // the same names in another order make the arrays unequal.
            for (std::size_t i = x->named().size(); i-- > 0;) {
                const auto& [k, v] = x->named().at(i);
                const auto& [k2, v2] = y->named().at(i);
                if (k != k2) return false;
                todo.emplace_back(&v, &v2);
            }
            for (std::size_t i = x->length(); i-- > 0;) todo.emplace_back(&x->items()[i], &y->items()[i]);
            return true;
        }
        case Kind::Object: {
            const Object* x = a.objectPtr();
            const Object* y = b.objectPtr();
            if (x->size() != y->size() || x->className() != y->className()) return false;
            // Traits are compared only when both objects have them; one with traits can equal one
            // without.
            if (x->traits && y->traits &&
                (x->traits->sealedNames != y->traits->sealedNames || x->traits->dynamic != y->traits->dynamic))
                return false;
            for (std::size_t i = x->size(); i-- > 0;) {
                const auto& [k, v] = x->props().at(i);
                const auto& [k2, v2] = y->props().at(i);
                // Here too names are matched by position, so the order of an object's properties
                // counts.
                if (k != k2) return false;
                todo.emplace_back(&v, &v2);
            }
            return true;
        }
        case Kind::Dictionary: {
            const Dictionary* x = a.dictionaryPtr();
            const Dictionary* y = b.dictionaryPtr();
            if (x->size() != y->size() || x->weakKeys() != y->weakKeys()) return false;
            for (std::size_t i = x->size(); i-- > 0;) {
                const auto& [k, v] = x->entries().at(i);
                const auto& [k2, v2] = y->entries().at(i);
                // The value is listed before its key so that the key is popped and compared first.
                // Keys are compared by content, so separate but alike key objects match if they
                // stand at the same position.
                todo.emplace_back(&v, &v2);
                todo.emplace_back(&k, &k2);
            }
            return true;
        }
        case Kind::ByteArray: return a.asByteArray()->bytes() == b.asByteArray()->bytes();
        // The host compares itself and is not given `seen`, so a host that can lie on a cycle
        // needs a guard of its own, as TypedVector has.
        case Kind::Host: return a.hostPtr()->deepEquals(*b.hostPtr());
        default: return false;
    }
}

}  // namespace

// Walks the pairs with a list instead of recursing, so deep values compare
// on any stack.
bool deepEquals(const Value& a, const Value& b) {
    PairSet seen;
    // The list points into the containers of `a` and `b`, which must not change while the walk
    // runs.
    PairList todo{{&a, &b}};
    while (!todo.empty()) {
        // The pair is copied out, because the pop and the additions that follow would invalidate a
        // reference to it.
        auto [x, y] = todo.back();
        todo.pop_back();
        if (!compareShallow(*x, *y, seen, todo)) return false;
    }
    return true;
}

bool sameKey(const Value& a, const Value& b) {
    if (a.isNumber() && b.isNumber()) {
        double x = a.toNumber(), y = b.toNumber();
        // Differs from strictEquals only for NaN; without this, an entry stored under NaN could
        // not be found again.
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    return strictEquals(a, b);
}

// Keys that sameKey calls equal must hash alike. Int and Number therefore both hash as doubles,
// which gives 1 and 1.0 the same hash.
std::size_t keyHash(const Value& v) {
    switch (v.kind()) {
        case Kind::Undefined: return 0x9e3779b9u;
        case Kind::Null: return 0x7f4a7c15u;
        case Kind::Boolean: return v.toBoolean() ? 1231 : 1237;
        case Kind::Int:
        case Kind::Number: {
            double d = v.toNumber();
            if (d == 0) d = 0;  // -0 and 0 are one key
            // NaN has many bit patterns that sameKey treats as one key, so they share one
            // constant.
            if (std::isnan(d)) return 0x5bd1e995u;
            return std::hash<double>()(d);
        }
        case Kind::String: return std::hash<std::string_view>()(*v.asText());
        // identity() is null for functions, so the default case would give them all one hash.
        case Kind::Function: return v.asFunction()->hash();
        // Hashing the address and not the contents keeps a container findable as a key after it
        // has been changed.
        default: return std::hash<const void*>()(v.identity());
    }
}

}  // namespace pf
