/*
 * Compiles cell bytecode into a flat array of 32-bit words and runs it, with its own heap,
 * collector and built-in functions. setByteCode checks the cells, gives locals and operand cells
 * slots in a frame and folds common sequences into single instructions, which runLoop executes. A
 * script call pushes a record and switches frame, scope, this and program, while a call from the
 * host saves that state, runs a nested loop and restores it. Values cross the border through
 * toHost and fromHost. The outermost entry sets the step, depth, memory and time budgets that
 * nested entries share.
 */
#include "script/VirtualMachine.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <random>
#include <unordered_set>

#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/tools/ClassValue.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/ScriptError.h"
#include "script/ScriptHost.h"

using vm::Arr;
using vm::Frame;
using vm::Fun;
using vm::GcObj;
using vm::HostBox;
using vm::Kind;
using vm::Native;
using vm::Obj;
using vm::Program;
using vm::Proto;
using vm::Str;
using vm::Tag;
using vm::Val;

namespace {

// Internal instructions: the cell operations keep their numbers; the local
// forms are split by where the name lives.
enum In : std::int32_t {
    // These codes and the cell operations stand in the same code array and are told apart by one
    // switch in runLoop, so the two ranges of numbers must not meet.
    END = 100,
    CALLLS,  // slot n r
    CALLLN,  // name n r (own name of the current frame)
    GETLS,   // slot r
    GETLN,   // name r
    SETLS,   // slot v r
    SETLN,   // name v r
    GETMVS,  // object slot r
    GETMVN,  // object name r
    DELLS,   // slot r
    DELLN,   // name r
    ARGN,    // i name
    // A comparison whose only consumer is the IF (jump when false) or NIF
    // (jump when true) right after it: a b L.
    JLT, JGT, JLE, JGE, JEQ, JNE, JSEQ, JSNE,
    // This row repeats the order of the row above, because fusedJump adds the same offset to
    // either base. The loop also takes any fused jump numbered JNLT or higher as one that jumps
    // when true. A new comparison therefore needs a place in both rows, at the same position.
    JNLT, JNGT, JNLE, JNGE, JNEQ, JNNE, JNSEQ, JNSNE,
    // A local's increment or decrement followed by a jump: slot L pad.
    INCJ, DECJ,
    // A sum written into a local followed by a jump: a b slot L. (JMP takes
    // five words, so that a jump to one of these or the two above can be
    // replaced by a copy of it.)
    ADDJ,
    // CALL of a name that is no local of the body: the search goes from a
    // frame that holds no other names straight to the globals.
    CALLG,
    // A member read whose only consumer is the instruction after it, done
    // by that instruction: an addition (other object key r side, side 1
    // when the member is the right operand), a comparison tested at once
    // (fused-jump other object key L side) and a test (object key L
    // jump-when-true).
    ADDM, JCMPM, IFM,
    // JCMPM of a length: fused-jump other object L side.
    JCMPL,
    // A local's increment and the jump after it to the loop's test of that
    // local, done as one (slot test): the test is the fused jump at `test`
    // comparing the local on its left with a value (INCLT to INCGE), or
    // with an array's length on its right (INCLEN). The test's own
    // instruction stays where it is, for the loop's first turn.
    INCLT, INCLE, INCGT, INCGE, INCLEN,
};
static_assert(INCLEN < 256, "the dispatch table holds every instruction");

// The fused jump of a comparison and its test, or END when it has none.
In fusedJump(Op op, bool jumpWhenTrue) {
    // JLT is 112 and JNLT is 120, so CGE becomes 115 (JGE) for a jump when false and 123 (JNGE)
    // for a jump when true.
    int base = jumpWhenTrue ? JNLT : JLT;
    switch (op) {
        case Op::CLT: return static_cast<In>(base + 0);
        case Op::CGT: return static_cast<In>(base + 1);
        case Op::CLE: return static_cast<In>(base + 2);
        case Op::CGE: return static_cast<In>(base + 3);
        case Op::CEQ: return static_cast<In>(base + 4);
        case Op::CNE: return static_cast<In>(base + 5);
        case Op::CSEQ: return static_cast<In>(base + 6);
        case Op::CSNE: return static_cast<In>(base + 7);
        default: return END;
    }
}

// Operations that compute a value and write only their result cells: no
// call, no assignment of a name, no jump.
bool onlyComputes(Op op) {
    // setByteCode uses this list to decide what a local read may be moved across, and which
    // results may be written elsewhere. An operation belongs here only if it cannot change a local
    // by itself. ARRAY and OBJ qualify although they take values off the argument stack, since no
    // local lives there.
    switch (op) {
        case Op::GETL: case Op::GET: case Op::LIT: case Op::THIS: case Op::GETM: case Op::GETMV: case Op::DUP:
        case Op::PUSH: case Op::ARRAY: case Op::OBJ:
        case Op::ADD: case Op::SUB: case Op::MUL: case Op::DIV: case Op::MOD: case Op::AND: case Op::OR:
        case Op::XOR: case Op::LSH: case Op::RSH: case Op::URSH: case Op::CEQ: case Op::CNE: case Op::CSEQ:
        case Op::CSNE: case Op::CLT: case Op::CGT: case Op::CLE: case Op::CGE: case Op::INSOF: case Op::NOT:
        case Op::LNOT: case Op::INC: case Op::DEC: case Op::TYPEOF: case Op::NUM: case Op::STR:
            return true;
        default: return false;
    }
}

// Operations that read a local, a constant or this, and run no code.
bool runsNoCode(Op op) {
    // The stricter list, used for bodies that make closures. Arithmetic is left out because
    // converting a host object could call a closure that changes the local in question.
    return op == Op::GETL || op == Op::LIT || op == Op::THIS || op == Op::DUP || op == Op::PUSH;
}

// Operations whose one result may go straight into a local that the next
// instruction (a SETL whose own result is discarded) would set: each reads
// its operands before it writes and never yields an absent value.
bool writesStraightIntoALocal(Op op) {
    // A read of a name or a copy may yield an absent value; a push has no result.
    return onlyComputes(op) && op != Op::GETL && op != Op::GET && op != Op::DUP && op != Op::PUSH;
}

constexpr int kOp(Op op) { return static_cast<int>(op); }

// Operand kinds of each cell operation: v value, r result, n name, c count,
// L address, i position, m marker.
std::string_view operandKinds(Op op) {
    // The length of the text is the number of operand cells, so the next instruction starts at i +
    // 1 + size. For CALL, "ncr" puts the name at i + 1, the argument count at i + 2 and the
    // address of the result cell at i + 3. Fixed offsets throughout setByteCode rely on these
    // orders.
    switch (op) {
        case Op::NOP: case Op::SPD: case Op::EWITH: return "";
        case Op::JMP: return "L";
        case Op::IF: case Op::NIF: return "vL";
        case Op::CALL: case Op::CALLL: return "ncr";
        case Op::CALLM: return "vvcr";
        case Op::CALLF: return "vcr";
        case Op::RET: case Op::CRET: case Op::PUSH: case Op::WITH: return "v";
        case Op::FUNC: case Op::COR: return "Lr";
        case Op::ARG: return "in";
        case Op::POP: case Op::THIS: return "r";
        case Op::LIT: return "vr";
        case Op::DUP: return "vrr";
        case Op::ARRAY: case Op::OBJ: return "cr";
        case Op::GETL: case Op::GET: case Op::DELL: return "nr";
        case Op::SETL: case Op::SET: return "nvr";
        case Op::GETM: case Op::DELM: return "vvr";
        case Op::GETMV: return "vmnr";
        case Op::SETM: return "vvvr";
        case Op::NEW: return "vcr";
        case Op::DEL: return "vr";
        case Op::NOT: case Op::LNOT: case Op::INC: case Op::DEC: case Op::TYPEOF: case Op::NUM: case Op::STR:
            return "vr";
        // The binary operations end up here: two values and a result. A new operation with other
        // operands needs its own case, or the cells after it are split in the wrong places.
        default: return "vvr";
    }
}

// One per thread, so machines running on different threads do not see each other. RunScope sets it
// on entry and puts the previous machine back on exit, which makes nested entries into several
// machines work.
thread_local VirtualMachine* currentMachine = nullptr;


// UTF-8 code points, for the 16-bit-unit text operations of scripts.
std::vector<std::string> codePoints(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: below 0xC0 one byte, from 0xC0 two, from 0xE0 three,
        // from 0xF0 four. A stray continuation byte (0x80 to 0xBF) becomes a point of its own, and
        // a sequence cut off by the end of the text comes out shorter, because substr stops there.
        std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// Takes the points from `from` up to but not including `to`; a `to` past the last point simply
// stops at the end.
std::string joinPoints(const std::vector<std::string>& points, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to && i < points.size(); ++i) out += points[i];
    return out;
}

// UTF-16 units of a UTF-8 text: one per code point, two above the basic plane.
std::size_t utf16Length(const std::string& s) {
    std::size_t units = 0;
    // A byte that is not a continuation byte adds one unit, and a lead byte of 0xF0 or more adds a
    // second one for the surrogate pair. A one-byte, a three-byte and a four-byte character
    // together count 1 + 1 + 2 = 4.
    for (unsigned char c : s) units += static_cast<std::size_t>((c & 0xC0) != 0x80) + static_cast<std::size_t>(c >= 0xF0);
    return units;
}

// The text of a number. A whole number below 2^53 is its digits (as the
// general conversion writes it, -0 as "0"), written into `digits` without
// the search for the shortest form that fractions need.
class NumberText {
public:
    explicit NumberText(double d) {
        // NaN fails the comparisons and infinities fail the range, so both go to the general
        // conversion. Inside the range a whole number fits a 64-bit integer exactly, and the cast
        // also loses the sign of -0.
        if (d >= -9007199254740992.0 && d <= 9007199254740992.0 && d == std::trunc(d)) {
            const auto written = std::to_chars(digits_, digits_ + sizeof digits_, static_cast<std::int64_t>(d));
            text_ = std::string_view(digits_, static_cast<std::size_t>(written.ptr - digits_));
        } else {
            other_ = pf::numberToString(d);
            text_ = other_;
        }
    }
    // text_ points into digits_ or other_ of this very object, so a copy would look into the
    // storage of the object it was copied from. For the same reason the view is good only while
    // the NumberText lives.
    NumberText(const NumberText&) = delete;
    NumberText& operator=(const NumberText&) = delete;
    std::string_view view() const { return text_; }

private:
    // The integer branch writes at most a sign and 16 digits, as for -9007199254740992, so
    // to_chars cannot run out of room.
    char digits_[24];
    std::string other_;
    std::string_view text_;
};

// The element a number names in an array of `size`: a whole number below
// it. The test runs on the integer, one conversion each way; the processor's
// truncation answers a value out of range (or NaN) with the lowest integer,
// which no size passes and which does not convert back to the value.
[[gnu::always_inline]] inline bool elementIndex(double d, std::size_t size, std::size_t& i) {
#if defined(__SSE2__) && defined(__x86_64__)
    // 2.5 truncates to 2, which converts back to 2.0 and so is refused. -1 does convert back, but
    // as an unsigned index it becomes a huge number and fails the comparison with size.
    const long long whole = _mm_cvttsd_si64(_mm_set_sd(d));
    i = static_cast<std::size_t>(whole);
    return static_cast<double>(whole) == d && i < size;
#else
    // The range test must come before the cast, because converting a double that does not fit the
    // target type is undefined in C++. It is written as a negation so that NaN is refused as well.
    if (!(d >= 0 && d < 4294967296.0)) return false;
    i = static_cast<std::uint32_t>(d);
    return static_cast<double>(i) == d && i < size;
#endif
}

// The common member reads without a call: an array element by number, an
// array's length, a property of a plain object or function found on it or
// its prototypes. False when the general read must answer.
[[gnu::always_inline]] inline bool readMemberFast(Val object, Val key, const Str* lengthName, Val& out) {
    if (!object.isObj()) [[unlikely]] {
        // Of a text only the length is answered here, and the key is recognised by address, which
        // works because "length" is interned once. An equal key that is not interned, or a key
        // such as an index, goes to getMember.
        if (!object.isStr() || !key.isStr() || key.str() != lengthName) return false;
        out = Val::number(static_cast<double>(utf16Length(object.str()->text)));
        return true;
    }
    Obj* o = object.obj();
    if (o->kind == Kind::Arr) {
        auto& items = static_cast<Arr*>(o)->items;
        if (key.isNum()) {
            std::size_t i;
            if (!elementIndex(key.num, items.size(), i)) return false;
            // An element holding the absent mark is handed out as undefined, so the mark does not
            // get from an array into the script's cells.
            out = items[i].tag == Tag::Absent ? Val() : items[i];
            return true;
        }
        if (key.isStr() && key.str() == lengthName) {
            out = Val::number(static_cast<double>(items.size()));
            return true;
        }
        // Other keys of an array, such as "push" or a text that holds an index, need the prototype
        // or a conversion and are left to getMember.
        return false;
    }
    // Properties are stored under interned strings, so a key that is not interned has to be
    // interned first, which getMember does. Runtime functions (Kind::Native) take that way too.
    if (!key.isStr() || !key.str()->interned || (o->kind != Kind::Obj && o->kind != Kind::Fun)) return false;
    for (Obj* p = o; p; p = p->proto)
        if (Val* v = p->find(key.str())) {
            out = *v;
            return true;
        }
    // The whole prototype chain was searched without success. Returning true with undefined makes
    // this the final answer, so the caller does not repeat the search in getMember.
    out = Val();
    return true;
}

// The common member writes: an element already in an array, a property a
// plain object already has.
[[gnu::always_inline]] inline bool writeMemberFast(Val object, Val key, Val value) {
    if (!object.isObj()) return false;
    Obj* o = object.obj();
    // The absent mark means a local that was not set yet. Stored in an array or object it would
    // not be a value, so it is turned into undefined first.
    if (value.tag == Tag::Absent) value = Val();
    if (o->kind == Kind::Arr) {
        if (!key.isNum()) return false;
        auto& items = static_cast<Arr*>(o)->items;
        std::size_t i;
        if (!elementIndex(key.num, items.size(), i)) return false;
        items[i] = value;
        return true;
    }
    // The prototype chain plays no part in a write: the property must be on the object itself, or
    // the general path decides.
    if (o->kind != Kind::Obj || !key.isStr() || !key.str()->interned) return false;
    Val* slot = o->find(key.str());
    // A property that does not exist yet is left to setMember, which charges the memory budget for
    // it.
    if (!slot) return false;
    *slot = value;
    return true;
}

}  // namespace

// Marks an entry from the host (or from a native back into the script):
// the outermost entry starts the step budget, and `current` names the
// machine while it runs.
class VirtualMachine::RunScope {
public:
    explicit RunScope(VirtualMachine& m) : vm_(m), previous_(currentMachine) {
        // Budgets are filled only by the entry that finds the depth at zero. A host function that
        // calls back into the script therefore spends from the same steps, bytes and time as the
        // script that called it, and cannot renew them.
        if (vm_.hostDepth_++ == 0) {
            const ScriptLimits& limits = ScriptHost::instance().limits();
            vm_.stepsLeft_ = limits.steps;
            // A configured depth of zero or less still becomes one, so a function can be called at
            // all.
            vm_.callDepthLimit_ = static_cast<std::size_t>(std::max(1, limits.callDepth));
            vm_.memoryLimit_ = limits.memoryBytes;
            // Brings the next collection forward to halfway between what is held now and the
            // limit, if it was planned later. With 40 MB held and a limit of 256 MB, it comes at
            // 40 + 216 / 2 = 148 MB at the latest, so garbage is collected before it can use up
            // the budget.
            vm_.collectBytesAt_ = std::min(vm_.collectBytesAt_, vm_.heapBytes_ + (vm_.memoryLimit_ - vm_.heapBytes_) / 2);
            vm_.callMillis_ = limits.callMillis * kTimeBoundStretch;
            // The start time is taken only when a time bound is set; checkBudgets tests the same
            // condition before it uses it.
            if (vm_.callMillis_ > 0) vm_.entryStartedMs_ = ScriptHost::instance().nowMillis();
        }
        currentMachine = &vm_;
    }
    ~RunScope() {
        // Runs on a script error too, as the exception unwinds. Without it the depth would stay
        // above zero, later entries would get no fresh budget and setByteCode would refuse new
        // programs.
        --vm_.hostDepth_;
        currentMachine = previous_;
    }

private:
    VirtualMachine& vm_;
    VirtualMachine* previous_;
};

VirtualMachine* VirtualMachine::current() { return currentMachine; }

VirtualMachine::VirtualMachine() { initialize(); }

// The flag is cleared first, so a function the host still holds returns undefined from now on. The
// table of host functions goes before the heap, because its keys are pointers to heap objects.
VirtualMachine::~VirtualMachine() {
    *alive_ = false;
    hostFunctions_.clear();
    freeAll();
}

void VirtualMachine::fail(const std::string& message) { throw pf::ScriptError(message); }

void VirtualMachine::checkBudgets() {
    // STEP calls this when the low bits of the counter reach zero, so the counter may already be
    // below zero by up to one check interval. Setting it to 0 before failing means that a host
    // function which catches the error and runs more script in the same entry fails again at the
    // next check.
    if (stepsLeft_ < 0) {
        stepsLeft_ = 0;
        fail("VirtualMachine [StepLimit] : the script ran past its step budget");
    }
    // Time runs from the outermost entry and includes what host functions used. A long host call
    // is noticed only afterwards, at the next check in the loop.
    if (callMillis_ > 0 && ScriptHost::instance().nowMillis() - entryStartedMs_ > callMillis_) {
        stepsLeft_ = 0;
        fail("VirtualMachine [TimeLimit] : the script ran past its time for one call");
    }
}

// Collections run between instructions, where every value is reachable
// from the machine's own roots, and also once the bytes made since the last
// one pass what it left (so garbage counts only briefly); an allocation that
// takes the count past the budget fails the run.
void VirtualMachine::overMemory(std::size_t bytes) {
    // The refused bytes are taken off the count again, because the allocation they were charged
    // for does not take place.
    heapBytes_ -= static_cast<std::int64_t>(bytes);
    fail("VirtualMachine [MemoryLimit] : the script holds more memory than its budget");
}

// ----- heap -----

std::size_t VirtualMachine::heldBytes(const GcObj* o) {
    // Estimates what one object takes. collectGarbage adds this up over the living objects and
    // makes the sum the new heapBytes_. For a host box only the box is counted, not the host value
    // behind it, and for a frame its slots and argument list are included.
    switch (o->kind) {
        case Kind::Str: return sizeof(Str) + static_cast<const Str*>(o)->text.capacity();
        case Kind::Host: return sizeof(HostBox);
        case Kind::Frame: {
            auto* f = static_cast<const Frame*>(o);
            return sizeof(Frame) + (f->slots.heapCapacity() + f->args.capacity()) * sizeof(Val);
        }
        default: {
            auto* obj = static_cast<const Obj*>(o);
            // The size of Fun is used for plain objects and arrays as well, so the fixed part is
            // an estimate. An index over the properties, when there is one, adds 32 bytes an
            // entry: 320 bytes for ten properties.
            std::size_t bytes = sizeof(Fun) + obj->props.capacity() * sizeof(obj->props[0]);
            if (obj->index) bytes += obj->index->size() * 32;
            if (o->kind == Kind::Arr) bytes += static_cast<const Arr*>(o)->items.capacity() * sizeof(Val);
            return bytes;
        }
    }
}

// The storage of each kind of object, for giving it back to its pool.
std::size_t VirtualMachine::objectSize(Kind kind) {
    // Must give the size that allocate used for the same kind, since release derives the pool from
    // it. A new kind of object needs a case here, or its cells go back to the pool for size 0.
    switch (kind) {
        case Kind::Str: return sizeof(Str);
        case Kind::Obj: return sizeof(Obj);
        case Kind::Arr: return sizeof(Arr);
        case Kind::Fun: return sizeof(Fun);
        case Kind::Native: return sizeof(vm::Native);
        case Kind::Host: return sizeof(HostBox);
        case Kind::Frame: return sizeof(Frame);
    }
    return 0;
}

template <class T, class... A>
T* VirtualMachine::allocate(A&&... args) {
    static_assert(sizeof(T) <= kPooledBytes);
    // Charged before any storage is taken, so a failed budget leaves nothing to give back.
    charge(sizeof(T));
    // The pool is picked by the size divided by the grain, the same division release makes, so a
    // cell comes back to the pool it can be taken from again.
    Pool& pool = pools_[sizeof(T) / kPoolGrain];
    void* storage;
    if (pool.free) {
        storage = pool.free;
        pool.free = pool.free->next;
        --pool.count;
    } else {
        storage = ::operator new(sizeof(T));
    }
    T* object;
    try {
        object = new (storage) T(std::forward<A>(args)...);
    } catch (...) {
        ::operator delete(storage);
        // The constructor failed, so the object never joined objects_ and no sweep would find its
        // storage; the handler frees it before passing the error on.
        throw;
    }
    // Linked in only after construction has succeeded. The collector's sweep and freeAll find
    // objects through this list alone, so whatever is missing from it would never be freed.
    object->nextObject = objects_;
    objects_ = object;
    ++objectCount_;
    return object;
}

// A dead object's storage goes back to the pool of its size (up to a bound,
// past which it goes back to the heap), so a script that makes and drops
// many objects of one kind reuses the same storage.
void VirtualMachine::release(GcObj* o) {
    // The size has to be read before the destructor runs, because the object's kind may not be
    // read afterwards.
    const std::size_t size = objectSize(o->kind);
    o->~GcObj();
    Pool& pool = pools_[size / kPoolGrain];
    if (pool.count >= kPoolKeeps) {
        ::operator delete(o);
        return;
    }
    // The dead object's own bytes hold the link to the next free cell, so the free list needs no
    // memory of its own.
    auto* cell = reinterpret_cast<FreeCell*>(o);
    cell->next = pool.free;
    pool.free = cell;
    ++pool.count;
}

void VirtualMachine::freeAll() {
    // The next pointer is read before release, which overwrites the object's bytes with a
    // free-list link or gives them back to the heap.
    for (GcObj* o = objects_; o;) {
        GcObj* next = o->nextObject;
        release(o);
        o = next;
    }
    for (Pool& pool : pools_) {
        // Emptied after the objects, because releasing them has just put cells into these pools.
        while (FreeCell* cell = pool.free) {
            pool.free = cell->next;
            ::operator delete(cell);
        }
        pool.count = 0;
    }
    objects_ = nullptr;
    objectCount_ = 0;
    heapBytes_ = 0;
    // The keys of strings_ are views of texts that no longer exist, and freeFrames_ holds pointers
    // to released frames. Both are only dropped here, not read.
    strings_.clear();
    freeFrames_.clear();
}

// Keeps one Str for each text, so names can be compared by address. The map's key is a view of the
// Str's own text: that text must not change while the entry exists, and the sweep has to erase the
// entry before it releases the string.
Str* VirtualMachine::intern(std::string_view text) {
    auto found = strings_.find(text);
    if (found != strings_.end()) return found->second;
    Str* s = allocate<Str>(std::string(text));
    s->interned = true;
    strings_.emplace(std::string_view(s->text), s);
    return s;
}

Str* VirtualMachine::newString(std::string text) {
    // The characters are charged here and the Str itself in allocate. The result is not interned,
    // so two calls with equal text give two objects, and using one as a property key means
    // interning it first.
    charge(text.size());
    return allocate<Str>(std::move(text));
}
Obj* VirtualMachine::newObject() { return allocate<Obj>(); }
Arr* VirtualMachine::newArray() {
    Arr* a = allocate<Arr>();
    a->proto = arrayProto_;
    return a;
}
Native* VirtualMachine::newNative(vm::NativeFn fn) { return allocate<Native>(std::move(fn)); }

void VirtualMachine::mark(Val v) {
    if ((v.tag == Tag::Str || v.tag == Tag::Obj || v.tag == Tag::Host) && v.ref) markObject(v.ref);
}

// Sets the flag and queues the object instead of visiting its references at once. A long chain of
// objects thus costs space in grey_ and not native stack, and the flag keeps cycles from being
// queued twice.
void VirtualMachine::markObject(GcObj* o) {
    if (!o || o->marked) return;
    o->marked = true;
    grey_.push_back(o);
}

void VirtualMachine::drainMarks() {
    while (!grey_.empty()) {
        GcObj* o = grey_.back();
        grey_.pop_back();
        switch (o->kind) {
            // A text refers to nothing, and the collector cannot look into a host value. A script
            // function that lives on only in the host is kept through hostFunctions_ instead.
            case Kind::Str:
            case Kind::Host: break;
            case Kind::Frame: {
                auto* f = static_cast<Frame*>(o);
                // Operand cells are walked along with the locals, including those a reused frame
                // still holds from an earlier activation. Such leftovers keep their objects alive
                // until the cell is written again, but can never point to a released one.
                for (const Val& v : f->slots) mark(v);
                for (const Val& v : f->args) mark(v);
                markObject(f->scope);
                markObject(f->parentEnvironment);
                markObject(f->arguments);
                markObject(f->extra);
                break;
            }
            default: {
                auto* obj = static_cast<Obj*>(o);
                // The key is marked as well as the value, since a property may be the last thing
                // that refers to an interned name.
                for (auto& [key, value] : obj->props) {
                    markObject(key);
                    mark(value);
                }
                markObject(obj->proto);
                markObject(obj->withParent);
                markObject(obj->coroutineScope);
                if (o->kind == Kind::Arr)
                    for (const Val& v : static_cast<Arr*>(o)->items) mark(v);
                if (o->kind == Kind::Fun) markObject(static_cast<Fun*>(o)->scope);
                break;
            }
        }
    }
}

// Marks what the machine can reach from its own fields, then sweeps the rest. It can see neither
// C++ locals nor new fields: a field that comes to hold a heap pointer needs a line among the
// roots below, or its object is released while still in use.
void VirtualMachine::collectGarbage() {
    markObject(global_);
    markObject(arrayProto_);
    markObject(stringProto_);
    markObject(numberProto_);
    for (Str* s : {lengthName_, prototypeName_, argumentsName_, parametersName_}) markObject(s);
    // All the programs kept in programs_ count as roots, not just the running one. Functions made
    // by an earlier program hold a plain pointer to it and still use its constants and names.
    for (const auto& program : programs_) {
        for (const Val& v : program->constants) mark(v);
        for (const Proto& p : program->protos) {
            for (Str* s : p.localNames) markObject(s);
            for (Str* s : p.parameters) markObject(s);
        }
    }
    markObject(topFrame_);
    markObject(frame_);
    markObject(scope_);
    mark(self_);
    mark(returnValue_);
    for (const Val& v : stack_) mark(v);
    for (const CallRecord& r : calls_) {
        markObject(r.frame);
        markObject(r.scope);
        mark(r.self);
        markObject(r.constructed);
    }
    for (const SavedRun& s : saved_) {
        markObject(s.frame);
        markObject(s.scope);
        mark(s.self);
    }
    // Free frames are not in use, but newFrame hands them out again, so they must survive the
    // sweep.
    for (Frame* f : freeFrames_) markObject(f);
    // The machine is not told when the host lets go of a function, so each one handed out stays
    // alive until the table is cleared in initialize or the destructor.
    for (const auto& [object, fn] : hostFunctions_) markObject(object);
    markObject(suspendedCall_.frame);
    drainMarks();

    // link is the address of the pointer that leads to the current object. Unlinking a dead object
    // is then one assignment, with no special case for the head of the list. Marks are cleared on
    // the way, ready for the next collection.
    GcObj** link = &objects_;
    std::size_t live = 0;
    std::int64_t bytes = 0;
    while (GcObj* o = *link) {
        if (o->marked) {
            o->marked = false;
            link = &o->nextObject;
            ++live;
            bytes += static_cast<std::int64_t>(heldBytes(o));
            continue;
        }
        *link = o->nextObject;
        // The map's key is a view of this string's text, so the entry has to go while the string
        // still exists. Strings that are not interned have no entry, and erasing by text could hit
        // another string's.
        if (o->kind == Kind::Str && static_cast<Str*>(o)->interned) strings_.erase(static_cast<Str*>(o)->text);
        release(o);
    }
    objectCount_ = live;
    // The next collection by number of objects comes when the count has doubled: with 30000 alive,
    // at 60000, unless kCollectFrom is higher. That keeps the cost of collecting in proportion to
    // the objects made.
    collectAt_ = std::max<std::size_t>(kCollectFrom, live * 2);
    // Replaces the running count, which only grew by charges, with a fresh sum over the living
    // objects. This is where freed memory comes off the budget.
    heapBytes_ = bytes;
    planCollection(bytes);
}

// ----- set-up -----

void VirtualMachine::initialize() {
    // The order matters. Records, stack and host functions are dropped before the heap they point
    // into is freed; the four fixed names and the global object come before installBuiltins; and
    // setByteCode is last, because it lays the top frame over the global object.
    calls_.clear();
    saved_.clear();
    stack_.clear();
    hostFunctions_.clear();
    freeAll();
    programs_.clear();
    program_.reset();
    running_ = nullptr;
    byteCode_.clear();
    // One empty cell makes a program with no instructions. Cell 0 is not used for code, because a
    // result address of 0 means that the result is discarded, so code starts at cell 1.
    byteCode_.emplace_back();
    programCounter = 1;
    functionDepth_ = 0;
    hostEntry_ = false;
    callBase_ = 0;
    suspendedCall_ = {};
    returnSuspendTarget = -1;
    externalSuspend = false;
    runCoroutineMode = false;
    lengthName_ = intern("length");
    prototypeName_ = intern("prototype");
    argumentsName_ = intern("arguments");
    parametersName_ = intern("parameters");
    global_ = newObject();
    topFrame_ = nullptr;
    installBuiltins();
    setByteCode(byteCode_);
}

// Translates the cells in three passes: bodies and local names, then slots for the operand cells,
// then the code, in which neighbouring instructions are folded. Malformed cells throw while
// everything is still in local variables, so the program loaded before stays in place; the members
// are replaced only at the end.
void VirtualMachine::setByteCode(const CellCode& cells) {
    // A host function called by the script may not pull the program away
    // under the run that called it.
    if (hostDepth_ > 0) fail("VirtualMachine [UnknownOperation] : the program cannot be replaced while it runs");
    auto program = std::make_shared<Program>();
    const int n = static_cast<int>(cells.size());
    auto bad = [&](int at) {
        std::string name = "?";
        // A text, a value or a number is shown in the message; an operation or an empty cell stays
        // "?".
        if (at < n) {
            const Cell& c = cells[at];
            if (auto* s = std::get_if<std::string>(&c)) name = *s;
            if (auto* v = std::get_if<pf::Value>(&c)) name = v->toString();
            if (auto* i = std::get_if<int>(&c)) name = std::to_string(*i);
        }
        fail("VirtualMachine [UnknownOperation] : " + name + " at pc" + std::to_string(at));
    };

    // Pass 1: instructions, bodies, local names.
    struct Body {
        int end;
        int proto;
        bool hasWith = false;
        bool hasClosures = false;  // makes functions or coroutines, which may see its locals
        std::vector<std::string> locals;
        int temps = 0;
    };
    // Body 0 is the top-level code. Its end is the highest int, so the loop below never closes it
    // and `open` always has a last entry.
    std::vector<Body> bodies{{std::numeric_limits<int>::max(), 0, false, false, {}, 0}};
    program->protos.emplace_back();
    program->protos[0].topLevel = true;
    // cellInstr gives for any cell, operands included, the first cell of its instruction.
    // instrBody gives the body of an instruction and is filled only at first cells. Cells that
    // belong to no instruction keep -1, which later checks use to refuse them as addresses.
    std::vector<int> cellInstr(static_cast<std::size_t>(n), -1);
    std::vector<int> instrBody(static_cast<std::size_t>(n), -1);
    std::vector<int> starts;
    std::vector<int> funcProto(static_cast<std::size_t>(n), 0);
    std::vector<int> open{0};
    auto addLocal = [&](int body, const Cell& c, int at) {
        auto* name = std::get_if<std::string>(&c);
        if (!name) bad(at);
        auto& locals = bodies[static_cast<std::size_t>(body)].locals;
        // A name is entered once, at its first mention. The order in this list becomes the order
        // of the local slots.
        if (std::find(locals.begin(), locals.end(), *name) == locals.end()) locals.push_back(*name);
    };
    for (int i = 1; i < n;) {
        while (bodies[static_cast<std::size_t>(open.back())].end <= i) open.pop_back();
        const Op* op = std::get_if<Op>(&cells[static_cast<std::size_t>(i)]);
        if (!op) bad(i);
        std::string_view kinds = operandKinds(*op);
        // The last operand cell is i + size and must not pass n - 1. With n = 5, a JMP at cell 4
        // is refused, because its one operand would be at cell 5.
        if (i + static_cast<int>(kinds.size()) > n - 1) bad(i);
        int body = open.back();
        starts.push_back(i);
        for (int k = 0; k <= static_cast<int>(kinds.size()); ++k) cellInstr[static_cast<std::size_t>(i + k)] = i;
        instrBody[static_cast<std::size_t>(i)] = body;
        const Cell* operand = &cells[static_cast<std::size_t>(i + 1 < n ? i + 1 : i)];
        switch (*op) {
            case Op::GETL: case Op::SETL: case Op::CALLL: case Op::DELL: addLocal(body, *operand, i + 1); break;
            case Op::ARG: addLocal(body, cells[static_cast<std::size_t>(i + 2)], i + 2); break;
            case Op::GETMV: {
                // The marker tells how the key's name is looked up: GETL in the current scope
                // alone, GET along the whole scope chain. Only the first kind makes the name a
                // local of this body.
                const Op* marker = std::get_if<Op>(&cells[static_cast<std::size_t>(i + 2)]);
                if (!marker || (*marker != Op::GETL && *marker != Op::GET)) bad(i + 2);
                if (*marker == Op::GETL) addLocal(body, cells[static_cast<std::size_t>(i + 3)], i + 3);
                break;
            }
            case Op::WITH: bodies[static_cast<std::size_t>(body)].hasWith = true; break;
            default: break;
        }
        if (*op == Op::FUNC || *op == Op::COR) {
            const int* end = std::get_if<int>(operand);
            // The body starts at i + 3, behind the operation, its end address and its result cell,
            // and must contain at least one cell. It may not reach past the body around it either,
            // which is what lets `open` work as a stack.
            if (!end || *end <= i + 3 || *end > n) bad(i + 1);
            if (*end > bodies[static_cast<std::size_t>(body)].end) bad(i + 1);
            Proto proto;
            proto.coroutine = *op == Op::COR;
            proto.entry = i + 3;  // a cell until the code is laid out
            program->protos.push_back(proto);
            funcProto[static_cast<std::size_t>(i)] = static_cast<int>(program->protos.size()) - 1;
            // Closures can change this body's locals from outside, so the foldings in pass 3 are
            // more careful with such a body.
            bodies[static_cast<std::size_t>(body)].hasClosures = true;
            bodies.push_back({*end, static_cast<int>(program->protos.size()) - 1, false, false, {}, 0});
            open.push_back(static_cast<int>(bodies.size()) - 1);
        }
        i += 1 + static_cast<int>(kinds.size());
    }

    // Pass 2: every cell written at run time becomes a slot of its body.
    std::vector<int> tempOf(static_cast<std::size_t>(n), -1);
    // Counts how many instructions write a cell. The foldings below ask for exactly one, because a
    // cell that is filled on two branches has no single instruction whose work could be moved into
    // the consumer.
    std::vector<int> producers(static_cast<std::size_t>(n), 0);
    for (int i : starts) {
        Op op = std::get<Op>(cells[static_cast<std::size_t>(i)]);
        std::string_view kinds = operandKinds(op);
        for (int k = 0; k < static_cast<int>(kinds.size()); ++k) {
            if (kinds[static_cast<std::size_t>(k)] != 'r') continue;
            const int* target = std::get_if<int>(&cells[static_cast<std::size_t>(i + 1 + k)]);
            if (!target) bad(i + 1 + k);
            if (*target == 0) continue;
            // A result may go only to a value operand of an instruction in the same body, not to
            // an operation, a name, a count or an address. Running a program can therefore never
            // change its instructions, and one frame's results cannot land in another frame's
            // cells.
            int c = *target;
            if (c < 0 || c >= n || cellInstr[static_cast<std::size_t>(c)] < 0 || cellInstr[static_cast<std::size_t>(c)] == c)
                bad(i + 1 + k);
            int consumer = cellInstr[static_cast<std::size_t>(c)];
            Op cop = std::get<Op>(cells[static_cast<std::size_t>(consumer)]);
            if (operandKinds(cop)[static_cast<std::size_t>(c - consumer - 1)] != 'v') bad(i + 1 + k);
            if (instrBody[static_cast<std::size_t>(consumer)] != instrBody[static_cast<std::size_t>(i)]) bad(i + 1 + k);
            // The first producer gives the cell its slot. Further producers, such as the two arms
            // of a conditional, find it set and write the same slot.
            ++producers[static_cast<std::size_t>(c)];
            if (tempOf[static_cast<std::size_t>(c)] < 0)
                tempOf[static_cast<std::size_t>(c)] = bodies[static_cast<std::size_t>(instrBody[static_cast<std::size_t>(i)])].temps++;
        }
    }

    // Cells that jumps land on.
    std::vector<char> jumpTarget(static_cast<std::size_t>(n) + 1, 0);
    // Collected before anything is folded, because an instruction that is jumped to must still
    // exist as a place of its own. The end address of a FUNC counts as a landing too.
    for (int i : starts) {
        Op op = std::get<Op>(cells[static_cast<std::size_t>(i)]);
        std::string_view kinds = operandKinds(op);
        for (int k = 0; k < static_cast<int>(kinds.size()); ++k)
            if (kinds[static_cast<std::size_t>(k)] == 'L')
                if (const int* t = std::get_if<int>(&cells[static_cast<std::size_t>(i + 1 + k)]); t && *t >= 0 && *t <= n)
                    jumpTarget[static_cast<std::size_t>(*t)] = 1;
    }

    // Arguments in place: the values a call's PUSHes would put on the
    // argument stack get consecutive operand cells of the caller's frame,
    // from which the call takes them; the PUSHes go. Only where the pushes
    // and the call lie in straight code (no jump in or out between them) and
    // every pushed value is computed into its cell.
    std::vector<int> argBaseCell(static_cast<std::size_t>(n), 0);
    std::vector<char> pushInPlace(static_cast<std::size_t>(n), 0);
    {
        std::vector<std::vector<int>> pushes(bodies.size());
        // In each body, a push counts as being in straight code with its call only if it comes
        // after this cell.
        std::vector<int> lastBreak(bodies.size(), 0);  // the last jump or landing seen in each body
        for (int i : starts) {
            int b = instrBody[static_cast<std::size_t>(i)];
            auto& pending = pushes[static_cast<std::size_t>(b)];
            Op op = std::get<Op>(cells[static_cast<std::size_t>(i)]);
            if (jumpTarget[static_cast<std::size_t>(i)]) lastBreak[static_cast<std::size_t>(b)] = i;
            auto take = [&](std::size_t count) {
                // More values are asked for than this walk has seen pushed, so it has lost track
                // of the stack. The list is dropped, and the calls concerned take their arguments
                // from the stack at run time.
                if (count > pending.size()) {
                    pending.clear();
                    return false;
                }
                return true;
            };
            auto intCell = [&](int at) {
                const int* v = std::get_if<int>(&cells[static_cast<std::size_t>(at)]);
                return v ? *v : -1;
            };
            int argc = -1;
            switch (op) {
                case Op::PUSH: pending.push_back(i); break;
                case Op::CALL: case Op::CALLL: case Op::CALLF: case Op::NEW: argc = intCell(i + 2); break;
                case Op::CALLM: argc = intCell(i + 3); break;
                case Op::ARRAY: {
                    int count = intCell(i + 1);
                    if (count < 0 || !take(static_cast<std::size_t>(count))) break;
                    pending.resize(pending.size() - static_cast<std::size_t>(count));
                    break;
                }
                case Op::OBJ: {
                    int count = intCell(i + 1);
                    if (count < 0 || !take(static_cast<std::size_t>(count) * 2)) break;
                    pending.resize(pending.size() - static_cast<std::size_t>(count) * 2);
                    break;
                }
                case Op::POP:
                    if (take(1)) pending.pop_back();
                    break;
                case Op::JMP: case Op::IF: case Op::NIF: lastBreak[static_cast<std::size_t>(b)] = i; break;
                default: break;
            }
            // Calls without arguments have nothing to place, and intCell answers -1 for a cell
            // that is not a number; emission reports that one later.
            if (argc <= 0) continue;
            if (!take(static_cast<std::size_t>(argc))) continue;
            // The call owns the last argc pushes. For f(a, g(b)) the list is [a, b] when g is
            // reached, which takes b; the push of g's result then makes it [a, result], and f
            // takes both.
            std::size_t first = pending.size() - static_cast<std::size_t>(argc);
            // The list is in cell order, so if its first push comes after the last jump or
            // landing, the later ones do too.
            bool inPlace = pending[first] > lastBreak[static_cast<std::size_t>(b)];
            for (std::size_t k = first; k < pending.size() && inPlace; ++k) {
                int cell = pending[k] + 1;
                // The pushed cell must be empty and filled by one instruction. A literal, for
                // example, is not computed into a cell, so its PUSH is needed to copy it.
                inPlace = std::holds_alternative<std::monostate>(cells[static_cast<std::size_t>(cell)]) &&
                          producers[static_cast<std::size_t>(cell)] == 1 && tempOf[static_cast<std::size_t>(cell)] >= 0;
            }
            if (inPlace) {
                Body& body = bodies[static_cast<std::size_t>(b)];
                argBaseCell[static_cast<std::size_t>(i)] = pending[first] + 1;
                for (std::size_t k = first; k < pending.size(); ++k) {
                    // New slots in a row replace the ones from pass 2, so that the call can read
                    // its arguments as an array. With two arguments and temps at 7, they become
                    // operand slots 7 and 8. The slots given before stay in the frame without a
                    // use.
                    tempOf[static_cast<std::size_t>(pending[k] + 1)] = body.temps++;
                    pushInPlace[static_cast<std::size_t>(pending[k])] = 1;
                }
            }
            // The call takes its arguments off the list whether or not they could be placed in
            // cells.
            pending.resize(first);
        }
    }

    // Protos: slots are the sink, the locals (unless names are looked up
    // because a with statement may stand between), then the operand cells.
    for (Body& b : bodies) {
        // With two locals and three operand cells, slot 0 is the sink, 1 and 2 are the locals, 3
        // to 5 the cells and 6 holds this: firstTemp is 3, thisSlot 6 and slotCount 7.
        Proto& p = program->protos[static_cast<std::size_t>(b.proto)];
        // At the top level, names are properties of the global object, where functions and the
        // host find them. In a body with a with statement a name may belong to an object, which is
        // known only at run time. Both kinds of body get no local slots and look names up.
        bool named = b.hasWith || p.topLevel;
        if (!named)
            for (const std::string& name : b.locals) p.localNames.push_back(intern(name));
        p.firstTemp = 1 + static_cast<int>(p.localNames.size());
        p.slotCount = p.firstTemp + b.temps;
        p.thisSlot = p.slotCount++;
    }
    auto slotOfLocal = [&](int body, const std::string& name) -> int {
        const Proto& p = program->protos[static_cast<std::size_t>(bodies[static_cast<std::size_t>(body)].proto)];
        // The answer starts at 1, because slot 0 is the sink. Callers test for a positive number,
        // so -1 for an unknown name and 0 are both refused.
        for (std::size_t s = 0; s < p.localNames.size(); ++s)
            if (p.localNames[s]->text == name) return static_cast<int>(s) + 1;
        return -1;
    };

    // Arguments straight into parameter slots, for bodies that never name
    // "arguments" (nor hold a with, where names are looked up).
    {
        // A look-up of the name may reach an enclosing frame too, so any
        // mention keeps every body's arguments.
        bool namesArguments = false;
        for (const Cell& c : cells) {
            if (auto* text = std::get_if<std::string>(&c)) namesArguments = namesArguments || *text == "arguments";
            if (auto* v = std::get_if<pf::Value>(&c))
                namesArguments = namesArguments || (v->isString() && v->toString() == "arguments");
        }
        for (int i : starts) {
            if (std::get<Op>(cells[static_cast<std::size_t>(i)]) != Op::ARG) continue;
            int b = instrBody[static_cast<std::size_t>(i)];
            Body& body = bodies[static_cast<std::size_t>(b)];
            Proto& proto = program->protos[static_cast<std::size_t>(body.proto)];
            // Bodies that look names up have no parameter slots to fill, and a program that
            // mentions "arguments" needs the full list kept in the frame. For these the ARG
            // instructions run as they stand.
            if (body.hasWith || proto.topLevel || namesArguments) continue;
            const int* position = std::get_if<int>(&cells[static_cast<std::size_t>(i + 1)]);
            const std::string* name = std::get_if<std::string>(&cells[static_cast<std::size_t>(i + 2)]);
            int slot = name ? slotOfLocal(b, *name) : -1;
            if (!position || *position < 0 || slot <= 0) bad(i);
            // Positions without a binding are filled with 0. With ARG 0 and ARG 2 alone, the list
            // is [slot, 0, slot], and the zero makes the loop further down switch argsInSlots off
            // for the body.
            if (static_cast<std::size_t>(*position) >= proto.paramSlots.size())
                proto.paramSlots.resize(static_cast<std::size_t>(*position) + 1, 0);
            proto.paramSlots[static_cast<std::size_t>(*position)] = slot;
            proto.argsInSlots = true;
        }
        for (Proto& proto : program->protos)
            for (int slot : proto.paramSlots)
                if (slot == 0) proto.argsInSlots = false;  // a position with no binding: run the bindings
    }

    // Pass 3: emit.
    std::unordered_map<std::string, int> nameConstants;
    // Constants are added without looking for an equal one. An operand names constant k as -1 - k,
    // so constant 0 is written -1 and constant 4 is written -5; the sign tells the loop a constant
    // from a slot.
    auto constant = [&](Val v) {
        program->constants.push_back(v);
        return static_cast<int>(program->constants.size()) - 1;
    };
    // The operand for value cells that are empty and that no instruction fills.
    int undefinedConstant = constant(Val::undefined());
    auto nameConstant = [&](const std::string& name) {
        auto found = nameConstants.find(name);
        if (found != nameConstants.end()) return found->second;
        int k = constant(Val::string(intern(name)));
        nameConstants.emplace(name, k);
        return k;
    };
    program->cellToCode.assign(static_cast<std::size_t>(n) + 1, -1);
    std::vector<std::pair<std::size_t, int>> jumps;  // code position, target cell
    auto& code = program->code;
    // A local read whose only consumer is the very next instruction is not
    // copied: the consumer reads the local's slot itself, which nothing can
    // change in between.
    constexpr std::int32_t kNoAlias = std::numeric_limits<std::int32_t>::min();
    // An alias is a slot or, when a DUP of a literal is folded, a negative constant operand. The
    // mark for "no alias" must be neither, hence the lowest integer.
    std::vector<std::int32_t> localAlias(static_cast<std::size_t>(n), kNoAlias);
    // Instructions folded into the one before.
    std::vector<char> folded(static_cast<std::size_t>(n), 0);
    // resultInto sends a result into a local's slot and is indexed by the cell that holds the
    // result address. retarget replaces a jump's address and is indexed by the first cell of the
    // jump. Zero means unchanged in both.
    std::vector<std::int32_t> resultInto(static_cast<std::size_t>(n), 0), retarget(static_cast<std::size_t>(n), 0);
    // Cells whose value is a member read left to their consumer: its object
    // and key operands.
    std::vector<std::pair<std::int32_t, std::int32_t>> memberOperand(static_cast<std::size_t>(n));
    std::vector<char> hasMember(static_cast<std::size_t>(n), 0);
    // Calls that take their one argument from a local's slot.
    std::vector<std::int32_t> argSlot(static_cast<std::size_t>(n), 0);
    // Gives nothing for an operand cell or a place outside the cells. An empty optional compares
    // unequal to any operation, so callers can test the result directly.
    auto opAt = [&](int at) -> std::optional<Op> {
        if (at <= 0 || at >= n || cellInstr[static_cast<std::size_t>(at)] != at) return std::nullopt;
        return std::get<Op>(cells[static_cast<std::size_t>(at)]);
    };
    auto intAt = [&](int at) -> int {
        const int* v = at < n ? std::get_if<int>(&cells[static_cast<std::size_t>(at)]) : nullptr;
        return v ? *v : -1;
    };
    // Whether the comparison at `at` is tested by the IF or NIF right after
    // it and nothing else, so that it becomes one fused jump.
    auto testedAtOnce = [&](int at) {
        // A comparison has its operands at + 1 and + 2 and its result address at + 3. For one at
        // cell 10, cell 13 must hold 15, the value cell of the IF or NIF at cell 14.
        int target = intAt(at + 3);
        int test = at + 4;
        std::optional<Op> consumer = opAt(test);
        return target == test + 1 && producers[static_cast<std::size_t>(target)] == 1 &&
               cellInstr[static_cast<std::size_t>(target)] == test && !jumpTarget[static_cast<std::size_t>(test)] &&
               (consumer == Op::IF || consumer == Op::NIF);
    };
    for (int i : starts) {
        Op op = std::get<Op>(cells[static_cast<std::size_t>(i)]);
        std::string_view kinds = operandKinds(op);
        const int next = i + 1 + static_cast<int>(kinds.size());
        // Its work was emitted with the instruction before it. Its cell maps to whatever comes
        // next in the code, and no jump leads to it, because the foldings leave landing places
        // alone.
        if (folded[static_cast<std::size_t>(i)]) {
            program->cellToCode[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(code.size());
            continue;
        }
        int body = instrBody[static_cast<std::size_t>(i)];
        const Proto& proto = program->protos[static_cast<std::size_t>(bodies[static_cast<std::size_t>(body)].proto)];
        auto tempSlot = [&](int cell) { return proto.firstTemp + tempOf[static_cast<std::size_t>(cell)]; };
        // Turns a value cell into an operand word. A literal becomes a constant, an aliased cell
        // the slot or constant it is an alias of, and a filled cell its own slot. The alias must
        // be asked first, since an aliased cell has a slot from pass 2 which nothing writes any
        // more.
        auto value = [&](int at) -> std::int32_t {
            const Cell& c = cells[static_cast<std::size_t>(at)];
            if (auto* lit = std::get_if<pf::Value>(&c)) {
                Val v;
                if (lit->isString())
                    v = Val::string(intern(lit->toString()));
                else if (lit->isNumber())
                    v = Val::number(lit->toNumber());
                else if (lit->isBoolean())
                    v = Val::boolean_(lit->toBoolean());
                else if (lit->isNull())
                    v = Val::null();
                return -1 - constant(v);
            }
            if (localAlias[static_cast<std::size_t>(at)] != kNoAlias) return localAlias[static_cast<std::size_t>(at)];
            if (tempOf[static_cast<std::size_t>(at)] >= 0) return tempSlot(at);
            if (!std::holds_alternative<std::monostate>(c)) bad(at);
            return -1 - undefinedConstant;
        };
        // Gives the slot a result is written to: the local chosen by folding, the sink for address
        // 0, or the slot of the consuming cell.
        auto result = [&](int at) -> std::int32_t {
            if (resultInto[static_cast<std::size_t>(at)] > 0) return resultInto[static_cast<std::size_t>(at)];
            int target = std::get<int>(cells[static_cast<std::size_t>(at)]);
            if (target == 0) return 0;
            int consumerBody = instrBody[static_cast<std::size_t>(cellInstr[static_cast<std::size_t>(target)])];
            const Proto& cp = program->protos[static_cast<std::size_t>(bodies[static_cast<std::size_t>(consumerBody)].proto)];
            return cp.firstTemp + tempOf[static_cast<std::size_t>(target)];
        };
        auto name = [&](int at) {
            auto* s = std::get_if<std::string>(&cells[static_cast<std::size_t>(at)]);
            if (!s) bad(at);
            return *s;
        };
        // Negative numbers are refused here, so counts, positions and addresses can be used as
        // sizes and indexes afterwards.
        auto count = [&](int at) {
            auto* c = std::get_if<int>(&cells[static_cast<std::size_t>(at)]);
            if (!c || *c < 0) bad(at);
            return *c;
        };
        program->cellToCode[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(code.size());
        bool named = bodies[static_cast<std::size_t>(body)].hasWith || proto.topLevel;
        // Writes the operation in its slot form when the name has a slot, else in its name form.
        // Either way two words are written, and the caller adds the remaining operands.
        auto local = [&](In slotForm, In nameForm, int at) {
            std::string nm = name(at);
            int slot = named ? -1 : slotOfLocal(body, nm);
            if (slot > 0) {
                code.push_back(slotForm);
                code.push_back(slot);
            } else {
                code.push_back(nameForm);
                code.push_back(nameConstant(nm));
            }
        };
        // A local read whose consumer reads the local's slot itself: the next
        // instruction, or a later one when what lies between only computes
        // (no call, no assignment, no jump) in a body that makes no closure,
        // so nothing can change the local in between.
        // The one argument of a call, read from a local right before it: the
        // call takes it from the local's slot.
        if (op == Op::GETL && !named) {
            // GETL takes three cells and PUSH two. For a GETL at cell 20 the PUSH is at 23, its
            // value cell at 24 and the call at 25. The call's count stands one cell further on for
            // CALLM, because an object and a key come first.
            int slot = slotOfLocal(body, name(i + 1));
            int target = intAt(i + 2);
            int call = next + 2;
            std::optional<Op> callOp = opAt(call);
            if (slot > 0 && target == next + 1 && opAt(next) == Op::PUSH && pushInPlace[static_cast<std::size_t>(next)] &&
                !jumpTarget[static_cast<std::size_t>(next)] && !jumpTarget[static_cast<std::size_t>(call)] &&
                argBaseCell[static_cast<std::size_t>(call)] == target &&
                intAt(callOp == Op::CALLM ? call + 3 : call + 2) == 1) {
                argSlot[static_cast<std::size_t>(call)] = slot;
                continue;
            }
        }
        if (op == Op::GETL && !named) {
            int slot = slotOfLocal(body, name(i + 1));
            const int* target = std::get_if<int>(&cells[static_cast<std::size_t>(i + 2)]);
            // A cell that a call reads as an argument is left out. The call takes its arguments
            // from consecutive operand cells, so the value has to be copied there and an alias
            // would not be seen.
            if (slot > 0 && target && *target > 0 && producers[static_cast<std::size_t>(*target)] == 1 &&
                !pushInPlace[static_cast<std::size_t>(cellInstr[static_cast<std::size_t>(*target)])]) {
                int consumer = cellInstr[static_cast<std::size_t>(*target)];
                bool inPlace = consumer == next;
                if (!inPlace && consumer > next) {
                    // With closures about, what lies between must not run
                    // any code (a host conversion could call back into one).
                    bool closures = bodies[static_cast<std::size_t>(body)].hasClosures;
                    inPlace = true;
                    for (int j = next; j < consumer && inPlace;) {
                        std::optional<Op> between = opAt(j);
                        inPlace = between && (closures ? runsNoCode(*between) : onlyComputes(*between)) &&
                                  !jumpTarget[static_cast<std::size_t>(j)];
                        if (between) j += 1 + static_cast<int>(operandKinds(*between).size());
                    }
                }
                if (inPlace) {
                    localAlias[static_cast<std::size_t>(*target)] = slot;
                    continue;  // the cell maps to the consumer's instruction
                }
            }
        }
        // A DUP whose first copy is discarded and whose second goes to the
        // next instruction only: that instruction reads the value in place.
        if (op == Op::DUP && intAt(i + 2) == 0) {
            int target = intAt(i + 3);
            if (target > 0 && producers[static_cast<std::size_t>(target)] == 1 &&
                cellInstr[static_cast<std::size_t>(target)] == next && !pushInPlace[static_cast<std::size_t>(next)]) {
                // The operand is passed on as it is: a slot, a constant, or what an earlier alias
                // already resolved to.
                localAlias[static_cast<std::size_t>(target)] = value(i + 1);
                program->cellToCode[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(code.size());
                continue;
            }
        }
        // The one result of the last operand cell, when its consumer is the
        // next instruction and nothing else writes that cell or jumps there.
        int resultCell = -1;
        // The kinds must end in r and contain no other, which leaves out DUP with its two results.
        if (!kinds.empty() && kinds.back() == 'r' && kinds.find('r') == kinds.size() - 1) {
            int target = intAt(i + static_cast<int>(kinds.size()));
            if (target > 0 && producers[static_cast<std::size_t>(target)] == 1 &&
                cellInstr[static_cast<std::size_t>(target)] == next && !jumpTarget[static_cast<std::size_t>(next)])
                resultCell = target;
        }
        // A member read by the one instruction that consumes it, when that
        // is an addition, a comparison tested at once or a test: the read
        // moves into that instruction (which reads it before its other
        // operand, as the two instructions did).
        if (op == Op::GETM || op == Op::GETMV) {
            // The consumer may come after reads of locals (the other operand)
            // where nothing but this body reaches its locals, so that they
            // read the same before and after the member read.
            const Body& b = bodies[static_cast<std::size_t>(body)];
            // For o.p + x the cells hold GETM, GETL, ADD, and user steps over the GETL to reach
            // the ADD. Literals are stepped over in the same way.
            int user = next;
            while (!named && !b.hasClosures && !jumpTarget[static_cast<std::size_t>(user)] &&
                   (opAt(user) == Op::GETL || opAt(user) == Op::LIT))
                user += 1 + static_cast<int>(operandKinds(*opAt(user)).size());
            const int cell = intAt(i + static_cast<int>(kinds.size()));
            // For GETMV only a key that lives in a slot can move. A key that must be looked up
            // leaves -1 here, and the test for key > 0 below refuses it. For GETM a negative key
            // is a valid constant, so that test does not apply.
            std::int32_t key = -1;
            if (op == Op::GETM)
                key = value(i + 2);
            else if (std::get<Op>(cells[static_cast<std::size_t>(i + 2)]) == Op::GETL && !named)
                key = slotOfLocal(body, name(i + 3));
            std::optional<Op> consumer = opAt(user);
            // The consumer must read the cell as its first or second value, and nothing else may
            // write it or jump to the consumer; otherwise some path would arrive without the
            // member.
            const bool single = cell > 0 && producers[static_cast<std::size_t>(cell)] == 1 &&
                                cellInstr[static_cast<std::size_t>(cell)] == user &&
                                !jumpTarget[static_cast<std::size_t>(user)] && (cell == user + 1 || cell == user + 2);
            if (single && (op == Op::GETM || key > 0) &&
                (consumer == Op::ADD || ((consumer == Op::IF || consumer == Op::NIF) && cell == user + 1) ||
                 (fusedJump(*consumer, false) != END && testedAtOnce(user)))) {
                // Nothing is emitted for the read itself. The consumer finds the object and key
                // operands here, under the number of the cell the value would have gone to.
                memberOperand[static_cast<std::size_t>(cell)] = {value(i + 1), key};
                hasMember[static_cast<std::size_t>(cell)] = 1;
                continue;  // the cell maps to the consumer's instruction
            }
        }
        if (resultCell > 0) {
            std::optional<Op> consumer = opAt(next);
            // A comparison tested right away jumps itself.
            if ((consumer == Op::IF || consumer == Op::NIF) && resultCell == next + 1 &&
                fusedJump(op, consumer == Op::NIF) != END) {
                int target = count(next + 2);
                if (target > n) bad(next + 2);
                bool jumpWhenTrue = consumer == Op::NIF;
                // A test followed by a jump (a loop's condition before its
                // body): the test jumps to the body itself, and the jump
                // after it, taken once when the loop ends, goes where the
                // test went.
                int after = next + 3;
                if (opAt(after) == Op::JMP && !jumpTarget[static_cast<std::size_t>(after)]) {
                    int body = count(after + 1);
                    if (body > n) bad(after + 1);
                    retarget[static_cast<std::size_t>(after)] = target;
                    target = body;
                    // The sense turns round with the target. CLT with IF would be JLT, which jumps
                    // to the exit when false; here it becomes JNLT, which jumps to the body when
                    // true and falls through to the jump that leaves the loop.
                    jumpWhenTrue = !jumpWhenTrue;
                }
                if (hasMember[static_cast<std::size_t>(i + 1)] || hasMember[static_cast<std::size_t>(i + 2)]) {
                    // Just one side can be a folded read. In a.x < b.y the first read is followed
                    // by the second, not by the comparison, so it keeps its own instruction.
                    const bool right = hasMember[static_cast<std::size_t>(i + 2)];
                    auto [object, key] = memberOperand[static_cast<std::size_t>(right ? i + 2 : i + 1)];
                    // A loop's test against an array's length reads it straight.
                    const bool length = key < 0 && program->constants[static_cast<std::size_t>(-1 - key)].isStr() &&
                                        program->constants[static_cast<std::size_t>(-1 - key)].str() == lengthName_;
                    code.push_back(length ? JCMPL : JCMPM);
                    code.push_back(fusedJump(op, jumpWhenTrue));
                    code.push_back(value(right ? i + 1 : i + 2));
                    code.push_back(object);
                    if (!length) code.push_back(key);
                    // The target may not have been emitted yet, so the word is written as 0 and
                    // its position noted. The addresses are filled in once every cell has its
                    // place in the code.
                    jumps.emplace_back(code.size(), target);
                    code.push_back(0);
                    code.push_back(right ? 1 : 0);
                } else {
                    code.push_back(fusedJump(op, jumpWhenTrue));
                    code.push_back(value(i + 1));
                    code.push_back(value(i + 2));
                    jumps.emplace_back(code.size(), target);
                    code.push_back(0);
                }
                folded[static_cast<std::size_t>(next)] = 1;
                continue;
            }
            // A value assigned to a local and nothing else goes straight there.
            if (consumer == Op::SETL && resultCell == next + 2 && intAt(next + 3) == 0 && !named &&
                writesStraightIntoALocal(op)) {
                int slot = slotOfLocal(body, name(next + 1));
                if (slot > 0) {
                    // The redirect must be recorded before the operation is emitted, because
                    // result() looks it up then. The SETL is marked as folded in the same step, or
                    // the local would be set twice.
                    resultInto[static_cast<std::size_t>(i + static_cast<int>(kinds.size()))] = slot;
                    folded[static_cast<std::size_t>(next)] = 1;
                    // A local stepped in place, or a sum written into a local,
                    // and a jump after it, as ends a counted loop, make one
                    // instruction.
                    int jump = next + 4;
                    // True when the operand is the local itself, as in i = i + 1 with the read
                    // already aliased to its slot. In j = i + 1 the slots differ, so it stays a
                    // plain INC into j.
                    const bool step = (op == Op::INC || op == Op::DEC) && value(i + 1) == slot;
                    const bool sum = op == Op::ADD && !hasMember[static_cast<std::size_t>(i + 1)] &&
                                     !hasMember[static_cast<std::size_t>(i + 2)];
                    if ((step || sum) && opAt(jump) == Op::JMP && !jumpTarget[static_cast<std::size_t>(jump)]) {
                        if (step) {
                            code.push_back(op == Op::INC ? INCJ : DECJ);
                        } else {
                            code.push_back(ADDJ);
                            code.push_back(value(i + 1));
                            code.push_back(value(i + 2));
                        }
                        code.push_back(slot);
                        int target = count(jump + 1);
                        if (target > n) bad(jump + 1);
                        jumps.emplace_back(code.size(), target);
                        code.push_back(0);
                        folded[static_cast<std::size_t>(jump)] = 1;
                        continue;
                    }
                }
            }
        }
        if (op == Op::PUSH && pushInPlace[static_cast<std::size_t>(i)]) continue;  // its call takes the cell
        // This never changes within an activation, which keeps it in a slot
        // of its own: a read of it is that slot.
        if (op == Op::THIS) {
            // The slot for this is written when the body is entered and by no instruction after
            // that, so a read may be replaced at any distance. Call arguments are left out here
            // too, as they have to be in consecutive cells.
            int target = intAt(i + 1);
            if (target > 0 && producers[static_cast<std::size_t>(target)] == 1 &&
                !pushInPlace[static_cast<std::size_t>(cellInstr[static_cast<std::size_t>(target)])]) {
                localAlias[static_cast<std::size_t>(target)] = proto.thisSlot;
                continue;
            }
        }
        // Where a call finds its arguments: a first operand cell, or 0 for
        // the argument stack.
        auto argBase = [&]() -> std::int32_t {
            // 0 can mean the argument stack because slot 0 is the sink and so never holds an
            // argument.
            if (argSlot[static_cast<std::size_t>(i)] > 0) return argSlot[static_cast<std::size_t>(i)];
            int cell = argBaseCell[static_cast<std::size_t>(i)];
            return cell > 0 ? proto.firstTemp + tempOf[static_cast<std::size_t>(cell)] : 0;
        };
        switch (op) {
            case Op::GETL: local(GETLS, GETLN, i + 1); code.push_back(result(i + 2)); continue;
            case Op::SETL:
                local(SETLS, SETLN, i + 1);
                code.push_back(value(i + 2));
                code.push_back(result(i + 3));
                continue;
            case Op::CALLL:
                local(CALLLS, CALLLN, i + 1);
                code.push_back(count(i + 2));
                code.push_back(result(i + 3));
                code.push_back(argBase());
                continue;
            case Op::DELL: local(DELLS, DELLN, i + 1); code.push_back(result(i + 2)); continue;
            case Op::ARG: {
                if (proto.argsInSlots) continue;  // the call binds it
                int position = count(i + 1);
                local(static_cast<In>(kOp(Op::ARG)), ARGN, i + 2);
                // local() has just written the operation and the slot or name. The position goes
                // between the two, which gives the order the loop reads: operation, position,
                // place.
                code.insert(code.end() - 1, position);
                continue;
            }
            case Op::GETMV: {
                code.push_back(0);  // replaced below
                // The operation depends on whether the key's name has a slot, which is settled
                // only after the object operand is written, so its place is remembered and set
                // afterwards.
                std::size_t at = code.size() - 1;
                code.push_back(value(i + 1));
                Op marker = std::get<Op>(cells[static_cast<std::size_t>(i + 2)]);
                std::string nm = name(i + 3);
                int slot = (marker == Op::GETL && !named) ? slotOfLocal(body, nm) : -1;
                if (slot > 0) {
                    code[at] = GETMVS;
                    code.push_back(slot);
                } else {
                    code[at] = marker == Op::GETL ? GETMVN : kOp(Op::GETMV);
                    code.push_back(nameConstant(nm));
                }
                code.push_back(result(i + 4));
                continue;
            }
            default: break;
        }
        if (op == Op::ADD && (hasMember[static_cast<std::size_t>(i + 1)] || hasMember[static_cast<std::size_t>(i + 2)])) {
            const bool right = hasMember[static_cast<std::size_t>(i + 2)];
            auto [object, key] = memberOperand[static_cast<std::size_t>(right ? i + 2 : i + 1)];
            code.push_back(ADDM);
            code.push_back(value(right ? i + 1 : i + 2));
            code.push_back(object);
            code.push_back(key);
            code.push_back(result(i + 3));
            code.push_back(right ? 1 : 0);
            continue;
        }
        if ((op == Op::IF || op == Op::NIF) && hasMember[static_cast<std::size_t>(i + 1)]) {
            auto [object, key] = memberOperand[static_cast<std::size_t>(i + 1)];
            code.push_back(IFM);
            code.push_back(object);
            code.push_back(key);
            int target = retarget[static_cast<std::size_t>(i)] > 0 ? retarget[static_cast<std::size_t>(i)] : count(i + 2);
            if (target > n) bad(i + 2);
            jumps.emplace_back(code.size(), target);
            code.push_back(0);
            code.push_back(op == Op::NIF ? 1 : 0);
            continue;
        }
        // "arguments" and "parameters" are left out because findOwn makes these names on demand in
        // a frame, so a search that goes straight to the globals would miss them.
        if (op == Op::CALL && !named && slotOfLocal(body, name(i + 1)) < 0 && name(i + 1) != "arguments" &&
            name(i + 1) != "parameters")
            code.push_back(CALLG);
        else
            code.push_back(kOp(op));
        for (int k = 0; k < static_cast<int>(kinds.size()); ++k) {
            int at = i + 1 + k;
            switch (kinds[static_cast<std::size_t>(k)]) {
                case 'v': code.push_back(value(at)); break;
                case 'r': code.push_back(result(at)); break;
                case 'n': code.push_back(nameConstant(name(at))); break;
                case 'c': case 'i': code.push_back(count(at)); break;
                case 'L': {
                    int target = retarget[static_cast<std::size_t>(i)] > 0 ? retarget[static_cast<std::size_t>(i)] : count(at);
                    if (target > n) bad(at);
                    jumps.emplace_back(code.size(), target);
                    code.push_back(0);
                    break;
                }
                default: bad(at);
            }
        }
        if (op == Op::JMP) code.insert(code.end(), {0, 0, 0});
        if (op == Op::CALL || op == Op::CALLM || op == Op::CALLF || op == Op::NEW) code.push_back(argBase());
        // The loop reads the address at pc + 1, the prototype number at pc + 2 and the result slot
        // at pc + 3. Inserting before the last word moves only the result, so the position noted
        // for the address stays right.
        if (op == Op::FUNC || op == Op::COR)
            // The body's prototype number goes after the address.
            code.insert(code.end() - 1, funcProto[static_cast<std::size_t>(i)]);
    }
    // A jump to the cell behind the last one is allowed and lands on END, which stops the run.
    program->cellToCode[static_cast<std::size_t>(n)] = static_cast<std::int32_t>(code.size());
    code.push_back(END);
    // A target in the middle of an instruction has no place in the code and is refused here.
    for (auto [position, target] : jumps) {
        int to = program->cellToCode[static_cast<std::size_t>(target)];
        if (to < 0) bad(target);
        code[position] = to;
    }
    // A jump to a jump goes straight to where that one goes; a jump to a
    // local's step-and-jump becomes a copy of it.
    for (int i : starts) {
        std::size_t at = static_cast<std::size_t>(program->cellToCode[static_cast<std::size_t>(i)]);
        if (folded[static_cast<std::size_t>(i)] || at >= code.size() || code[at] != kOp(Op::JMP)) continue;
        std::size_t to = static_cast<std::size_t>(code[at + 1]);
        // At most eight further jumps are followed, so two jumps that lead to each other do not
        // keep this loop going for ever.
        for (int hops = 0; hops < 8 && code[to] == kOp(Op::JMP); ++hops) to = static_cast<std::size_t>(code[to + 1]);
        if (code[to] == INCJ || code[to] == DECJ || code[to] == ADDJ) {
            // ADDJ is five words and INCJ and DECJ three, all of which fit over the five words of
            // the JMP. The words after a shorter copy are not reached, since the copy itself jumps
            // away.
            for (std::size_t k = 0; k < (code[to] == ADDJ ? 5u : 3u); ++k) code[at + k] = code[to + k];
        } else {
            code[at + 1] = static_cast<std::int32_t>(to);
        }
    }
    // A local's step whose jump goes to the loop's test of that local
    // tests it at once, the way the test would.
    for (int i : starts) {
        std::size_t at = static_cast<std::size_t>(program->cellToCode[static_cast<std::size_t>(i)]);
        if (at >= code.size() || code[at] != INCJ) continue;
        const std::int32_t slot = code[at + 1];
        const std::size_t to = static_cast<std::size_t>(code[at + 2]);
        const std::int32_t test = code[to];
        // Both senses of a comparison lead to the same code, because INCLT and the others read the
        // word at the test to see which way it jumps. The stepped local must be on the left: i < n
        // is fused, n > i is not.
        In fused = END;
        if (test == JLT || test == JNLT)
            fused = INCLT;
        else if (test == JLE || test == JNLE)
            fused = INCLE;
        else if (test == JGT || test == JNGT)
            fused = INCGT;
        else if (test == JGE || test == JNGE)
            fused = INCGE;
        if (fused != END && code[to + 1] == slot) {
            code[at] = fused;
            continue;
        }
        // JCMPL holds the fused jump, the other operand, the object, the address and the side.
        // Side 1 with the stepped local as the other operand is a test of the form i < a.length.
        if (test == JCMPL && (code[to + 1] == JLT || code[to + 1] == JNLT) && code[to + 2] == slot && code[to + 5] == 1)
            code[at] = INCLEN;
    }
    // programCounter is kept in cells while the loop works on code positions, so this is the way
    // back. Where several cells share a position, because reads were folded into their consumer,
    // the last cell wins, and it maps to the same position again.
    program->codeToCell.assign(code.size(), n);
    for (int i : starts) program->codeToCell[static_cast<std::size_t>(program->cellToCode[static_cast<std::size_t>(i)])] = i;
    // Until now entry held a cell. Prototype 0, the top level, keeps its own entry, since it is
    // not called as a function.
    for (std::size_t p = 1; p < program->protos.size(); ++p) {
        Proto& proto = program->protos[p];
        int cell = proto.entry;
        if (cell <= 0 || program->cellToCode[static_cast<std::size_t>(cell)] < 0) fail("VirtualMachine [UnknownOperation] : body at pc" + std::to_string(cell));
        proto.entry = program->cellToCode[static_cast<std::size_t>(cell)];
    }

    // From here on the members change. programs_ keeps this program for as long as functions made
    // by it may exist, because they hold a plain pointer to it.
    byteCode_ = cells;
    program_ = program;
    programs_.push_back(program);
    running_ = program.get();
    calls_.clear();
    stack_.clear();
    functionDepth_ = 0;
    suspendedCall_ = {};
    // Marked as captured, so that releaseFrame does not put it on the free list even after a later
    // program has taken its place as the top frame.
    topFrame_ = newFrame(0, running_, global_);
    topFrame_->captured = true;
    frame_ = topFrame_;
    // The scope at the top level is the global object, not the frame. Names set there become
    // globals, and the frame serves for operand cells only.
    scope_ = global_;
    self_ = Val::object(global_);
    enterSelf();
    programCounter = 1;
}

// ----- frames -----

// An argument taken from a local that holds nothing is undefined.
namespace {
[[gnu::always_inline]] inline Val present(Val v) { return v.tag == Tag::Absent ? Val() : v; }
}  // namespace

Frame* VirtualMachine::newFrame(int proto, const Program* program, GcObj* scope) {
    Frame* f;
    // A free frame comes with the pointers cleared by releaseFrame but with its old slots, which
    // may be more than this body needs. The slots are enlarged when required and are not cut down.
    if (!freeFrames_.empty()) {
        f = freeFrames_.back();
        freeFrames_.pop_back();
    } else {
        f = allocate<Frame>();
    }
    const Proto& p = program->protos[static_cast<std::size_t>(proto)];
    f->proto = proto;
    f->program = program;
    // Operand cells are written before they are read; a reused frame's
    // cells keep what its last activation left (still reachable, as free
    // frames are), and only the locals start unset.
    if (f->slots.size() < static_cast<std::size_t>(p.slotCount)) f->slots.resize(static_cast<std::size_t>(p.slotCount));
    Val* slots = f->slots.data();
    // Absent is not the same as undefined: findOwn passes over an absent local and the search goes
    // on outwards, while a local set to undefined ends it.
    for (int s = 1; s < p.firstTemp; ++s) slots[s] = Val::absent();
    f->scope = scope;
    return f;
}

void VirtualMachine::bindArguments(Frame* f, const Val* args, std::size_t count) {
    const Proto& p = f->program->protos[static_cast<std::size_t>(f->proto)];
    // Without parameter slots, the frame keeps the whole list, surplus arguments included, for the
    // ARG instructions and the "arguments" array.
    if (!p.argsInSlots) {
        f->args.resize(count);
        for (std::size_t i = 0; i < count; ++i) f->args[i] = present(args[i]);
        return;
    }
    Val* slots = f->slots.data();
    // Surplus arguments are dropped. Missing ones become undefined rather than absent, so for f(1)
    // with two parameters the second name is still found here and not in a scope outside.
    const std::size_t n = p.paramSlots.size();
    for (std::size_t i = 0; i < n; ++i) slots[p.paramSlots[i]] = i < count ? present(args[i]) : Val();
}

// Gives a finished frame back for reuse. A captured one is left to the collector, because a
// function or a with scope may still read its locals. The fields are cleared here since
// enterFunction takes a free frame without looking at them: a leftover `extra`, for one, would
// show old names to the next call.
[[gnu::always_inline]] inline void VirtualMachine::releaseFrame(Frame* f) {
    if (!f || f->captured || f == topFrame_) return;
    f->args.clear();
    f->scope = nullptr;
    f->parentEnvironment = nullptr;
    f->arguments = nullptr;
    f->extra = nullptr;
    freeFrames_.push_back(f);
}

// Runs before a scope is stored in a function, a coroutine or a with object, and marks the frames
// around it so that they are not reused. It stops at a frame that is already marked, as the ones
// outside it were marked at the same time. Objects of with statements are stepped over.
void VirtualMachine::capture(Frame* f) {
    while (f && !f->captured) {
        f->captured = true;
        if (f->parentEnvironment) capture(f->parentEnvironment);
        GcObj* s = f->scope;
        while (s && s->kind != Kind::Frame) s = parentScope(s);
        f = static_cast<Frame*>(s);
    }
}

// Gives a coroutine its own copies of the registered names. Only names held directly by the
// caller's scope are looked at; one that is missing, null or undefined becomes null. An array is
// copied one level deep, so adding to it in the coroutine leaves the caller's array alone, while
// the objects in it are shared.
void VirtualMachine::fillDynamicScopeVars(Frame* f, GcObj* caller) {
    for (const std::string& name : registeredDynamicScopeVars) {
        Str* key = intern(name);
        Val v = Val::null();
        if (caller) {
            if (Val* found = findOwn(caller, key); found && !found->isNullish()) v = *found;
        }
        if (v.isObj() && v.ref->kind == Kind::Arr) {
            Arr* copy = newArray();
            copy->items = static_cast<Arr*>(v.ref)->items;
            v = Val::object(copy);
        }
        setOwn(f, key, v);
    }
}

// ----- names -----

GcObj* VirtualMachine::parentScope(GcObj* scope) const {
    // A frame leads to the scope its function was made in, and an object entered by with leads to
    // the scope around the statement. The global object is tested before withParent, because a
    // with over the global object sets that field and the search would go round in a circle.
    if (!scope) return nullptr;
    if (scope->kind == Kind::Frame) return static_cast<Frame*>(scope)->scope;
    if (scope == global_) return nullptr;
    return static_cast<Obj*>(scope)->withParent;
}

// Finds a name held by one scope itself, without going outwards. The pointer leads into the
// frame's slots or an object's properties and must be used before either can grow, so callers copy
// the value at once or write through the pointer straight away.
Val* VirtualMachine::findOwn(GcObj* scope, Str* name) {
    if (scope->kind == Kind::Frame) {
        auto* f = static_cast<Frame*>(scope);
        const Proto& p = f->program->protos[static_cast<std::size_t>(f->proto)];
        for (std::size_t s = 0; s < p.localNames.size(); ++s) {
            if (p.localNames[s] != name) continue;
            Val& v = f->slots[s + 1];
            // An absent local counts as not set here, so the search goes on in `extra` and, for
            // findBinding, in the scopes outside.
            if (v.tag != Tag::Absent) return &v;
            break;
        }
        if (f->extra)
            if (Val* v = f->extra->find(name)) return v;
        // The "arguments" array is made at the first look-up and kept, so a change to it is seen
        // by later look-ups. f->args is filled for this because setByteCode turns direct parameter
        // slots off in a program that mentions the name.
        if (name == argumentsName_ && !p.topLevel) {
            if (!f->arguments) {
                f->arguments = newArray();
                f->arguments->items = f->args;
            }
            if (!f->extra) f->extra = newObject();
            f->extra->put(name, Val::object(f->arguments));
            return f->extra->find(name);
        }
        if (name == parametersName_ && !p.parameters.empty()) {
            Arr* list = newArray();
            for (Str* s : p.parameters) list->items.push_back(Val::string(s));
            if (!f->extra) f->extra = newObject();
            f->extra->put(name, Val::object(list));
            return f->extra->find(name);
        }
        return nullptr;
    }
    return static_cast<Obj*>(scope)->find(name);
}

Val* VirtualMachine::findBinding(Str* name) {
    // Goes from the innermost scope outwards, so a local hides a global of the same name.
    for (GcObj* s = scope_; s; s = parentScope(s))
        if (Val* v = findOwn(s, name)) return v;
    return nullptr;
}

void VirtualMachine::setOwn(GcObj* scope, Str* name, Val value) {
    if (value.tag == Tag::Absent) value = Val();
    if (scope->kind == Kind::Frame) {
        auto* f = static_cast<Frame*>(scope);
        const Proto& p = f->program->protos[static_cast<std::size_t>(f->proto)];
        for (std::size_t s = 0; s < p.localNames.size(); ++s)
            if (p.localNames[s] == name) {
                f->slots[s + 1] = value;
                return;
            }
        // Names without a slot go to an object made on first need. That covers the copies for
        // coroutines and the locals of a body with a with statement. CALLG checks this field
        // before it skips the frame.
        if (!f->extra) f->extra = newObject();
        f->extra->put(name, value);
        return;
    }
    static_cast<Obj*>(scope)->put(name, value);
}

bool VirtualMachine::deleteOwn(GcObj* scope, Str* name) {
    if (scope->kind == Kind::Frame) {
        auto* f = static_cast<Frame*>(scope);
        const Proto& p = f->program->protos[static_cast<std::size_t>(f->proto)];
        for (std::size_t s = 0; s < p.localNames.size(); ++s)
            if (p.localNames[s] == name) {
                // A slot cannot be taken out of the frame, so it is marked absent and later
                // look-ups pass it by. If it was absent already, the name may still be in `extra`.
                bool had = f->slots[s + 1].tag != Tag::Absent;
                f->slots[s + 1] = Val::absent();
                if (had) return true;
            }
        return f->extra && f->extra->erase(name);
    }
    return static_cast<Obj*>(scope)->erase(name);
}

// ----- values -----

bool VirtualMachine::truthy(Val v) const {
    switch (v.tag) {
        case Tag::Bool: return v.boolean;
        case Tag::Num: return v.num != 0 && !std::isnan(v.num);
        case Tag::Str: return !v.str()->text.empty();
        case Tag::Obj: return true;
        case Tag::Host: return static_cast<HostBox*>(v.ref)->value.toBoolean();
        default: return false;
    }
}

double VirtualMachine::toNumber(Val v) {
    switch (v.tag) {
        case Tag::Num: return v.num;
        case Tag::Bool: return v.boolean ? 1 : 0;
        case Tag::Null: return 0;
        case Tag::Str: return pf::stringToNumber(v.str()->text);
        case Tag::Host: return static_cast<HostBox*>(v.ref)->value.toNumber();
        case Tag::Obj:
            // An array converts by way of its text, so [5] counts as 5. Plain objects and
            // functions are not a number, and neither are undefined and absent.
            if (v.ref->kind == Kind::Arr) return pf::stringToNumber(toText(v));
            return std::nan("");
        default: return std::nan("");
    }
}

std::string VirtualMachine::toText(Val v) {
    switch (v.tag) {
        case Tag::Undefined: case Tag::Absent: return "undefined";
        case Tag::Null: return "null";
        case Tag::Bool: return v.boolean ? "true" : "false";
        case Tag::Num: return std::string(NumberText(v.num).view());
        case Tag::Str: return v.str()->text;
        case Tag::Host: return static_cast<HostBox*>(v.ref)->value.toString();
        case Tag::Obj:
            switch (v.ref->kind) {
                case Kind::Arr: {
                    std::string out;
                    auto* a = static_cast<Arr*>(v.ref);
                    // Counts the nesting per thread. An array that contains itself would otherwise
                    // recurse until the native stack is gone; past 32 levels the text is empty.
                    static thread_local int depth = 0;
                    if (depth > 32) return "";
                    ++depth;
                    for (std::size_t i = 0; i < a->items.size(); ++i) {
                        if (i) out += ',';
                        // A null or undefined element leaves an empty place, so [1, null, 2]
                        // becomes "1,,2".
                        if (!a->items[i].isNullish()) out += toText(a->items[i]);
                    }
                    --depth;
                    return out;
                }
                case Kind::Fun: case Kind::Native: return "function Function() {}";
                default: return "[object Object]";
            }
    }
    return "";
}

std::string_view VirtualMachine::typeName(Val v) const {
    switch (v.tag) {
        case Tag::Undefined: case Tag::Absent: return "undefined";
        case Tag::Null: return "object";
        case Tag::Bool: return "boolean";
        case Tag::Num: return "number";
        case Tag::Str: return "string";
        // Host values answer for themselves, so a host class can show up as a function.
        case Tag::Host: return static_cast<HostBox*>(v.ref)->value.typeOf();
        case Tag::Obj: return v.ref->kind == Kind::Fun || v.ref->kind == Kind::Native ? "function" : "object";
    }
    return "undefined";
}

bool VirtualMachine::strictEqual(Val a, Val b) const {
    // Scripts cannot tell absent from undefined, so both are treated as undefined before the tags
    // are compared. Different tags are then never equal.
    if (a.tag == Tag::Absent) a = Val();
    if (b.tag == Tag::Absent) b = Val();
    if (a.tag != b.tag) return false;
    switch (a.tag) {
        case Tag::Undefined: case Tag::Null: return true;
        case Tag::Bool: return a.boolean == b.boolean;
        case Tag::Num: return a.num == b.num;
        // Interned texts are settled by address; the characters are compared only when the objects
        // differ.
        case Tag::Str: return a.ref == b.ref || a.str()->text == b.str()->text;
        case Tag::Host: return strictEquals(static_cast<HostBox*>(a.ref)->value, static_cast<HostBox*>(b.ref)->value);
        default: return a.ref == b.ref;
    }
}

bool VirtualMachine::looseEqual(Val a, Val b) {
    if (a.tag == Tag::Absent) a = Val();
    if (b.tag == Tag::Absent) b = Val();
    if (a.isNullish() && b.isNullish()) return true;
    if (a.isNullish() || b.isNullish()) {
        // null and undefined equal each other and otherwise only a host value that is itself
        // nullish. They do not equal 0, false or an empty text.
        Val other = a.isNullish() ? b : a;
        return other.tag == Tag::Host && static_cast<HostBox*>(other.ref)->value.isNullish();
    }
    if (a.tag == b.tag && a.tag != Tag::Host) return strictEqual(a, b);
    if (a.tag == Tag::Host || b.tag == Tag::Host) {
        if (a.tag == Tag::Host && b.tag == Tag::Host) return strictEqual(a, b);
        // A host value against a script value is decided by the host's own comparison, for which
        // the script value is converted first.
        return looseEquals(toHost(a), toHost(b));
    }
    if (a.isObj() || b.isObj()) {
        Val o = a.isObj() ? a : b, p = a.isObj() ? b : a;
        if (p.isObj()) return false;
        // An object against a primitive compares by its text: [5] == 5 becomes "5" == 5, and then,
        // in the last line, 5 == 5. The operands keep their sides.
        Val prim = Val::string(newString(toText(o)));
        return looseEqual(a.isObj() ? prim : a, a.isObj() ? b : prim);
    }
    return toNumber(a) == toNumber(b);
}

Val VirtualMachine::add(Val a, Val b) {
    if (a.isNum() && b.isNum()) return Val::number(a.num + b.num);
    // Objects become their text before the kinds are looked at, so [1] + 2 is "12". A host box
    // whose value is a primitive gives that primitive and can still take part in a numeric sum.
    auto primitive = [this](Val v) {
        if (v.isObj() || v.tag == Tag::Host) {
            if (v.tag == Tag::Host && static_cast<HostBox*>(v.ref)->value.isPrimitive()) return fromHost(static_cast<HostBox*>(v.ref)->value);
            return Val::string(newString(toText(v)));
        }
        return v;
    };
    a = primitive(a);
    b = primitive(b);
    if (a.isStr() || b.isStr()) {
        std::string out;
        if (a.isStr() && b.isStr()) {
            // The final length is known beforehand in this branch and the next two, so the text is
            // built with one reservation and without a temporary text for the number.
            out.reserve(a.str()->text.size() + b.str()->text.size());
            out += a.str()->text;
            out += b.str()->text;
        } else if (a.isStr() && b.isNum()) {
            const NumberText number(b.num);
            out.reserve(a.str()->text.size() + number.view().size());
            out += a.str()->text;
            out += number.view();
        } else if (a.isNum() && b.isStr()) {
            const NumberText number(a.num);
            out.reserve(number.view().size() + b.str()->text.size());
            out += number.view();
            out += b.str()->text;
        } else {
            out = a.isStr() ? a.str()->text : toText(a);
            out += b.isStr() ? b.str()->text : toText(b);
        }
        return Val::string(newString(std::move(out)));
    }
    // Neither side is a text here, so both count as numbers: true + 1 is 2 and undefined + 1 is
    // NaN.
    return Val::number(toNumber(a) + toNumber(b));
}

Obj* VirtualMachine::prototypeOf(Fun* fun) {
    // Made at the first request, by new or instanceof. If the script has set the property to
    // something that is not an object, a fresh object replaces it.
    if (Val* p = fun->find(prototypeName_); p && p->isObj()) return p->obj();
    Obj* proto = newObject();
    fun->put(prototypeName_, Val::object(proto));
    return proto;
}

bool VirtualMachine::instanceOf(Val a, Val b) {
    if (b.isObj() && b.ref->kind == Kind::Fun) {
        if (!a.isObj()) return false;
        Obj* target = prototypeOf(static_cast<Fun*>(b.ref));
        // The search starts at the prototype of a, not at a itself, so an object is not an
        // instance merely because it is the function's prototype.
        for (Obj* p = a.obj()->proto; p; p = p->proto)
            if (p == target) return true;
        return false;
    }
    if (b.tag == Tag::Host) {
        if (auto cls = static_cast<HostBox*>(b.ref)->value.asHost<ClassValue>()) return cls->isInstance(toHost(a));
        return false;
    }
    fail("VirtualMachine [TypeError] : the right side of instanceof is not a class");
}

Val VirtualMachine::binary(Op op, Val a, Val b) {
    auto num = [](double d) { return Val::number(d); };
    // Answers x < y and reports through undef that a side was not a number. The four orderings use
    // just this: a > b is b < a, and a <= b is "not b < a". With undef set they all answer false.
    // Two texts compare by their bytes, so "10" comes before "9", while a text against a number
    // compares as numbers.
    auto compare = [this](Val x, Val y, bool& undef) {
        if (x.isStr() && y.isStr()) {
            undef = false;
            return x.str()->text < y.str()->text;
        }
        double p = toNumber(x), q = toNumber(y);
        undef = std::isnan(p) || std::isnan(q);
        return p < q;
    };
    bool undef = false;
    switch (op) {
        case Op::ADD: return add(a, b);
        case Op::SUB: return num(toNumber(a) - toNumber(b));
        case Op::MUL: return num(toNumber(a) * toNumber(b));
        case Op::DIV: return num(toNumber(a) / toNumber(b));
        case Op::MOD: return num(std::fmod(toNumber(a), toNumber(b)));
        case Op::AND: return num(pf::toInt32(toNumber(a)) & pf::toInt32(toNumber(b)));
        case Op::OR: return num(pf::toInt32(toNumber(a)) | pf::toInt32(toNumber(b)));
        case Op::XOR: return num(pf::toInt32(toNumber(a)) ^ pf::toInt32(toNumber(b)));
        case Op::LSH:
            // The shift count is taken modulo 32, so 1 << 33 gives 2. The shift itself is done
            // unsigned and read back as signed: 1 << 31 is -2147483648.
            return num(static_cast<std::int32_t>(pf::toUint32(toNumber(a)) << (pf::toUint32(toNumber(b)) & 31)));
        case Op::RSH: return num(pf::toInt32(toNumber(a)) >> (pf::toUint32(toNumber(b)) & 31));
        // The unsigned result is kept, so -1 >>> 0 is 4294967295.
        case Op::URSH: return num(pf::toUint32(toNumber(a)) >> (pf::toUint32(toNumber(b)) & 31));
        case Op::CEQ: return Val::boolean_(looseEqual(a, b));
        case Op::CNE: return Val::boolean_(!looseEqual(a, b));
        case Op::CSEQ: return Val::boolean_(strictEqual(a, b));
        case Op::CSNE: return Val::boolean_(!strictEqual(a, b));
        case Op::CLT: {
            bool r = compare(a, b, undef);
            return Val::boolean_(!undef && r);
        }
        case Op::CGT: {
            bool r = compare(b, a, undef);
            return Val::boolean_(!undef && r);
        }
        case Op::CLE: {
            bool r = compare(b, a, undef);
            return Val::boolean_(!undef && !r);
        }
        case Op::CGE: {
            bool r = compare(a, b, undef);
            return Val::boolean_(!undef && !r);
        }
        case Op::INSOF: return Val::boolean_(instanceOf(a, b));
        default: fail("VirtualMachine [UnknownOperation] : " + std::string(opName(op)));
    }
}

Val VirtualMachine::memberOfPrimitive(Val object, Str* key) {
    if (object.isStr()) {
        if (key == lengthName_) return Val::number(static_cast<double>(utf16Length(object.str()->text)));
        if (auto index = pf::Array::indexFromKey(key->text)) {
            auto points = codePoints(object.str()->text);
            if (*index < points.size()) return Val::string(newString(points[*index]));
            return Val();
        }
        // Methods of texts come from the string prototype, set up in installBuiltins. A name that
        // is not there reads as undefined and does not fail.
        if (Val* v = stringProto_->find(key)) return *v;
        return Val();
    }
    // Booleans share the prototype of numbers.
    if (object.isNum() || object.tag == Tag::Bool) {
        if (Val* v = numberProto_->find(key)) return *v;
        return Val();
    }
    // What arrives here is null or undefined, and reading a member of either ends the run with a
    // script error.
    fail("VirtualMachine [TypeError] : cannot read \"" + key->text + "\" of " + toText(object));
}

Val VirtualMachine::getMember(Val object, Val key) {
    if (object.isObj()) {
        Obj* o = object.obj();
        if (o->kind == Kind::Arr && key.isNum()) {
            auto* a = static_cast<Arr*>(o);
            double d = key.num;
            // A whole number inside the array is answered at once. A fraction, a negative number
            // or one past the end goes on below as a text key.
            if (d >= 0 && d < static_cast<double>(a->items.size()) && d == std::floor(d)) {
                Val v = a->items[static_cast<std::size_t>(d)];
                return v.tag == Tag::Absent ? Val() : v;
            }
        }
        // Look-ups on objects go by interned strings, so any other key is converted and interned:
        // the number 1.5 looks for the property "1.5".
        Str* name = key.isStr() ? (key.str()->interned ? key.str() : intern(key.str()->text)) : intern(toText(key));
        if (o->kind == Kind::Arr) {
            auto* a = static_cast<Arr*>(o);
            if (name == lengthName_) return Val::number(static_cast<double>(a->items.size()));
            // A text that reads as an index names the element too, so a["3"] is a[3]. An index
            // past the end is undefined, without a look at the prototype.
            if (auto index = pf::Array::indexFromKey(name->text))
                return *index < a->items.size() ? a->items[*index] : Val();
        }
        for (Obj* p = o; p; p = p->proto)
            if (Val* v = p->find(name)) return *v;
        return Val();
    }
    if (object.tag == Tag::Host) {
        const pf::Value& host = static_cast<HostBox*>(object.ref)->value;
        std::string name = toText(key);
        // Length is answered here for host arrays and texts. A numeric key is passed on as a
        // number and any other key by its text.
        if (name == "length" && (host.isArray() || host.isString())) return Val::number(static_cast<double>(host.length()));
        if (key.isNum()) return fromHost(host.get(pf::Value(key.num)));
        return fromHost(host.get(std::string_view(name)));
    }
    Str* name = key.isStr() && key.str()->interned ? key.str() : intern(toText(key));
    return memberOfPrimitive(object, name);
}

void VirtualMachine::setMember(Val object, Val key, Val value) {
    if (value.tag == Tag::Absent) value = Val();
    if (object.isObj()) {
        Obj* o = object.obj();
        if (o->kind == Kind::Arr) {
            auto* a = static_cast<Arr*>(o);
            std::optional<std::uint32_t> index;
            if (key.isNum() && key.num >= 0 && key.num == std::floor(key.num) && key.num < 4294967295.0)
                index = static_cast<std::uint32_t>(key.num);
            else if (!key.isNum())
                index = pf::Array::indexFromKey(toText(key));
            // One write may lengthen an array by no more than kMaxGrowth. A higher numeric index
            // is not an error: it falls through and is stored as an ordinary property.
            if (index && *index < a->items.size() + pf::Array::kMaxGrowth) {
                if (*index >= a->items.size()) {
                    // Charged before the resize, so a budget failure leaves the array as it was.
                    // With 3 elements and index 9, 9 + 1 - 3 = 7 cells are charged.
                    charge((*index + 1 - a->items.size()) * sizeof(Val));
                    a->items.resize(*index + 1);
                }
                a->items[*index] = value;
                return;
            }
            if (!key.isNum() && toText(key) == "length") {
                // Setting the length cuts the array or fills it with empty values. A length that
                // is negative, not a number or beyond the permitted growth is ignored without an
                // error.
                double n = toNumber(value);
                if (n >= 0 && n <= static_cast<double>(a->items.size() + pf::Array::kMaxGrowth))
                    a->items.resize(static_cast<std::size_t>(n));
                return;
            }
        }
        // The number of properties before and after tells whether put added one. Replacing a value
        // is not charged.
        std::size_t before = o->props.size();
        o->put(key.isStr() && key.str()->interned ? key.str() : intern(toText(key)), value);
        if (o->props.size() != before) charge(sizeof(std::pair<Str*, Val>));
        return;
    }
    if (object.tag == Tag::Host) {
        const pf::Value& host = static_cast<HostBox*>(object.ref)->value;
        if (key.isNum())
            host.set(pf::Value(key.num), toHost(value));
        else
            host.set(std::string_view(toText(key)), toHost(value));
        return;
    }
    fail("VirtualMachine [TypeError] : cannot set \"" + toText(key) + "\" of " + toText(object));
}

// ----- calls -----

Val VirtualMachine::callHostValue(const pf::Value& callee, const pf::Value& self, std::span<const Val> args) {
    std::vector<pf::Value> list;
    list.reserve(args.size());
    for (const Val& v : args) list.push_back(toHost(v));
    // A host function is called, a class makes an instance, and another host object is asked for
    // its "call" method. The receiver is not passed on in any of these cases.
    if (const pf::Fn* fn = callee.asFunction()) return fromHost(fn->call(list));
    if (auto host = callee.asHost()) {
        if (auto cls = std::dynamic_pointer_cast<ClassValue>(host)) return fromHost(cls->construct(list));
        (void)self;
        return fromHost(host->callMethod("call", list));
    }
    fail("VirtualMachine [TypeError] : " + callee.toString() + " is not a function");
}

// The way in for callers outside the loop, such as the host. A script function runs in a nested
// loop and is finished on return, unlike in startCall, which only sets the function up for the
// loop already running.
Val VirtualMachine::callValue(Val callee, Val self, std::span<const Val> args) {
    if (callee.isObj()) {
        switch (callee.ref->kind) {
            case Kind::Fun: return runFunctionValue(static_cast<Fun*>(callee.ref), self, args, nullptr);
            case Kind::Native: {
                RunScope scope(*this);
                return static_cast<Native*>(callee.ref)->fn(*this, self, args);
            }
            default: break;
        }
    }
    if (callee.tag == Tag::Host) {
        RunScope scope(*this);
        return callHostValue(static_cast<HostBox*>(callee.ref)->value, toHost(self), args);
    }
    fail("VirtualMachine [TypeError] : " + toText(callee) + " is not a function");
}

Val VirtualMachine::runFunctionValue(Fun* fun, Val self, std::span<const Val> args, Obj* constructed) {
    RunScope scope(*this);
    // Tested before anything is saved, so a failure here needs no restoring. calls_ holds the
    // records of the outer runs too, which makes nesting through the host count towards the same
    // limit.
    if (calls_.size() >= static_cast<std::size_t>(ScriptHost::instance().limits().callDepth))
        fail("VirtualMachine [CallDepth] : calls nested too deeply");
    saved_.push_back({programCounter, frame_, scope_, self_, running_, runCoroutineMode, functionDepth_, hostEntry_,
                      callBase_});
    Frame* f = newFrame(fun->proto, fun->program, fun->scope);
    bindArguments(f, args.data(), args.size());
    // This record stays below callBase_, which is set to the size after it. RET then recognises
    // the end of the run by finding no record above callBase_.
    pushCall(RecordKind::HostEntry, 0, 0).constructed = constructed;
    std::size_t entryIndex = calls_.size() - 1;
    callBase_ = calls_.size();
    frame_ = f;
    scope_ = f;
    // A function called without a receiver gets the global object as this.
    self_ = self.isNullish() ? Val::object(global_) : self;
    running_ = fun->program;
    enterSelf();
    // With functionDepth_ at 0 alone, a suspension would be allowed. hostEntry_ forbids it,
    // because the native caller is waiting for a result and cannot be left and resumed later.
    functionDepth_ = 0;
    hostEntry_ = true;
    const Proto& proto = running_->protos[static_cast<std::size_t>(fun->proto)];
    auto restore = [this, entryIndex] {
        const SavedRun s = saved_.back();
        saved_.pop_back();
        // After a normal return RET has already removed the HostEntry record. After an error it is
        // still there, perhaps with more above it, and all of these are cut off.
        if (calls_.size() > entryIndex) calls_.resize(entryIndex);
        programCounter = s.programCounter;
        frame_ = s.frame;
        scope_ = s.scope;
        self_ = s.self;
        running_ = s.program;
        runCoroutineMode = s.coroutineMode;
        functionDepth_ = s.functionDepth;
        hostEntry_ = s.hostEntry;
        callBase_ = s.callBase;
    };
    try {
        // The loop starts from a cell number, while the prototype's entry is a code position,
        // hence the conversion.
        programCounter = running_->codeToCell[static_cast<std::size_t>(proto.entry)];
        runLoop(false);
    } catch (...) {
        restore();
        throw;
    }
    Val result = returnValue_;
    restore();
    return result;
}

// Handles what enterFunction does not: coroutines, runtime and host functions, missing callees and
// the depth limit. It returns true with pc set to where the loop goes on, which is the callee's
// entry or the next instruction, and false when the running coroutine is to be suspended.
bool VirtualMachine::startCall(Val callee, Val self, bool selfGiven, int argc, int argBase, int resultSlot, int& pc,
                               int nextPc, bool named, Str* name) {
    // Arguments in the caller's cells, or on the argument stack.
    const std::size_t base = argBase > 0 ? stack_.size() : stack_.size() - static_cast<std::size_t>(argc);
    // The pointer leads into the caller's frame or the argument stack. It is used before either
    // changes: bindArguments copies the values, and only then is the stack cut.
    const Val* argv = argBase > 0 ? frame_->slots.data() + argBase : stack_.data() + base;
    if (callee.isObj()) {
        Obj* o = callee.obj();
        if (o->kind == Kind::Fun || o->coroutine >= 0) {
            if (calls_.size() >= callDepthLimit_) fail("VirtualMachine [CallDepth] : calls nested too deeply");
            bool coroutine = o->kind != Kind::Fun;
            int protoIndex = coroutine ? o->coroutine : static_cast<Fun*>(o)->proto;
            const Program* program = coroutine ? o->coroutineProgram : static_cast<Fun*>(o)->program;
            GcObj* scope = coroutine ? o->coroutineScope : static_cast<Fun*>(o)->scope;
            Frame* f = newFrame(protoIndex, program, scope);
            bindArguments(f, argv, static_cast<std::size_t>(argc));
            stack_.resize(base);
            // Must come before frame_, scope_, self_ and running_ are replaced below, since the
            // record keeps them for the return.
            pushCall(coroutine ? RecordKind::Coroutine : RecordKind::Function, nextPc, resultSlot);
            if (coroutine) {
                // A coroutine remembers the frame that started it and gets copies of the
                // registered names. It does not raise functionDepth_, so code in a coroutine
                // called from a coroutine may still be suspended.
                f->parentEnvironment = frame_;
                fillDynamicScopeVars(f, scope_);
            } else {
                ++functionDepth_;
            }
            frame_ = f;
            scope_ = f;
            const Val thisValue = selfGiven ? self : Val::object(global_);
            self_ = thisValue;
            running_ = program;
            const vm::Proto& p = program->protos[static_cast<std::size_t>(protoIndex)];
            // Reads of this were replaced by this slot in setByteCode, so it has to be filled
            // before the first instruction runs.
            f->slots[static_cast<std::size_t>(p.thisSlot)] = thisValue;
            pc = p.entry;
            return true;
        }
    }
    // A runtime or host function runs at once; its arguments stay on the
    // stack (where the collector sees them) until it returns.
    std::vector<Val> args(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) args[static_cast<std::size_t>(i)] = present(argv[i]);
    Val thisValue = selfGiven ? self : Val::object(global_);
    Val result;
    if (callee.isObj() && callee.ref->kind == Kind::Native) {
        result = static_cast<Native*>(callee.ref)->fn(*this, thisValue, args);
    } else if (callee.tag == Tag::Host) {
        result = callHostValue(static_cast<HostBox*>(callee.ref)->value, toHost(thisValue), args);
    } else if (named && callee.isNullish()) {
        // A call by name to something that does not exist is logged and the script goes on behind
        // it. Other callees that cannot be called end the run with a type error.
        stack_.resize(base);
        Config::Log("ERROR！！func==null！！id=" + (name ? name->text : std::string()));
        pc = nextPc;
        return true;
    } else {
        fail("VirtualMachine [TypeError] : " + (name ? name->text : toText(callee)) + " is not a function");
    }
    stack_.resize(base);
    pc = nextPc;
    // A host function sets this flag to have the coroutine wait. The request is taken only in the
    // coroutine's own code. Inside a called function or a run started by the host it is dropped,
    // and the result is used at once.
    if (externalSuspend) {
        externalSuspend = false;
        if (runCoroutineMode && functionDepth_ == 0 && !hostEntry_) {
            // Remembers the frame and slot that wait for the result, so that execute can put the
            // value in when the host resumes the run.
            suspendedCall_ = {frame_, resultSlot};
            returnSuspendTarget = resultSlot;
            return false;
        }
    }
    frame_->slots[static_cast<std::size_t>(resultSlot)] = result;
    return true;
}

// ----- running -----

bool VirtualMachine::execute(const pf::Value& returningValue) {
    RunScope scope(*this);
    // Resuming after a host call that asked to wait: the host's value takes the place of that
    // call's result, and the loop goes on behind the call. After an SPD there is no such slot, and
    // the value is not used.
    if (suspendedCall_.frame) {
        suspendedCall_.frame->slots[static_cast<std::size_t>(suspendedCall_.slot)] = fromHost(returningValue);
        Config::Log("updating with returningValue");
        suspendedCall_ = {};
        returnSuspendTarget = -1;
    }
    bool suspended;
    try {
        // True means that the run was suspended and can be continued with another call; its
        // records and frame stay as they are until then.
        suspended = runLoop(true);
    } catch (...) {
        // A failed coroutine gives the frame of before back, as its end would.
        for (std::size_t i = callBase_; i < calls_.size(); ++i)
            if (calls_[i].kind == RecordKind::CoroutineBase) {
                // The base record was pushed by runCoroutine and holds the caller's state from
                // before the coroutine.
                frame_ = calls_[i].frame;
                scope_ = calls_[i].scope;
                self_ = calls_[i].self;
                running_ = calls_[i].program;
                programCounter = calls_[i].returnPc;
                break;
            }
        calls_.resize(std::min(calls_.size(), callBase_));
        functionDepth_ = 0;
        runCoroutineMode = false;
        stack_.clear();
        throw;
    }
    // Discarded results are written to slot 0. Clearing it keeps the last one from staying alive
    // between runs.
    frame_->slots[0] = Val();
    if (!suspended) runCoroutineMode = false;
    return suspended;
}

bool VirtualMachine::runCoroutine(std::string_view name, const pf::Value& parms) {
    RunScope scope(*this);
    Val* found = global_->find(intern(name));
    // A coroutine is an ordinary object whose `coroutine` field holds a prototype number; a
    // negative number marks all other objects.
    if (!found || !found->isObj() || found->obj()->coroutine < 0)
        fail("VirtualMachine [TypeError] : " + std::string(name) + " is not a coroutine");
    Obj* coroutine = found->obj();
    // At depth 1 no other run is in progress, so records that are left belong to a coroutine that
    // was suspended and not resumed. Inside another run the records are in use and stay.
    if (hostDepth_ == 1 && !calls_.empty()) {
        // A coroutine still suspended is given up: its caller's state returns.
        for (const CallRecord& r : calls_)
            if (r.kind == RecordKind::CoroutineBase) {
                frame_ = r.frame;
                scope_ = r.scope;
                self_ = r.self;
                running_ = r.program;
                programCounter = r.returnPc;
                break;
            }
        calls_.clear();
        functionDepth_ = 0;
        suspendedCall_ = {};
        returnSuspendTarget = -1;
    }
    runCoroutineMode = true;
    // Pushed while frame_, scope_, self_ and running_ still belong to the caller, so that CRET or
    // an error can bring them back. The return address is a cell number here.
    pushCall(RecordKind::CoroutineBase, programCounter, 0);
    Frame* f = newFrame(coroutine->coroutine, coroutine->coroutineProgram, coroutine->coroutineScope);
    std::vector<Val> args;
    if (parms.isArray())
        for (const pf::Value& v : parms.asArray()->items()) args.push_back(fromHost(v));
    bindArguments(f, args.data(), args.size());
    f->parentEnvironment = frame_;
    // The caller's names: at the top level they are the globals.
    fillDynamicScopeVars(f, scope_);
    frame_ = f;
    scope_ = f;
    // A coroutine started by the host gets a fresh object as this, not the global one.
    self_ = Val::object(newObject());
    running_ = coroutine->coroutineProgram;
    enterSelf();
    const Proto& proto = running_->protos[static_cast<std::size_t>(coroutine->coroutine)];
    programCounter = running_->codeToCell[static_cast<std::size_t>(proto.entry)];
    // execute opens a second RunScope, which finds the depth above zero and so leaves the budgets
    // set by this call alone.
    return execute();
}

// The common call, inlined into the loop: a script function, its arguments
// in the caller's cells or on the argument stack. Gives the callee's entry.
[[gnu::always_inline]] inline int VirtualMachine::enterFunction(Fun* fun, Val self, bool selfGiven, int argc,
                                                               int argBase, int resultSlot, int nextPc) {
    // Does the work of newFrame, bindArguments and the function branch of startCall in one piece,
    // so a change to how a frame is set up has to be made here as well. The caller has already
    // checked that the callee is a script function and that the depth limit is not reached.
    const Program* program = fun->program;
    const Proto& p = program->protos[static_cast<std::size_t>(fun->proto)];
    Frame* f;
    if (!freeFrames_.empty()) {
        f = freeFrames_.back();
        freeFrames_.pop_back();
    } else {
        f = allocate<Frame>();
    }
    f->proto = fun->proto;
    f->program = program;
    if (f->slots.size() < static_cast<std::size_t>(p.slotCount)) f->slots.resize(static_cast<std::size_t>(p.slotCount));
    Val* slots = f->slots.data();
    for (int s = 1; s < p.firstTemp; ++s) slots[s] = Val::absent();
    f->scope = fun->scope;
    // Arguments in the caller's cells, or on the argument stack.
    const bool fromStack = argBase == 0;
    if (fromStack && stack_.size() < static_cast<std::size_t>(argc))
        fail("VirtualMachine [UnknownOperation] : a call past the stack");
    const Val* argv = fromStack ? stack_.data() + stack_.size() - argc : frame_->slots.data() + argBase;
    if (p.argsInSlots) {
        const std::size_t n = p.paramSlots.size();
        // Surplus arguments are ignored and missing ones become undefined, as in bindArguments.
        for (std::size_t i = 0; i < n; ++i) slots[p.paramSlots[i]] = static_cast<int>(i) < argc ? present(argv[i]) : Val();
    } else {
        bindArguments(f, argv, static_cast<std::size_t>(argc));
    }
    // The arguments leave the stack one by one: a resize keeps its growth
    // path, and with it the whole call, out of line.
    if (fromStack)
        for (int i = 0; i < argc; ++i) stack_.pop_back();
    pushCall(RecordKind::Function, nextPc, resultSlot);
    ++functionDepth_;
    frame_ = f;
    scope_ = f;
    // Both copies of this from one register: read back from self_, the
    // value would wait for its own stores.
    const Val thisValue = selfGiven ? self : Val::object(global_);
    self_ = thisValue;
    running_ = program;
    slots[p.thisSlot] = thisValue;
    return p.entry;
}

// The loop's threaded dispatch takes label addresses, which GCC and Clang
// offer beyond the standard.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#ifdef __clang__
#pragma clang diagnostic ignored "-Wgnu-label-as-value"
#endif
// Runs from programCounter until the run ends, with false, or is suspended, with true. A script
// call does not recurse: it changes the frame and goes on in the same loop, so nested script
// functions use no native stack.
bool VirtualMachine::runLoop(bool resumed) {
    (void)resumed;
    // programCounter is a cell number. An operand cell or a number out of range has no position in
    // the code, gives -1 and fails below.
    int start = programCounter >= 0 && static_cast<std::size_t>(programCounter) < running_->cellToCode.size()
                    ? running_->cellToCode[static_cast<std::size_t>(programCounter)]
                    : -1;
    if (start < 0) fail("VirtualMachine [UnknownOperation] : no instruction at pc" + std::to_string(programCounter));
    int pc = start;
    const std::int32_t* code = running_->code.data();
    const Val* K = running_->constants.data();
    Val* R = frame_->slots.data();
    // code, K and R are copies of pointers that belong to the running program and frame. After
    // each change of frame_ or running_ they must be fetched again, or instructions would work on
    // the caller's cells.
    auto reload = [&] {
        code = running_->code.data();
        K = running_->constants.data();
        R = frame_->slots.data();
    };
    auto leave = [&](int at) { programCounter = running_->codeToCell[static_cast<std::size_t>(at)]; };
// A word of 0 or more is a slot and a negative one a constant: -1 is K[0] and -5 is K[4].
// setByteCode writes operands in just this form.
#define V(k) (code[pc + (k)] >= 0 ? R[code[pc + (k)]] : K[-1 - code[pc + (k)]])
#define OUT(k) R[code[pc + (k)]]
#define NAME(k) K[code[pc + (k)]].str()
    // Steps are counted where a run can go round: at every jump, call and
    // test that may jump back (a loop's test jumps forward into its body,
    // and its end jumps back). Every so many steps the time budget is checked and, when enough
    // was made since the last one, garbage is collected.
#define STEP()                                                                  \
    do {                                                                        \
        if ((--stepsLeft_ & (kBudgetCheckEvery - 1)) == 0) [[unlikely]] {       \
            leave(pc);                                                          \
            checkBudgets();                                                     \
            if (wantsCollection()) collectGarbage();                            \
        }                                                                       \
    } while (false)
    // a and b come by value because out may be the same slot as one of them, as in s = s + x.
    auto sumInto = [&](Val& out, Val a, Val b) __attribute__((always_inline)) {
        if (a.isNum() && b.isNum())
            out.setNumber(a.num + b.num);
        else
            out = add(a, b);
    };
    auto memberRead = [&](Val object, Val key) __attribute__((always_inline)) {
        Val v;
        if (!readMemberFast(object, key, lengthName_, v)) v = getMember(object, key);
        return v;
    };
    // Whether a fused jump jumps, for the comparison it names.
    auto fusedJumps = [&](std::int32_t op, Val a, Val b) __attribute__((always_inline)) {
        const bool nums = a.isNum() && b.isNum();
        bool t;
        switch (op) {
            case JLT: case JNLT: t = nums ? a.num < b.num : binary(Op::CLT, a, b).boolean; break;
            case JGT: case JNGT: t = nums ? a.num > b.num : binary(Op::CGT, a, b).boolean; break;
            case JLE: case JNLE: t = nums ? a.num <= b.num : binary(Op::CLE, a, b).boolean; break;
            case JGE: case JNGE: t = nums ? a.num >= b.num : binary(Op::CGE, a, b).boolean; break;
            case JEQ: case JNEQ: t = nums ? a.num == b.num : looseEqual(a, b); break;
            case JNE: case JNNE: t = nums ? a.num != b.num : !looseEqual(a, b); break;
            case JSEQ: case JNSEQ: t = nums ? a.num == b.num : strictEqual(a, b); break;
            default: t = nums ? a.num != b.num : !strictEqual(a, b); break;
        }
        // The jump is taken when the outcome matches the sense of the code. For 3 < 5 the outcome
        // is true, so JNLT jumps and JLT does not.
        return t == (op >= JNLT);
    };
#define STEP_BACK(target)            \
    do {                             \
        if ((target) <= pc) STEP();  \
    } while (false)
// All fused comparisons are four words: operation, two operands and the address. A caller works
// out the condition before using this, because a step may collect garbage and the operands are
// held in C++ variables.
#define JUMP_IF(cond)                       \
    do {                                    \
        STEP_BACK(code[pc + 3]);            \
        pc = (cond) ? code[pc + 3] : pc + 4; \
    } while (false)
    // Threaded dispatch: each instruction that ends by going round the
    // loop jumps straight to the next one's code through this table (the
    // compiler copies the jump into every such end); the rest go through
    // the switch.
    static void* table[256];
    // The release store at the end of the filling pairs with the acquire load here: a thread that
    // sees true also sees the finished table. The second test, under the lock, keeps a thread that
    // waited from filling it again.
    static std::atomic<bool> tableReady{false};
    if (!tableReady.load(std::memory_order_acquire)) [[unlikely]] {
        // Machines on other threads may fill it at the same time.
        static std::mutex filling;
        std::lock_guard<std::mutex> lock(filling);
        if (!tableReady.load(std::memory_order_relaxed)) {
            // Codes without an entry of their own go through the switch, so a new instruction
            // works before it gets a label. Codes that share a label read code[pc] again to tell
            // which one they are.
            for (void*& entry : table) entry = &&viaSwitch;
            table[INCJ] = &&T_INCJ;
            table[DECJ] = &&T_INCJ;
            table[ADDJ] = &&T_ADDJ;
            table[kOp(Op::JMP)] = &&T_JMP;
            table[kOp(Op::IF)] = &&T_IF;
            table[kOp(Op::NIF)] = &&T_NIF;
            table[JLT] = &&T_JLT;
            table[JNLT] = &&T_JLT;
            table[JGT] = &&T_JGT;
            table[JNGT] = &&T_JGT;
            table[JLE] = &&T_JLE;
            table[JNLE] = &&T_JLE;
            table[JGE] = &&T_JGE;
            table[JNGE] = &&T_JGE;
            table[JEQ] = &&T_JEQ;
            table[JNEQ] = &&T_JEQ;
            table[JSEQ] = &&T_JEQ;
            table[JNSEQ] = &&T_JEQ;
            table[JNE] = &&T_JNE;
            table[JNNE] = &&T_JNE;
            table[JSNE] = &&T_JNE;
            table[JNSNE] = &&T_JNE;
            table[ADDM] = &&T_ADDM;
            table[JCMPM] = &&T_JCMPM;
            table[IFM] = &&T_IFM;
            table[JCMPL] = &&T_JCMPL;
            table[INCLT] = &&T_INCLT;
            table[INCLE] = &&T_INCLE;
            table[INCGT] = &&T_INCGT;
            table[INCGE] = &&T_INCGE;
            table[INCLEN] = &&T_INCLEN;
            table[CALLG] = &&T_CALL;
            table[kOp(Op::CALL)] = &&T_CALL;
            table[CALLLS] = &&T_CALLL;
            table[CALLLN] = &&T_CALLL;
            table[kOp(Op::CALLM)] = &&T_CALLM;
            table[kOp(Op::RET)] = &&T_RET;
            table[kOp(Op::PUSH)] = &&T_PUSH;
            table[kOp(Op::LIT)] = &&T_LIT;
            table[GETLS] = &&T_GETLS;
            table[SETLS] = &&T_SETLS;
            table[kOp(Op::GETM)] = &&T_GETM;
            table[GETMVS] = &&T_GETMV;
            table[GETMVN] = &&T_GETMV;
            table[kOp(Op::GETMV)] = &&T_GETMV;
            table[kOp(Op::SETM)] = &&T_SETM;
            table[kOp(Op::ADD)] = &&T_ADD;
            table[kOp(Op::SUB)] = &&T_SUB;
            table[kOp(Op::MUL)] = &&T_MUL;
            table[kOp(Op::INC)] = &&T_INC;
            table[kOp(Op::DEC)] = &&T_INC;
            tableReady.store(true, std::memory_order_release);
        }
    }
    while (true) {
        goto* table[code[pc]];
    viaSwitch:
        switch (code[pc]) {
            case END:
                leave(pc);
                return false;
            case kOp(Op::NOP): pc += 1; break;
            case kOp(Op::SPD):
                // Suspension is possible at the top level or in a coroutine's own code. Inside a
                // called function, or in a run the host is waiting for, the instruction does
                // nothing. The next run starts behind it.
                if (functionDepth_ == 0 && !hostEntry_) {
                    leave(pc + 1);
                    return true;
                }
                pc += 1;
                break;
            case INCJ:
            case DECJ: T_INCJ: {
                STEP();
                Val& v = R[code[pc + 1]];
                if (v.isNum())
                    v.setNumber(v.num + (code[pc] == INCJ ? 1 : -1));
                else
                    v = code[pc] == INCJ ? add(v.tag == Tag::Absent ? Val() : v, Val::number(1))
                                         : Val::number(toNumber(v) - 1);
                pc = code[pc + 2];
                break;
            }
            // The step, then the test at code[pc + 2] on the new number:
            // its step count, its jump and its fall-through as it has them.
            // Anything but numbers goes the long way, through the test.
#define INC_THEN_TEST(label, holds)                                    \
    label : {                                                          \
        STEP();                                                        \
        Val& v = R[code[pc + 1]];                                      \
        const int to = code[pc + 2];                                   \
        if (!v.isNum()) [[unlikely]] {                                 \
            v = add(v.tag == Tag::Absent ? Val() : v, Val::number(1)); \
            pc = to;                                                   \
            break;                                                     \
        }                                                              \
        const double x = v.num + 1;                                    \
        v.setNumber(x);                                                \
        const std::int32_t* t = code + to;                             \
        const Val b = t[2] >= 0 ? R[t[2]] : K[-1 - t[2]];              \
        if (!b.isNum()) [[unlikely]] {                                 \
            pc = to;                                                   \
            break;                                                     \
        }                                                              \
        const bool jump = (holds) == (t[0] >= JNLT);                   \
        if (t[3] <= to) STEP();                                        \
        pc = jump ? t[3] : to + 4;                                     \
        break;                                                         \
    }
            // With i = 4, n = 5 and JNLT at the test, x becomes 5, 5 < 5 is false, and since JNLT
            // needs true there is no jump: the run goes on at to + 4, behind the test. The other
            // operand is read after the new value is stored, as the separate test would do.
            case INCLT: INC_THEN_TEST(T_INCLT, x < b.num)
            case INCLE: INC_THEN_TEST(T_INCLE, x <= b.num)
            case INCGT: INC_THEN_TEST(T_INCGT, x > b.num)
            case INCGE: INC_THEN_TEST(T_INCGE, x >= b.num)
#undef INC_THEN_TEST
            case INCLEN: T_INCLEN: {
                STEP();
                Val& v = R[code[pc + 1]];
                const int to = code[pc + 2];
                const std::int32_t* t = code + to;
                const Val object = t[3] >= 0 ? R[t[3]] : K[-1 - t[3]];
                // Numbers and arrays alone are handled here. For the rest the local is stepped and
                // the JCMPL at `to` does the test in its general way.
                if (!v.isNum() || !object.isObj() || object.ref->kind != Kind::Arr) [[unlikely]] {
                    v = add(v.tag == Tag::Absent ? Val() : v, Val::number(1));
                    pc = to;
                    break;
                }
                const double x = v.num + 1;
                v.setNumber(x);
                const auto length = static_cast<std::int64_t>(static_cast<Arr*>(object.ref)->items.size());
                // In JCMPL the fused jump is at t[1] and the address at t[4], and the instruction
                // is six words long, hence to + 6 when there is no jump.
                const bool jump = (x < static_cast<double>(length)) == (t[1] >= JNLT);
                if (t[4] <= to) STEP();
                pc = jump ? t[4] : to + 6;
                break;
            }
            case ADDJ: T_ADDJ: {
                // The sum is stored before garbage may be collected below, since a new text that
                // no slot holds would be released.
                sumInto(R[code[pc + 3]], V(1), V(2));
                STEP();
                if (wantsCollection()) collectGarbage();
                pc = code[pc + 4];
                break;
            }
            case kOp(Op::JMP): T_JMP:
                STEP();
                // Asked at every jump and not just at the step checks, so a loop that makes many
                // objects does not run far past the point planned for a collection.
                if (wantsCollection()) collectGarbage();
                pc = code[pc + 1];
                break;
            case kOp(Op::IF): T_IF: {
                STEP_BACK(code[pc + 2]);
                Val v = V(1);
                pc = (v.tag == Tag::Bool ? v.boolean : truthy(v)) ? pc + 3 : code[pc + 2];
                break;
            }
            case kOp(Op::NIF): T_NIF: {
                STEP_BACK(code[pc + 2]);
                Val v = V(1);
                pc = (v.tag == Tag::Bool ? v.boolean : truthy(v)) ? code[pc + 2] : pc + 3;
                break;
            }
            case JLT: case JNLT: T_JLT: {
                Val a = V(1), b = V(2);
                bool t = a.isNum() && b.isNum() ? a.num < b.num : binary(Op::CLT, a, b).boolean;
                JUMP_IF(t == (code[pc] == JNLT));
                break;
            }
            case JGT: case JNGT: T_JGT: {
                Val a = V(1), b = V(2);
                bool t = a.isNum() && b.isNum() ? a.num > b.num : binary(Op::CGT, a, b).boolean;
                JUMP_IF(t == (code[pc] == JNGT));
                break;
            }
            case JLE: case JNLE: T_JLE: {
                Val a = V(1), b = V(2);
                bool t = a.isNum() && b.isNum() ? a.num <= b.num : binary(Op::CLE, a, b).boolean;
                JUMP_IF(t == (code[pc] == JNLE));
                break;
            }
            case JGE: case JNGE: T_JGE: {
                Val a = V(1), b = V(2);
                bool t = a.isNum() && b.isNum() ? a.num >= b.num : binary(Op::CGE, a, b).boolean;
                JUMP_IF(t == (code[pc] == JNGE));
                break;
            }
            case JEQ: case JNEQ: case JSEQ: case JNSEQ: T_JEQ: {
                Val a = V(1), b = V(2);
                bool strict = code[pc] == JSEQ || code[pc] == JNSEQ;
                bool t = a.isNum() && b.isNum() ? a.num == b.num : (strict ? strictEqual(a, b) : looseEqual(a, b));
                JUMP_IF(t == (code[pc] == JNEQ || code[pc] == JNSEQ));
                break;
            }
            case JNE: case JNNE: case JSNE: case JNSNE: T_JNE: {
                Val a = V(1), b = V(2);
                bool strict = code[pc] == JSNE || code[pc] == JNSNE;
                bool t = a.isNum() && b.isNum() ? a.num != b.num : !(strict ? strictEqual(a, b) : looseEqual(a, b));
                JUMP_IF(t == (code[pc] == JNNE || code[pc] == JNSNE));
                break;
            }
            case ADDM: T_ADDM: {
                Val m = memberRead(V(2), V(3));
                Val other = V(1);
                // Adding texts depends on the order, so the side word puts the member back where
                // the source had it: 1 means on the right.
                if (code[pc + 5])
                    sumInto(OUT(4), other, m);
                else
                    sumInto(OUT(4), m, other);
                pc += 6;
                break;
            }
            case JCMPM: T_JCMPM: {
                STEP_BACK(code[pc + 5]);
                Val m = memberRead(V(3), V(4));
                Val other = V(2);
                bool jump = code[pc + 6] ? fusedJumps(code[pc + 1], other, m) : fusedJumps(code[pc + 1], m, other);
                pc = jump ? code[pc + 5] : pc + 7;
                break;
            }
            case JCMPL: T_JCMPL: {
                STEP_BACK(code[pc + 4]);
                Val object = V(3), m;
                // An array's length is read straight from its size. Texts and host values go
                // through memberRead with the interned "length".
                if (object.isObj() && object.ref->kind == Kind::Arr)
                    m = Val::number(static_cast<double>(static_cast<Arr*>(object.ref)->items.size()));
                else
                    m = memberRead(object, Val::string(lengthName_));
                Val other = V(2);
                bool jump = code[pc + 5] ? fusedJumps(code[pc + 1], other, m) : fusedJumps(code[pc + 1], m, other);
                pc = jump ? code[pc + 4] : pc + 6;
                break;
            }
            case IFM: T_IFM: {
                STEP_BACK(code[pc + 3]);
                Val v = memberRead(V(1), V(2));
                bool t = v.tag == Tag::Bool ? v.boolean : truthy(v);
                pc = t == (code[pc + 4] != 0) ? code[pc + 3] : pc + 5;
                break;
            }
            case CALLG:
            case kOp(Op::CALL): T_CALL: {
                STEP();
                // Collected before the callee is looked up, while the arguments are still in slots
                // or on the stack, where marking reaches them.
                if (wantsCollection()) collectGarbage();
                Str* name = NAME(1);
                // The short way is right only if the scope is the frame itself, has no extra names
                // and lies directly in the global scope. In a function made inside another one, or
                // under a with, the name may be found in between, so findBinding searches the
                // chain.
                Val* found = code[pc] == CALLG && scope_ == frame_ && !frame_->extra && frame_->scope == global_
                                 ? global_->find(name)
                                 : findBinding(name);
                Val callee = found ? *found : Val();
                int next = pc + 5;
                // At the depth limit this test fails and the call goes to startCall, which raises
                // the error.
                if (callee.isObj() && callee.ref->kind == Kind::Fun && calls_.size() < callDepthLimit_) {
                    pc = enterFunction(static_cast<Fun*>(callee.ref), Val(), false, code[pc + 2], code[pc + 4], code[pc + 3], next);
                    reload();
                    break;
                }
                int to = pc;
                const bool going = startCall(callee, Val(), false, code[pc + 2], code[pc + 4], code[pc + 3], to, next, true, name);
                pc = to;
                if (!going) {
                    leave(pc);
                    return true;
                }
                reload();
                break;
            }
            case CALLLS:
            case CALLLN: T_CALLL: {
                STEP();
                Val callee;
                Str* name = nullptr;
                if (code[pc] == CALLLS) {
                    // The slot may still be absent. That counts as nothing to call, and because
                    // `named` is false below, startCall ends the run instead of writing a line to
                    // the log as CALL does.
                    callee = R[code[pc + 1]];
                } else {
                    name = NAME(1);
                    Val* found = findOwn(scope_, name);
                    callee = found ? *found : Val();
                }
                if (callee.isObj() && callee.ref->kind == Kind::Fun && calls_.size() < callDepthLimit_) {
                    pc = enterFunction(static_cast<Fun*>(callee.ref), Val(), false, code[pc + 2], code[pc + 4], code[pc + 3], pc + 5);
                    reload();
                    break;
                }
                int to = pc;
                const bool going = startCall(callee, Val(), false, code[pc + 2], code[pc + 4], code[pc + 3], to, pc + 5, false, name);
                pc = to;
                if (!going) {
                    leave(pc);
                    return true;
                }
                reload();
                break;
            }
            case kOp(Op::CALLM): T_CALLM: {
                STEP();
                Val object = V(1), key = V(2);
                int argc = code[pc + 3], result = code[pc + 4], argBase = code[pc + 5];
                Val callee;
                bool selfGiven = true;
                // Only values that are host objects go this way. Other boxed values, such as host
                // arrays, have their method looked up through getMember below.
                if (object.tag == Tag::Host && static_cast<HostBox*>(object.ref)->value.isHost()) {
                    // A host object answers calls by name itself.
                    auto host = static_cast<HostBox*>(object.ref)->value.asHost();
                    const std::size_t base = argBase > 0 ? stack_.size() : stack_.size() - static_cast<std::size_t>(argc);
                    const Val* argv = argBase > 0 ? R + argBase : stack_.data() + base;
                    std::vector<pf::Value> args;
                    for (int i = 0; i < argc; ++i) args.push_back(toHost(present(argv[i])));
                    Val value = fromHost(host->callMethod(toText(key), args));
                    stack_.resize(base);
                    pc += 6;
                    if (externalSuspend) {
                        externalSuspend = false;
                        if (runCoroutineMode && functionDepth_ == 0 && !hostEntry_) {
                            suspendedCall_ = {frame_, result};
                            returnSuspendTarget = result;
                            leave(pc);
                            return true;
                        }
                    }
                    // R is still right although the method may have called back into the script,
                    // because such a call runs in a frame of its own and restores frame_ before it
                    // returns.
                    R[result] = value;
                    break;
                }
                if (object.isNullish()) fail("VirtualMachine [TypeError] : cannot call \"" + toText(key) + "\" of " + toText(object));
                if (!readMemberFast(object, key, lengthName_, callee)) callee = getMember(object, key);
                // When the object has no such member, a global function of that name is tried, and
                // it gets the global object as this instead of the object.
                if (callee.isNullish()) {
                    Str* name = key.isStr() && key.str()->interned ? key.str() : intern(toText(key));
                    Val* g = global_->find(name);
                    callee = g ? *g : Val();
                    selfGiven = false;
                }
                if (callee.isObj() && callee.ref->kind == Kind::Fun && calls_.size() < callDepthLimit_) {
                    pc = enterFunction(static_cast<Fun*>(callee.ref), object, selfGiven, argc, argBase, result, pc + 6);
                    reload();
                    break;
                }
                int to = pc;
                const bool going = startCall(callee, object, selfGiven, argc, argBase, result, to, pc + 6, false, key.isStr() ? key.str() : nullptr);
                pc = to;
                if (!going) {
                    leave(pc);
                    return true;
                }
                reload();
                break;
            }
            // Calls a computed value and has no name to offer, so an error message shows the
            // value's text instead.
            case kOp(Op::CALLF): {
                STEP();
                Val callee = V(1);
                int to = pc;
                const bool going = startCall(callee, Val(), false, code[pc + 2], code[pc + 4], code[pc + 3], to, pc + 5, false, nullptr);
                pc = to;
                if (!going) {
                    leave(pc);
                    return true;
                }
                reload();
                break;
            }
            case kOp(Op::RET): T_RET: {
                Val v = V(1);
                if (v.tag == Tag::Absent) v = Val();
                returnValue_ = v;
                // Records from callBase_ up belong to this run. With none left, the function the
                // host called has returned, and its result waits in returnValue_.
                if (calls_.size() <= callBase_) {
                    // A return with no call of this run to go back to.
                    if (hostEntry_ && !calls_.empty() && calls_.back().kind == RecordKind::HostEntry) calls_.pop_back();
                    releaseFrame(frame_);
                    return false;
                }
                const CallRecord& rec = calls_.back();
                // Records are matched with the way their body ends: RET goes with functions and
                // constructors, CRET with coroutines.
                if (rec.kind != RecordKind::Function && rec.kind != RecordKind::Construct)
                    fail("VirtualMachine [UnknownOperation] : RET at pc" + std::to_string(running_->codeToCell[static_cast<std::size_t>(pc)]));
                releaseFrame(frame_);
                --functionDepth_;
                frame_ = rec.frame;
                scope_ = rec.scope;
                self_ = rec.self;
                running_ = rec.program;
                reload();
                // A constructor that returns an object or a host value gives that; with any other
                // result, new yields the object it had made.
                if (rec.kind == RecordKind::Construct && !(v.isObj() || v.tag == Tag::Host)) v = Val::object(rec.constructed);
                // rec refers into calls_, so the record is removed only after its slot and return
                // address have been read. R is the caller's frame by now, thanks to reload.
                R[rec.resultSlot] = v;
                pc = rec.returnPc;
                calls_.pop_back();
                break;
            }
            case kOp(Op::CRET): {
                Val v = V(1);
                if (v.tag == Tag::Absent) v = Val();
                if (calls_.size() <= callBase_) fail("VirtualMachine [UnknownOperation] : CRET without a coroutine");
                CallRecord rec = calls_.back();
                calls_.pop_back();
                releaseFrame(frame_);
                frame_ = rec.frame;
                scope_ = rec.scope;
                self_ = rec.self;
                running_ = rec.program;
                // In this kind of record returnPc is a cell number, since runCoroutine took it
                // from programCounter. In the Coroutine records below it is a position in the code
                // and goes straight into pc.
                if (rec.kind == RecordKind::CoroutineBase) {
                    programCounter = rec.returnPc;
                    runCoroutineMode = false;
                    return false;
                }
                if (rec.kind != RecordKind::Coroutine) fail("VirtualMachine [UnknownOperation] : CRET outside a coroutine");
                reload();
                R[rec.resultSlot] = v;
                pc = rec.returnPc;
                break;
            }
            case kOp(Op::FUNC):
            case kOp(Op::COR): {
                // The new function will look names up in this scope later, so the frames behind it
                // must not be reused. Under a with the scope is an object, and the current frame
                // is captured in its place.
                if (scope_->kind == Kind::Frame) capture(static_cast<Frame*>(scope_));
                else capture(frame_);
                Val made;
                if (code[pc] == kOp(Op::FUNC)) {
                    Fun* f = allocate<Fun>();
                    f->proto = code[pc + 2];
                    f->program = running_;
                    f->scope = scope_;
                    made = Val::object(f);
                } else {
                    Obj* o = newObject();
                    o->coroutine = code[pc + 2];
                    o->coroutineProgram = running_;
                    o->coroutineScope = scope_;
                    // Gives scripts the cell number of the body's first instruction. The machine
                    // itself starts the coroutine through its prototype number.
                    o->put(intern("__entryPoint"),
                           Val::number(running_->codeToCell[static_cast<std::size_t>(
                               running_->protos[static_cast<std::size_t>(code[pc + 2])].entry)]));
                    made = Val::object(o);
                }
                OUT(3) = made;
                // The body's code lies directly behind this instruction, so the run goes on at the
                // address after it.
                pc = code[pc + 1];
                break;
            }
            case kOp(Op::ARG): {
                std::size_t i = static_cast<std::size_t>(code[pc + 1]);
                R[code[pc + 2]] = i < frame_->args.size() ? frame_->args[i] : Val();
                pc += 3;
                break;
            }
            case ARGN: {
                std::size_t i = static_cast<std::size_t>(code[pc + 1]);
                // Binds in the frame and not in the scope, so the parameter belongs to the
                // function even when another object is on top of the scope chain.
                setOwn(frame_, NAME(2), i < frame_->args.size() ? frame_->args[i] : Val());
                pc += 3;
                break;
            }
            case kOp(Op::PUSH): T_PUSH: {
                Val v = V(1);
                stack_.push_back(v.tag == Tag::Absent ? Val() : v);
                pc += 2;
                break;
            }
            case kOp(Op::POP):
                if (stack_.empty()) fail("VirtualMachine [UnknownOperation] : POP of an empty stack");
                OUT(1) = stack_.back();
                stack_.pop_back();
                pc += 2;
                break;
            // Puts the object on top of the scope chain, so its properties are found before the
            // locals. The link is stored in the object itself, which then refers to the scope
            // around the statement; hence the capture.
            case kOp(Op::WITH): {
                Val o = V(1);
                if (!o.isObj()) fail("VirtualMachine [TypeError] : with needs an object");
                if (scope_->kind == Kind::Frame) capture(static_cast<Frame*>(scope_));
                else capture(frame_);
                o.obj()->withParent = scope_;
                scope_ = o.ref;
                pc += 2;
                break;
            }
            case kOp(Op::EWITH):
                // Does nothing when no with is open, that is, when the scope is a frame or the
                // global object.
                if (scope_->kind != Kind::Frame && scope_ != global_ && static_cast<Obj*>(scope_)->withParent)
                    scope_ = static_cast<Obj*>(scope_)->withParent;
                pc += 1;
                break;
            case kOp(Op::LIT): T_LIT: {
                Val v = V(1);
                OUT(2) = v.tag == Tag::Absent ? Val() : v;
                pc += 3;
                break;
            }
            case kOp(Op::DUP): {
                Val v = V(1);
                // The value is copied before either result is written, so a result cell may be the
                // one it was read from.
                if (v.tag == Tag::Absent) v = Val();
                OUT(2) = v;
                OUT(3) = v;
                pc += 4;
                break;
            }
            case kOp(Op::THIS): OUT(1) = self_; pc += 2; break;
            case kOp(Op::ARRAY): {
                std::size_t n = static_cast<std::size_t>(code[pc + 1]);
                if (n > stack_.size()) fail("VirtualMachine [UnknownOperation] : ARRAY past the stack");
                // Charged before the array is made. The elements stay on the stack, where marking
                // reaches them, until they have been copied.
                charge(n * sizeof(Val));
                Arr* a = newArray();
                a->items.assign(stack_.end() - static_cast<std::ptrdiff_t>(n), stack_.end());
                stack_.resize(stack_.size() - n);
                OUT(2) = Val::object(a);
                pc += 3;
                break;
            }
            case kOp(Op::OBJ): {
                // Keys and values alternate on the stack, so two pairs are four entries, and the
                // loop below steps by two.
                std::size_t n = static_cast<std::size_t>(code[pc + 1]) * 2;
                if (n > stack_.size()) fail("VirtualMachine [UnknownOperation] : OBJ past the stack");
                charge(n / 2 * sizeof(std::pair<Str*, Val>));
                Obj* o = newObject();
                o->props.reserve(n / 2);
                for (std::size_t i = stack_.size() - n; i < stack_.size(); i += 2) {
                    Str* key = stack_[i].isStr() && stack_[i].str()->interned ? stack_[i].str() : intern(toText(stack_[i]));
                    // Of two pairs with the same key the first one counts and the later value is
                    // dropped.
                    if (!o->find(key)) o->put(key, stack_[i + 1]);
                }
                stack_.resize(stack_.size() - n);
                OUT(2) = Val::object(o);
                pc += 3;
                break;
            }
            case GETLS: T_GETLS: {
                Val v = R[code[pc + 1]];
                OUT(2) = v.tag == Tag::Absent ? Val() : v;
                pc += 3;
                break;
            }
            case GETLN: {
                // Looks in the innermost scope alone. A name that is missing there is undefined,
                // even if a scope outside has it.
                Val* v = findOwn(scope_, NAME(1));
                OUT(2) = v ? *v : Val();
                pc += 3;
                break;
            }
            case SETLS: T_SETLS: {
                Val v = V(2);
                if (v.tag == Tag::Absent) v = Val();
                R[code[pc + 1]] = v;
                OUT(3) = v;
                pc += 4;
                break;
            }
            case SETLN: {
                Val v = V(2);
                setOwn(scope_, NAME(1), v);
                OUT(3) = v;
                pc += 4;
                break;
            }
            case kOp(Op::GET): {
                Val* v = findBinding(NAME(1));
                OUT(2) = v ? *v : Val();
                pc += 3;
                break;
            }
            case kOp(Op::SET): {
                Val v = V(2);
                if (v.tag == Tag::Absent) v = Val();
                // Assigns where the name is found first, going outwards. A name that no scope
                // holds becomes a global.
                if (Val* b = findBinding(NAME(1)))
                    *b = v;
                else
                    global_->put(NAME(1), v);
                OUT(3) = v;
                pc += 4;
                break;
            }
            case kOp(Op::GETM): T_GETM: {
                Val object = V(1), key = V(2), v;
                if (!readMemberFast(object, key, lengthName_, v)) v = getMember(object, key);
                R[code[pc + 3]] = v;
                pc += 4;
                break;
            }
            case GETMVS:
            case GETMVN:
            case kOp(Op::GETMV): T_GETMV: {
                Val key;
                if (code[pc] == GETMVS) {
                    key = R[code[pc + 2]];
                } else {
                    Val* found = code[pc] == GETMVN ? findOwn(scope_, NAME(2)) : findBinding(NAME(2));
                    key = found ? *found : Val();
                }
                Val object = V(1), v;
                if (!readMemberFast(object, key, lengthName_, v)) v = getMember(object, key);
                R[code[pc + 3]] = v;
                pc += 4;
                break;
            }
            case kOp(Op::SETM): T_SETM: {
                Val v = present(V(3));
                if (!writeMemberFast(V(1), V(2), v)) {
                    // Reached for new elements, new properties, functions and host values. Writing
                    // a[3] to an array of three is an append and is charged as one cell; the other
                    // cases go to setMember.
                    Val object = V(1), key = V(2);
                    // An element added at an array's end.
                    if (object.isObj() && object.ref->kind == Kind::Arr && key.isNum() &&
                        key.num == static_cast<double>(static_cast<Arr*>(object.ref)->items.size())) {
                        charge(sizeof(Val));
                        static_cast<Arr*>(object.ref)->items.push_back(v);
                    } else {
                        setMember(object, key, v);
                    }
                }
                OUT(4) = v;
                pc += 5;
                break;
            }
            case kOp(Op::NEW): {
                STEP();
                Val ctor = V(1);
                int argc = code[pc + 2], result = code[pc + 3], argBase = code[pc + 4];
                if (ctor.isObj() && ctor.ref->kind == Kind::Fun) {
                    auto* fun = static_cast<Fun*>(ctor.ref);
                    // The object is made first and handed to the constructor as this, with the
                    // function's prototype as its own, which is what instanceOf looks for later.
                    Obj* made = newObject();
                    made->proto = prototypeOf(fun);
                    int next = pc + 5;
                    int to = pc;
                    startCall(ctor, Val::object(made), true, argc, argBase, result, to, next, false, nullptr);
                    pc = to;
                    // startCall has pushed a plain Function record. Turning it into Construct
                    // makes RET fall back on the new object, and storing the object in the record
                    // keeps it alive during the call.
                    calls_.back().kind = RecordKind::Construct;
                    calls_.back().constructed = made;
                    reload();
                    break;
                }
                // For a host class the instance is made in callHostValue. A runtime function is
                // simply called, and its result is the value of new.
                if (ctor.tag == Tag::Host || (ctor.isObj() && ctor.ref->kind == Kind::Native)) {
                    int next = pc + 5;
                    int to = pc;
                    const bool going = startCall(ctor, Val(), false, argc, argBase, result, to, next, false, nullptr);
                    pc = to;
                    if (!going) {
                        leave(pc);
                        return true;
                    }
                    reload();
                    break;
                }
                fail("VirtualMachine [TypeError] : new of " + toText(ctor) + ", which is not a function");
            }
            case kOp(Op::DEL): {
                Str* name = intern(toText(V(1)));
                bool deleted = false;
                // Only the nearest scope that has the name loses it, so a name of the same kind
                // further out becomes visible again.
                for (GcObj* s = scope_; s; s = parentScope(s))
                    if (findOwn(s, name)) {
                        deleted = deleteOwn(s, name);
                        break;
                    }
                OUT(2) = Val::boolean_(deleted);
                pc += 3;
                break;
            }
            case DELLS: {
                // The slot stays and is marked absent, which is how a local that was not set looks
                // too.
                bool had = R[code[pc + 1]].tag != Tag::Absent;
                R[code[pc + 1]] = Val::absent();
                OUT(2) = Val::boolean_(had);
                pc += 3;
                break;
            }
            case DELLN: OUT(2) = Val::boolean_(deleteOwn(scope_, NAME(1))); pc += 3; break;
            case kOp(Op::DELM): {
                Val object = V(1), key = V(2);
                bool deleted = false;
                if (object.isObj()) {
                    if (object.ref->kind == Kind::Arr && key.isNum()) {
                        auto* a = static_cast<Arr*>(object.ref);
                        if (key.num >= 0 && key.num < static_cast<double>(a->items.size())) {
                            // Deleting an element leaves undefined in its place. The array keeps
                            // its length and the later elements their positions.
                            a->items[static_cast<std::size_t>(key.num)] = Val();
                            deleted = true;
                        }
                    } else {
                        deleted = object.obj()->erase(intern(toText(key)));
                    }
                } else if (object.tag == Tag::Host) {
                    deleted = static_cast<HostBox*>(object.ref)->value.remove(toHost(key));
                }
                OUT(3) = Val::boolean_(deleted);
                pc += 4;
                break;
            }
            case kOp(Op::ADD): T_ADD: {
                sumInto(OUT(3), V(1), V(2));
                pc += 4;
                break;
            }
            case kOp(Op::SUB): T_SUB: {
                Val a = V(1), b = V(2);
                if (a.isNum() && b.isNum())
                    OUT(3).setNumber(a.num - b.num);
                else
                    OUT(3) = binary(Op::SUB, a, b);
                pc += 4;
                break;
            }
            case kOp(Op::MUL): T_MUL: {
                Val a = V(1), b = V(2);
                if (a.isNum() && b.isNum())
                    OUT(3).setNumber(a.num * b.num);
                else
                    OUT(3) = binary(Op::MUL, a, b);
                pc += 4;
                break;
            }
            case kOp(Op::CLT): {
                // Numbers are compared directly here and in the next three cases. A C++ comparison
                // with NaN is false, which is the answer binary would give.
                Val a = V(1), b = V(2);
                OUT(3) = (a.isNum() && b.isNum()) ? Val::boolean_(a.num < b.num) : binary(Op::CLT, a, b);
                pc += 4;
                break;
            }
            case kOp(Op::CGT): {
                Val a = V(1), b = V(2);
                OUT(3) = (a.isNum() && b.isNum()) ? Val::boolean_(a.num > b.num) : binary(Op::CGT, a, b);
                pc += 4;
                break;
            }
            case kOp(Op::CLE): {
                Val a = V(1), b = V(2);
                OUT(3) = (a.isNum() && b.isNum()) ? Val::boolean_(a.num <= b.num) : binary(Op::CLE, a, b);
                pc += 4;
                break;
            }
            case kOp(Op::CGE): {
                Val a = V(1), b = V(2);
                OUT(3) = (a.isNum() && b.isNum()) ? Val::boolean_(a.num >= b.num) : binary(Op::CGE, a, b);
                pc += 4;
                break;
            }
            case kOp(Op::DIV): case kOp(Op::MOD): case kOp(Op::AND): case kOp(Op::OR): case kOp(Op::XOR):
            case kOp(Op::LSH): case kOp(Op::RSH): case kOp(Op::URSH): case kOp(Op::CEQ): case kOp(Op::CNE):
            case kOp(Op::CSEQ): case kOp(Op::CSNE): case kOp(Op::INSOF): {
                // The cast is valid because cell operations keep their own numbers in the code.
                // The result is computed first and then stored, so it may go to a cell that was an
                // operand.
                Val v = binary(static_cast<Op>(code[pc]), V(1), V(2));
                R[code[pc + 3]] = v;
                pc += 4;
                break;
            }
            case kOp(Op::NOT): OUT(2) = Val::number(~pf::toInt32(toNumber(V(1)))); pc += 3; break;
            case kOp(Op::LNOT): OUT(2) = Val::boolean_(!truthy(V(1))); pc += 3; break;
            case kOp(Op::INC):
            case kOp(Op::DEC): T_INC: {
                Val a = V(1);
                double step = code[pc] == kOp(Op::INC) ? 1 : -1;
                if (a.isNum())
                    R[code[pc + 2]].setNumber(a.num + step);
                else
                    R[code[pc + 2]] = step > 0 ? add(a, Val::number(1)) : Val::number(toNumber(a) - 1);
                pc += 3;
                break;
            }
            case kOp(Op::TYPEOF): {
                // The name is interned, so comparing it with a literal such as "number" is settled
                // by address.
                Val v = Val::string(intern(typeName(V(1))));
                R[code[pc + 2]] = v;
                pc += 3;
                break;
            }
            case kOp(Op::NUM): OUT(2) = Val::number(toNumber(V(1))); pc += 3; break;
            case kOp(Op::STR): {
                Val v = Val::string(newString(toText(V(1))));
                R[code[pc + 2]] = v;
                pc += 3;
                break;
            }
            default:
                fail("VirtualMachine [UnknownOperation] : " + std::to_string(code[pc]) + " at pc" + std::to_string(pc));
        }
    }
#undef V
#undef OUT
#undef NAME
#undef STEP
#undef JUMP_IF
#undef STEP_BACK
}
#pragma GCC diagnostic pop

// ----- the host boundary -----

pf::Fn VirtualMachine::hostFunction(GcObj* callee) {
    // One host function is kept for each script function. The host thus gets an equal value each
    // time, and call can find the script function behind a value that comes back.
    auto found = hostFunctions_.find(callee);
    if (found != hostFunctions_.end()) return found->second;
    // Held weakly, so the function object does not keep the flag alive after the machine. A call
    // that comes later finds the flag gone or false and returns undefined without touching the
    // machine.
    std::weak_ptr<bool> alive = alive_;
    pf::Fn fn = pf::Fn::variadic([this, alive, callee](std::span<const pf::Value> args) -> pf::Value {
        if (alive.expired() || !*alive.lock()) return pf::Value::undefined();
        std::vector<Val> list;
        list.reserve(args.size());
        for (const pf::Value& a : args) list.push_back(fromHost(a));
        return toHost(callValue(Val::object(callee), Val::object(global_), list));
    });
    hostFunctions_.emplace(callee, fn);
    return fn;
}

// Copies objects and arrays, so later changes on one side are not seen on the other. Functions are
// wrapped instead of copied, and a host value is handed back as it is. Properties of an object are
// taken from the object itself, not from its prototypes.
pf::Value VirtualMachine::toHostDeep(Val v, std::unordered_map<GcObj*, pf::Value>& seen, int depth) {
    switch (v.tag) {
        case Tag::Undefined: case Tag::Absent: return pf::Value::undefined();
        case Tag::Null: return pf::Value::null();
        case Tag::Bool: return pf::Value(v.boolean);
        case Tag::Num: return pf::Value(v.num);
        case Tag::Str: return pf::Value(v.str()->text);
        case Tag::Host: return static_cast<HostBox*>(v.ref)->value;
        case Tag::Obj: break;
    }
    if (v.ref->kind == Kind::Fun || v.ref->kind == Kind::Native) return pf::Value(hostFunction(v.ref));
    if (auto found = seen.find(v.ref); found != seen.end()) return found->second;
    // Nesting beyond the depth that JSON handling allows ends in null, which bounds the recursion.
    if (depth > pf::Json::kMaxDepth) return pf::Value::null();
    if (v.ref->kind == Kind::Arr) {
        auto out = std::make_shared<pf::Array>();
        pf::Value result(out);
        // Entered before the elements are converted. An array that contains itself then finds its
        // own unfinished copy and the recursion ends; an object that is reached twice gives one
        // copy.
        seen.emplace(v.ref, result);
        for (const Val& item : static_cast<Arr*>(v.ref)->items) out->push(toHostDeep(item, seen, depth + 1));
        return result;
    }
    auto out = std::make_shared<pf::Object>();
    pf::Value result(out);
    seen.emplace(v.ref, result);
    for (const auto& [key, value] : v.obj()->props) out->set(key->text, toHostDeep(value, seen, depth + 1));
    return result;
}

pf::Value VirtualMachine::toHost(Val v) {
    std::unordered_map<GcObj*, pf::Value> seen;
    return toHostDeep(v, seen, 0);
}

// The counterpart of toHost, but host arrays and objects are not copied: they are wrapped in a
// box, and the script works on the host's own value. Each crossing makes a new box, so strictEqual
// compares the values inside and not the boxes.
Val VirtualMachine::fromHost(const pf::Value& v) {
    switch (v.kind()) {
        case pf::Kind::Undefined: return Val();
        case pf::Kind::Null: return Val::null();
        case pf::Kind::Boolean: return Val::boolean_(v.toBoolean());
        case pf::Kind::Int:
        case pf::Kind::Number: return Val::number(v.toNumber());
        case pf::Kind::String: return Val::string(newString(std::string(*v.asText())));
        default: return Val::host(allocate<HostBox>(v));
    }
}

bool VirtualMachine::isCallable(const pf::Value& value) {
    if (value.isFunction()) return true;
    auto host = value.asHost();
    return host && host->typeOf() == "function";
}

pf::Value VirtualMachine::getGlobal(std::string_view name) {
    Val* v = global_->find(intern(name));
    return v ? toHost(*v) : pf::Value::undefined();
}

bool VirtualMachine::hasGlobal(std::string_view name) { return global_->find(intern(name)) != nullptr; }

void VirtualMachine::setGlobal(std::string_view name, const pf::Value& value) {
    global_->put(intern(name), fromHost(value));
}

void VirtualMachine::deleteGlobal(std::string_view name) { global_->erase(intern(name)); }

std::vector<std::string> VirtualMachine::globalNames() {
    std::vector<std::string> names;
    for (const auto& [key, value] : global_->props) names.push_back(key->text);
    return names;
}

// Looks only in the scope the machine stopped in: the coroutine's frame while one is suspended,
// the global object at the top level.
pf::Value VirtualMachine::getLocal(std::string_view name) {
    Val* v = findOwn(scope_, intern(name));
    return v ? toHost(*v) : pf::Value::undefined();
}

pf::Value VirtualMachine::call(const pf::Value& function, const pf::Value& self, std::span<const pf::Value> args) {
    RunScope scope(*this);
    Val callee = fromHost(function);
    // A function of this machine comes back as the host function made for
    // it; call the script function itself.
    if (callee.tag == Tag::Host) {
        if (const pf::Fn* fn = function.asFunction())
            for (const auto& [object, known] : hostFunctions_)
                if (known == *fn) callee = Val::object(object);
    }
    std::vector<Val> list;
    for (const pf::Value& a : args) list.push_back(fromHost(a));
    Val receiver = self.isNullish() ? Val::object(global_) : fromHost(self);
    return toHost(callValue(callee, receiver, list));
}

// An empty answer means that there is no such global or that it cannot be called. The host can
// thus tell a missing function from one that returned undefined.
std::optional<pf::Value> VirtualMachine::callGlobal(std::string_view name, std::span<const pf::Value> args) {
    RunScope scope(*this);
    Val* found = global_->find(intern(name));
    if (!found) return std::nullopt;
    Val callee = *found;
    bool callable = (callee.isObj() && (callee.ref->kind == Kind::Fun || callee.ref->kind == Kind::Native)) ||
                    (callee.tag == Tag::Host && isCallable(static_cast<HostBox*>(callee.ref)->value));
    if (!callable) return std::nullopt;
    std::vector<Val> list;
    for (const pf::Value& a : args) list.push_back(fromHost(a));
    return toHost(callValue(callee, Val::object(global_), list));
}

// ----- the runtime's own functions -----

namespace {

// Lets the built-in functions read a missing argument as undefined, without testing the count each
// time.
Val arg(std::span<const Val> args, std::size_t i) { return i < args.size() ? args[i] : Val(); }

}  // namespace

// Arrays get their methods through the prototype newArray sets, while texts, numbers and Booleans
// have theirs looked up in memberOfPrimitive. Runs from initialize before any program is loaded,
// as setByteCode needs the names interned by then.
void VirtualMachine::installBuiltins() {
    arrayProto_ = newObject();
    stringProto_ = newObject();
    numberProto_ = newObject();
    auto method = [this](Obj* target, std::string_view name, vm::NativeFn fn) {
        target->put(intern(name), Val::object(newNative(std::move(fn))));
    };
    // Gives null for a receiver that is not a script array. The methods below then answer with
    // undefined, -1 or an empty array instead of failing.
    auto array = [](Val self) -> Arr* {
        if (!self.isObj() || self.ref->kind != Kind::Arr) return nullptr;
        return static_cast<Arr*>(self.ref);
    };
    method(arrayProto_, "push", [array](VirtualMachine& m, Val self, std::span<const Val> args) {
        Arr* a = array(self);
        if (!a) return Val();
        m.charge(args.size() * sizeof(Val));
        for (const Val& v : args) a->items.push_back(v);
        return Val::number(static_cast<double>(a->items.size()));
    });
    method(arrayProto_, "pop", [array](VirtualMachine&, Val self, std::span<const Val>) {
        Arr* a = array(self);
        if (!a || a->items.empty()) return Val();
        Val v = a->items.back();
        a->items.pop_back();
        return v;
    });
    method(arrayProto_, "shift", [array](VirtualMachine&, Val self, std::span<const Val>) {
        Arr* a = array(self);
        if (!a || a->items.empty()) return Val();
        Val v = a->items.front();
        a->items.erase(a->items.begin());
        return v;
    });
    method(arrayProto_, "unshift", [array](VirtualMachine& m, Val self, std::span<const Val> args) {
        Arr* a = array(self);
        if (!a) return Val();
        m.charge(args.size() * sizeof(Val));
        a->items.insert(a->items.begin(), args.begin(), args.end());
        return Val::number(static_cast<double>(a->items.size()));
    });
    method(arrayProto_, "join", [array](VirtualMachine& m, Val self, std::span<const Val> args) {
        Arr* a = array(self);
        if (!a) return Val();
        std::string separator = arg(args, 0).isNullish() ? "," : m.toText(arg(args, 0));
        std::string out;
        for (std::size_t i = 0; i < a->items.size(); ++i) {
            if (i) out += separator;
            if (!a->items[i].isNullish()) out += m.toText(a->items[i]);
        }
        return Val::string(m.newString(out));
    });
    method(arrayProto_, "indexOf", [array](VirtualMachine& m, Val self, std::span<const Val> args) {
        Arr* a = array(self);
        if (!a) return Val::number(-1);
        for (std::size_t i = 0; i < a->items.size(); ++i)
            if (m.strictEqual(a->items[i], arg(args, 0))) return Val::number(static_cast<double>(i));
        return Val::number(-1);
    });
    method(arrayProto_, "slice", [array](VirtualMachine& m, Val self, std::span<const Val> args) {
        Arr* a = array(self);
        Arr* out = m.newArray();
        if (!a) return Val::object(out);
        double size = static_cast<double>(a->items.size());
        // A negative index counts from the end and both ends are kept inside the array. With five
        // elements, -2 becomes 3 and 9 becomes 5.
        auto clampIndex = [size](double d) { return d < 0 ? std::max(0.0, size + d) : std::min(d, size); };
        double from = arg(args, 0).isNullish() ? 0 : clampIndex(std::trunc(m.toNumber(arg(args, 0))));
        double to = arg(args, 1).isNullish() ? size : clampIndex(std::trunc(m.toNumber(arg(args, 1))));
        for (double i = from; i < to; ++i) out->items.push_back(a->items[static_cast<std::size_t>(i)]);
        return Val::object(out);
    });
    method(arrayProto_, "splice", [array](VirtualMachine& m, Val self, std::span<const Val> args) {
        Arr* a = array(self);
        Arr* out = m.newArray();
        if (!a) return Val::object(out);
        double size = static_cast<double>(a->items.size());
        // On [a, b, c, d], splice(1, 2, x) has start 1 and count 2. It returns [b, c] and leaves
        // [a, x, d].
        double start = std::trunc(m.toNumber(arg(args, 0)));
        if (std::isnan(start)) start = 0;
        start = start < 0 ? std::max(0.0, size + start) : std::min(start, size);
        // Without a count everything from start on is removed. A count that is negative or not a
        // number removes nothing, and a larger one is cut to what is there.
        double count = args.size() < 2 ? size - start : std::trunc(m.toNumber(args[1]));
        if (std::isnan(count) || count < 0) count = 0;
        count = std::min(count, size - start);
        auto first = a->items.begin() + static_cast<std::ptrdiff_t>(start);
        out->items.assign(first, first + static_cast<std::ptrdiff_t>(count));
        a->items.erase(first, first + static_cast<std::ptrdiff_t>(count));
        // The erase has made `first` unusable, so the place for the new elements is counted from
        // begin() again.
        if (args.size() > 2)
            a->items.insert(a->items.begin() + static_cast<std::ptrdiff_t>(start), args.begin() + 2, args.end());
        return Val::object(out);
    });
    method(arrayProto_, "concat", [array](VirtualMachine& m, Val self, std::span<const Val> args) {
        Arr* out = m.newArray();
        if (Arr* a = array(self)) out->items = a->items;
        // An array argument adds its elements, one level deep; any other value is added as one
        // element. The receiver is not changed.
        for (const Val& v : args) {
            if (Arr* other = array(v))
                out->items.insert(out->items.end(), other->items.begin(), other->items.end());
            else
                out->items.push_back(v);
        }
        m.charge(out->items.size() * sizeof(Val));
        return Val::object(out);
    });
    method(arrayProto_, "reverse", [array](VirtualMachine&, Val self, std::span<const Val>) {
        if (Arr* a = array(self)) std::reverse(a->items.begin(), a->items.end());
        return self;
    });

    auto text = [](VirtualMachine& m, Val self) { return m.toText(self); };
    method(stringProto_, "charAt", [text](VirtualMachine& m, Val self, std::span<const Val> args) {
        auto points = codePoints(text(m, self));
        double i = m.toNumber(arg(args, 0));
        if (std::isnan(i)) i = 0;
        // Outside the text the answer is an empty text, not undefined.
        if (i < 0 || i >= static_cast<double>(points.size())) return Val::string(m.intern(""));
        return Val::string(m.newString(points[static_cast<std::size_t>(i)]));
    });
    method(stringProto_, "charCodeAt", [text](VirtualMachine& m, Val self, std::span<const Val> args) {
        std::u16string units;
        for (const std::string& p : codePoints(text(m, self))) {
            unsigned char c = static_cast<unsigned char>(p[0]);
            std::uint32_t cp = c;
            // The lead byte gives the high bits and each further byte six more. For the bytes C3
            // A9, 3 << 6 is 192, and with 0x29 that makes 233.
            if (p.size() == 2) cp = ((c & 0x1F) << 6) | (p[1] & 0x3F);
            if (p.size() == 3) cp = ((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            if (p.size() == 4) cp = ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            if (cp >= 0x10000) {
                // Above the basic plane a character is split into two units. For U+1F600, taking
                // away 0x10000 leaves 0xF600, which gives 0xD83D and 0xDE00.
                units.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
                units.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            } else {
                units.push_back(static_cast<char16_t>(cp));
            }
        }
        double i = m.toNumber(arg(args, 0));
        if (std::isnan(i)) i = 0;
        if (i < 0 || i >= static_cast<double>(units.size())) return Val::number(std::nan(""));
        return Val::number(units[static_cast<std::size_t>(i)]);
    });
    method(stringProto_, "indexOf", [text](VirtualMachine& m, Val self, std::span<const Val> args) {
        auto hay = codePoints(text(m, self));
        std::string all = text(m, self), needle = m.toText(arg(args, 0));
        std::size_t at = all.find(needle);
        if (at == std::string::npos) return Val::number(-1);
        // The search runs on bytes, and the bytes before the match are then counted as code
        // points. If one two-byte character comes first, the match is at byte 2 but at position 1.
        return Val::number(static_cast<double>(codePoints(all.substr(0, at)).size()));
    });
    // Shared by substring and substr. Both ends are brought into the text, one that is not a
    // number counts as 0, and ends in the wrong order are swapped, so substring(4, 1) takes
    // positions 1 to 3.
    auto sub = [text](VirtualMachine& m, Val self, double from, double to) {
        auto points = codePoints(text(m, self));
        double size = static_cast<double>(points.size());
        from = std::clamp(std::isnan(from) ? 0 : from, 0.0, size);
        to = std::clamp(std::isnan(to) ? 0 : to, 0.0, size);
        if (from > to) std::swap(from, to);
        return Val::string(m.newString(joinPoints(points, static_cast<std::size_t>(from), static_cast<std::size_t>(to))));
    };
    method(stringProto_, "substring", [sub](VirtualMachine& m, Val self, std::span<const Val> args) {
        // Infinity is cut to the length of the text by `sub`, so a missing end means everything up
        // to the end.
        double to = arg(args, 1).isNullish() ? std::numeric_limits<double>::infinity() : m.toNumber(args[1]);
        return sub(m, self, m.toNumber(arg(args, 0)), to);
    });
    method(stringProto_, "substr", [sub, text](VirtualMachine& m, Val self, std::span<const Val> args) {
        double size = static_cast<double>(codePoints(text(m, self)).size());
        double from = m.toNumber(arg(args, 0));
        if (std::isnan(from)) from = 0;
        // A negative start counts from the end. For "hello", substr(-3, 2) starts at 2 and stops
        // before 4, which is "ll".
        if (from < 0) from = std::max(0.0, size + from);
        double length = arg(args, 1).isNullish() ? size : m.toNumber(args[1]);
        return sub(m, self, from, from + std::max(0.0, length));
    });
    method(stringProto_, "split", [text](VirtualMachine& m, Val self, std::span<const Val> args) {
        Arr* out = m.newArray();
        std::string all = text(m, self);
        // Without a separator the whole text is the only element. An empty separator, further
        // down, splits it into its characters.
        if (arg(args, 0).isNullish()) {
            out->items.push_back(Val::string(m.newString(all)));
            return Val::object(out);
        }
        std::string separator = m.toText(args[0]);
        if (separator.empty()) {
            for (const std::string& p : codePoints(all)) out->items.push_back(Val::string(m.newString(p)));
            return Val::object(out);
        }
        std::size_t start = 0;
        while (true) {
            std::size_t at = all.find(separator, start);
            // When nothing more is found, at is npos and the length passed to substr is larger
            // than what is left, so it takes the rest. A text that ends in the separator gives an
            // empty last element.
            out->items.push_back(Val::string(m.newString(all.substr(start, at - start))));
            if (at == std::string::npos) break;
            start = at + separator.size();
        }
        return Val::object(out);
    });
    method(stringProto_, "toUpperCase", [text](VirtualMachine& m, Val self, std::span<const Val>) {
        std::string s = text(m, self);
        // Only the letters a to z change; the bytes of other characters are above 0x7F and pass
        // through untouched. toLowerCase works in the same way.
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        return Val::string(m.newString(s));
    });
    method(stringProto_, "toLowerCase", [text](VirtualMachine& m, Val self, std::span<const Val>) {
        std::string s = text(m, self);
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return Val::string(m.newString(s));
    });
    auto toStringMethod = [text](VirtualMachine& m, Val self, std::span<const Val>) {
        return Val::string(m.newString(text(m, self)));
    };
    method(stringProto_, "toString", toStringMethod);
    method(numberProto_, "toString", toStringMethod);
    method(numberProto_, "toFixed", [](VirtualMachine& m, Val self, std::span<const Val> args) {
        double digits = std::clamp(m.toNumber(arg(args, 0)), 0.0, 20.0);
        // clamp lets NaN through, since its comparisons are all false, so a missing argument is
        // turned into 0 digits here.
        if (std::isnan(digits)) digits = 0;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(digits), m.toNumber(self));
        return Val::string(m.newString(buffer));
    });
}

// Adds Math, JSON and isNaN to the global object. initialize makes a new global object without
// them and does not call this, so it has to be called again after initialize.
void VirtualMachine::installRuntimeGlobals() {
    Obj* math = newObject();
    auto fn = [this, math](std::string_view name, double (*f)(double)) {
        math->put(intern(name), Val::object(newNative([f](VirtualMachine& m, Val, std::span<const Val> args) {
            return Val::number(f(m.toNumber(arg(args, 0))));
        })));
    };
    fn("abs", [](double x) { return std::fabs(x); });
    fn("floor", [](double x) { return std::floor(x); });
    fn("ceil", [](double x) { return std::ceil(x); });
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
    fn("round", [](double x) { return std::floor(x + 0.5); });
    fn("sqrt", [](double x) { return std::sqrt(x); });
    fn("sin", [](double x) { return std::sin(x); });
    fn("cos", [](double x) { return std::cos(x); });
    fn("tan", [](double x) { return std::tan(x); });
    fn("asin", [](double x) { return std::asin(x); });
    fn("acos", [](double x) { return std::acos(x); });
    fn("atan", [](double x) { return std::atan(x); });
    fn("exp", [](double x) { return std::exp(x); });
    fn("log", [](double x) { return std::log(x); });
    auto fn2 = [this, math](std::string_view name, double (*f)(double, double)) {
        math->put(intern(name), Val::object(newNative([f](VirtualMachine& m, Val, std::span<const Val> args) {
            return Val::number(f(m.toNumber(arg(args, 0)), m.toNumber(arg(args, 1))));
        })));
    };
    fn2("pow", [](double x, double y) { return std::pow(x, y); });
    fn2("atan2", [](double y, double x) { return std::atan2(y, x); });
    auto extreme = [this, math](std::string_view name, bool max) {
        math->put(intern(name), Val::object(newNative([max](VirtualMachine& m, Val, std::span<const Val> args) {
            // Starting from the opposite infinity makes the first argument win. Without arguments,
            // max gives minus infinity and min plus infinity.
            double r = max ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
            for (const Val& v : args) {
                double d = m.toNumber(v);
                // NaN is returned at once, because std::max and std::min could drop it, depending
                // on the order.
                if (std::isnan(d)) return Val::number(d);
                r = max ? std::max(r, d) : std::min(r, d);
            }
            return Val::number(r);
        })));
    };
    extreme("max", true);
    extreme("min", false);
    math->put(intern("random"), Val::object(newNative([](VirtualMachine&, Val, std::span<const Val>) {
        // One generator, seeded at the first call, serves all machines in the process. Values run
        // from 0 up to but not including 1.
        static std::mt19937_64 engine{std::random_device{}()};
        return Val::number(std::uniform_real_distribution<double>(0, 1)(engine));
    })));
    for (auto [name, value] : {std::pair<std::string_view, double>{"PI", M_PI}, {"E", M_E}, {"LN2", M_LN2},
                               {"LN10", M_LN10}, {"SQRT2", M_SQRT2}})
        math->put(intern(name), Val::number(value));
    global_->put(intern("Math"), Val::object(math));

    Obj* json = newObject();
    json->put(intern("stringify"), Val::object(newNative([](VirtualMachine& m, Val, std::span<const Val> args) {
        // The value is copied to the host's form first, so functions in it arrive as host
        // functions. If no text comes back, the script gets undefined.
        auto text = pf::Json::stringify(m.toHost(arg(args, 0)));
        return text ? Val::string(m.newString(*text)) : Val();
    })));
    json->put(intern("parse"), Val::object(newNative([](VirtualMachine& m, Val, std::span<const Val> args) {
        auto value = pf::Json::parse(m.toText(arg(args, 0)));
        if (!value) throw pf::ScriptError("JSON.parse: the text is not JSON");
        // Objects and arrays in the result stay host values in a box; they are not turned into
        // script objects.
        return m.fromHost(*value);
    })));
    global_->put(intern("JSON"), Val::object(json));
    global_->put(intern("isNaN"), Val::object(newNative([](VirtualMachine& m, Val, std::span<const Val> args) {
        return Val::boolean_(std::isnan(m.toNumber(arg(args, 0))));
    })));
}
