#pragma once
// Swf: one loaded asset bundle. A bundle is three files of one base name: the
// description (".bytes": one zlib stream of UTF-8 JSON, an object from
// section name to section, each section an object from class link to entry),
// the atlas description (".xml") and the atlas picture. The reader keeps the
// parsed description and the bundle's texture store and makes display
// objects by class link: images, sprites, frame clips, nine-slice images,
// text fields and particle systems. Screens never read bundle files
// themselves; the resource manager builds and keeps bundles.
//
// The parsed description is marked as shared data once it is read: every
// object made from the bundle hands out records of it (metadata, sprite
// data), and the destroy helpers must never empty them for the other holders.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObject;
class TextureStore;
}  // namespace pf::gpu

class SwfImage;
class SwfMovieClip;
class SwfSprite;
class SwfTextfield;
class SwfUpdateManager;

class Swf : public std::enable_shared_from_this<Swf> {
public:
    using Callback = std::function<void(const std::shared_ptr<Swf>&)>;

    static constexpr std::string_view dataKey_Image = "img";
    static constexpr std::string_view dataKey_Sprite = "spr";
    static constexpr std::string_view dataKey_MovieClip = "mc";
    static constexpr std::string_view dataKey_TextField = "text";
    static constexpr std::string_view dataKey_Scale9 = "s9";
    static constexpr std::string_view dataKey_Particle = "particle";
    static constexpr std::string_view dataKey_Component = "comp";

    // The log line of a description that does not read.
    static constexpr std::string_view kReadError = "初始化swf报错！";
    static constexpr std::string_view kNotInitialised = "要使用Swf，请先调用Swf.init";

    // Font name to the font to use for text in sprites; "default" serves
    // records without a font and "Arial", "_sans" and "Verdana". Null: none.
    static pf::Value DicFont;
    // False turns every colour record into nothing.
    static bool canShowColorFilter;

    // The GPU sprite whose enter-frame steps the bundles' clips; only the
    // first call counts.
    static void init(std::shared_ptr<pf::gpu::DisplayObject> root);
    static const std::shared_ptr<pf::gpu::DisplayObject>& gpuRoot();
    // Applies a colour record (a 24-bit tint or six offsets) to any object.
    static void changeColor(pf::gpu::DisplayObject& target, const pf::Value& colour);
    static void changeColorFil(pf::gpu::DisplayObject& target, const pf::Value& colour);

    // Reads the description and calls back exactly once before returning:
    // with the bundle, or with null when the bytes do not inflate or parse
    // (after logging kReadError with the reason). Throws ScriptError when
    // init was never called (a programming error).
    static std::shared_ptr<Swf> create(const pf::ByteArray& bytes, std::shared_ptr<pf::gpu::TextureStore> store,
                                       const Callback& callback);

    ~Swf();
    Swf(const Swf&) = delete;
    Swf& operator=(const Swf&) = delete;

    // "none" by default; given to every image createImage makes.
    std::string textureSmoothing = "none";
    // The bundle's name, copied into what it makes.
    std::string SwfName;

    const pf::Value& swfData() const { return swfData_; }
    const std::shared_ptr<pf::gpu::TextureStore>& assets() const { return assets_; }
    SwfUpdateManager* swfUpdateManager() const { return updateManager_.get(); }

    // ----- making objects (null when the link has no entry or no texture) -----
    std::shared_ptr<pf::gpu::DisplayObject> createDisplayObject(std::string_view link);
    bool hasSprite(std::string_view link) const;
    std::shared_ptr<SwfSprite> createSprite(std::string_view link, const pf::Value& record = {});
    bool hasMovieClip(std::string_view link) const;
    std::shared_ptr<SwfMovieClip> createMovieClip(std::string_view link, const pf::Value& record = {});
    // A clip of the same entry without child caches: each frame's objects
    // are made anew and the previous frame's disposed.
    std::shared_ptr<SwfMovieClip> creat每帧清理MovieClip(std::string_view link);
    bool hasImage(std::string_view link) const;
    std::shared_ptr<SwfImage> createImage(std::string_view link, const pf::Value& record = {});
    bool hasS9Image(std::string_view link) const;
    std::shared_ptr<SwfImage> createS9Image(std::string_view link, const pf::Value& record = {});
    // Always a text field: the "text" section only makes links known.
    std::shared_ptr<SwfTextfield> createTextField(std::string_view link, const pf::Value& record = {});
    bool hasParticle(std::string_view link) const;
    std::shared_ptr<pf::gpu::DisplayObject> creatParticle(std::string_view link);
    // A particle system's emitter position, alpha and skews from a record.
    static void placeParticle(pf::gpu::DisplayObject& system, const pf::Value& record);
    // The record's filter, blend mode and colour.
    void onCheckDataForFilterAndColor(pf::gpu::DisplayObject& target, const pf::Value& record);

    // ----- changing and ending -----
    void mergerSwfData(const pf::Value& description);
    // False when the bytes do not inflate or parse (nothing is merged).
    bool mergerSwfDataBytes(const pf::ByteArray& bytes);
    void dispose(bool disposeAssets);

private:
    Swf(std::shared_ptr<pf::gpu::TextureStore> store);
    pf::Value entry(std::string_view section, std::string_view link) const;
    std::shared_ptr<pf::gpu::DisplayObject> makeChild(const pf::Value& record);
    std::shared_ptr<SwfMovieClip> makeClip(std::string_view link, bool withCaches);
    static std::string fontFor(const pf::Value& record);
    static pf::Value parseDescription(const pf::ByteArray& bytes, std::string& error);

    std::shared_ptr<pf::gpu::TextureStore> assets_;
    pf::Value swfData_;
    std::unique_ptr<SwfUpdateManager> updateManager_;
    // The sprites and clips being made, outermost first ("spr/<link>",
    // "mc/<link>"): one that contains itself, directly or through others,
    // is made empty-handed (null) instead of recursing until the stack runs out.
    std::vector<std::string> making_;
};
