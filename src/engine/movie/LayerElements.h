#pragma once
// The display elements that an engine clip puts into its frame layers:
// KImage (one texture), LargeImage (a picture cut into several textures),
// KShap (a stored vector drawing), and KQuadBatch (many images drawn as one
// batch, the base of the particle displays). The first three are layer
// elements (IDisplay) and belong to the engine's stage-turn disposal
// registry from construction until disposal.
//
// The tint and transformation setters of the image and the transformation
// setter of the large image return at once when nothing changes, since the
// composition sets them on every changed frame.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/movie/IDisplay.h"
#include "engine/movie/KSprite.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Matrix.h"
#include "platform/gpu/MeshBatch.h"
#include "platform/gpu/Shape.h"

class KImage : public pf::gpu::Image, public IDisplay {
public:
    static constexpr std::string_view EVENT_MC_DISPOSE = "EVENT_MC_DISPOSE";

    explicit KImage(std::shared_ptr<pf::gpu::Texture> texture);
    ~KImage() override;

    // Every image not yet disposed, in order of making.
    static std::vector<KImage*>& memoryDebugCatch();
    static void disposeAll();

    void dispose() override;

    // The tint last set through the image (white at first).
    std::uint32_t color() const override { return c_; }
    void setColor(std::uint32_t rgb) override;
    // Skips a matrix equal to the last one set through the image.
    void transformationMatrix(const pf::gpu::Matrix& m);
    const std::optional<pf::gpu::Matrix>& catchMatrix() const { return catchMatrix_; }

    int img_depth() const override { return depth_; }
    void img_depth(int depth) override { depth_ = depth; }
    std::optional<std::string> displayLibName() const override { return libName; }
    void displayLibName(const std::string& name) override { libName = name; }
    std::optional<std::string> displaySrcLibName() const override { return srcLibName ? srcLibName : libName; }
    // Takes the new link's texture; a changed texture resizes the image.
    void setDisplayLinkName(const std::string& mcName, const pf::Value& libObj) override;

    // What placing the image on a changed layer reads and writes comes
    // first: the record, the link, the tint and the last matrix.
    pf::Value cfo;  // the element record last applied
    std::optional<std::string> libName;

private:
    std::uint32_t c_ = 0xFFFFFF;
    int depth_ = 0;
    std::optional<pf::gpu::Matrix> catchMatrix_;
    bool registered_ = false;

public:
    std::optional<std::string> srcLibName;
    pf::Value op;

    std::string_view className() const override { return "KImage"; }
};

class LargeImage : public KSprite, public IDisplay {
public:
    LargeImage(const pf::Value& libObj, const std::string& libName, bool set_blendMode = true);
    ~LargeImage() override;

    // Rebuilds the pieces unless both are the current ones.
    void setObject(const pf::Value& libObj, const std::string& libName);
    void transformationMatrix(const pf::gpu::Matrix& m);
    void dispose() override;

    int img_depth() const override { return depth_; }
    void img_depth(int depth) override { depth_ = depth; }
    std::optional<std::string> displayLibName() const override { return libName_; }
    void displayLibName(const std::string&) override {}
    std::optional<std::string> displaySrcLibName() const override { return std::nullopt; }
    void setDisplayLinkName(const std::string&, const pf::Value&) override {}

    const pf::Value& libObj() const { return libObj_; }
    pf::Value op;

    std::string_view className() const override { return "LargeImage"; }

private:
    pf::Value libObj_;
    std::optional<std::string> libName_;
    bool setBlendMode_ = true;
    int depth_ = 0;
    std::optional<pf::gpu::Matrix> catchMatrix_;
};

class KShap : public pf::gpu::Shape, public IDisplay {
public:
    KShap();
    ~KShap() override;

    void dispose() override;
    // Draws a stored drawing list: "ef" ends a fill; {colors, alphas} or
    // {color, alpha} begins one; {commands, data} is a path of 1 move,
    // 2 line, 3 quadratic curve and 6 cubic curve, its coordinates times
    // `unitScale`.
    void draw(const pf::Value& list, double unitScale = 1);

    int img_depth() const override { return depth_; }
    void img_depth(int depth) override { depth_ = depth; }
    std::optional<std::string> displayLibName() const override { return std::nullopt; }
    void displayLibName(const std::string&) override {}
    std::optional<std::string> displaySrcLibName() const override { return std::nullopt; }
    void setDisplayLinkName(const std::string&, const pf::Value&) override {}

    pf::Value op;

    std::string_view className() const override { return "KShap"; }

private:
    int depth_ = 0;
};

class KQuadBatch : public pf::gpu::MeshBatch {
public:
    KQuadBatch();
    void reset() { clear(); }
    void addImage(const pf::gpu::Image& img, double al = 1, const std::optional<pf::gpu::Matrix>& m = std::nullopt);
    void addQuadBatch(const KQuadBatch& qb, double al = 1, const std::optional<pf::gpu::Matrix>& m = std::nullopt);

    std::string_view className() const override { return "KQuadBatch"; }
};
