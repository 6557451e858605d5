#pragma once
// pf::Value: the dynamic value of the source model, on which every data
// record, server reply, store entry and script value of the system travels.
//
// Primitives (undefined, null, Boolean, int, Number, String) are held by value;
// arrays, objects, dictionaries, byte arrays, functions and hosts are shared
// references, so copying a Value that holds an object aliases it, as the
// source model does. "int" is a 32-bit integer kind kept apart from Number
// (a double) because codecs and log texts tell them apart; both are numbers
// for arithmetic, comparison and typeof. Strings are UTF-8.
//
// Conversions follow ECMAScript: ToString of 1.1 is "1.1", of 1e21 "1e+21";
// ToNumber trims white space and reads "0x" hex; ToInt32 wraps modulo 2^32.
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/dyn/Fn.h"

namespace pf {

class Array;
class Object;

namespace detail {

// The text of a String value: one shared, unchanging block, so a Value
// stays small (a record of numbers and texts is mostly Values) and copies
// of a text, as a decoder hands out the same name again and again, share
// it. The empty text needs no block.
class SharedText {
public:
    SharedText() noexcept = default;
    explicit SharedText(std::string text) : block_(text.empty() ? nullptr : new Block{std::move(text)}) {}
    SharedText(const SharedText& other) noexcept : block_(other.block_) {
        if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    SharedText(SharedText&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    SharedText& operator=(SharedText other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~SharedText() {
        if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
    }
    const std::string& str() const noexcept { return block_ ? block_->text : empty(); }
    bool sameBlock(const SharedText& other) const noexcept { return block_ == other.block_; }
    // The text to change in place when no other value shares it, else null.
    std::string* sole() noexcept {
        return block_ && block_->refs.load(std::memory_order_acquire) == 1 ? &block_->text : nullptr;
    }

private:
    struct Block {
        std::string text;
        std::atomic<std::uint32_t> refs{1};
    };
    static const std::string& empty() noexcept;
    Block* block_ = nullptr;
};

}  // namespace detail

class Dictionary;
class ByteArray;
class Host;

enum class Kind : std::uint8_t {
    Undefined,
    Null,
    Boolean,
    Int,
    Number,
    String,
    Array,
    Object,
    Dictionary,
    ByteArray,
    Function,
    Host,
};

class Value {
public:
    Value() noexcept = default;
    Value(std::nullptr_t) noexcept : v_(nullptr) {}
    Value(bool b) noexcept : v_(b) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    Value(T i) noexcept {
        if (std::in_range<std::int32_t>(i))
            v_ = static_cast<std::int32_t>(i);
        else
            v_ = static_cast<double>(i);
    }
    template <std::floating_point T>
    Value(T d) noexcept : v_(static_cast<double>(d)) {}
    Value(const char* s) : v_(std::in_place_type<detail::SharedText>, std::string(s)) {}
    Value(std::string s) : v_(std::in_place_type<detail::SharedText>, std::move(s)) {}
    Value(std::string_view s) : v_(std::in_place_type<detail::SharedText>, std::string(s)) {}
    Value(std::shared_ptr<Array> a);
    Value(std::shared_ptr<Object> o);
    Value(std::shared_ptr<Dictionary> d);
    Value(std::shared_ptr<ByteArray> b);
    Value(Fn f);
    template <class T>
        requires std::derived_from<T, Host>
    Value(std::shared_ptr<T> h) : Value(std::static_pointer_cast<Host>(std::move(h)), HostTag{}) {}

    // Replace the value by a primitive, in place when it holds one of that
    // kind already (no destructor runs then).
    void setBoolean(bool b) noexcept { setPrimitive(b); }
    void setInt(std::int32_t i) noexcept { setPrimitive(i); }
    void setNumber(double d) noexcept { setPrimitive(d); }

    static Value undefined() { return Value(); }
    static Value null() { return Value(nullptr); }
    static Value array(std::initializer_list<Value> items = {});
    static Value array(std::vector<Value> items);
    static Value object(std::initializer_list<std::pair<std::string_view, Value>> props = {});
    static Value dictionary();
    static Value byteArray();

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isUndefined() const { return kind() == Kind::Undefined; }
    bool isNull() const { return kind() == Kind::Null; }
    // "Absent": null or undefined. 0, false and "" are present values.
    bool isNullish() const { return kind() <= Kind::Null; }
    bool isBoolean() const { return kind() == Kind::Boolean; }
    bool isInt() const { return kind() == Kind::Int; }
    // True for both numeric kinds.
    bool isNumber() const { return kind() == Kind::Int || kind() == Kind::Number; }
    bool isString() const { return kind() == Kind::String; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isObject() const { return kind() == Kind::Object; }
    bool isDictionary() const { return kind() == Kind::Dictionary; }
    bool isByteArray() const { return kind() == Kind::ByteArray; }
    bool isFunction() const { return kind() == Kind::Function; }
    bool isHost() const { return kind() == Kind::Host; }
    bool isPrimitive() const { return kind() <= Kind::String; }
    // An integral number within the int32 range, whatever its kind.
    bool isIntegral() const;

    // Exact accessors: null (or a default) when the kind differs.
    std::shared_ptr<Array> asArray() const;
    std::shared_ptr<Object> asObject() const;
    std::shared_ptr<Dictionary> asDictionary() const;
    std::shared_ptr<ByteArray> asByteArray() const;
    std::shared_ptr<Host> asHost() const;
    template <class T>
    std::shared_ptr<T> asHost() const {
        return std::dynamic_pointer_cast<T>(asHost());
    }
    // The same without taking a reference, for walks over large trees.
    Array* arrayPtr() const { return held<Array>(); }
    Object* objectPtr() const { return held<Object>(); }
    Dictionary* dictionaryPtr() const { return held<Dictionary>(); }
    Host* hostPtr() const { return held<Host>(); }
    const Fn* asFunction() const { return std::get_if<Fn>(&v_); }
    const std::string* asStringPtr() const {
        const auto* text = std::get_if<detail::SharedText>(&v_);
        return text ? &text->str() : nullptr;
    }
    // A non-empty text no other value shares, to be changed in place (an
    // append that would otherwise copy the whole text); null otherwise.
    std::string* soleStringPtr() {
        auto* text = std::get_if<detail::SharedText>(&v_);
        return text ? text->sole() : nullptr;
    }
    // The address of the referenced thing; null for primitives. References are
    // equal exactly when their identities are.
    const void* identity() const;
    // True when this is the only reference to an array, object or dictionary,
    // which freeing this value would free.
    bool isLastContainerReference() const noexcept;

    // ECMAScript conversions.
    bool toBoolean() const {
        if (const bool* b = std::get_if<bool>(&v_)) return *b;
        return toBooleanOther();
    }
    double toNumber() const;
    std::int32_t toInt32() const;
    std::uint32_t toUint32() const;
    std::string toString() const;
    // typeof: "undefined", "object", "boolean", "number", "string", "function".
    std::string_view typeOf() const;
    // The short class name: "null", "Boolean", "int", "Number", "String",
    // "Array", "Object", "Dictionary", "ByteArray", "Function", or the host's.
    std::string kindName() const;

    // Property access on arrays, objects, dictionaries and hosts. Objects key
    // by ToString, so 5, 5.0 and "5" address one slot; arrays take canonical
    // indices into their dense part. Anything else reads undefined and ignores
    // writes.
    Value get(const Value& key) const;
    Value get(std::string_view key) const;
    Value get(const char* key) const { return get(std::string_view(key)); }
    Value operator[](std::string_view key) const { return get(key); }
    Value operator[](const char* key) const { return get(std::string_view(key)); }
    Value at(std::size_t index) const;
    void set(const Value& key, Value value) const;
    void set(std::string_view key, Value value) const;
    void set(const char* key, Value value) const { set(std::string_view(key), std::move(value)); }
    bool has(const Value& key) const;
    bool has(std::string_view key) const;
    bool has(const char* key) const { return has(std::string_view(key)); }
    bool remove(const Value& key) const;
    // Elements of an array, entries of an object or dictionary, bytes of a
    // byte array, characters of a string; 0 for the rest.
    std::size_t length() const;

    // Runs a function value; undefined for anything else.
    Value call(std::span<const Value> args = {}) const;

    friend bool strictEquals(const Value& a, const Value& b);
    friend bool looseEquals(const Value& a, const Value& b);
    // Structural equality for codecs and tests: containers compare by
    // contents (cycles included), functions and hosts by identity.
    friend bool deepEquals(const Value& a, const Value& b);
    friend bool operator==(const Value& a, const Value& b) { return strictEquals(a, b); }

private:
    struct HostTag {};
    bool toBooleanOther() const;
    template <class T>
    T* held() const {
        auto* p = std::get_if<std::shared_ptr<T>>(&v_);
        return p ? p->get() : nullptr;
    }
    template <class T>
    void setPrimitive(T x) noexcept {
        if (T* held = std::get_if<T>(&v_))
            *held = x;
        else
            v_.template emplace<T>(x);
    }
    Value(std::shared_ptr<Host> h, HostTag);

    using Storage = std::variant<std::monostate, std::nullptr_t, bool, std::int32_t, double, detail::SharedText,
                                 std::shared_ptr<Array>, std::shared_ptr<Object>, std::shared_ptr<Dictionary>,
                                 std::shared_ptr<ByteArray>, Fn, std::shared_ptr<Host>>;
    Storage v_;
};

// The same-key test of dictionaries: SameValueZero, with int and Number one
// numeric kind and references by identity.
bool sameKey(const Value& a, const Value& b);
std::size_t keyHash(const Value& v);

using ValueList = std::vector<Value>;

// ----- Fn templates that need Value complete -----

namespace detail {

template <class T>
struct FromValue;
template <>
struct FromValue<Value> {
    static Value get(const Value& v) { return v; }
};
template <>
struct FromValue<bool> {
    static bool get(const Value& v) { return v.toBoolean(); }
};
template <>
struct FromValue<int> {
    static int get(const Value& v) { return v.toInt32(); }
};
template <>
struct FromValue<unsigned> {
    static unsigned get(const Value& v) { return v.toUint32(); }
};
template <>
struct FromValue<double> {
    static double get(const Value& v) { return v.toNumber(); }
};
template <>
struct FromValue<std::string> {
    static std::string get(const Value& v) { return v.toString(); }
};
template <>
struct FromValue<std::shared_ptr<Array>> {
    static std::shared_ptr<Array> get(const Value& v) { return v.asArray(); }
};
template <>
struct FromValue<std::shared_ptr<Object>> {
    static std::shared_ptr<Object> get(const Value& v) { return v.asObject(); }
};
template <>
struct FromValue<std::shared_ptr<Dictionary>> {
    static std::shared_ptr<Dictionary> get(const Value& v) { return v.asDictionary(); }
};
template <>
struct FromValue<std::shared_ptr<ByteArray>> {
    static std::shared_ptr<ByteArray> get(const Value& v) { return v.asByteArray(); }
};
template <>
struct FromValue<Fn> {
    static Fn get(const Value& v) { return v.asFunction() ? *v.asFunction() : Fn(); }
};

template <class R, class F, class... A, std::size_t... I>
Value invokeWith(F& f, std::span<const Value> args, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
        f(FromValue<std::decay_t<A>>::get(args[I])...);
        return Value();
    } else {
        return Value(f(FromValue<std::decay_t<A>>::get(args[I])...));
    }
}

template <class R, class... A>
struct SignatureOf {
    using Ret = R;
    static constexpr std::size_t arity = sizeof...(A);
    template <class F>
    static Value invoke(F& f, std::span<const Value> args) {
        return invokeWith<R, F, A...>(f, args, std::index_sequence_for<A...>{});
    }
};
template <class T>
struct Signature : Signature<decltype(&T::operator())> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const> : SignatureOf<R, A...> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...)> : SignatureOf<R, A...> {};
template <class R, class... A>
struct Signature<R (*)(A...)> : SignatureOf<R, A...> {};

}  // namespace detail

template <class F>
Fn Fn::make(F&& f) {
    using Fd = std::decay_t<F>;
    using Sig = detail::Signature<Fd>;
    constexpr int arity = static_cast<int>(Sig::arity);
    return Fn([fn = Fd(std::forward<F>(f))](std::span<const Value> args) mutable { return Sig::invoke(fn, args); },
              arity);
}

template <class C, class R, class... A>
Fn Fn::bind(C* object, R (C::*method)(A...)) {
    auto body = [object, method](std::span<const Value> args) {
        auto call = [object, method](A... a) -> R { return (object->*method)(std::forward<A>(a)...); };
        return detail::invokeWith<R, decltype(call), A...>(call, args, std::index_sequence_for<A...>{});
    };
    return makeBound(std::move(body), static_cast<int>(sizeof...(A)), object, &method, sizeof(method));
}

template <class C, class R, class... A>
Fn Fn::bind(const C* object, R (C::*method)(A...) const) {
    auto body = [object, method](std::span<const Value> args) {
        auto call = [object, method](A... a) -> R { return (object->*method)(std::forward<A>(a)...); };
        return detail::invokeWith<R, decltype(call), A...>(call, args, std::index_sequence_for<A...>{});
    };
    return makeBound(std::move(body), static_cast<int>(sizeof...(A)), object, &method, sizeof(method));
}

template <class... A>
Value Fn::operator()(A&&... args) const {
    const Value list[] = {Value(), Value(std::forward<A>(args))...};
    return call(std::span<const Value>(list + 1, sizeof...(A)));
}

}  // namespace pf
