// Tool_Filters: filter helpers.
#include "bundle/tools/Tool_Filters.h"

#include "bundle/swf/SwfFilter.h"
#include "bundle/swf/SwfWaveFilter.h"
#include "bundle/tools/MyFilter_LayerAlpha.h"
#include "platform/gpu/BlurFilter.h"
#include "platform/gpu/ColorMatrixFilter.h"
#include "platform/gpu/DisplayObject.h"
#include "platform/gpu/GlowFilter.h"

namespace {

// Luminance weights of red, green and blue.
constexpr double kLumR = 0.3086;
constexpr double kLumG = 0.6094;
constexpr double kLumB = 0.082;

}  // namespace

void Tool_Filters::addWaveFilter(pf::gpu::DisplayObject& target) { target.setFilter(SwfFilter::createWaveFilter()); }

void Tool_Filters::addLayerAlpha(pf::gpu::DisplayObject& target, double alpha) {
    target.setFilter(std::make_shared<MyFilter_LayerAlpha>(alpha));
}

std::shared_ptr<pf::gpu::FragmentFilter> Tool_Filters::addColorFilter(pf::gpu::DisplayObject* target,
                                                                      std::string_view kind, const pf::Value& value) {
    if (!target) return nullptr;
    pf::gpu::ColorMatrixFilter::Matrix20 m{};
    if (kind == "灰度") {
        const double v = value.isNullish() ? 0 : value.toNumber();
        m = {kLumR, kLumG, kLumB, 0, v, kLumR, kLumG, kLumB, 0, v, kLumR, kLumG, kLumB, 0, v, 0, 0, 0, 1, 0};
    } else if (kind == "亮度") {
        const double v = value.toNumber();
        m = {1, 0, 0, 0, v, 0, 1, 0, 0, v, 0, 0, 1, 0, v, 0, 0, 0, 1, 0};
    } else if (kind == "反色") {
        m = {-1, 0, 0, 0, 255, 0, -1, 0, 0, 255, 0, 0, -1, 0, 255, 0, 0, 0, 1, 0};
    } else if (kind == "颜色") {
        const std::uint32_t rgb = value.toUint32();
        const double r = ((rgb >> 16) & 0xFF) / 255.0;
        const double g = ((rgb >> 8) & 0xFF) / 255.0;
        const double b = (rgb & 0xFF) / 255.0;
        m = {r, kLumG, kLumB, 0, 0, kLumR, g, kLumB, 0, 0, kLumR, kLumG, b, 0, 0, 0, 0, 0, 1, 0};
    } else {
        return nullptr;
    }
    auto filter = std::make_shared<pf::gpu::ColorMatrixFilter>(m);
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
    if (target->filter()->isCached()) target->filter()->clearCache();
    target->setFilter(nullptr);
}
