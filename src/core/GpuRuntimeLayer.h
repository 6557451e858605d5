#pragma once
// GpuRuntimeLayer: the GPU display platform (pf::gpu::GpuRuntime) behind the
// core's GpuLayer seam. `Config.initGpu` makes one on the stage's runtime; the
// frame loop's watchdog and the activation recovery reach the drawing context
// only through it.
#include <memory>
#include <string>

#include "core/GpuLayer.h"
#include "platform/gpu/GpuRuntime.h"

class GpuRuntimeLayer : public GpuLayer {
public:
    // Null when the platform could not make its window or drawing context.
    static std::shared_ptr<GpuRuntimeLayer> create(pf::Runtime& runtime, pf::gpu::GpuRuntime::RootFactory root,
                                                   const pf::gpu::GpuRuntime::Options& options);
    ~GpuRuntimeLayer() override;

    pf::gpu::GpuRuntime& gpu() { return *gpu_; }

    bool isStarted() const override;
    void start() override;
    void stop() override;
    bool hasContext() const override;
    bool contextLost() const override;
    void disposeContextForRebuild() override;
    void requestNewContext() override;
    std::string profile() const override;
    void setViewPort(double x, double y, double width, double height) override;
    std::string viewPortText() const override;
    void dispose() override;

private:
    explicit GpuRuntimeLayer(std::unique_ptr<pf::gpu::GpuRuntime> gpu);

    std::unique_ptr<pf::gpu::GpuRuntime> gpu_;
};
