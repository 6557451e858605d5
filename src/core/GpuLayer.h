#pragma once
// GpuLayer: what the core asks of the running GPU display layer (`Config.NowGpu`):
// whether it runs, stopping and starting it across the background, and the
// state of its drawing context, which the frame loop's watchdog and the
// activation recovery look at. The GPU platform plugs in by implementing it;
// the core never reaches into the display tree itself.
#include <string>
#include <string_view>

#include "platform/dyn/Host.h"

class GpuLayer : public pf::Host {
public:
    ~GpuLayer() override;

    std::string_view className() const override { return "GpuLayer"; }

    // The layer's frame loop runs (started and not stopped).
    virtual bool isStarted() const = 0;
    virtual void start() = 0;
    // Stops the layer with its drawing suspended.
    virtual void stop() = 0;

    // A drawing context exists, whatever its state.
    virtual bool hasContext() const = 0;
    // The drawing context is missing or its driver reports "Disposed".
    virtual bool contextLost() const = 0;
    // Clears, presents and disposes the context and lets the layer build a new one.
    virtual void disposeContextForRebuild() = 0;
    // Throws the current context away and asks for a fresh one with the same profile.
    virtual void requestNewContext() = 0;

    // The drawing context's profile name; empty without a context.
    virtual std::string profile() const { return {}; }
    // Where the stage shows on the device, in device pixels.
    virtual void setViewPort(double /*x*/, double /*y*/, double /*width*/, double /*height*/) {}
    // The view port's text form for the log, "(x=0, y=0, w=1280, h=640)".
    virtual std::string viewPortText() const { return {}; }

    // The anti-aliasing level of the layer's frames (`antiAliasing`), 0 unless a
    // screen raises it.
    virtual int antiAliasing() const { return 0; }
    virtual void setAntiAliasing(int /*level*/) {}

    // Ends the layer for good (`Config.closeGpu`).
    virtual void dispose() = 0;
};
