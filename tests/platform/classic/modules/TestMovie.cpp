// A movie module for the loader's tests. It registers one class with
// statics, a factory and methods, and, when asked, a frame hook, a repeating
// timer, an activation listener and a cleanup that all report into a "sink"
// object the test hands over. Its close entry deliberately forgets the hook,
// the timer and the listener, so the tests show that unloading takes them
// away all the same.
//
// Built a second time with TEST_MOVIE_FAILS_TO_OPEN, as a module whose open
// entry fails.
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/classic/ModuleEntry.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace {

constexpr const char* kClassName = "test.movie.TestMovie";
constexpr double kTickIntervalMs = 100;

int counter = 0;
std::string label = "fresh";
pf::Value sink;
pf::Fn onFrame;
pf::classic::ModuleContext* context = nullptr;

// Counts in the process environment how often this module's static
// initialisers ran: the tests' proof that a refused module was never mapped.
const int mappings = [] {
    const char* before = std::getenv("PF_TEST_MOVIE_MAPPINGS");
    const int n = (before ? std::atoi(before) : 0) + 1;
    setenv("PF_TEST_MOVIE_MAPPINGS", std::to_string(n).c_str(), 1);
    return n;
}();

// An instance of the module's class: code that lives in the module.
class TestMovieClip final : public pf::Host {
public:
    std::string_view className() const override { return "TestMovie"; }
    pf::Value getProperty(std::string_view name) const override {
        if (name == "totalFrames") return 12;
        return {};
    }
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override {
        if (name == "greet") return "hello " + (args.empty() ? std::string("nobody") : args[0].toString());
        return pf::Host::callMethod(name, args);
    }
};

void bumpSink(const char* key) { sink.set(key, sink.get(key).toInt32() + 1); }

// Reports every frame, timer tick and activation change into `target`; the
// frame hook also calls `frameCallback` (from the module's own code).
pf::Value startTicking(const pf::Value& target, const pf::Fn& frameCallback) {
    sink = target;
    onFrame = frameCallback;
    context->addHook(pf::Phase::EnterFrame, [] {
        // A copy: the callback may unload the module, whose close entry
        // drops `onFrame` while it runs.
        const pf::Fn callback = onFrame;
        if (callback) callback.call({});
        bumpSink("frames");
    });
    context->setInterval(kTickIntervalMs, [] { bumpSink("ticks"); });
    context->addActivationListener([](bool) { bumpSink("activations"); });
    context->addCleanup([target] { target.set("cleanedUp", true); });
    return {};
}

int openModule(pf::classic::ModuleContext& ctx) {
    context = &ctx;
    ctx.addClass(kClassName)
        .factory([](std::span<const pf::Value>) { return pf::Value(std::make_shared<TestMovieClip>()); })
        .staticVar("counter", counter)
        .staticVar("label", label)
        .staticMember("mappings", pf::StaticMember{[] { return pf::Value(mappings); }, nullptr, pf::Fn()})
        .staticMethod("bump", pf::Fn::make([](int by) { return counter += by; }))
        .staticMethod("startTicking", pf::Fn::make(startTicking));
    ctx.setRootClass(kClassName);
#ifdef TEST_MOVIE_FAILS_TO_OPEN
    // After registering its class, which the failed load must take away again.
    throw std::runtime_error("the test movie refuses to open");
#endif
    return 0;
}

void closeModule(pf::classic::ModuleContext&) {
    // Forgets its hook, timer and listener on purpose; drops only what it
    // holds of the test's values.
    sink = pf::Value();
    onFrame = pf::Fn();
    context = nullptr;
}

}  // namespace

PF_DEFINE_MODULE(openModule, closeModule)
