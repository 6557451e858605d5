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
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/dyn/Fn.h"

namespace pf {

class Array;
class Object;

namespace detail {

// The text of a String value, 16 bytes. A text of up to kInline bytes lives
// in the value itself, so a record of short names and numbers costs no block
// per text and a copy is a copy of 16 bytes. A longer text is one shared,
// unchanging block (a reference count and the bytes after it, one
// allocation), so copies of it, as a decoder hands out the same text again
// and again, share it. The count is atomic: values may be freed on any
// thread.
class Text {
public:
    static constexpr std::size_t kInline = 15;

    Text() noexcept = default;
    explicit Text(std::string_view text) {
        if (text.size() <= kInline) {
            if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());
            bytes_[kInline] = static_cast<unsigned char>(text.size());
        } else {
            setBlock(makeBlock(text, text.size()));
        }
    }
    Text(const Text& other) noexcept {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        if (Block* b = block()) b->refs.fetch_add(1, std::memory_order_relaxed);
    }
    Text(Text&& other) noexcept {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.bytes_[kInline] = 0;
    }
    Text& operator=(Text other) noexcept {
        unsigned char held[sizeof bytes_];
        std::memcpy(held, bytes_, sizeof bytes_);
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        std::memcpy(other.bytes_, held, sizeof bytes_);
        return *this;
    }
    ~Text() {
        if (Block* b = block(); b && b->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) ::operator delete(b);
    }

    std::string_view view() const noexcept {
        if (const Block* b = block()) return {b->bytes(), b->size};
        return {reinterpret_cast<const char*>(bytes_), bytes_[kInline]};
    }
    // The text is in a block of its own (else it lives in the value).
    bool holdsBlock() const noexcept { return bytes_[kInline] == kInBlock; }
    // Both hold one block (so their texts are equal without a look at them).
    bool sameBlock(const Text& other) const noexcept {
        const Block* b = block();
        return b && b == other.block();
    }
    // Appends `tail`: in place when the text is short enough to stay in the
    // value or its block is held here alone (a block grows by doubling, so a
    // text built by appending costs amortised constant time per byte); a
    // shared block is left to its other holders and the text copied.
    void append(std::string_view tail);

private:
    struct Block {
        std::atomic<std::uint32_t> refs{1};
        std::size_t size = 0;
        std::size_t capacity = 0;
        char* bytes() noexcept { return reinterpret_cast<char*>(this + 1); }
        const char* bytes() const noexcept { return reinterpret_cast<const char*>(this + 1); }
    };
    // The length byte of a text held in a block.
    static constexpr unsigned char kInBlock = 0xFF;

    // A block of `capacity` bytes (at least text's size) holding `text`.
    static Block* makeBlock(std::string_view text, std::size_t capacity);
    Block* block() const noexcept {
        if (bytes_[kInline] != kInBlock) return nullptr;
        Block* b;
        std::memcpy(&b, bytes_, sizeof b);
        return b;
    }
    void setBlock(Block* b) noexcept {
        std::memcpy(bytes_, &b, sizeof b);
        bytes_[kInline] = kInBlock;
    }

    // The bytes of a short text and its length in the last byte, or a
    // block's address and kInBlock there.
    alignas(8) unsigned char bytes_[kInline + 1] = {};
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
    Value(const char* s) : v_(std::in_place_type<detail::Text>, std::string_view(s)) {}
    Value(const std::string& s) : v_(std::in_place_type<detail::Text>, std::string_view(s)) {}
    Value(std::string_view s) : v_(std::in_place_type<detail::Text>, s) {}
    Value(std::shared_ptr<Array> a);
    Value(std::shared_ptr<Object> o);
    Value(std::shared_ptr<Dictionary> d);
    Value(std::shared_ptr<ByteArray> b);
    Value(Fn f);
    template <class T>
        requires std::derived_from<T, Host>
    Value(std::shared_ptr<T> h) : Value(std::static_pointer_cast<Host>(std::move(h)), HostTag{}) {}

    Value(const Value& other) : v_(other.v_) {}
    Value(Value&& other) noexcept : v_(std::move(other.v_)) {}
    Value& operator=(const Value& other) {
        v_ = other.v_;
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        v_ = std::move(other.v_);
        return *this;
    }
    // Values that free nothing (numbers, and texts short enough to live in
    // the value) are told apart by a test or two: a container's release
    // meets hundreds of thousands of them, and the variant's own destructor
    // finds what to run through a table call.
    ~Value() {
        const Kind k = kind();
        if (k <= Kind::Number) return;
        if (k == Kind::String && !std::get_if<detail::Text>(&v_)->holdsBlock()) return;
        v_.~Storage();
    }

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
    // The text of a String value; empty for every other kind. The view
    // stays valid while this value holds the text unchanged (a short text
    // lives in the value itself: moving the value moves it).
    std::optional<std::string_view> asText() const {
        const auto* text = std::get_if<detail::Text>(&v_);
        if (!text) return std::nullopt;
        return text->view();
    }
    // Appends to a String value's text, in place where no other value shares
    // it (see detail::Text::append); nothing for other kinds.
    void appendText(std::string_view tail) {
        if (auto* text = std::get_if<detail::Text>(&v_)) text->append(tail);
    }
    // The address of the referenced thing; null for primitives. References are
    // equal exactly when their identities are.
    const void* identity() const;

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

    using Storage = std::variant<std::monostate, std::nullptr_t, bool, std::int32_t, double, detail::Text,
                                 std::shared_ptr<Array>, std::shared_ptr<Object>, std::shared_ptr<Dictionary>,
                                 std::shared_ptr<ByteArray>, Fn, std::shared_ptr<Host>>;
    static_assert(std::is_nothrow_move_constructible_v<Storage> && std::is_nothrow_move_assignable_v<Storage>);
    // What ~Value skips: the kinds up to Number hold nothing to free.
    static_assert(static_cast<std::size_t>(Kind::Number) == 4 &&
                  std::is_trivially_destructible_v<std::variant_alternative_t<4, Storage>> &&
                  std::is_trivially_destructible_v<std::variant_alternative_t<3, Storage>> &&
                  std::is_trivially_destructible_v<std::variant_alternative_t<2, Storage>> &&
                  std::is_trivially_destructible_v<std::variant_alternative_t<1, Storage>> &&
                  std::is_trivially_destructible_v<std::variant_alternative_t<0, Storage>>);
    // In a union so that ~Value decides when the variant's destructor runs.
    union {
        Storage v_{};
    };
};

// A value is three words: what a container keeps per member.
static_assert(sizeof(Value) == 24);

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
