// MyANE: the extension's context, its "MyFun" calls and its status events.
#include "launcher/MyANE.h"

#include <vector>

namespace pf {

namespace {

// The extension context as a dynamic value: `call(function, ...args)`.
class ContextValue final : public Host {
public:
    explicit ContextValue(std::weak_ptr<media::NativeExtension> context) : context_(std::move(context)) {}

    std::string_view className() const override { return "ExtensionContext"; }
    bool hasProperty(std::string_view name) const override { return name == "call"; }
    Value callMethod(std::string_view name, std::span<const Value> args) override {
        if (name != "call") return Host::callMethod(name, args);
        auto context = context_.lock();
        if (!context || args.empty()) return Value();
        return context->call(args[0].toString(), args.subspan(1));
    }

private:
    std::weak_ptr<media::NativeExtension> context_;
};

}  // namespace

MyANE::MyANE(Runtime& runtime) : EC(media::NativeExtension::open(kExtensionId, "", runtime)) {
    if (!EC) return;
    context_ = Value(std::make_shared<ContextValue>(EC));
    // The wrapper outlives no event: its destructor disposes of the context.
    EC->setStatusListener([this](const std::string& code, const std::string& level) {
        const StatusFun fun = FunEvent;
        if (fun) fun(code, level);
    });
}

MyANE::~MyANE() {
    if (EC) EC->dispose();
}

Value MyANE::myFun(const std::string& command, const ValueList& args) const {
    if (!EC) return Value();
    std::vector<Value> all;
    all.reserve(args.size() + 1);
    all.emplace_back(command);
    all.insert(all.end(), args.begin(), args.end());
    return EC->call(kFunction, all);
}

Value MyANE::getProperty(std::string_view name) const {
    if (name == "EC") return context_.isUndefined() ? Value::null() : context_;
    return Host::getProperty(name);
}

}  // namespace pf
