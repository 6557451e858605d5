// PlatForm_AND: channel lookup and the delayed creation callback.
#include "launcher/PlatForm_AND.h"

#include <cstdio>

namespace pf {

std::shared_ptr<PlatForm_AND> PlatForm_AND::create(std::function<void()> funInit, io::Files& files,
                                                   Runtime& runtime) {
    std::shared_ptr<PlatForm_AND> pf(new PlatForm_AND(std::move(funInit), files, runtime));
    pf->settleChannel();
    return pf;
}

PlatForm_AND::PlatForm_AND(std::function<void()> funInit, io::Files& files, Runtime& runtime)
    : FunInit(std::move(funInit)), files_(files), runtime_(runtime) {}

void PlatForm_AND::settleChannel() {
    if (!files_.isFolder(io::Root::Application, kChannelFolder)) {
        settled();
        return;
    }
    std::weak_ptr<PlatForm_AND> weak = std::static_pointer_cast<PlatForm_AND>(shared_from_this());
    files_.listAsync(io::Root::Application, kChannelFolder, [weak](std::optional<io::Files::Listing> listing) {
        auto self = weak.lock();
        if (!self) return;
        if (listing) {
            for (const auto& entry : *listing) {
                if (entry.isFolder || entry.name.find(".ver") == std::string::npos) continue;
                // The name without its last four characters, whatever they are.
                std::string channel = entry.name.substr(0, entry.name.size() - 4);
                if (auto slash = channel.rfind('/'); slash != std::string::npos) channel.erase(0, slash + 1);
                self->Platform = channel;
                std::printf("Platform=%s\n", channel.c_str());
                break;
            }
        }
        self->settled();
    });
}

void PlatForm_AND::settled() {
    std::weak_ptr<PlatForm_AND> weak = std::static_pointer_cast<PlatForm_AND>(shared_from_this());
    runtime_.setTimeout(kSettleDelayMs, [weak] {
        auto self = weak.lock();
        if (!self || !self->FunInit) return;
        auto callback = std::move(self->FunInit);
        self->FunInit = nullptr;
        callback();
    });
}

Value PlatForm_AND::getProperty(std::string_view name) const {
    if (name == "Platform") return Platform;
    return Host::getProperty(name);
}

}  // namespace pf
