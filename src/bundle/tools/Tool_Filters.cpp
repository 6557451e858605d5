// Tool_Filters: filter helpers.
#include "bundle/tools/Tool_Filters.h"

#include "bundle/swf/SwfFilter.h"
#include "platform/gpu/WaveFilter.h"
#include "bundle/tools/MyFilter_LayerAlpha.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/gpu/BlurFilter.h"
#include "platform/gpu/ColorMatrixFilter.h"
#include "platform/gpu/DisplayObject.h"
#include "platform/gpu/GlowFilter.h"

// Builds a filter from the given settings and hands it to the target, so a later helper call
// displaces the earlier filter instead of stacking on it. Glow and blur filters can be cached
// before they are attached, and onClearFilters drops such a cache again before it detaches the
// filter. The colour helper is the one adder that can decline: without a matrix for the kind it
// returns early and leaves the target's present filter in place.
void Tool_Filters::addWaveFilter(pf::gpu::DisplayObject& target) { target.setFilter(SwfFilter::createWaveFilter()); }

void Tool_Filters::addLayerAlpha(pf::gpu::DisplayObject& target, double alpha) {
    target.setFilter(std::make_shared<MyFilter_LayerAlpha>(alpha));
}

std::shared_ptr<pf::gpu::FragmentFilter> Tool_Filters::addColorFilter(pf::gpu::DisplayObject* target,
                                                                      std::string_view kind, const pf::Value& value) {
    if (!target) return nullptr;
    std::optional<pf::gpu::ColorMatrixFilter::Matrix20> m = Tool_ObjUtils::colorMatrix(kind, value);
    if (!m) return nullptr;
    auto filter = std::make_shared<pf::gpu::ColorMatrixFilter>(*m);
    target->setFilter(filter);
    return filter;
}

void Tool_Filters::addGlowFilter(pf::gpu::DisplayObject& target, std::uint32_t color, double alpha, double blur,
                                 double quality, bool cache) {
    auto filter = std::make_shared<pf::gpu::GlowFilter>(color, alpha, blur, quality);
    if (cache) filter->cache();
    target.setFilter(filter);
}

void Tool_Filters::addBlurFilter(pf::gpu::DisplayObject& target, double blurX, double blurY, double quality,
                                 bool cache) {
    auto filter = std::make_shared<pf::gpu::BlurFilter>(blurX, blurY, quality);
    if (cache) filter->cache();
    target.setFilter(filter);
}

void Tool_Filters::onClearFilters(pf::gpu::DisplayObject* target) {
    if (!target || !target->filter()) return;
    // The cache has to go first, while the filter can still be reached through the target.
    if (target->filter()->isCached()) target->filter()->clearCache();
    target->setFilter(nullptr);
}
