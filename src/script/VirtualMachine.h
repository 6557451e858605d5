#pragma once
// VirtualMachine: runs the coroutine language's code. It holds one program,
// a global object, the current frame and this value and an argument stack,
// and offers the host three ways in: running the program from its current
// position (`execute`), calling a function value the program made, and
// starting a coroutine by name (`runCoroutine`). A run suspends at a yield
// or suspend of the script, or when a host function called from a coroutine
// asks for it (`suspend`); the host resumes it with `execute`, handing in
// the value the suspended call returns, on a later frame if it likes.
//
// The cell code of the generator is lowered once, when it is set, into flat
// instruction words. Every operand cell that an instruction writes at run
// time becomes a slot of the activation's own frame, so recursive and
// re-entrant runs of the same code never see each other's operands. Locals
// of a function are slots too; names are looked up only where the language
// looks them up (outer scopes, globals, with objects).
//
// Calls of script functions and coroutines run inside the one dispatch loop
// (no native recursion); a host function that calls back into the script
// starts a nested run, which saves and restores the machine's state. Every
// entry from the host runs under the host's limits (ScriptHost): a step
// budget, a call depth, a memory budget for the machine's values and a time
// bound, so a script can fail with a script error but never hang the frame
// or take all memory.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dyn/Value.h"
#include "script/CodeGenerator.h"
#include "script/VmValue.h"

class VirtualMachine {
public:
    VirtualMachine();
    ~VirtualMachine();
    VirtualMachine(const VirtualMachine&) = delete;
    VirtualMachine& operator=(const VirtualMachine&) = delete;

    // The time bound of one call from the host is a frame's worth of an
    // optimised build's work; code built without optimisation (the tests,
    // the sanitizers) does the same work many times slower, so its bound
    // stretches by as much.
#ifdef NDEBUG
    static constexpr double kTimeBoundStretch = 1;
#else
    static constexpr double kTimeBoundStretch = 30;
#endif

    // The machine that is running script code now (the innermost), or null;
    // a host function reaches `suspend` through it.
    static VirtualMachine* current();

    void initialize();
    void rewind() { programCounter = 1; }
    void setProgramCounter(int p) { programCounter = p; }
    // Takes a program of cell code (either opcode form); raises a script
    // error when the code is malformed.
    void setByteCode(const CellCode& code);
    const CellCode& getByteCode() const { return byteCode_; }
    int getByteCodeLength() const { return static_cast<int>(byteCode_.size()); }

    // Runs from the current position; true when the run suspended.
    bool execute(const pf::Value& returningValue = pf::Value::undefined());
    // Asked by a host function during a call from a coroutine: the run
    // suspends once that call returns.
    void suspend() { externalSuspend = true; }
    // Starts the coroutine the global object holds under `name`.
    bool runCoroutine(std::string_view name, const pf::Value& parms = pf::Value::null());

    // ----- globals and values at the host boundary -----
    pf::Value getGlobal(std::string_view name);
    bool hasGlobal(std::string_view name);
    void setGlobal(std::string_view name, const pf::Value& value);
    void deleteGlobal(std::string_view name);
    std::vector<std::string> globalNames();
    // Reads a name of the current frame (its locals, then its own keys).
    pf::Value getLocal(std::string_view name);
    // Sets the globals "Math" (the mathematical functions and constants),
    // "JSON" (the JSON codec) and "isNaN".
    void installRuntimeGlobals();
    // Calls a function value of the script (or any callable) with a receiver.
    pf::Value call(const pf::Value& function, const pf::Value& self, std::span<const pf::Value> args);
    // Calls the global `name` when it holds a function; empty otherwise.
    std::optional<pf::Value> callGlobal(std::string_view name, std::span<const pf::Value> args);
    // Whether the value is a function of the script or a host function.
    static bool isCallable(const pf::Value& value);

    pf::Value toHost(vm::Val v);
    vm::Val fromHost(const pf::Value& v);

    // ----- where a run stands and how it runs -----
    // programCounter: the cell at which the next `execute` goes on (1, the
    // first cell, for a new program). optimized: the compiler's generator
    // was pointed at this machine. runCoroutineMode: the run was started by
    // `runCoroutine` and suspends at the coroutine's yields.
    // externalSuspend: a host function asked for a suspension through
    // `suspend`; returnSuspendTarget is the frame slot of that call's result,
    // which takes the value `execute` hands in on resuming (-1: none).
    // registeredDynamicScopeVars: the names a coroutine started from the top
    // level gets copies of.
    int programCounter = 1;
    bool optimized = false;
    bool runCoroutineMode = false;
    bool externalSuspend = false;
    int returnSuspendTarget = -1;
    std::vector<std::string> registeredDynamicScopeVars;
    pf::Value returnValue() { return toHost(returnValue_); }

    // Run-time help for natives.
    vm::Str* intern(std::string_view text);
    vm::Str* newString(std::string text);
    vm::Obj* newObject();
    vm::Arr* newArray();
    vm::Native* newNative(vm::NativeFn fn);
    std::string toText(vm::Val v);
    double toNumber(vm::Val v);
    bool truthy(vm::Val v) const;
    vm::Val getMember(vm::Val object, vm::Val key);
    void setMember(vm::Val object, vm::Val key, vm::Val value);
    vm::Val callValue(vm::Val callee, vm::Val self, std::span<const vm::Val> args);
    std::string_view typeName(vm::Val v) const;

    // Collects now (tests and the host may ask between runs).
    void collectGarbage();
    std::size_t heapObjects() const { return objectCount_; }

private:
    enum class RecordKind : std::uint8_t { Function, Coroutine, Construct, HostEntry, CoroutineBase };
    // What a call leaves behind to return to.
    struct CallRecord {
        RecordKind kind;
        int returnPc;
        int resultSlot;  // in `frame`
        vm::Frame* frame;
        vm::GcObj* scope;
        vm::Val self;
        const vm::Program* program;
        vm::Obj* constructed = nullptr;  // Construct: the new object
    };
    // The state a nested run saves and restores.
    struct SavedRun {
        int programCounter;
        vm::Frame* frame;
        vm::GcObj* scope;
        vm::Val self;
        const vm::Program* program;
        bool coroutineMode;
        int functionDepth;
        bool hostEntry;
        std::size_t callBase;
    };
    struct SuspendedCall {
        vm::Frame* frame = nullptr;
        int slot = 0;
    };
    class RunScope;
    // A stack of plain records whose push and pop stay inline: a call and
    // its return each touch one, and a vector's growth path kept them out
    // of line.
    template <class T>
    class Stack {
    public:
        std::size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        T& back() { return data_[size_ - 1]; }
        T& operator[](std::size_t i) { return data_[i]; }
        const T* begin() const { return data_.get(); }
        const T* end() const { return data_.get() + size_; }
        void pop_back() { --size_; }
        void clear() { size_ = 0; }
        void resize(std::size_t n) {
            while (n > capacity_) grow();
            for (std::size_t i = size_; i < n; ++i) data_[i] = T{};
            size_ = n;
        }
        T& emplace_back() {
            if (size_ == capacity_) [[unlikely]] grow();
            return data_[size_++];
        }
        void push_back(T v) { emplace_back() = v; }

    private:
        void grow() {
            std::size_t capacity = capacity_ ? capacity_ * 2 : 64;
            auto bigger = std::make_unique<T[]>(capacity);
            std::copy(begin(), end(), bigger.get());
            data_ = std::move(bigger);
            capacity_ = capacity;
        }
        std::unique_ptr<T[]> data_;
        std::size_t size_ = 0;
        std::size_t capacity_ = 0;
    };

    [[noreturn]] void fail(const std::string& message);
    void enterHost();
    void leaveHost();

    // ----- calls -----
    // Starts a call from the loop: script functions and coroutines get a
    // record and a frame and `pc` moves to their entry; other callees run at
    // once. Returns false when the host asked to suspend.
    bool startCall(vm::Val callee, vm::Val self, bool selfGiven, int argc, int argBase, int resultSlot, int& pc,
                   int nextPc, bool named, vm::Str* name);
    // A record of the current frame, this and program, built in place.
    [[gnu::always_inline]] CallRecord& pushCall(RecordKind kind, int returnPc, int resultSlot) {
        CallRecord& r = calls_.emplace_back();
        r.constructed = nullptr;
        r.kind = kind;
        r.returnPc = returnPc;
        r.resultSlot = resultSlot;
        r.frame = frame_;
        r.scope = scope_;
        r.self = self_;
        r.program = running_;
        return r;
    }
    vm::Frame* newFrame(int proto, const vm::Program* program, vm::GcObj* scope);
    void releaseFrame(vm::Frame* frame);
    int enterFunction(vm::Fun* fun, vm::Val self, bool selfGiven, int argc, int argBase, int resultSlot, int nextPc);
    // Keeps the current this in its slot of the current frame.
    void enterSelf() {
        frame_->slots[static_cast<std::size_t>(frame_->program->protos[static_cast<std::size_t>(frame_->proto)].thisSlot)] = self_;
    }
    // Gives a new activation its arguments: into its parameter slots, or
    // kept for its parameter bindings and "arguments".
    void bindArguments(vm::Frame* frame, const vm::Val* args, std::size_t count);
    void capture(vm::Frame* frame);
    void fillDynamicScopeVars(vm::Frame* frame, vm::GcObj* caller);
    vm::Val runFunctionValue(vm::Fun* fun, vm::Val self, std::span<const vm::Val> args, vm::Obj* constructed);
    vm::Val callHostValue(const pf::Value& callee, const pf::Value& self, std::span<const vm::Val> args);

    // ----- names -----
    vm::Val* findOwn(vm::GcObj* scope, vm::Str* name);
    vm::Val* findBinding(vm::Str* name);
    void setOwn(vm::GcObj* scope, vm::Str* name, vm::Val value);
    bool deleteOwn(vm::GcObj* scope, vm::Str* name);
    vm::GcObj* parentScope(vm::GcObj* scope) const;

    // ----- values -----
    vm::Val binary(Op op, vm::Val a, vm::Val b);
    bool looseEqual(vm::Val a, vm::Val b);
    bool strictEqual(vm::Val a, vm::Val b) const;
    vm::Val add(vm::Val a, vm::Val b);
    bool instanceOf(vm::Val a, vm::Val b);
    vm::Obj* prototypeOf(vm::Fun* fun);
    vm::Val memberOfPrimitive(vm::Val object, vm::Str* key);
    pf::Value toHostDeep(vm::Val v, std::unordered_map<vm::GcObj*, pf::Value>& seen, int depth);

    // ----- heap -----
    template <class T, class... A>
    T* allocate(A&&... args);
    static std::size_t objectSize(vm::Kind kind);
    void release(vm::GcObj* o);
    void mark(vm::Val v);
    void markObject(vm::GcObj* o);
    void drainMarks();
    void installBuiltins();
    void freeAll();

    CellCode byteCode_;
    std::shared_ptr<const vm::Program> program_;
    std::vector<std::shared_ptr<const vm::Program>> programs_;
    const vm::Program* running_ = nullptr;
    vm::Obj* global_ = nullptr;
    vm::Frame* topFrame_ = nullptr;   // the top level's operand cells
    vm::Frame* frame_ = nullptr;      // the activation whose slots the loop uses
    vm::GcObj* scope_ = nullptr;      // the current frame of names
    vm::Val self_;
    vm::Val returnValue_;
    std::vector<vm::Val> stack_;
    Stack<CallRecord> calls_;
    std::vector<SavedRun> saved_;
    std::size_t callBase_ = 0;
    int functionDepth_ = 0;
    bool hostEntry_ = false;
    SuspendedCall suspendedCall_;
    Stack<vm::Frame*> freeFrames_;
    std::unordered_map<std::string_view, vm::Str*> strings_;
    // Functions handed to the host, kept for the machine's life so that the
    // host sees one function value for each (it removes listeners by it).
    std::unordered_map<vm::GcObj*, pf::Fn> hostFunctions_;
    vm::Obj* arrayProto_ = nullptr;
    vm::Obj* stringProto_ = nullptr;
    vm::Obj* numberProto_ = nullptr;
    vm::Str* lengthName_ = nullptr;
    vm::Str* prototypeName_ = nullptr;
    vm::Str* argumentsName_ = nullptr;
    vm::Str* parametersName_ = nullptr;
    vm::GcObj* objects_ = nullptr;
    std::size_t objectCount_ = 0;
    // A collection starts once this many objects live, or twice as many as
    // the last one left. Few enough that a script making short-lived
    // objects (closures, records, texts) gets their storage back from the
    // pools while it is still in the processor's cache; the marking each
    // collection does stays at most half an object per object made.
    static constexpr std::size_t kCollectFrom = 16384;
    std::size_t collectAt_ = kCollectFrom;
    std::vector<vm::GcObj*> grey_;
    // Storage of dead objects by size, for the next objects of that size.
    struct FreeCell {
        FreeCell* next;
    };
    struct Pool {
        FreeCell* free = nullptr;
        std::size_t count = 0;
    };
    static constexpr std::size_t kPoolGrain = 8;
    static constexpr std::size_t kPooledBytes = 1024;
    // Enough for all the dead objects of one size that a collection at the
    // smallest threshold finds, so a program that makes many short-lived
    // objects of one kind reuses them instead of going through the allocator
    // each time.
    static constexpr std::size_t kPoolKeeps = 1 << 16;
    static_assert(kPoolKeeps >= kCollectFrom);
    std::array<Pool, kPooledBytes / kPoolGrain + 1> pools_{};
    int hostDepth_ = 0;       // entries from the host now running
    std::int64_t stepsLeft_ = 0;
    std::size_t callDepthLimit_ = 200;
    // The budgets of the outermost entry from the host: its time (on the
    // host's clock) and the bytes the machine's values may take.
    double entryStartedMs_ = 0;
    double callMillis_ = 0;
    std::int64_t memoryLimit_ = 0;
    std::int64_t heapBytes_ = 0;        // held after the last collection plus made since
    std::int64_t collectBytesAt_ = std::int64_t{16} << 20;  // a collection starts past this
    static constexpr std::int64_t kBudgetCheckEvery = 1024;  // steps, a power of two
    // Counts bytes the machine's values take; past the budget the run fails.
    [[gnu::always_inline]] void charge(std::size_t bytes) {
        heapBytes_ += static_cast<std::int64_t>(bytes);
        if (heapBytes_ > memoryLimit_ && memoryLimit_ > 0 && hostDepth_ > 0) [[unlikely]] overMemory(bytes);
    }
    [[noreturn]] void overMemory(std::size_t bytes);
    void checkBudgets();
    bool wantsCollection() const { return objectCount_ > collectAt_ || heapBytes_ > collectBytesAt_; }
    // The next collection comes after the bytes held double, or halfway to
    // the memory budget when that is nearer.
    void planCollection(std::int64_t held) {
        collectBytesAt_ = std::max<std::int64_t>(std::int64_t{16} << 20, held * 2);
        if (memoryLimit_ > 0 && held < memoryLimit_)
            collectBytesAt_ = std::min(collectBytesAt_, held + (memoryLimit_ - held) / 2);
    }
    static std::size_t heldBytes(const vm::GcObj* o);
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    VirtualMachine* outerCurrent_ = nullptr;

    pf::Fn hostFunction(vm::GcObj* callee);
    bool runLoop(bool resumed);
};
