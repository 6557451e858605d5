// The displacement-map filter.
#include "platform/gpu/DisplacementMapFilter.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Program.h"
#include "platform/gpu/Texture.h"

namespace pf::gpu {

namespace {

// A point shows the input found at its own place plus d, so the picture seems to move against d.
// With red chosen, an opaque map pixel of red 0.75 gives 0.75 - 0.5 = 0.25 of the scale; at half
// alpha the premultiplied red is 0.375 and the result 0.375 - 0.25 = 0.125. The range test on m
// keeps points beside the map still; without it they would sample outside the map's region.
const char* kShader = R"(
precision mediump float;
uniform sampler2D uTexture;
uniform sampler2D uMap;
uniform vec4 uMapTransform;   // pass uv -> map uv: scale xy, offset zw
uniform vec4 uMapRegion;      // the map's region in its root texture
uniform vec4 uComponentX;
uniform vec4 uComponentY;
uniform vec2 uScale;          // displacement per unit, in pass uv
varying vec2 vTexCoords;
void main() {
    vec2 m = vTexCoords * uMapTransform.xy + uMapTransform.zw;
    vec2 d = vec2(0.0);
    if (m.x >= 0.0 && m.y >= 0.0 && m.x <= 1.0 && m.y <= 1.0) {
        // Premultiplied: a transparent map pixel moves nothing, a half
        // transparent one half as far as an opaque one of its colour.
        vec4 c = texture2D(uMap, uMapRegion.xy + m * uMapRegion.zw);
        d = vec2(dot(c, uComponentX) - 0.5 * c.a, dot(c, uComponentY) - 0.5 * c.a) * uScale;
    }
    gl_FragColor = texture2D(uTexture, vTexCoords + d);
}
)";

// Turns channel bits into weights for the shader's dot product. Several bits average their
// channels: Red | Blue (5) gives 0.5, 0, 0.5, 0. Other bits are ignored, and with none of the four
// set all the weights are 0.
void selector(int channel, float out[4]) {
    out[0] = (channel & DisplacementMapFilter::Red) ? 1.0f : 0.0f;
    out[1] = (channel & DisplacementMapFilter::Green) ? 1.0f : 0.0f;
    out[2] = (channel & DisplacementMapFilter::Blue) ? 1.0f : 0.0f;
    out[3] = (channel & DisplacementMapFilter::Alpha) ? 1.0f : 0.0f;
    const float n = out[0] + out[1] + out[2] + out[3];
    // The sum is 0 when no channel is chosen, so the test also keeps the division away from zero.
    if (n > 1)
        for (int i = 0; i < 4; ++i) out[i] /= n;
}

}  // namespace

DisplacementMapFilter::DisplacementMapFilter(std::shared_ptr<Texture> map, Point mapPoint, int componentX,
                                             int componentY, double scaleX, double scaleY)
    : map_(std::move(map)),
      mapPoint_(mapPoint),
      componentX_(componentX),
      componentY_(componentY),
      scaleX_(scaleX),
      scaleY_(scaleY) {}

void DisplacementMapFilter::setMap(std::shared_ptr<Texture> map) {
    map_ = std::move(map);
    propertiesChanged();
}

// A NaN or infinite scale becomes 0 on that axis, which stops the movement there instead of
// spoiling the padding and the uniforms.
void DisplacementMapFilter::setScale(double x, double y) {
    scaleX_ = std::isfinite(x) ? x : 0;
    scaleY_ = std::isfinite(y) ? y : 0;
    propertiesChanged();
}

void DisplacementMapFilter::setMapPoint(Point p) {
    mapPoint_ = p;
    propertiesChanged();
}

// A weighted channel lies between 0 and the pixel's alpha, so less half the alpha it is at most
// 0.5 either way. Scales of 20 and -30 therefore need max(20, 30) / 2 = 15 points.
double DisplacementMapFilter::extraPadding() const { return std::max(std::abs(scaleX_), std::abs(scaleY_)) / 2; }

// Without a usable map the input itself is returned and no texture is acquired. The size test also
// guards the divisions by the map's width and height below.
ConcreteTexture* DisplacementMapFilter::process(ConcreteTexture& input) {
    if (!map_ || map_->root() == nullptr || map_->width() <= 0 || map_->height() <= 0) return &input;
    ConcreteTexture* out = acquireTexture();
    const Rectangle& area = passBounds();
    const unsigned mapName = map_->root()->glName();
    const Matrix toRoot = map_->transformationMatrixToRoot();
    runPass(passProgram("displacement", kShader), input, *out, [&](Program& p) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, mapName);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The filter settings above belong to the map's texture object and outlast this pass. Unit
        // 0 is made active again so that later binds do not replace the map on unit 1.
        glActiveTexture(GL_TEXTURE0);
        p.setSampler("uMap", 1);
        // Pass uv u covers area.width points; map uv covers map.width points.
        const double sx = area.width / map_->width(), sy = area.height / map_->height();
        // The map's left edge lies ox points into the pass, so map u = (u * area.width - ox) / map
        // width. With an area 200 wide, a map 100 wide and ox 50, the scale is 2 and the offset
        // -0.5: u 0.25 meets the map's left edge and 0.75 its right.
        const double ox = passOrigin().x - area.x + mapPoint_.x, oy = passOrigin().y - area.y + mapPoint_.y;
        p.setVec4("uMapTransform", float(sx), float(sy), float(-ox / map_->width()), float(-oy / map_->height()));
        // Rotated sub-textures are not supported as maps: their region only.
        p.setVec4("uMapRegion", float(toRoot.tx), float(toRoot.ty), float(toRoot.a), float(toRoot.d));
        float cx[4], cy[4];
        selector(componentX_, cx);
        selector(componentY_, cy);
        p.setVec4("uComponentX", cx[0], cx[1], cx[2], cx[3]);
        p.setVec4("uComponentY", cy[0], cy[1], cy[2], cy[3]);
        // Points become pass uv: a scaleX of 20 on an area 200 wide is 0.1, of which at most half,
        // 10 points, is ever applied.
        p.setVec2("uScale", float(scaleX_ / area.width), float(scaleY_ / area.height));
    });
    return out;
}

// The names here must stay in step with getProperty and setProperty. The map itself is not
// reachable by name.
bool DisplacementMapFilter::hasProperty(std::string_view n) const {
    return n == "scaleX" || n == "scaleY" || n == "mapX" || n == "mapY" || n == "componentX" || n == "componentY";
}

pf::Value DisplacementMapFilter::getProperty(std::string_view n) const {
    if (n == "scaleX") return scaleX_;
    if (n == "scaleY") return scaleY_;
    if (n == "mapX") return mapPoint_.x;
    if (n == "mapY") return mapPoint_.y;
    if (n == "componentX") return componentX_;
    if (n == "componentY") return componentY_;
    return {};
}

// One axis is set by passing the other's current value along, so scales set by name get the same
// check for finite numbers as in setScale. An unknown name changes nothing and returns false.
bool DisplacementMapFilter::setProperty(std::string_view n, const pf::Value& v) {
    if (n == "scaleX") return setScale(v.toNumber(), scaleY_), true;
    if (n == "scaleY") return setScale(scaleX_, v.toNumber()), true;
    if (n == "mapX") return setMapPoint({v.toNumber(), mapPoint_.y}), true;
    if (n == "mapY") return setMapPoint({mapPoint_.x, v.toNumber()}), true;
    if (n == "componentX") return componentX_ = v.toInt32(), propertiesChanged(), true;
    if (n == "componentY") return componentY_ = v.toInt32(), propertiesChanged(), true;
    return false;
}

}  // namespace pf::gpu
