#pragma once
// Tool_SpriteUtils: the helpers screens and controls use on the GPU display
// tree: putting a wrapper where a child was, deep copies, bounds, and loading
// a movie module by name from app storage or the packaged files. Stateless.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/dyn/Value.h"
#include "platform/gpu/Rectangle.h"

class SwfMovieClip;

namespace pf::gpu {
class BitmapData;
class DisplayObject;
class DisplayObjectContainer;
class Sprite;
}  // namespace pf::gpu

namespace pf::classic {
class LoadedModule;
}

namespace pf::io {
class Files;
}

class Tool_SpriteUtils {
public:
    // The wrapper takes the child's position, its index in the child's parent
    // and its name; the child moves into the wrapper at (0, 0).
    static void onAddchild_ChangeParent(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr,
                                        const std::shared_ptr<pf::gpu::DisplayObject>& child);

    // A bundle sprite (a frame clip counts as one) copies into a bundle sprite
    // of the same link and bundle, any other sprite into a plain sprite;
    // sprite children are copied the same way, images by
    // Tool_ImgUtils::cloneImage, other children left out. Null for null.
    static std::shared_ptr<pf::gpu::Sprite> cloneSprite(const std::shared_ptr<pf::gpu::DisplayObject>& target);

    // `tar`'s bounds in `parent`'s space (its own space for null).
    static pf::gpu::Rectangle getBounds(const pf::gpu::DisplayObject& tar, const pf::gpu::DisplayObject* parent);

    // Fits `spr` into `rec` (position and size taken as whole numbers) without
    // ever enlarging it: "中" centres, "左"/"上" put its origin at the
    // rectangle's left/top, any other word aligns the right/bottom edge.
    static void onScalAndFitToRec(pf::gpu::DisplayObject& spr, const pf::gpu::Rectangle& rec,
                                  std::string_view typeX = "中", std::string_view typeY = "中");

    // Takes children out from `index` on: `end` - `index` of them, or all when
    // `end` is not above `index`; with `dispose` each goes through the destroy helper.
    static void removeChildren(pf::gpu::DisplayObjectContainer& spr, int index = 0, int end = -1,
                               bool dispose = false);

    // ----- replacing, finding and sorting children -----
    // Every cached object of `class0` in the clip's child cache is replaced in
    // place by a new one from `FnewTar` (by nothing when it is empty); the old
    // one leaves its parent and is disposed. The clip then places its current
    // frame again, keeping its range and whether it plays.
    using ChildFactory = std::function<std::shared_ptr<pf::gpu::DisplayObject>()>;
    static void onReplaceChild(SwfMovieClip* mc, const std::string& class0, const ChildFactory& FnewTar);

    // No argument: null; a class value: a new instance of it; the qualified
    // name of one of the program's classes: a new instance. A constructor
    // that fails gives null and a log line; anything else gives null.
    static pf::Value getORISprite(std::span<const pf::Value> args = {});

    // Images take `color` as tint, text fields as text colour; a frame clip
    // recolours the children of each of its frames and returns to the frame
    // it showed; another container recolours its image and sprite children.
    static void changeColor(pf::gpu::DisplayObject* tar, std::uint32_t color);

    // The first entry of a bundle sprite's `spriteData` when that entry is
    // neither an array nor a placement record (an object with a "url");
    // undefined otherwise. The object is the bundle's own, shared by every
    // instance of the sprite: read it, do not destroy it.
    static pf::Value getMetaData_FromSPR(const pf::gpu::DisplayObject* spr);

    // Stores the named children in `dic` by kind ("tx", "img", "spr", "mc",
    // or only the kinds listed in `arr`): a child named "tx..." under its own
    // name, a bundle object under its link's kind + "_" + its name.
    static void onCreatAllChild(const pf::gpu::DisplayObjectContainer* spr, const pf::Value& dic,
                                const pf::Value& arr = pf::Value::null());

    // `arrXY` is [x, y] in the parent's space. These place the sprite by its
    // own bounds (at its current scale).
    static void onFitByMiddlePoint(pf::gpu::DisplayObject& spr, const pf::Value& arrXY);
    static void onFitByBottom(pf::gpu::DisplayObject& spr, const pf::Value& arrXY);
    // Centres the bounds horizontally in `tar` with their top on its top;
    // with `needScale` a sprite larger than `tar` then takes the larger of
    // the two ratios as its scale, where it stands.
    static void onFitByTop(pf::gpu::DisplayObject& spr, const pf::gpu::Rectangle& tar, bool needScale = false);

    // A transparent bitmap of the size of the object's own bounds holding the
    // object drawn in its own coordinates. Null for empty bounds, for bounds
    // beyond the largest texture, or without a drawing context.
    static std::shared_ptr<pf::gpu::BitmapData> onDrawToBitmapData(pf::gpu::DisplayObject& displayObject);
    // The object drawn in its own space from its origin at `scale` pixels a
    // unit: its point (x, y) lands on pixel (x · scale, y · scale), and the
    // bitmap reaches the bounds' right and bottom edges. Null as above.
    static std::shared_ptr<pf::gpu::BitmapData> onDrawFromOrigin(pf::gpu::DisplayObject& displayObject, double scale);

    // Disposes and drops the current mask; with a rectangle, a filled
    // rectangle of the sprite's own space becomes the mask.
    static void addRecMask(pf::gpu::DisplayObject& spr, const std::optional<pf::gpu::Rectangle>& rec);

    // Where and at which scale `spr` would look the same as a child of
    // `tar`: positions and scales carried up to the GPU view or top layer
    // (rotation ignored).
    struct Placement {
        double x = 0, y = 0, sx = 1, sy = 1;
    };
    static Placement getNewPosition_inOtherSpr(const pf::gpu::DisplayObject& spr, const pf::gpu::DisplayObject& tar);

    // When `sprView` holds exactly one child, a bundle image whose link has no
    // "透明" from its second character on, each name of `dic` whose child
    // exists is replaced by the object `dic` names in the bundle
    // `swfDefault`, at the old child's name, place, scales and index.
    static void onAutoReplaceChildFromDefaultSwf(pf::gpu::DisplayObjectContainer* sprView, const pf::Value& dic,
                                                 const pf::Value& swfDefault);

    // "Sprite{name,img_star,Sprite{}}": containers as their own lists, other
    // children by name, unnamed bundle images by link, anything else by its
    // text form. Empty for no object.
    static std::optional<std::string> getChildrenList(const pf::gpu::DisplayObject* spr);

    // Orders the children by `fun` (negative: the first argument comes
    // first) and puts the first in that order on top. Children only change
    // places: nobody leaves the stage.
    using ChildOrder = std::function<double(const pf::gpu::DisplayObject& a, const pf::gpu::DisplayObject& b)>;
    static void sortChildren(pf::gpu::DisplayObjectContainer& tar, const ChildOrder& fun);
    // Depth order: larger y in front; at equal y a child with a sort index in
    // front of one without, the larger index in front; then the smaller x in
    // front. `sortIndex` gives a child's index, NaN for none (all by default).
    using SortIndex = std::function<double(const pf::gpu::DisplayObject& child)>;
    static void sortChildren_byY(pf::gpu::DisplayObjectContainer& tar, const SortIndex& sortIndex = nullptr);

    // ----- controls over named children (made through SpriteControlHooks) -----
    // The child named `url` wrapped in a GPU-layer button that takes its
    // place, index and name and stays alive when it leaves the stage; null
    // when there is no such child (or no button factory).
    static std::shared_ptr<pf::gpu::Sprite> getBtn(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr,
                                                   const std::string& url);
    // A digit-image number in the place of the child named `url` (an image or
    // a sprite of a bundle). Without a font, part 1 of the child's class link
    // (split at "_"); without a bundle, the rest of the first class-link part
    // from part 2 on that begins with "swf" ("SWF" + "_" + the next part when
    // that rest is "SWF"), else the number class's default bundle. The class
    // link's "颜色" + hex and "对齐" + word parts are applied. Null without
    // such a child.
    static std::shared_ptr<pf::gpu::Sprite> onGetImageNum(const std::optional<std::string>& fName,
                                                          const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr,
                                                          const std::string& url,
                                                          const std::optional<std::string>& swf = std::nullopt);
    // One number per direct child whose name begins "num_", keyed "num_" +
    // part 1 of the name. Later name parts: "字体" + font, "swf" (every part
    // after it joined with "_" is the bundle; reading stops), "颜色" + hex,
    // "对齐" + word; the name's colour and alignment are applied after those
    // of the class link.
    using NumberMap = std::map<std::string, std::shared_ptr<pf::gpu::Sprite>>;
    static NumberMap onGetAll_ImageNum(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr,
                                       const std::optional<std::string>& fName = std::nullopt,
                                       const std::optional<std::string>& swf = std::nullopt);
    // ----- end of controls over named children -----

    // Loads the movie module `swfname` (".swf" added when missing): the
    // copy in app storage when there is one, which loads only when its
    // signature verifies, else the packaged "assets/" + [programDir + "/"] +
    // name. `fun` is called exactly once, before this returns, with the
    // loaded module (its root content class is `rootClass()`), or null.
    using MovieCallback = std::function<void(const std::shared_ptr<pf::classic::LoadedModule>& movie)>;
    static void getOrgSwfAsMc(const std::string& swfname, const MovieCallback& fun);
    // The same with explicit roots and folder (tests, the launcher's files);
    // without `fromStorage` only the packaged copy is read.
    static void getOrgSwfAsMc(const pf::io::Files& files, const std::string& swfname, const std::string& programDir,
                              const MovieCallback& fun, bool fromStorage = true);
};
