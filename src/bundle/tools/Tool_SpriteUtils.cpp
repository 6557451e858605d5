// Tool_SpriteUtils: wrappers in place, deep copies, bounds, fitting, sorting,
// drawing to bitmaps and movie modules by name.
#include "bundle/tools/Tool_SpriteUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "bundle/layers/LayerGpuManager.h"
#include "bundle/source/MySourceManager.h"
#include "bundle/source/MySourceManager_App.h"
#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/swf/SwfScale9Image.h"
#include "bundle/swf/SwfSprite.h"
#include "bundle/tools/SpriteControlHooks.h"
#include "bundle/tools/Tool_ImgUtils.h"
#include "bundle/tools/Tool_Textfield.h"
#include "core/Config.h"
#include "core/tools/ClassValue.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/Painter.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/RenderContext.h"
#include "platform/gpu/RenderTexture.h"
#include "platform/gpu/TextField.h"
#include "platform/classic/LoadedModule.h"
#include "platform/dyn/Dictionary.h"
#include "platform/dyn/Object.h"
#include "platform/classic/ModuleFiles.h"
#include "platform/classic/ModuleLoader.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Matrix.h"
#include "platform/gpu/Sprite.h"
#include "platform/io/Files.h"

// Helpers for the GPU display tree: they wrap, copy, fit, recolour, replace, draw and sort display
// objects, build controls for named children and load movie modules by name. They keep no state of
// their own and reach the layer, bundle, painter and control hooks through shared pointers that
// they test for null before use. Missing input mostly ends a call early, with null or an empty
// result. Several loops walk a copied child list or names gathered beforehand, because the work
// inside them can change the live list. Drawing goes through one region helper, and both movie
// loaders end in the overload with explicit folders.
void Tool_SpriteUtils::onAddchild_ChangeParent(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr,
                                               const std::shared_ptr<pf::gpu::DisplayObject>& child) {
    if (!spr || !child) return;
    // The position has to be read before the child is reset to (0, 0) further down. With a child
    // at (30, 40), the wrapper ends at (30, 40) and the child at the wrapper's origin, so nothing
    // moves on screen.
    spr->setX(child->x());
    spr->setY(child->y());
    // The index is read while the child still sits in its old parent; once it has moved into the
    // wrapper there would be no index to ask for. A child without a parent is still wrapped, but
    // the wrapper is then attached nowhere.
    if (auto* parent = child->parent()) parent->addChildAt(spr, parent->getChildIndex(child.get()));
    spr->addChild(child);
    child->setX(0);
    child->setY(0);
    spr->setName(child->name());
}

// Works down the tree by calling itself for each sprite child. Anything that is not a sprite gives
// null, which is why images take their own branch below and why other kinds of children do not
// appear in the copy.
std::shared_ptr<pf::gpu::Sprite> Tool_SpriteUtils::cloneSprite(const std::shared_ptr<pf::gpu::DisplayObject>& target) {
    auto* source = dynamic_cast<pf::gpu::Sprite*>(target.get());
    if (!source) return nullptr;
    std::shared_ptr<pf::gpu::Sprite> copy;
    if (auto* bundleSprite = dynamic_cast<SwfSprite*>(source)) {
        auto made = std::make_shared<SwfSprite>();
        made->classLink = bundleSprite->classLink;
        made->swfName = bundleSprite->swfName;
        copy = made;
    } else {
        copy = std::make_shared<pf::gpu::Sprite>();
    }
    // A copy of the list: copying never changes the source, but images are
    // shared pointers we only read.
    const auto children = source->children();
    for (const auto& child : children) {
        if (dynamic_cast<pf::gpu::Sprite*>(child.get())) {
            if (auto inner = cloneSprite(child)) copy->addChild(inner);
        } else if (auto* image = dynamic_cast<pf::gpu::Image*>(child.get())) {
            if (auto img = Tool_ImgUtils::cloneImage(*image)) copy->addChild(img);
        }
    }
    // Matrix first, then pivot, then position: the last two writes make sure the copy ends with
    // the source's own x and y, whatever the earlier setters left there.
    copy->setTransformationMatrix(source->transformationMatrix());
    copy->setPivotX(source->pivotX());
    copy->setPivotY(source->pivotY());
    copy->setX(source->x());
    copy->setY(source->y());
    return copy;
}

pf::gpu::Rectangle Tool_SpriteUtils::getBounds(const pf::gpu::DisplayObject& tar, const pf::gpu::DisplayObject* parent) {
    return tar.getBounds(parent ? parent : &tar);
}

void Tool_SpriteUtils::onScalAndFitToRec(pf::gpu::DisplayObject& spr, const pf::gpu::Rectangle& rec,
                                         std::string_view typeX, std::string_view typeY) {
    // All sizes are cut to whole numbers before the ratios are formed, so a fraction of a pixel
    // does not trigger shrinking: bounds 100.6 wide still fit a rectangle 100 wide at full size.
    const double rx = std::trunc(rec.x), ry = std::trunc(rec.y);
    const double rw = std::trunc(rec.width), rh = std::trunc(rec.height);
    // Measured in the sprite's own space, so its current scale is not part of these numbers and s
    // can be set as an absolute scale.
    const pf::gpu::Rectangle b = spr.getBounds(&spr);
    const double bw = std::trunc(b.width), bh = std::trunc(b.height);
    // An empty sprite needs no shrinking along that axis.
    const double ratioX = bw > 0 ? rw / bw : std::numeric_limits<double>::infinity();
    const double ratioY = bh > 0 ? rh / bh : std::numeric_limits<double>::infinity();
    double s = 1;
    if (ratioX < 1 || ratioY < 1) {
        // An empty axis has an infinite ratio and so loses to the other one in min. Bounds 200×50
        // in a 100×50 rectangle give the ratios 0.5 and 1, so s is 0.5 for both axes and the
        // proportions hold.
        s = std::min(ratioX, ratioY);
        spr.setScale(s);
    }
    // The term b.x * s makes up for bounds that do not begin at the origin. With rx 0, rw 100, bw
    // 200, b.x -10 and s 0.5, x becomes 0 + (100 - 100) / 2 + 5 = 5, and the visible left edge
    // lands at 5 - 5 = 0. The "左" case leaves the term out, since it places the origin and not the
    // edge.
    if (typeX == "中") spr.setX(rx + (rw - bw * s) / 2 - b.x * s);
    else if (typeX == "左") spr.setX(rx);
    else spr.setX(rx + rw - bw * s - b.x * s);
    if (typeY == "中") spr.setY(ry + (rh - bh * s) / 2 - b.y * s);
    else if (typeY == "上") spr.setY(ry);
    else spr.setY(ry + rh - bh * s - b.y * s);
}

void Tool_SpriteUtils::removeChildren(pf::gpu::DisplayObjectContainer& spr, int index, int end, bool dispose) {
    index = std::max(0, index);
    int count = end > index ? end - index : spr.numChildren() - index;
    // The second condition ends the loop when the container runs out first, be it because end lies
    // past the last child or because destroying one child took others along.
    while (count-- > 0 && index < spr.numChildren()) {
        // The index stays the same on each turn, because the later children move down after a
        // removal. With five children, index 1 and end 3, position 1 is emptied twice, which takes
        // out the original children 1 and 2. The local pointer keeps the child alive until it has
        // been handed to the destroy helper.
        auto child = spr.getChildAt(index);
        spr.removeChild(child.get());
        if (dispose) Tool_ObjUtils::destroyDisplayObj(pf::Value(child));
    }
}

namespace {

using pf::gpu::DisplayObject;
using pf::gpu::DisplayObjectContainer;

// The class link of a bundle object; empty for anything else.
std::string linkOf(const DisplayObject* object) {
    if (auto* s = dynamic_cast<const SwfSprite*>(object)) return s->classLink;
    if (auto* i = dynamic_cast<const SwfImage*>(object)) return i->classLink;
    if (auto* n = dynamic_cast<const SwfScale9Image*>(object)) return n->classLink;
    return {};
}

// A container other than a text field (whose glyphs are its children).
bool isSpriteLike(const DisplayObject* object) {
    // Text fields are containers too, so a plain container test would send callers into their
    // glyphs.
    return dynamic_cast<const DisplayObjectContainer*>(object) && !dynamic_cast<const pf::gpu::TextField*>(object);
}

// Byte length of the UTF-8 character that starts `text`.
std::size_t firstCharLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto c = static_cast<unsigned char>(text[0]);
    // The lead byte tells the length: "透" begins with 0xE9, which gives 3. Stray continuation
    // bytes fall through to 1.
    const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // A character cut off at the end of the text must not give a length past it, since the caller
    // uses the result as a position in the string.
    return std::min(len, text.size());
}

// The names a dictionary or object holds as keys, in its order.
std::vector<std::string> keyNames(const pf::Value& dic) {
    std::vector<std::string> names;
    if (auto object = dic.asObject())
        for (const auto& [key, value] : *object) names.push_back(key);
    else if (auto dictionary = dic.asDictionary())
        for (const auto& entry : *dictionary) names.push_back(entry.first.toString());
    // The names are copies, so a caller may change the dictionary while it walks them. A value
    // that is neither object nor dictionary gives an empty list.
    return names;
}

// Read-back pixels come premultiplied; bitmaps keep straight alpha.
void unpremultiply(pf::gpu::BitmapData& bitmap) {
    auto& px = bitmap.pixels();
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        const unsigned a = px[i + 3];
        // Alpha 0 would divide by zero and has no colour left to recover; at 255 the straight and
        // premultiplied values are equal.
        if (a == 0 || a == 255) continue;
        // A stored 64 at alpha 128 becomes 64 * 255 / 128 = 127. The cap is for a channel above
        // its alpha: 130 at alpha 128 would give 258, which would wrap in a byte.
        for (std::size_t c = 0; c < 3; ++c) px[i + c] = static_cast<std::uint8_t>(std::min(255u, px[i + c] * 255u / a));
    }
}

}  // namespace

void Tool_SpriteUtils::onReplaceChild(SwfMovieClip* mc, const std::string& class0, const ChildFactory& FnewTar) {
    if (!mc) return;
    const auto found = mc->_displayObjects.find(class0);
    if (found == mc->_displayObjects.end()) return;
    // The factory may dispose the clip or touch its cache: keep the clip and
    // look the list up again for every slot.
    const std::shared_ptr<DisplayObject> keep = mc->sharedFromThis();
    // The count is taken once, so objects the factory adds to this list are not themselves
    // replaced.
    const std::size_t count = found->second.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<DisplayObject> made = FnewTar ? FnewTar() : nullptr;
        auto& list = mc->_displayObjects[class0];
        // The lookup above creates an empty list if the factory dropped this key, and this test
        // then ends the loop; it also covers a list that has become shorter.
        if (i >= list.size()) break;
        // The new object enters the slot before the old one is disposed, so the cache does not
        // hold a disposed object when the removal runs.
        std::shared_ptr<DisplayObject> old = std::exchange(list[i], std::move(made));
        if (old) old->removeFromParent(true);
    }
    // Changing the cache alone does not alter what is on stage. Setting the same frame once more
    // places the new objects, which makes sense only if the factory has left the clip undisposed.
    if (!mc->isDisposed()) mc->setCurrentFrame(mc->currentFrame());
}

pf::Value Tool_SpriteUtils::getORISprite(std::span<const pf::Value> args) {
    if (args.empty()) return pf::Value::null();
    const pf::Value& first = args[0];
    pf::Value cls;
    if (first.asHost<ClassValue>()) {
        cls = first;
    } else if (first.isString()) {
        // Only a full name: a short one would walk every package of the program.
        if (first.toString().find_first_of(".:") == std::string::npos) return pf::Value::null();
        cls = Tool_Function::getDefinationByName(first);
    }
    auto classValue = cls.asHost<ClassValue>();
    // Checked again here because a looked-up name may yield something other than a class, and cls
    // is still empty when the argument was neither class nor string.
    if (!classValue) return pf::Value::null();
    try {
        return classValue->construct({});
    } catch (const std::exception& e) {
        Config::Log("生成ORISprite：" + first.toString() + "报错:" + e.what());
        return pf::Value::null();
    }
}

void Tool_SpriteUtils::changeColor(DisplayObject* tar, std::uint32_t color) {
    if (!tar) return;
    // The order of these tests matters. A text field and a frame clip are containers as well, so
    // both must be caught before the general container case at the end.
    if (auto* image = dynamic_cast<pf::gpu::Image*>(tar)) {
        image->setColor(color);
        return;
    }
    if (auto* field = dynamic_cast<pf::gpu::TextField*>(tar)) {
        Tool_Textfield::changeTextColor(field, color);
        return;
    }
    if (auto* clip = dynamic_cast<SwfMovieClip*>(tar)) {
        // Holds the clip for the whole walk, since switching frames may lead to code that lets go
        // of it.
        const std::shared_ptr<DisplayObject> keep = clip->sharedFromThis();
        const int shown = clip->currentFrame();
        for (int f = 0; f < clip->totalFrames() && !clip->isDisposed(); ++f) {
            // A clip has only the children of its current frame in its list, so each frame has to
            // be shown in turn to reach them all. The list is copied afterwards because
            // recolouring must not depend on it staying unchanged.
            clip->setCurrentFrame(f);
            const auto children = clip->children();
            for (const auto& child : children) changeColor(child.get(), color);
        }
        // Puts back the frame that was shown before the walk. An empty or disposed clip has none
        // to return to.
        if (clip->totalFrames() > 0 && !clip->isDisposed()) clip->setCurrentFrame(shown);
        return;
    }
    if (auto* box = dynamic_cast<DisplayObjectContainer*>(tar)) {
        const auto children = box->children();
        // Text fields directly inside a plain container fail both tests and keep their colour,
        // whereas those in a clip's frames are recoloured above.
        for (const auto& child : children)
            if (dynamic_cast<pf::gpu::Image*>(child.get()) || isSpriteLike(child.get()))
                changeColor(child.get(), color);
    }
}

pf::Value Tool_SpriteUtils::getMetaData_FromSPR(const DisplayObject* spr) {
    auto* sprite = dynamic_cast<const SwfSprite*>(spr);
    // The length test comes before the first entry is read, so an empty list gives undefined as
    // well.
    if (!sprite || !sprite->spriteData.isArray() || sprite->spriteData.length() == 0) return {};
    // Placement records are objects too, told apart by their "url": only a
    // first entry without one is metadata (the reader's own rule).
    pf::Value first = sprite->spriteData.at(0);
    if (first.isArray() || (first.isObject() && first.has("url"))) return {};
    return first;
}

void Tool_SpriteUtils::onCreatAllChild(const DisplayObjectContainer* spr, const pf::Value& dic, const pf::Value& arr) {
    if (!spr || dic.isNullish()) return;
    auto wanted = [&arr](std::string_view kind) {
        // Without an array all four kinds are wanted; with one, only its string entries count, so
        // an empty array stores nothing.
        if (!arr.isArray()) return kind == "tx" || kind == "img" || kind == "spr" || kind == "mc";
        for (std::size_t i = 0; i < arr.length(); ++i)
            if (arr.at(i).isString() && arr.at(i).toString() == kind) return true;
        return false;
    };
    const auto children = spr->children();
    for (const auto& child : children) {
        const std::string& name = child->name();
        if (name.empty()) continue;
        // The name is tested before the link, and the branch always continues. A bundle image
        // named "tx1" is therefore filed as "tx1" or not at all, but not under its link's kind.
        if (name.rfind("tx", 0) == 0) {
            if (wanted("tx")) dic.set(std::string_view(name), pf::Value(child));
            continue;
        }
        const std::string link = linkOf(child.get());
        // The link "img_star" gives "img", and a child named "hero" is then stored as "img_hero".
        // A link without "_" is taken whole. Two children with the same key leave the later one in
        // dic.
        const std::string kind = link.substr(0, link.find('_'));
        if ((kind == "img" || kind == "spr" || kind == "mc") && wanted(kind))
            dic.set(std::string_view(kind + "_" + name), pf::Value(child));
    }
}

void Tool_SpriteUtils::onFitByMiddlePoint(DisplayObject& spr, const pf::Value& arrXY) {
    if (!arrXY.isArray() || arrXY.length() < 2) return;
    const pf::gpu::Rectangle b = spr.getBounds(&spr);
    // Bounds are in the sprite's own units, so their middle is scaled before it is subtracted.
    // With b.x -20, width 100, scale 2 and a wanted x of 300, the result is 300 - 30 * 2 = 240,
    // and the middle shows at 240 + 60 = 300.
    spr.setX(arrXY.at(0).toNumber() - (b.x + b.width / 2) * spr.scaleX());
    spr.setY(arrXY.at(1).toNumber() - (b.y + b.height / 2) * spr.scaleY());
}

void Tool_SpriteUtils::onFitByBottom(DisplayObject& spr, const pf::Value& arrXY) {
    if (!arrXY.isArray() || arrXY.length() < 2) return;
    const pf::gpu::Rectangle b = spr.getBounds(&spr);
    spr.setX(arrXY.at(0).toNumber() - (b.x + b.width / 2) * spr.scaleX());
    // Same method as for the middle point, but with the lower edge: a bottom of 40 at scale 2 and
    // a wanted y of 500 give 420.
    spr.setY(arrXY.at(1).toNumber() - b.bottom() * spr.scaleY());
}

void Tool_SpriteUtils::onFitByTop(DisplayObject& spr, const pf::gpu::Rectangle& tar, bool needScale) {
    const pf::gpu::Rectangle b = spr.getBounds(&spr);
    const double sx = spr.scaleX(), sy = spr.scaleY();
    spr.setX(std::trunc(tar.x) + (tar.width - b.width * sx) / 2 - b.x * sx);
    spr.setY(std::trunc(tar.y) - b.y * sy);
    // Taking the larger ratio covers the rectangle instead of fitting inside it: bounds 200×200
    // against 100×50 give 0.5 and 0.25, so the scale is 0.5 and the height of 100 runs past the
    // 50. The comparison uses unscaled bounds, and the zero tests protect the divisions.
    if (needScale && (b.width > tar.width || b.height > tar.height) && b.width > 0 && b.height > 0)
        spr.setScale(std::max(tar.width / b.width, tar.height / b.height));
}

namespace {

// The object drawn in its own space into a transparent w × h bitmap, with
// its point (x, y) at pixel ((x - left) · scale, (y - top) · scale).
std::shared_ptr<pf::gpu::BitmapData> drawRegion(DisplayObject& displayObject, double left, double top, double width,
                                                double height, double scale) {
    if (!(width >= 1 && height >= 1)) return nullptr;  // also NaN
    pf::gpu::Painter* painter = pf::gpu::Painter::current();
    if (!painter) return nullptr;
    // A texture of exactly the region: nothing of a large object is cut off
    // by the stage, but it must fit the GPU's largest texture.
    const int limit = painter->context().maxTextureSize();
    // Tested before the casts below, so that the sizes are known to fit an int.
    if (width > limit || height > limit) return nullptr;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    pf::gpu::RenderTexture target(w, h, false, 1.0);
    if (!target.isValid()) return nullptr;
    std::shared_ptr<pf::gpu::BitmapData> bitmap;
    target.drawBundled([&] {
        // The shift is in pixels, so left and top are multiplied by the scale too. With left -10
        // and scale 2, the object's x = -10 lands on pixel 0 and x = 0 on pixel 20.
        target.draw(displayObject, pf::gpu::Matrix{scale, 0, 0, scale, -left * scale, -top * scale});
        // Queued drawing must be sent out before the pixels are read, or the bitmap would miss it.
        // Both steps stay inside the callback, where the texture is the drawing target.
        painter->finishBatch();
        bitmap = painter->context().readPixels(0, 0, w, h);
    });
    target.dispose();
    if (!bitmap) return nullptr;
    unpremultiply(*bitmap);
    return bitmap;
}

}  // namespace

std::shared_ptr<pf::gpu::BitmapData> Tool_SpriteUtils::onDrawToBitmapData(DisplayObject& displayObject) {
    const pf::gpu::Rectangle b = displayObject.getBounds(&displayObject);
    // Fractions of the size are dropped in the helper, so bounds 10.7 wide give a bitmap of 10
    // pixels.
    return drawRegion(displayObject, b.x, b.y, b.width, b.height, 1.0);
}

std::shared_ptr<pf::gpu::BitmapData> Tool_SpriteUtils::onDrawFromOrigin(DisplayObject& displayObject, double scale) {
    // Written as a negated comparison so that NaN is turned away together with zero and negative
    // scales.
    if (!(scale > 0)) return nullptr;
    const pf::gpu::Rectangle b = displayObject.getBounds(&displayObject);
    // The helper takes the size in pixels but the corner in the object's units, hence the scaling
    // here. A right edge of 10.3 at scale 2 gives 20.6, rounded up to 21 so that the last partial
    // pixel is kept. Parts left of or above the origin are not drawn.
    return drawRegion(displayObject, 0, 0, std::ceil(b.right() * scale), std::ceil(b.bottom() * scale), scale);
}

void Tool_SpriteUtils::addRecMask(DisplayObject& spr, const std::optional<pf::gpu::Rectangle>& rec) {
    if (std::shared_ptr<DisplayObject> old = spr.mask()) {
        // The mask is detached before it is disposed, so the sprite does not hold a disposed mask
        // in between.
        spr.setMask(nullptr);
        old->dispose();
    }
    if (!rec) return;
    // Negative sizes are raised to 0 before the quad is made.
    auto shape = std::make_shared<pf::gpu::Quad>(std::max(0.0, rec->width), std::max(0.0, rec->height), 0xFFFFFF);
    shape->setX(rec->x);
    shape->setY(rec->y);
    spr.setMask(shape);
}

Tool_SpriteUtils::Placement Tool_SpriteUtils::getNewPosition_inOtherSpr(const DisplayObject& spr,
                                                                         const DisplayObject& tar) {
    // Without a layer manager both pointers are null, no parent matches them, and the walk below
    // goes on to the root.
    const DisplayObject* view = LayerGpuManager::instance ? LayerGpuManager::instance->LayerView.get() : nullptr;
    const DisplayObject* top = LayerGpuManager::instance ? LayerGpuManager::instance->LayerTop.get() : nullptr;
    auto carry = [view, top](const DisplayObject& object) {
        Placement p{object.x(), object.y(), object.scaleX(), object.scaleY()};
        for (const DisplayObjectContainer* parent = object.parent(); parent; parent = parent->parent()) {
            // Each step turns a position in the parent into one in the grandparent. An object at x
            // 10 in a parent at x 100 with scale 2 comes to 100 + 10 * 2 = 120, with its own scale
            // doubled.
            p.x = parent->x() + p.x * parent->scaleX();
            p.y = parent->y() + p.y * parent->scaleY();
            p.sx *= parent->scaleX();
            p.sy *= parent->scaleY();
            // The stop comes after the layer's own position and scale have been counted, so two
            // objects under the same layer are measured in the same space.
            if (parent == view || parent == top) break;
        }
        return p;
    };
    const Placement a = carry(spr), t = carry(tar);
    // A target squashed to nothing on an axis counts as unscaled there.
    const double tsx = t.sx != 0 ? t.sx : 1, tsy = t.sy != 0 ? t.sy : 1;
    // Undoes the target's carried transform. With a.x 120, t.x 20 and a target scale of 2, the new
    // x is 50, and 20 + 50 * 2 leads back to 120. A carried scale of 2 becomes 1.
    return Placement{(a.x - t.x) / tsx, (a.y - t.y) / tsy, a.sx / tsx, a.sy / tsy};
}

void Tool_SpriteUtils::onAutoReplaceChildFromDefaultSwf(DisplayObjectContainer* sprView, const pf::Value& dic,
                                                        const pf::Value& swfDefault) {
    if (!sprView || dic.isNullish() || swfDefault.isNullish() || sprView->numChildren() != 1) return;
    auto* only = dynamic_cast<SwfImage*>(sprView->getChildAt(0).get());
    if (!only) return;
    const std::string& link = only->classLink;
    // Compares just the bytes that follow the first character. The position cannot exceed the
    // link's length, so compare does not throw for an empty or very short link.
    if (link.compare(firstCharLength(link), std::string_view("透明").size(), "透明") == 0) return;
    if (!MySourceManager::instance) return;
    for (const std::string& name : keyNames(dic)) {
        std::shared_ptr<DisplayObject> old = sprView->getChildByName(name);
        if (!old) continue;
        std::shared_ptr<DisplayObject> made =
            MySourceManager::instance->getObjFromSwf(swfDefault, dic.get(std::string_view(name)));
        // When the bundle has no such object, the old child stays where it is.
        if (!made) continue;
        made->setName(old->name());
        made->setX(old->x());
        made->setY(old->y());
        made->setScaleX(old->scaleX());
        made->setScaleY(old->scaleY());
        // The new object goes in at the old one's index and pushes it up by one; removing the old
        // child next leaves the new one in exactly that place. The old child must still be in its
        // parent for the index to be found.
        if (DisplayObjectContainer* parent = old->parent()) parent->addChildAt(made, parent->getChildIndex(old.get()));
        old->removeFromParent();
        Tool_ObjUtils::destroyDisplayObj(pf::Value(old));
    }
}

std::optional<std::string> Tool_SpriteUtils::getChildrenList(const DisplayObject* spr) {
    if (!spr) return std::nullopt;
    std::string out(spr->className());
    out += "{";
    // An object that is not a container, or is a text field, keeps a null box and ends up as its
    // class name with empty braces.
    if (auto* box = isSpriteLike(spr) ? dynamic_cast<const DisplayObjectContainer*>(spr) : nullptr) {
        bool firstChild = true;
        for (const auto& child : box->children()) {
            if (!firstChild) out += ",";
            firstChild = false;
            // The result can be used without a test, because only a null object gives an empty one
            // and isSpriteLike is false for null.
            if (isSpriteLike(child.get())) out += *getChildrenList(child.get());
            else if (!child->name().empty()) out += child->name();
            else if (auto* image = dynamic_cast<const SwfImage*>(child.get())) out += image->classLink;
            else out += child->toString();
        }
    }
    out += "}";
    return out;
}

void Tool_SpriteUtils::sortChildren(DisplayObjectContainer& tar, const ChildOrder& fun) {
    if (!fun) return;
    // Shared pointers keep the children alive even if the comparison function removes some of them
    // from the container.
    std::vector<std::shared_ptr<DisplayObject>> order(tar.children().begin(), tar.children().end());
    // A stable insertion sort that stays in bounds whatever the comparison
    // answers (a caller's order need not be consistent).
    for (std::size_t i = 1; i < order.size(); ++i) {
        std::shared_ptr<DisplayObject> item = order[i];
        std::size_t j = i;
        // Only a negative answer moves an item forward. Zero and NaN both stop the search, so such
        // items keep their order in the list.
        while (j > 0 && fun(*item, *order[j - 1]) < 0) {
            order[j] = order[j - 1];
            --j;
        }
        order[j] = item;
    }
    // The first in sorted order goes on top; children only change places.
    const int n = static_cast<int>(order.size());
    // Places are filled from the bottom up. For the sorted order A, B, C, C goes to index 0, B to
    // 1 and A to 2, and no later move disturbs a place already filled.
    for (int i = 0; i < n; ++i)
        if (order[static_cast<std::size_t>(n - 1 - i)]->parent() == &tar)
            tar.setChildIndex(order[static_cast<std::size_t>(n - 1 - i)].get(), std::min(i, tar.numChildren() - 1));
}

void Tool_SpriteUtils::sortChildren_byY(DisplayObjectContainer& tar, const SortIndex& sortIndex) {
    auto indexOf = [&sortIndex](const DisplayObject& child) {
        return sortIndex ? sortIndex(child) : std::numeric_limits<double>::quiet_NaN();
    };
    sortChildren(tar, [&indexOf](const DisplayObject& a, const DisplayObject& b) -> double {
        // A negative answer means sorted first, and sortChildren puts the first on top, so the
        // child at y 300 ends in front of the one at y 200.
        if (a.y() != b.y()) return a.y() > b.y() ? -1 : 1;
        const double ia = indexOf(a), ib = indexOf(b);
        const bool ha = !std::isnan(ia), hb = !std::isnan(ib);
        if (ha != hb) return ha ? -1 : 1;
        if (ha && ia != ib) return ia > ib ? -1 : 1;
        if (a.x() != b.x()) return a.x() < b.x() ? -1 : 1;
        return 0;
    });
}

void Tool_SpriteUtils::getOrgSwfAsMc(const std::string& swfname, const MovieCallback& fun) {
    getOrgSwfAsMc(pf::io::Files::instance(), swfname, MySourceManager_App::programDirStr, fun);
}

void Tool_SpriteUtils::getOrgSwfAsMc(const pf::io::Files& files, const std::string& swfname,
                                     const std::string& programDir, const MovieCallback& fun, bool fromStorage) {
    // The ending is looked for anywhere in the name, so a name that has ".swf" in its middle is
    // left as it is.
    const std::string name = swfname.find(".swf") == std::string::npos ? swfname + ".swf" : swfname;
    // "hero" with the folder "game" becomes "assets/game/hero.swf". The stored copy is looked up
    // by the bare name, without the folder.
    const std::string packaged = programDir.empty() ? "assets/" + name : "assets/" + programDir + "/" + name;
    // A copy in app storage stands for the packaged one, but only once its
    // signature checks; a stored copy that fails never falls back silently
    // to running unchecked bytes, it fails the load.
    pf::classic::ModuleResult<pf::classic::ModuleImage> image = [&]() -> pf::classic::ModuleResult<pf::classic::ModuleImage> {
        if (fromStorage && files.exists(pf::io::Root::Storage, name)) return pf::classic::ModuleFiles::readStored(files, name);
        if (files.exists(pf::io::Root::Application, packaged))
            return pf::classic::ModuleFiles::readPackaged(files, packaged);
        return pf::classic::ModuleError{pf::classic::ModuleError::Code::NotFound, "no such file"};
    }();
    // A missing file has its own log line and returns here, so that the callback at the end does
    // not run a second time. Other read errors go on to the shared failure path.
    if (!image.ok() && image.error().code == pf::classic::ModuleError::Code::NotFound) {
        Config::Log("找不到swf，强制关闭！");
        if (fun) fun(nullptr);
        return;
    }
    std::shared_ptr<pf::classic::LoadedModule> movie;
    std::string failure;
    if (image.ok()) {
        auto loaded = pf::classic::ModuleLoader().load(image.value());
        if (loaded.ok()) movie = loaded.value();
        else failure = loaded.error().message;
    } else {
        failure = image.error().message;
    }
    if (!movie) Config::Log("加载swf动画[" + name + "]失败！" + failure);
    // Runs for success and failure alike; movie is null if reading or loading failed.
    if (fun) fun(movie);
}

// ----- controls over named children -----
// The name rules stay here; the controls come from the UI layer's factories.

namespace {
namespace named_child {

std::vector<std::string> nameParts(const std::string& name) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = name.find('_', from)) != std::string::npos; from = at + 1)
        parts.push_back(name.substr(from, at - from));
    // The remainder is added even when it is empty, so the list has at least one entry and
    // parts[0] can be read for any name. "num_gold_" gives "num", "gold" and "".
    parts.push_back(name.substr(from));
    return parts;
}

// Cuts by length without comparing, so callers must first have checked that the part begins with
// the word.
std::string rest(const std::string& part, std::string_view word) { return part.substr(word.size()); }

// "颜色" + hex digits, "0x" put in front when missing, read as parseInt does:
// no digits read as NaN, which the number takes as 0.
pf::Value hexColour(const std::string& digits) {
    std::string text = digits.starts_with("0x") || digits.starts_with("0X") ? digits.substr(2) : digits;
    // Reading ends at the first character that is not a hex digit, and whatever follows it is
    // ignored.
    std::size_t n = 0;
    while (n < text.size() && std::isxdigit(static_cast<unsigned char>(text[n]))) ++n;
    if (n == 0) return pf::Value(std::numeric_limits<double>::quiet_NaN());
    double v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        // Digits come before letters in ASCII, so one comparison tells them apart. "1f" goes from
        // 1 to 1 * 16 + 15 = 31.
        v = v * 16 + (c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return pf::Value(v);
}

// The "颜色" and "对齐" parts of a list, from `first` on.
struct ColourAndAlign {
    // Both stay empty until a matching part is read, and applyTo leaves an unset one untouched on
    // the number. A repeated part replaces the earlier one.
    std::optional<pf::Value> colour;
    std::optional<std::string> align;
    void read(const std::string& part) {
        if (part.starts_with("颜色")) colour = hexColour(rest(part, "颜色"));
        else if (part.starts_with("对齐")) align = rest(part, "对齐");
    }
    void applyTo(pf::gpu::Sprite& number) const {
        if (!SpriteControlHooks::setImageNumValue) return;
        if (colour) SpriteControlHooks::setImageNumValue(number, "颜色", *colour);
        if (align) SpriteControlHooks::setImageNumValue(number, "对齐", pf::Value(*align));
    }
};

std::string classLinkOf(const pf::gpu::DisplayObject& object) {
    if (auto* sprite = dynamic_cast<const SwfSprite*>(&object)) return sprite->classLink;
    if (auto* image = dynamic_cast<const SwfImage*>(&object)) return image->classLink;
    return {};
}

}  // namespace named_child
}  // namespace

std::shared_ptr<pf::gpu::Sprite> Tool_SpriteUtils::getBtn(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr,
                                                          const std::string& url) {
    if (!spr || !SpriteControlHooks::makeButton) return nullptr;
    auto child = spr->getChildByName(url);
    if (!child) return nullptr;
    auto button = SpriteControlHooks::makeButton(child);
    if (button) button->setName(url);
    return button;
}

std::shared_ptr<pf::gpu::Sprite> Tool_SpriteUtils::onGetImageNum(
    const std::optional<std::string>& fName, const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr,
    const std::string& url, const std::optional<std::string>& swf) {
    if (!spr || !SpriteControlHooks::makeImageNum) return nullptr;
    auto child = spr->getChildByName(url);
    if (!child) return nullptr;
    // The link "img_big_swfSWF_Main_颜色FF0000" gives the font "big", the bundle "SWF_Main" and a
    // red colour. A child without a link yields a single empty part, so the font is then empty
    // unless fName is given.
    const std::vector<std::string> link = named_child::nameParts(named_child::classLinkOf(*child));
    std::string font = fName ? *fName : (link.size() > 1 ? link[1] : std::string());
    std::optional<std::string> bundle = swf;
    // A bundle passed in by the caller skips the loop, and the first match ends it.
    for (std::size_t i = 2; !bundle && i < link.size(); ++i) {
        if (!link[i].starts_with("swf")) continue;
        std::string name = named_child::rest(link[i], "swf");
        if (name == "SWF" && i + 1 < link.size()) name += "_" + link[i + 1];
        bundle = name;
    }
    if (!bundle)
        bundle = SpriteControlHooks::defaultNumberBundle ? SpriteControlHooks::defaultNumberBundle() : std::string();
    auto number = SpriteControlHooks::makeImageNum(font, *bundle);
    if (!number) return nullptr;
    if (SpriteControlHooks::setImageNumValue) SpriteControlHooks::setImageNumValue(*number, "父对象", pf::Value(child));
    named_child::ColourAndAlign options;
    for (std::size_t i = 2; i < link.size(); ++i) options.read(link[i]);
    options.applyTo(*number);
    return number;
}

Tool_SpriteUtils::NumberMap Tool_SpriteUtils::onGetAll_ImageNum(
    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr, const std::optional<std::string>& fName,
    const std::optional<std::string>& swf) {
    NumberMap numbers;
    if (!spr) return numbers;
    // Names first: making a number changes the child list.
    std::vector<std::string> names;
    for (const auto& child : spr->children())
        if (child->name().starts_with("num_")) names.push_back(child->name());
    for (const std::string& name : names) {
        const std::vector<std::string> parts = named_child::nameParts(name);
        // Starts afresh from the caller's values for each child, so settings in one name do not
        // carry over to the next.
        std::optional<std::string> font = fName, bundle = swf;
        named_child::ColourAndAlign options;
        for (std::size_t i = 2; i < parts.size(); ++i) {
            if (parts[i].starts_with("字体")) {
                font = named_child::rest(parts[i], "字体");
            } else if (parts[i].starts_with("swf")) {
                std::string joined;
                // "num_gold_字体big_swf_SWF_Main" gives the font "big" and the bundle "SWF_Main",
                // joined again because the split broke it up. Since reading stops here, colour and
                // alignment must stand before "swf" in the name.
                for (std::size_t j = i + 1; j < parts.size(); ++j) joined += (j > i + 1 ? "_" : "") + parts[j];
                bundle = joined;
                break;
            } else {
                options.read(parts[i]);
            }
        }
        auto number = onGetImageNum(font, spr, name, bundle);
        if (!number) continue;
        // onGetImageNum has already applied the options of the class link, so those in the child's
        // name are set last and win.
        options.applyTo(*number);
        // The key is made of the first two parts only; if two children share them, the map keeps
        // the later number.
        numbers[parts[0] + "_" + (parts.size() > 1 ? parts[1] : std::string())] = number;
    }
    return numbers;
}
