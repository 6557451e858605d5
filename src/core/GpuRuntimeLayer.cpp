// The GPU display platform behind the core's GpuLayer seam.
#include "core/GpuRuntimeLayer.h"

#include "core/tools/Rectangle.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Stage.h"

// Wraps a GPU runtime as the core's display layer, in one of two modes. A created layer owns its
// runtime and ends it on dispose; an adopted one borrows the host's runtime, and dispose only
// takes the layer's root and tweens off it. The remaining calls pass through to whichever runtime
// the layer points at, and owned_ being empty is what marks the borrowed mode.
std::shared_ptr<GpuRuntimeLayer> GpuRuntimeLayer::create(pf::Runtime& runtime,
                                                         pf::gpu::GpuRuntime::RootFactory root,
                                                         const pf::gpu::GpuRuntime::Options& options) {
    auto gpu = std::make_unique<pf::gpu::GpuRuntime>(runtime, std::move(root), options);
    if (!gpu->isValid()) return nullptr;
    return std::shared_ptr<GpuRuntimeLayer>(new GpuRuntimeLayer(std::move(gpu)));
}

std::shared_ptr<GpuRuntimeLayer> GpuRuntimeLayer::adopt(pf::gpu::GpuRuntime& host,
                                                        pf::gpu::GpuRuntime::RootFactory root,
                                                        const pf::gpu::GpuRuntime::Options& options) {
    if (!host.isValid() || host.isDisposed()) return nullptr;
    // Size, view port and frame skipping are set before the root is replaced, so the root factory
    // meets a configured runtime. An empty view port in the options keeps the one the host has.
    host.stage().setStageSize(options.stageWidth, options.stageHeight);
    if (!options.viewPort.isEmpty()) host.setViewPort(options.viewPort);
    host.setSkipUnchangedFrames(options.skipUnchangedFrames);
    host.replaceRoot(std::move(root));
    return std::shared_ptr<GpuRuntimeLayer>(new GpuRuntimeLayer(host));
}

// gpu_ reads owned_, so owned_ must stay declared before it in the class.
GpuRuntimeLayer::GpuRuntimeLayer(std::unique_ptr<pf::gpu::GpuRuntime> gpu)
    : owned_(std::move(gpu)), gpu_(owned_.get()) {}

// The host's runtime is not owned here and must outlive the layer.
GpuRuntimeLayer::GpuRuntimeLayer(pf::gpu::GpuRuntime& host) : gpu_(&host) {}

GpuRuntimeLayer::~GpuRuntimeLayer() = default;

bool GpuRuntimeLayer::isStarted() const { return gpu_->isStarted(); }
void GpuRuntimeLayer::start() { gpu_->start(); }
void GpuRuntimeLayer::stop() { gpu_->stop(true); }

bool GpuRuntimeLayer::hasContext() const { return gpu_->hasContext(); }

// A missing context counts as lost, and the driver is asked only when there is one.
bool GpuRuntimeLayer::contextLost() const { return !gpu_->hasContext() || gpu_->driverInfo() == "Disposed"; }

void GpuRuntimeLayer::disposeContextForRebuild() { gpu_->disposeContext(true); }

void GpuRuntimeLayer::requestNewContext() {
    std::string wanted = "auto";
    // The profile has to be read before the context is disposed below; without a context or a
    // profile name the request falls back to "auto".
    if (gpu_->hasContext() && !gpu_->profile().empty()) wanted = gpu_->profile();
    if (gpu_->hasContext()) gpu_->disposeContext(false);
    gpu_->requestContext(wanted);
}

std::string GpuRuntimeLayer::profile() const { return gpu_->hasContext() ? gpu_->profile() : std::string(); }

void GpuRuntimeLayer::setViewPort(double x, double y, double width, double height) {
    gpu_->setViewPort(pf::gpu::Rectangle{x, y, width, height});
}

std::string GpuRuntimeLayer::viewPortText() const {
    const pf::gpu::Rectangle& r = gpu_->viewPort();
    return Rectangle(r.x, r.y, r.width, r.height).toString();
}

int GpuRuntimeLayer::antiAliasing() const { return gpu_->antiAliasing(); }

void GpuRuntimeLayer::setAntiAliasing(int level) {
    // After an adopted layer is disposed, the host's runtime is no longer its to change.
    if (!disposed_) gpu_->setAntiAliasing(level);
}

void GpuRuntimeLayer::dispose() {
    if (owned_) {
        owned_->dispose();
        return;
    }
    // A second dispose must not clear a root that the host has put up since.
    if (disposed_) return;
    disposed_ = true;
    // The host's runtime goes on drawing the classic list: only what this
    // layer put on it leaves.
    gpu_->replaceRoot({});
    gpu_->juggler().purge();
    // The layer may have been stopped when it is disposed, but the host still needs its runtime
    // drawing.
    gpu_->start();
}
