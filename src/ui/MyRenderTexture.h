#pragma once
// MyRenderTexture: a render texture used as an atlas: named rectangles are
// packed into it with the MaxRects algorithm (best short side fit, no
// rotation) and drawn into their place once; region textures are then handed
// out by name. The glyph cache of MyTextfield keeps its glyphs in these.
//
// After a lost drawing context the content is gone: the atlas clears itself,
// forgets every region and runs its restore callback, whose owner draws
// again what it needs.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gpu/Rectangle.h"
#include "platform/gpu/RenderTexture.h"

namespace pf::gpu {
class DisplayObject;
class Texture;
}

class MyRenderTexture : public pf::gpu::RenderTexture {
public:
    static constexpr int kMinSize = 2;
    static constexpr int kMaxSize = 4096;

    // Width and height are raised to the next power of two, at most kMaxSize.
    MyRenderTexture(int width, int height, int padding = 1);
    ~MyRenderTexture() override;

    static int fitSize(int requested);

    // The rectangle given to `name`, or nothing when the atlas has no room.
    std::optional<pf::gpu::Rectangle> addTexture(const std::string& name, const std::shared_ptr<pf::gpu::Texture>& texture);
    std::optional<pf::gpu::Rectangle> addTextureFromDisplayobject(const std::string& name, pf::gpu::DisplayObject& object);
    // A region texture on the named rectangle, or null.
    std::shared_ptr<pf::gpu::Texture> getTexture(const std::string& name);
    std::vector<std::shared_ptr<pf::gpu::Texture>> getTextures(const std::string& prefix);
    // Appends the names beginning with `prefix` to `result` and sorts the
    // whole of it without regard to letter case.
    std::vector<std::string> getNames(const std::string& prefix = "", std::vector<std::string> result = {}) const;
    void add纹理恢复方法(std::function<void()> callback) { restoreCallback_ = std::move(callback); }
    void destroyF();

    int atlasWidth() const { return width_; }
    int atlasHeight() const { return height_; }
    int padding() const { return padding_; }
    bool isEmpty() const { return names_.empty(); }

    class Packer;

private:
    std::optional<pf::gpu::Rectangle> place(const std::string& name, double width, double height);
    void onRestored();

    int width_;
    int height_;
    int padding_;
    std::unique_ptr<Packer> packer_;
    std::vector<std::string> names_;
    std::map<std::string, pf::gpu::Rectangle> rects_;
    std::function<void()> restoreCallback_;
};
