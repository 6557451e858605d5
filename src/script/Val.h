#pragma once
// parser::Val: the value the class-source interpreter computes with. Numbers
// and Booleans are held unboxed beside a tag, so reading, copying and
// dropping them touches no reference count and no variant dispatch; every
// other value (texts, arrays, objects, functions, hosts) is carried as the
// pf::Value it is. Values become pf::Value only where they leave the
// interpreter: fields on the backing object, array elements, host calls.
//
// The two numeric kinds of pf::Value (int and Number) stay apart here too,
// so a value that crosses back keeps the kind it would have had.
#include <bit>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#include "platform/dyn/Value.h"

namespace parser {

class Val {
public:
    enum Tag : std::uint8_t { Undef, Null, Bool, Int, Num, Ref };

    Val() noexcept : tag_(Undef), bits_(0) {}
    explicit Val(bool b) noexcept : tag_(Bool), bits_(b ? 1 : 0) {}
    explicit Val(std::int32_t i) noexcept : tag_(Int), bits_(static_cast<std::uint32_t>(i)) {}
    explicit Val(double d) noexcept : tag_(Num), bits_(std::bit_cast<std::uint64_t>(d)) {}
    // An integer result: int when it fits, else Number, as pf::Value makes it.
    static Val integer(std::int64_t i) noexcept {
        if (i >= INT32_MIN && i <= INT32_MAX) return Val(static_cast<std::int32_t>(i));
        return Val(static_cast<double>(i));
    }
    static Val null() noexcept {
        Val v;
        v.tag_ = Null;
        return v;
    }
    explicit Val(const pf::Value& v) { assign(v); }
    explicit Val(pf::Value&& v) { assign(std::move(v)); }

    Val(const Val& o) : tag_(o.tag_) {
        if (tag_ == Ref)
            new (ref()) pf::Value(*o.ref());
        else
            copyBits(o);
    }
    Val(Val&& o) noexcept : tag_(o.tag_) {
        if (tag_ == Ref)
            new (ref()) pf::Value(std::move(*o.ref()));
        else
            copyBits(o);
    }
    [[gnu::always_inline]] Val& operator=(const Val& o) {
        if (tag_ != Ref && o.tag_ != Ref) {
            tag_ = o.tag_;
            copyBits(o);
            return *this;
        }
        if (this != &o) assignSlow(o);
        return *this;
    }
    [[gnu::always_inline]] Val& operator=(Val&& o) noexcept {
        if (tag_ != Ref && o.tag_ != Ref) {
            tag_ = o.tag_;
            copyBits(o);
            return *this;
        }
        if (this != &o) moveSlow(std::move(o));
        return *this;
    }
    // A number either way, for a value known to be one.
    double asDouble() const { return tag_ == Int ? intValue() : numValue(); }
    // Copies into a value that holds no reference.
    void initFrom(const Val& o) {
        tag_ = o.tag_;
        if (tag_ == Ref)
            new (ref()) pf::Value(*o.ref());
        else
            copyBits(o);
    }
    // Replaces a value that holds no reference by a number.
    void setInt(std::int32_t i) {
        tag_ = Int;
        bits_ = static_cast<std::uint32_t>(i);
    }
    void setNum(double d) {
        tag_ = Num;
        bits_ = std::bit_cast<std::uint64_t>(d);
    }
    // Small enough to inline everywhere: numbers and Booleans have nothing
    // to free.
    ~Val() {
        if (tag_ == Ref) dropRef();
    }

    Tag tag() const { return tag_; }
    bool isNullish() const { return tag_ <= Null; }
    bool isInt() const { return tag_ == Int; }
    bool isNumber() const { return tag_ == Int || tag_ == Num; }
    bool isRef() const { return tag_ == Ref; }
    bool isString() const { return tag_ == Ref && ref()->isString(); }
    std::int32_t intValue() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits_)); }
    double numValue() const { return std::bit_cast<double>(bits_); }
    bool boolValue() const { return bits_ != 0; }

    // ECMAScript ToNumber and ToBoolean, inline for the unboxed kinds.
    double toNumber() const {
        switch (tag_) {
            case Int: return intValue();
            case Num: return numValue();
            case Bool: return boolValue() ? 1 : 0;
            case Null: return 0;
            case Undef: return std::numeric_limits<double>::quiet_NaN();
            default: return ref()->toNumber();
        }
    }
    bool truthy() const {
        switch (tag_) {
            case Undef:
            case Null: return false;
            case Bool: return boolValue();
            case Int: return bits_ != 0;
            case Num: {
                const double d = numValue();
                return d != 0 && d == d;
            }
            default: return ref()->toBoolean();
        }
    }

    // The pf::Value this stands for.
    pf::Value value() const {
        switch (tag_) {
            case Undef: return pf::Value();
            case Null: return pf::Value::null();
            case Bool: return pf::Value(boolValue());
            case Int: return pf::Value(intValue());
            case Num: return pf::Value(numValue());
            default: return *ref();
        }
    }
    pf::Value take() && {
        if (tag_ == Ref) return std::move(*ref());
        return value();
    }
    // The held reference value; only when isRef().
    const pf::Value& held() const { return *ref(); }
    pf::Value& held() { return *ref(); }

    std::string toString() const { return tag_ == Ref ? ref()->toString() : value().toString(); }

private:
    template <class V>
    void assign(V&& v) {
        switch (v.kind()) {
            case pf::Kind::Undefined: tag_ = Undef; bits_ = 0; return;
            case pf::Kind::Null: tag_ = Null; bits_ = 0; return;
            case pf::Kind::Boolean: tag_ = Bool; bits_ = v.toBoolean() ? 1 : 0; return;
            case pf::Kind::Int: setInt(v.toInt32()); return;
            case pf::Kind::Number: setNum(v.toNumber()); return;
            default: tag_ = Ref; new (ref()) pf::Value(std::forward<V>(v)); return;
        }
    }
    [[gnu::noinline]] void assignSlow(const Val& o) {
        if (tag_ == Ref && o.tag_ == Ref) {
            *ref() = *o.ref();
            return;
        }
        clear();
        tag_ = o.tag_;
        if (tag_ == Ref)
            new (ref()) pf::Value(*o.ref());
        else
            copyBits(o);
    }
    [[gnu::noinline]] void moveSlow(Val&& o) noexcept {
        if (tag_ == Ref && o.tag_ == Ref) {
            *ref() = std::move(*o.ref());
            return;
        }
        clear();
        tag_ = o.tag_;
        if (tag_ == Ref)
            new (ref()) pf::Value(std::move(*o.ref()));
        else
            copyBits(o);
    }
    [[gnu::noinline]] void dropRef() noexcept { ref()->~Value(); }
    void copyBits(const Val& o) { bits_ = o.bits_; }
    void clear() {
        if (tag_ == Ref) ref()->~Value();
        tag_ = Undef;
    }
    pf::Value* ref() { return std::launder(reinterpret_cast<pf::Value*>(storage_)); }
    const pf::Value* ref() const { return std::launder(reinterpret_cast<const pf::Value*>(storage_)); }

    Tag tag_;
    // Numbers and Booleans in 64 bits, always written and read whole.
    union {
        std::uint64_t bits_;
        alignas(pf::Value) unsigned char storage_[sizeof(pf::Value)];
    };
};

}  // namespace parser
