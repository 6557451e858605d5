#pragma once
// Tool_SpriteUtils: the helpers screens and controls use on the GPU display
// tree: putting a wrapper where a child was, deep copies, bounds, and loading
// a movie module by name from app storage or the packaged files. Stateless.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gpu/Rectangle.h"

namespace pf::gpu {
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

    // Loads the movie module `swfname` (".swf" added when missing): the
    // copy in app storage when there is one, which loads only when its
    // signature verifies, else the packaged "assets/" + [programDir + "/"] +
    // name. `fun` is called exactly once, before this returns, with the
    // loaded module (its root content class is `rootClass()`), or null.
    using MovieCallback = std::function<void(const std::shared_ptr<pf::classic::LoadedModule>& movie)>;
    static void getOrgSwfAsMc(const std::string& swfname, const MovieCallback& fun);
    // The same with explicit roots and folder (tests, the launcher's files).
    static void getOrgSwfAsMc(const pf::io::Files& files, const std::string& swfname, const std::string& programDir,
                              const MovieCallback& fun);
};
