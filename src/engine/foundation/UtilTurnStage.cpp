// The engine's screen change.
#include <exception>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/media/ButtonLogic.h"
#include "engine/media/SoundPlayCompleteCheck.h"
#include "engine/video/KVideoImage.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Juggler.h"

void Util::turnStage() {
    if (turnStageDispose) {
        // Taken first: entries leave the registry from their own dispose.
        std::vector<Registered> entries = std::move(*turnStageDispose);
        turnStageDispose.reset();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            try {
                if (it->dispose) it->dispose();
            } catch (const std::exception&) {
            }
        }
    }
    SoundPlayCompleteCheck::dispose();
    ButtonLogic::init();
    // The waiting teleports go, and so does the running mark: the clock is
    // purged below, so a running teleport's fade never ends by itself.
    chuansongCatch = pf::Value::null();
    isChuansonging = false;
    KVideoImage::closeOpenStreams();
    if (auto* gpu = pf::gpu::GpuRuntime::current()) gpu->juggler().purge();
    if (KSetTimeout* timeouts = KSetTimeout::instance()) {
        timeouts->clearAll();
        timeouts->startTimeout();
    }
}
