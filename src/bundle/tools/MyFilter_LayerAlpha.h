#pragma once
// MyFilter_LayerAlpha: draws the whole target (all its children rendered
// together into one picture) with one alpha, so overlapping parts do not
// show through each other as they do when each child fades on its own.
#include "bundle/tools/MyFilter_LayerAlphaEffect.h"
#include "platform/gpu/ShaderFilter.h"

class MyFilter_LayerAlpha : public pf::gpu::ShaderFilter {
public:
    explicit MyFilter_LayerAlpha(double alpha = 1.0);

    double alpha() const { return effect_.alpha(); }
    void setAlpha(double a);
    const MyFilter_LayerAlphaEffect& effect() const { return effect_; }

    std::string_view className() const override { return "MyFilter_LayerAlpha"; }

private:
    MyFilter_LayerAlphaEffect effect_;
};
