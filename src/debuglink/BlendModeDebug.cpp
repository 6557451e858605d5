// The blend-mode probe.
#include "debuglink/BlendModeDebug.h"

#include <algorithm>

#include "core/AppStage.h"
#include "core/Config.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "platform/gpu/DisplayObject.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/TouchEvent.h"

namespace {

constexpr const char* kFactors[] = {"zero",
                                    "one",
                                    "sourceColor",
                                    "oneMinusSourceColor",
                                    "sourceAlpha",
                                    "oneMinusSourceAlpha",
                                    "destinationColor",
                                    "oneMinusDestinationColor",
                                    "destinationAlpha",
                                    "oneMinusDestinationAlpha"};

struct Probe {
    std::weak_ptr<pf::gpu::DisplayObject> display;
    std::weak_ptr<pf::gpu::DisplayObject> input;
    pf::gpu::EventListenerId touchListener{};
    std::weak_ptr<AppStage> keys;
    AppStage::ListenerId keyListener = 0;
    std::size_t next = 0;
};

std::vector<std::unique_ptr<Probe>>& probes() {
    static std::vector<std::unique_ptr<Probe>> all;
    return all;
}

void release(Probe& p) {
    if (auto input = p.input.lock()) input->removeEventListener(pf::gpu::Event::kTouch, p.touchListener);
    if (auto keys = p.keys.lock()) keys->removeKeyListener(p.keyListener);
}

void end(Probe* p) {
    auto& all = probes();
    auto it = std::find_if(all.begin(), all.end(), [p](const auto& q) { return q.get() == p; });
    if (it == all.end()) return;
    std::unique_ptr<Probe> gone = std::move(*it);
    all.erase(it);
    release(*gone);
}

void advance(Probe* p) {
    std::shared_ptr<pf::gpu::DisplayObject> display = p->display.lock();
    if (!display) {
        end(p);
        return;
    }
    const std::vector<std::string>& modes = BlendModeDebug::modes();
    const std::string& mode = modes[p->next % modes.size()];
    p->next = (p->next + 1) % modes.size();
    display->setBlendMode(mode);
    const std::size_t sep = mode.find('_');
    Log::debug("blendMode:" + mode.substr(0, sep) + "," + mode.substr(sep + 1), Log::TIP);
}

}  // namespace

const std::vector<std::string>& BlendModeDebug::modes() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> out;
        for (const char* source : kFactors)
            for (const char* destination : kFactors) out.push_back(Util::getBlendMode(std::string(source) + "_" + destination));
        return out;
    }();
    return all;
}

void BlendModeDebug::debug(const std::shared_ptr<pf::gpu::DisplayObject>& display,
                           const std::shared_ptr<pf::gpu::DisplayObject>& input) {
    if (!display) return;
    for (const auto& p : probes())
        if (p->display.lock() == display) {
            end(p.get());
            break;
        }
    std::shared_ptr<pf::gpu::DisplayObject> on = input;
    if (!on && Util::stage) on = Util::stage->sharedFromThis();
    if (!on && pf::gpu::GpuRuntime::current()) on = pf::gpu::GpuRuntime::current()->sharedStage();
    modes();
    auto probe = std::make_unique<Probe>();
    Probe* raw = probe.get();
    probe->display = display;
    if (on) {
        probe->input = on;
        pf::gpu::DisplayObject* target = on.get();
        probe->touchListener = on->addEventListener(pf::gpu::Event::kTouch, [raw, target](pf::gpu::Event& e) {
            auto* touch = dynamic_cast<pf::gpu::TouchEvent*>(&e);
            if (touch && touch->getTouch(target, pf::gpu::TouchPhase::Ended)) advance(raw);
        });
    }
    if (Config::mStage) {
        probe->keys = Config::mStage;
        probe->keyListener = Config::mStage->addKeyListener(true, [raw](AppStage::KeyEvent&) { advance(raw); });
    }
    probes().push_back(std::move(probe));
}

void BlendModeDebug::disposeAll() {
    std::vector<std::unique_ptr<Probe>> all = std::move(probes());
    probes().clear();
    for (auto& p : all) release(*p);
}

std::size_t BlendModeDebug::probeCount() { return probes().size(); }
