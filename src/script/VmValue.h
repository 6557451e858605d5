#pragma once
// The machine's own values and heap. A value is 16 bytes: a tag and either a
// number, a Boolean or a pointer to a heap object, so numbers and Booleans
// never touch the heap or a reference count. Texts used as names are
// interned (one object per distinct text), so property look-ups compare
// pointers. Every heap object belongs to one machine, which frees it with a
// mark-and-sweep collection or when the machine goes; values cross into the
// host only as pf::Value (VirtualMachine::toHost / fromHost).
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dyn/Value.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class VirtualMachine;

namespace vm {

// The tag fills a whole word: a value is written as two words, so a copy of
// it read as two words right after is forwarded from the stores (a byte
// store of the tag would make every such read wait for the cache).
enum class Tag : std::uint64_t { Undefined, Null, Bool, Num, Str, Obj, Host, Absent };

enum class Kind : std::uint8_t { Str, Obj, Arr, Fun, Native, Host, Frame };

struct GcObj {
    explicit GcObj(Kind k) : kind(k) {}
    virtual ~GcObj() = default;
    GcObj* nextObject = nullptr;
    Kind kind;
    bool marked = false;
};

struct Str : GcObj {
    explicit Str(std::string t) : GcObj(Kind::Str), text(std::move(t)) {}
    std::string text;
    bool interned = false;
    // Where this name was last found in an object's properties: most look-ups
    // of one name hit the same object again (a global, a field in a loop).
    mutable std::uint32_t hint = 0;
};

struct Obj;

struct Val {
    Tag tag = Tag::Undefined;
    union {
        double num;
        bool boolean;
        GcObj* ref;
        std::uint64_t bits;
    };
    Val() : bits(0) {}
    static Val undefined() { return Val(); }
    static Val null() {
        Val v;
        v.tag = Tag::Null;
        return v;
    }
    static Val absent() {
        Val v;
        v.tag = Tag::Absent;
        return v;
    }
    static Val number(double d) {
        Val v;
        v.tag = Tag::Num;
        v.num = d;
        return v;
    }
    static Val boolean_(bool b) {
        Val v;
        v.tag = Tag::Bool;
        v.bits = b ? 1 : 0;  // the whole word (the Boolean is its first byte)
        return v;
    }
    static Val string(Str* s) {
        Val v;
        v.tag = Tag::Str;
        v.ref = s;
        return v;
    }
    static Val object(GcObj* o) {
        Val v;
        v.tag = Tag::Obj;
        v.ref = o;
        return v;
    }
    static Val host(GcObj* o) {
        Val v;
        v.tag = Tag::Host;
        v.ref = o;
        return v;
    }
    // Writes a number over the whole value in one 16-byte store. A value is
    // copied by one 16-byte load, which waits for the cache when the value
    // was written by two stores of its words (as a number built in place
    // is), but is forwarded from one store of the whole.
    void setNumber(double d) {
#if defined(__SSE2__)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(this),
                         _mm_set_epi64x(std::bit_cast<long long>(d), static_cast<long long>(Tag::Num)));
#else
        *this = number(d);
#endif
    }
    bool isNum() const { return tag == Tag::Num; }
    bool isStr() const { return tag == Tag::Str; }
    bool isObj() const { return tag == Tag::Obj; }
    bool isNullish() const { return tag == Tag::Undefined || tag == Tag::Null || tag == Tag::Absent; }
    Str* str() const { return static_cast<Str*>(ref); }
    Obj* obj() const { return reinterpret_cast<Obj*>(ref); }
};

// The properties of an object in insertion order. The first two live in
// the object itself, so the usual small record ({x: 1, y: 2}) takes no
// allocation beside its object; more move to one block of their own.
class PropList {
public:
    using Entry = std::pair<Str*, Val>;
    PropList() = default;
    PropList(const PropList&) = delete;
    PropList& operator=(const PropList&) = delete;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Entries held in a block of their own (0 while they fit in place).
    std::size_t capacity() const { return heap_ ? capacity_ : 0; }
    Entry& operator[](std::size_t i) { return data_[i]; }
    const Entry& operator[](std::size_t i) const { return data_[i]; }
    Entry* begin() { return data_; }
    Entry* end() { return data_ + size_; }
    const Entry* begin() const { return data_; }
    const Entry* end() const { return data_ + size_; }
    void reserve(std::size_t n) {
        if (n > capacity_) grow(n);
    }
    void emplace_back(Str* key, Val v) {
        if (size_ == capacity_) [[unlikely]] grow(capacity_ * 2);
        data_[size_++] = Entry(key, v);
    }
    void erase(Entry* at) {
        std::copy(at + 1, end(), at);
        data_[--size_] = Entry();
    }

private:
    static constexpr std::size_t kInPlace = 2;
    void grow(std::size_t n) {
        auto bigger = std::make_unique<Entry[]>(n);
        std::copy(begin(), end(), bigger.get());
        heap_ = std::move(bigger);
        data_ = heap_.get();
        capacity_ = n;
    }
    Entry inPlace_[kInPlace];
    std::unique_ptr<Entry[]> heap_;
    Entry* data_ = inPlace_;
    std::size_t size_ = 0;
    std::size_t capacity_ = kInPlace;
};

// A plain object; arrays, functions and natives are objects too, so they
// can carry named properties. Properties keep insertion order; an index is
// built once an object grows past a handful of them.
struct Obj : GcObj {
    explicit Obj(Kind k = Kind::Obj) : GcObj(k) {}
    PropList props;
    std::unique_ptr<std::unordered_map<Str*, std::uint32_t>> index;
    // Property reads fall back to the prototype.
    Obj* proto = nullptr;
    // Set on an object that a with statement made the current scope.
    GcObj* withParent = nullptr;
    // A coroutine made by the machine: its prototype number and scope.
    int coroutine = -1;
    GcObj* coroutineScope = nullptr;
    const struct Program* coroutineProgram = nullptr;

    static constexpr std::size_t kIndexFrom = 8;

    [[gnu::always_inline]] Val* find(Str* key) {
        if (key->hint < props.size() && props[key->hint].first == key) [[likely]]
            return &props[key->hint].second;
        return findAndHint(key);
    }
    [[gnu::noinline]] Val* findAndHint(Str* key) {
        if (index) {
            auto it = index->find(key);
            if (it == index->end()) return nullptr;
            key->hint = it->second;
            return &props[it->second].second;
        }
        for (std::uint32_t i = 0; i < props.size(); ++i)
            if (props[i].first == key) {
                key->hint = i;
                return &props[i].second;
            }
        return nullptr;
    }
    Val* findUnhinted(Str* key) {
        if (index) {
            auto it = index->find(key);
            return it == index->end() ? nullptr : &props[it->second].second;
        }
        for (auto& p : props)
            if (p.first == key) return &p.second;
        return nullptr;
    }
    void put(Str* key, Val v) {
        if (Val* slot = find(key)) {
            *slot = v;
            return;
        }
        props.emplace_back(key, v);
        if (index)
            (*index)[key] = static_cast<std::uint32_t>(props.size() - 1);
        else if (props.size() > kIndexFrom)
            reindex();
    }
    bool erase(Str* key) {
        for (std::size_t i = 0; i < props.size(); ++i) {
            if (props[i].first != key) continue;
            props.erase(props.begin() + static_cast<std::ptrdiff_t>(i));
            if (index) reindex();
            return true;
        }
        return false;
    }
    void reindex() {
        index = std::make_unique<std::unordered_map<Str*, std::uint32_t>>();
        for (std::uint32_t i = 0; i < props.size(); ++i) (*index)[props[i].first] = i;
    }
};

struct Arr : Obj {
    Arr() : Obj(Kind::Arr) {}
    std::vector<Val> items;
};

struct Proto;

// A function value made by FUNC: its prototype (entry, slots) and scope.
struct Fun : Obj {
    Fun() : Obj(Kind::Fun) {}
    int proto = 0;
    const struct Program* program = nullptr;
    GcObj* scope = nullptr;
};

using NativeFn = std::function<Val(VirtualMachine&, Val self, std::span<const Val> args)>;

// A function of the runtime (Math.floor, trace, array methods).
struct Native : Obj {
    explicit Native(NativeFn f) : Obj(Kind::Native), fn(std::move(f)) {}
    NativeFn fn;
};

// A value of the host: a C++ object, a host function or a host container.
struct HostBox : GcObj {
    explicit HostBox(pf::Value v) : GcObj(Kind::Host), value(std::move(v)) {}
    pf::Value value;
};

// A frame's cells: the first ones inside the frame itself, so that most
// activations take one allocation; a body with more cells keeps them apart.
class FrameSlots {
public:
    static constexpr std::uint32_t kInline = 8;
    FrameSlots() = default;
    FrameSlots(const FrameSlots&) = delete;
    FrameSlots& operator=(const FrameSlots&) = delete;
    ~FrameSlots() {
        if (data_ != inline_) delete[] data_;
    }
    Val* data() { return data_; }
    const Val* data() const { return data_; }
    std::size_t size() const { return size_; }
    // Cells held apart from the frame.
    std::size_t heapCapacity() const { return data_ == inline_ ? 0 : capacity_; }
    void resize(std::size_t n) {
        if (n > capacity_) {
            Val* bigger = new Val[n];
            for (std::uint32_t i = 0; i < size_; ++i) bigger[i] = data_[i];
            if (data_ != inline_) delete[] data_;
            data_ = bigger;
            capacity_ = static_cast<std::uint32_t>(n);
        }
        for (std::size_t i = size_; i < n; ++i) data_[i] = Val();
        size_ = static_cast<std::uint32_t>(n);
    }
    void fill(Val v) {
        for (std::uint32_t i = 0; i < size_; ++i) data_[i] = v;
    }
    Val& operator[](std::size_t i) { return data_[i]; }
    const Val* begin() const { return data_; }
    const Val* end() const { return data_ + size_; }

private:
    Val* data_ = inline_;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = kInline;
    Val inline_[kInline];
};

// One activation: locals and the operand cells of its code, so every
// activation of the same code has cells of its own.
struct Frame : GcObj {
    Frame() : GcObj(Kind::Frame) {}
    int proto = 0;
    const struct Program* program = nullptr;
    // Slot 0 is the sink; locals follow, then operand cells.
    FrameSlots slots;
    GcObj* scope = nullptr;
    Frame* parentEnvironment = nullptr;
    std::vector<Val> args;
    Arr* arguments = nullptr;
    Obj* extra = nullptr;  // names a frame holds beyond its locals
    // Something outside the activation refers to the frame (a closure, a
    // with object, the host), so it is not reused when the call returns.
    bool captured = false;
};

// How one function or coroutine body (or the top level) runs.
struct Proto {
    int entry = 0;           // first instruction
    int slotCount = 1;       // sink, locals and operand cells
    int firstTemp = 1;       // first operand cell
    int thisSlot = 0;        // the activation's this, set when it starts
    std::vector<Str*> localNames;   // slot i + 1
    std::vector<Str*> parameters;
    // When the body never names its arguments: the call puts argument i
    // straight into slot paramSlots[i] (undefined when missing), and the
    // body's parameter bindings are not run.
    bool argsInSlots = false;
    std::vector<int> paramSlots;
    bool coroutine = false;
    bool topLevel = false;
};

// One program lowered from cell code: flat instruction words, constants
// (operands < 0 name constant -1 - operand) and the bodies.
struct Program {
    std::vector<std::int32_t> code;
    std::vector<Val> constants;
    std::vector<Proto> protos;  // protos[0] is the top level
    // Instruction index of each cell that starts an instruction (one more
    // entry for the end of the code), and back.
    std::vector<std::int32_t> cellToCode;
    std::vector<std::int32_t> codeToCell;
};

}  // namespace vm
