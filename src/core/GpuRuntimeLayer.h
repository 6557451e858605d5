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
    // Serves on a runtime that the host made and keeps (the launcher's, which
    // also draws the classic list): the root comes from `root`, and dispose
    // gives the host's root place back and drops the layer's tweens, leaving
    // the host's runtime running.
    static std::shared_ptr<GpuRuntimeLayer> adopt(pf::gpu::GpuRuntime& host, pf::gpu::GpuRuntime::RootFactory root,
                                                  const pf::gpu::GpuRuntime::Options& options);
    // The host's runtime that `Config.initGpu` adopts instead of making its
    // own; null makes a new one. Set by the main module's entry.
    static inline pf::gpu::GpuRuntime* hostRuntime = nullptr;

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
    int antiAliasing() const override;
    void setAntiAliasing(int level) override;
    void dispose() override;

private:
    explicit GpuRuntimeLayer(std::unique_ptr<pf::gpu::GpuRuntime> gpu);
    explicit GpuRuntimeLayer(pf::gpu::GpuRuntime& host);

    std::unique_ptr<pf::gpu::GpuRuntime> owned_;
    pf::gpu::GpuRuntime* gpu_;
    bool disposed_ = false;
};
