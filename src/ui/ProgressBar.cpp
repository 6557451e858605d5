// Progress bars of the five kinds.
#include "ui/ProgressBar.h"

#include <algorithm>
#include <cmath>

#include "bundle/swf/SwfMovieClip.h"
#include "bundle/tools/Tool_ImgUtils.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "core/Config.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/gpu/AlphaThresholdStyle.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/QuadSection.h"
#include "platform/gpu/Texture.h"

namespace {

// Shows a ratio by changing one property of a controlled picture: its size, radial sweep, position
// under a mask, or frame. Each set-up finds the picture, stores its full extent and kind, and ends
// in setRatio(0), so a ratio set earlier is lost and the real one must follow the set-up. From
// then on setRatio picks the property by kind. A set-up given an unsuitable object logs an error
// and returns before it assigns a picture.
constexpr std::string_view kBarChild = "进度条";

std::shared_ptr<pf::gpu::DisplayObject> barChild(const std::shared_ptr<pf::gpu::DisplayObject>& o) {
    auto* spr = dynamic_cast<pf::gpu::DisplayObjectContainer*>(o.get());
    return spr ? spr->getChildByName(kBarChild) : nullptr;
}

// Every mesh of a mask picture masks only where it is opaque.
void maskByAlpha(pf::gpu::DisplayObject& o) {
    if (auto* mesh = dynamic_cast<pf::gpu::Mesh*>(&o))
        mesh->setStyle(std::make_shared<pf::gpu::AlphaThresholdStyle>(ProgressBar::kMaskAlpha));
    if (auto* c = dynamic_cast<pf::gpu::DisplayObjectContainer*>(&o))
        for (const auto& child : c->children()) maskByAlpha(*child);
}

// Images and other display objects are cloned by different helpers. Callers test for null before
// they come here.
std::shared_ptr<pf::gpu::DisplayObject> copyOf(const std::shared_ptr<pf::gpu::DisplayObject>& o) {
    if (auto* img = dynamic_cast<pf::gpu::Image*>(o.get())) return Tool_ImgUtils::cloneImage(*img);
    return Tool_SpriteUtils::cloneSprite(o);
}

}  // namespace

ProgressBar::~ProgressBar() = default;

void ProgressBar::initScaling(const pf::Value& obj) {
    auto o = obj.asHost<pf::gpu::DisplayObject>();
    if (!o) {
        Config::Log("ProgressBar:initScaling参数错误");
        return;
    }
    progressBar = o;
    // For a sprite that has the named child, only that child is scaled and the rest of the sprite
    // keeps its size.
    if (dynamic_cast<pf::gpu::Sprite*>(o.get()))
        if (auto child = barChild(o)) progressBar = child;
    // The shape of the whole object decides, not that of the child: 40 by 100 is tall because 80
    // is less than 100, while 60 by 100 counts as wide.
    if (o->width() * 2 < o->height()) {
        _type = kScaleTall;
        // For a tall bar _width holds the full height, and y0 the top position at full size. Both
        // must be read before the height is set to 0.
        _width = progressBar->height();
        y0 = progressBar->y();
        progressBar->setHeight(0);
    } else {
        _type = kScaleWide;
        _width = progressBar->width();
        progressBar->setWidth(0);
    }
    setRatio(0);
}

void ProgressBar::initQuadSection(const pf::Value& obj) {
    auto o = obj.asHost<pf::gpu::DisplayObject>();
    std::shared_ptr<pf::gpu::Image> image;
    std::shared_ptr<pf::gpu::Texture> texture = obj.asHost<pf::gpu::Texture>();
    const bool inSprite = o && dynamic_cast<pf::gpu::Sprite*>(o.get());
    if (inSprite)
        image = std::dynamic_pointer_cast<pf::gpu::Image>(barChild(o));
    else
        image = std::dynamic_pointer_cast<pf::gpu::Image>(o);
    if (image) texture = image->texture();
    // A sprite without an image as its bar child ends here as well, so the sprite branch below can
    // use image without a test.
    if (!texture) {
        Config::Log("ProgressBar:initQuadSection参数错误");
        return;
    }
    auto section = std::make_shared<pf::gpu::QuadSection>(texture);
    if (inSprite) {
        auto* spr = static_cast<pf::gpu::Sprite*>(o.get());
        section->setX(image->x());
        section->setY(image->y());
        // The section takes the image's position and goes directly above it in the child order;
        // only then is the image removed, while its index is still valid.
        spr->addChildAt(section, spr->getChildIndex(image.get()) + 1);
        image->removeFromParent(true);
    } else if (image) {
        if (image->parent()) Tool_SpriteUtils::onAddchild_ChangeParent(std::static_pointer_cast<ProgressBar>(
                                                                           sharedFromThis()),
                                                                       image);
        addChild(section);
        image->removeFromParent(true);
    } else {
        addChild(section);
    }
    progressBar = section;
    _type = kRadial;
    setRatio(0);
}

void ProgressBar::maskSetUp(const std::shared_ptr<pf::gpu::DisplayObject>& content,
                            const std::shared_ptr<pf::gpu::DisplayObject>& maskCopy, bool moveMask) {
    // The copy masks a container that holds the content, and one of the two slides while the other
    // rests at 0. With moveMask the mask slides over a still picture; without it the picture
    // slides under a still mask.
    beMasked = std::make_shared<pf::gpu::Sprite>();
    if (content->parent())
        Tool_SpriteUtils::onAddchild_ChangeParent(beMasked, content);
    else
        beMasked->addChild(content);
    content->setX(0);
    content->setY(0);
    maskCopy->setX(0);
    maskCopy->setY(0);
    maskByAlpha(*maskCopy);
    beMasked->setMask(maskCopy);
    _maskedDisplayObject = maskCopy;
    _width = content->width();
    progressBar = moveMask ? maskCopy : content;
    // A full width to the left, the moving part does not overlap the resting one, so nothing
    // shows. At width 200 and ratio 0.25 it stands at -150 and 50 units overlap.
    progressBar->setX(-_width);
    _type = kMask;
    setRatio(0);
}

void ProgressBar::initMaskImage(const pf::Value& image) {
    auto o = image.asHost<pf::gpu::DisplayObject>();
    auto copy = o ? copyOf(o) : nullptr;
    if (!copy) {
        Config::Log("ProgressBar:initMaskNoBar参数错误");
        return;
    }
    maskSetUp(o, copy, true);
}

void ProgressBar::initMaskSprite(const pf::Value& sprite) {
    auto o = sprite.asHost<pf::gpu::Sprite>();
    auto bar = o ? barChild(o) : nullptr;
    auto copy = bar ? copyOf(bar) : nullptr;
    if (!copy) {
        Config::Log("ProgressBar:initMaskHasBar参数错误");
        return;
    }
    maskSetUp(bar, copy, false);
}

void ProgressBar::initMc(const pf::Value& sprite) {
    auto o = sprite.asHost<pf::gpu::DisplayObject>();
    if (auto clip = std::dynamic_pointer_cast<SwfMovieClip>(o)) {
        progressBar = clip;
        // A clip passed directly counts all its frames: with 10 frames, ratio 0.5 gives frame 5,
        // and frame 9 is reached from 0.9 on. A child clip counts one less, so its frame 9 appears
        // only at ratio 1.
        totalFrame = clip->totalFrames();
    } else if (auto child = std::dynamic_pointer_cast<SwfMovieClip>(o ? barChild(o) : nullptr)) {
        progressBar = child;
        totalFrame = child->totalFrames() - 1;
    } else {
        Config::Log("ProgressBar:initMc参数错误");
        return;
    }
    _type = kFrames;
    setRatio(0);
}

void ProgressBar::setRatio(double r) {
    if (isDestroy) return;
    // NaN has to be caught first, because its comparisons are all false and clamp would let it
    // through.
    if (std::isnan(r)) r = 0;
    _ratio = std::clamp(r, 0.0, 1.0);
    if (!progressBar) return;
    if (_type == kScaleWide) {
        progressBar->setWidth(_width * _ratio);
    } else if (_type == kScaleTall) {
        progressBar->setHeight(_width * _ratio);
        // Moves the top down by what the height lacks, so the lower edge stays put: with height
        // 100 and y0 20, ratio 0.25 gives height 25 at y 95, ending at 120 as when full.
        progressBar->setY(y0 + _width * (1 - _ratio));
    } else if (_type == kRadial) {
        static_cast<pf::gpu::QuadSection&>(*progressBar).setRatio(_ratio);
    } else if (_type == kMask) {
        // Moving the content redraws the container.
        progressBar->setX(-_width + _ratio * _width);
    } else if (_type == kFrames) {
        const int frame = static_cast<int>(_ratio * totalFrame);
        auto& clip = static_cast<SwfMovieClip&>(*progressBar);
        // For a direct clip, ratio 1 yields a frame number equal to the frame count, one past the
        // last index, hence the limit.
        clip.gotoAndStop(pf::Value(std::min(frame, clip.totalFrames() - 1)));
    }
}

void ProgressBar::setVisible(bool v) {
    Sprite::setVisible(v);
    if (progressBar) progressBar->setVisible(v);
}

void ProgressBar::destroyF() {
    if (isDestroy) return;
    // Set before any teardown, so a repeated call returns at once and setRatio leaves the pictures
    // alone.
    isDestroy = true;
    // Leaving the parent may drop the last outside reference; this one keeps the bar alive until
    // the method ends.
    auto keep = sharedFromThis();
    removeChildren(0, -1, true);
    removeFromParent();
    if (progressBar) Tool_ObjUtils::destroyDisplayObj(pf::Value(progressBar));
    progressBar.reset();
    if (beMasked) {
        // The container lets go of the mask before it is destroyed, as the mask copy is released
        // separately below.
        beMasked->setMask(nullptr);
        Tool_ObjUtils::destroyDisplayObj(pf::Value(beMasked));
    }
    beMasked.reset();
    if (_maskedDisplayObject) Tool_ObjUtils::destroyF_One(pf::Value(_maskedDisplayObject));
    _maskedDisplayObject.reset();
    dispose();
}

bool ProgressBar::hasProperty(std::string_view name) const {
    return name == "ratio" || name == "_type" || name == "progressBar" || Sprite::hasProperty(name);
}

pf::Value ProgressBar::getProperty(std::string_view name) const {
    if (name == "ratio") return pf::Value(_ratio);
    if (name == "_type") return pf::Value(_type);
    if (name == "progressBar") return progressBar ? pf::Value(progressBar) : pf::Value::null();
    return Sprite::getProperty(name);
}

bool ProgressBar::setProperty(std::string_view name, const pf::Value& value) {
    if (name == "ratio") setRatio(value.toNumber());
    else if (name == "visible") setVisible(value.toBoolean());
    else return Sprite::setProperty(name, value);
    return true;
}

pf::Value ProgressBar::callMethod(std::string_view name, std::span<const pf::Value> args) {
    const pf::Value a = args.empty() ? pf::Value() : args[0];
    if (name == "initScaling") initScaling(a);
    else if (name == "initQuadSection") initQuadSection(a);
    else if (name == "initMaskImage") initMaskImage(a);
    else if (name == "initMaskSprite") initMaskSprite(a);
    else if (name == "initMc") initMc(a);
    else if (name == "destroyF") destroyF();
    else return Sprite::callMethod(name, args);
    return pf::Value();
}
