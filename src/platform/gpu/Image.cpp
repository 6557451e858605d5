// Images: texture placement, frames and nine-slice grids.
#include "platform/gpu/Image.h"

#include <algorithm>

#include "platform/gpu/Texture.h"

namespace pf::gpu {

// Places a textured quad's corners, either four vertices that follow the texture's frame or a 4 by
// 4 grid of sixteen for nine-slice. Changes of texture, size or grid store their value first and
// then run setupVertices, which reads width_, height_, the texture and the grid and picks the
// layout. The index list changes only when a grid appears or goes, so vertex count and indices
// must be switched together. Without a texture a new image is 10 by 10.
Image::Image(std::shared_ptr<Texture> texture)
    : Quad(texture ? texture->frameWidth() : 10, texture ? texture->frameHeight() : 10) {
    Mesh::setTexture(std::move(texture));
    setupVertices();
}

Image::~Image() = default;

void Image::setTexture(std::shared_ptr<Texture> texture) {
    if (texture == this->texture()) return;
    Mesh::setTexture(std::move(texture));
    setupVertices();
}

void Image::readjustSize(double width, double height) {
    const auto& t = texture();
    // A negative size means "take the texture's"; zero counts as a given size. Without a texture
    // the current size stays.
    width_ = width >= 0 ? width : (t ? t->frameWidth() : width_);
    height_ = height >= 0 ? height : (t ? t->frameHeight() : height_);
    setupVertices();
}

void Image::setScale9Grid(std::optional<Rectangle> grid) {
    if (scale9Grid_ == grid) return;
    const bool hadGrid = scale9Grid_.has_value();
    scale9Grid_ = grid;
    auto& v = mutableVertices();
    auto& ix = mutableIndices();
    if (grid && !hadGrid) {
        // All sixteen vertices start with the quad's colour and the alpha of vertex 0;
        // setupVertices fills in positions and texture coordinates. Replacing one grid by another
        // skips this, since the mesh layout is the same.
        v.assign(16, Vertex{0, 0, 0, 0, color(), static_cast<float>(vertexAlpha(0))});
        ix.clear();
        for (std::uint16_t r = 0; r < 3; ++r)
            for (std::uint16_t c = 0; c < 3; ++c) {
                // Vertices are numbered row by row, four to a row. The centre cell (r 1, c 1) has
                // tl 5 and gives the triangles 5, 6, 9 and 6, 10, 9.
                const std::uint16_t tl = static_cast<std::uint16_t>(r * 4 + c);
                ix.insert(ix.end(), {tl, static_cast<std::uint16_t>(tl + 1), static_cast<std::uint16_t>(tl + 4),
                                     static_cast<std::uint16_t>(tl + 1), static_cast<std::uint16_t>(tl + 5),
                                     static_cast<std::uint16_t>(tl + 4)});
            }
    } else if (!grid && hadGrid) {
        v.assign(4, Vertex{0, 0, 0, 0, color(), static_cast<float>(vertexAlpha(0))});
        ix = {0, 1, 2, 1, 3, 2};
    }
    setupVertices();
}

void Image::setWidth(double w) {
    if (!scale9Grid_) return Quad::setWidth(w);
    // The geometry is resized and the scale kept, so the wanted width is divided by it: 200 at
    // scaleX 2 or -2 gives width_ 100. A zero scale counts as 1 to avoid dividing by zero.
    const double sx = scaleX() != 0 ? scaleX() : 1;
    readjustSize(std::max(0.0, w / std::abs(sx)), height_);
}

void Image::setHeight(double h) {
    if (!scale9Grid_) return Quad::setHeight(h);
    const double sy = scaleY() != 0 ? scaleY() : 1;
    readjustSize(width_, std::max(0.0, h / std::abs(sy)));
}

void Image::setupVertices() {
    const auto& t = texture();
    if (scale9Grid_ && t && mutableVertices().size() == 16) return setupNineSlice();
    auto& v = mutableVertices();
    // The placement below writes exactly four corners, so a mesh of another size is left alone.
    if (v.size() != 4) return;
    double x0 = 0, y0 = 0, x1 = width_, y1 = height_;
    if (t && t->frame()) {
        // The texture's pixels inside its frame, scaled with the image.
        const Rectangle& f = *t->frame();
        const double sx = f.width != 0 ? width_ / f.width : 1;
        const double sy = f.height != 0 ? height_ / f.height : 1;
        // The frame's x is negative when the trimmed pixels start inside it. With frame x -10 and
        // width 100, texture width 60 and image width 200, sx is 2, x0 is 20 and x1 is 140.
        x0 = -f.x * sx;
        y0 = -f.y * sy;
        x1 = x0 + t->width() * sx;
        y1 = y0 + t->height() * sy;
    }
    v[0].x = float(x0), v[0].y = float(y0), v[0].u = 0, v[0].v = 0;
    v[1].x = float(x1), v[1].y = float(y0), v[1].u = 1, v[1].v = 0;
    v[2].x = float(x0), v[2].y = float(y1), v[2].u = 0, v[2].v = 1;
    v[3].x = float(x1), v[3].y = float(y1), v[3].u = 1, v[3].v = 1;
    vertexDataChanged();
}

void Image::setupNineSlice() {
    const auto& t = texture();
    const Rectangle g = *scale9Grid_;
    const double tw = t->width(), th = t->height();
    // Column edges in the texture and in the image; borders shrink evenly
    // when the image is smaller than both of them together.
    double left = std::max(0.0, g.x), right = std::max(0.0, tw - g.x - g.width);
    double top = std::max(0.0, g.y), bottom = std::max(0.0, th - g.y - g.height);
    // Only these on-screen sizes shrink; left, right, top and bottom stay in texture units for the
    // coordinates below.
    double sl = left, sr = right, st = top, sb = bottom;
    if (left + right > width_ && left + right > 0) {
        // Borders of 30 and 10 in an image 20 wide give k 0.5, so they become 15 and 5 and the
        // centre column has no width.
        const double k = width_ / (left + right);
        sl *= k;
        sr *= k;
    }
    if (top + bottom > height_ && top + bottom > 0) {
        const double k = height_ / (top + bottom);
        st *= k;
        sb *= k;
    }
    const double xs[4] = {0, sl, width_ - sr, width_};
    const double ys[4] = {0, st, height_ - sb, height_};
    // With a texture 100 wide and borders of 30 and 10 this is 0, 0.3, 0.9, 1, whatever the
    // image's width.
    const double us[4] = {0, tw > 0 ? left / tw : 0, tw > 0 ? (tw - right) / tw : 1, 1};
    const double vs[4] = {0, th > 0 ? top / th : 0, th > 0 ? (th - bottom) / th : 1, 1};
    auto& v = mutableVertices();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            Vertex& x = v[static_cast<std::size_t>(r * 4 + c)];
            x.x = float(xs[c]);
            x.y = float(ys[r]);
            x.u = float(us[c]);
            x.v = float(vs[r]);
        }
    vertexDataChanged();
}

}  // namespace pf::gpu
