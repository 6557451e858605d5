#pragma once
// PlatForm_AND: the platform object the launcher makes once per run and hands
// to every main module it loads. It settles the distribution channel from the
// packaged "VerType" folder and calls its creator back 100 ms later.
#include <functional>
#include <memory>
#include <string>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"
#include "platform/io/Files.h"
#include "platform/runtime/Runtime.h"

namespace pf {

class PlatForm_AND final : public Host {
public:
    static constexpr double kSettleDelayMs = 100;
    static constexpr const char* kChannelFolder = "VerType";

    // Starts the channel lookup at once; `funInit` comes once, 100 ms after
    // the lookup has finished.
    static std::shared_ptr<PlatForm_AND> create(std::function<void()> funInit,
                                                io::Files& files = io::Files::instance(),
                                                Runtime& runtime = Runtime::instance());

    const std::string& platform() const { return Platform; }

    std::string_view className() const override { return "PlatForm_AND"; }
    bool hasProperty(std::string_view name) const override { return name == "Platform"; }
    Value getProperty(std::string_view name) const override;

    std::string Platform = "Local";

private:
    PlatForm_AND(std::function<void()> funInit, io::Files& files, Runtime& runtime);
    void settleChannel();
    void settled();

    std::function<void()> FunInit;
    io::Files& files_;
    Runtime& runtime_;
};

}  // namespace pf
