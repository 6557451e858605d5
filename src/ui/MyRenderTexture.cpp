// An atlas render texture packed by MaxRects.
#include "ui/MyRenderTexture.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/gpu/DisplayObject.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/SubTexture.h"

// MaxRects bin packing with the best-short-side-fit rule: the free space is a
// list of maximal free rectangles, each placement splits the ones it
// overlaps, and rectangles inside others are pruned.
class MyRenderTexture::Packer {
public:
    // The free list starts as one rectangle covering the whole bin. From then on free_ may hold
    // overlapping rectangles, but none of them overlaps a placed one.
    Packer(int width, int height) { free_.push_back({0, 0, double(width), double(height)}); }

    // A zero rectangle when nothing fits.
    pf::gpu::Rectangle insert(double w, double h) {
        // The zero size doubles as the mark for nothing found, tested after the loop.
        pf::gpu::Rectangle best{0, 0, 0, 0};
        double bestShort = std::numeric_limits<double>::max(), bestLong = bestShort;
        for (const auto& f : free_) {
            if (w > f.width || h > f.height) continue;
            const double dx = f.width - w, dy = f.height - h;
            const double s = std::min(dx, dy), l = std::max(dx, dy);
            // The smaller leftover decides and the larger one breaks ties. For a 45x30 request, a
            // free 100x40 leaves 55 and 10 and a free 50x60 leaves 5 and 30, so the second wins
            // with 5 against 10.
            if (s < bestShort || (s == bestShort && l < bestLong)) {
                best = {f.x, f.y, w, h};
                bestShort = s;
                bestLong = l;
            }
        }
        // Returns before split, so a failed request leaves the free list as it was.
        if (best.width <= 0 || best.height <= 0) return {0, 0, 0, 0};
        split(best);
        return best;
    }

private:
    // Cuts the placed rectangle out of the free list. Placing 20x10 at the origin of a free 64x64
    // leaves a right strip {20,0,44,64} and a bottom strip {0,10,64,54}. The two share the area
    // beyond (20,10), so a later placement there has to split both.
    void split(const pf::gpu::Rectangle& used) {
        std::vector<pf::gpu::Rectangle> next;
        for (const auto& f : free_) {
            // Strict comparisons: rectangles that merely touch at an edge do not overlap and are
            // kept whole.
            const bool overlaps = used.x < f.x + f.width && used.x + used.width > f.x && used.y < f.y + f.height &&
                                  used.y + used.height > f.y;
            if (!overlaps) {
                next.push_back(f);
                continue;
            }
            // Up to four strips remain, each keeping the full height or width of f. That keeps
            // them maximal, so a later large request can still find its room.
            if (used.x > f.x) next.push_back({f.x, f.y, used.x - f.x, f.height});
            if (used.x + used.width < f.x + f.width)
                next.push_back({used.x + used.width, f.y, f.x + f.width - used.x - used.width, f.height});
            if (used.y > f.y) next.push_back({f.x, f.y, f.width, used.y - f.y});
            if (used.y + used.height < f.y + f.height)
                next.push_back({f.x, used.y + used.height, f.width, f.y + f.height - used.y - used.height});
        }
        free_.clear();
        // Containment is tested against next, which stays unchanged while free_ is refilled.
        // Without this pruning the list would fill with redundant pieces.
        for (std::size_t i = 0; i < next.size(); ++i) {
            bool contained = false;
            for (std::size_t j = 0; j < next.size() && !contained; ++j) {
                if (i == j) continue;
                const auto& a = next[i];
                const auto& b = next[j];
                const bool inside = a.x >= b.x && a.y >= b.y && a.x + a.width <= b.x + b.width &&
                                    a.y + a.height <= b.y + b.height;
                // Of two equal rectangles the later one stays.
                contained = inside && !(a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && i > j);
            }
            if (!contained) free_.push_back(next[i]);
        }
    }

    std::vector<pf::gpu::Rectangle> free_;
};

// Doubles from kMinSize: 100 gives 128, 0 gives 2, and 5000 stops at 4096.
int MyRenderTexture::fitSize(int requested) {
    int size = kMinSize;
    while (size < requested && size < kMaxSize) size *= 2;
    return size;
}

// The base is built before the members, so it calls fitSize itself instead of reading width_. The
// packer may use width_ and height_ because they are declared before it.
MyRenderTexture::MyRenderTexture(int width, int height, int padding)
    : pf::gpu::RenderTexture(fitSize(width), fitSize(height), true, 1.0),
      width_(fitSize(width)),
      height_(fitSize(height)),
      padding_(padding),
      packer_(std::make_unique<Packer>(width_, height_)) {
    setOnRestore([this](pf::gpu::RenderTexture&) { onRestored(); });
}

// The hook captures a raw this, so it is removed before the members it uses are gone.
MyRenderTexture::~MyRenderTexture() { setOnRestore(nullptr); }

// The padding is reserved on the right and bottom only: with padding 1, a 20x10 item occupies
// 21x11 and is recorded as 20x10. Nothing is recorded when the packer finds no room.
std::optional<pf::gpu::Rectangle> MyRenderTexture::place(const std::string& name, double width, double height) {
    const pf::gpu::Rectangle r = packer_->insert(width + padding_, height + padding_);
    if (r.width <= 0 || r.height <= 0) return std::nullopt;
    const pf::gpu::Rectangle kept{r.x, r.y, r.width - padding_, r.height - padding_};
    rects_[name] = kept;
    names_.push_back(name);
    return kept;
}

std::optional<pf::gpu::Rectangle> MyRenderTexture::addTexture(const std::string& name,
                                                              const std::shared_ptr<pf::gpu::Texture>& texture) {
    if (!texture) return std::nullopt;
    auto rect = place(name, texture->width(), texture->height());
    if (!rect) return rect;
    pf::gpu::Image image(texture);
    draw(image, pf::gpu::Matrix::translation(rect->x, rect->y));
    return rect;
}

std::optional<pf::gpu::Rectangle> MyRenderTexture::addTextureFromDisplayobject(const std::string& name,
                                                                              pf::gpu::DisplayObject& object) {
    auto rect = place(name, object.width(), object.height());
    if (!rect) return rect;
    // This draw gets no matrix, so the object's own position decides where it lands. It is moved
    // to its rectangle for the draw and then put back.
    const double x = object.x(), y = object.y();
    object.setX(rect->x);
    object.setY(rect->y);
    draw(object);
    object.setX(x);
    object.setY(y);
    return rect;
}

std::shared_ptr<pf::gpu::Texture> MyRenderTexture::getTexture(const std::string& name) {
    const auto it = rects_.find(name);
    if (it == rects_.end()) return nullptr;
    // shared_from_this requires the atlas to be owned by a shared_ptr. Each call builds a new
    // SubTexture over the same atlas.
    auto self = std::static_pointer_cast<pf::gpu::Texture>(shared_from_this());
    return std::make_shared<pf::gpu::SubTexture>(self, it->second);
}

// Textures come in the order they were added; an empty prefix matches all names.
std::vector<std::shared_ptr<pf::gpu::Texture>> MyRenderTexture::getTextures(const std::string& prefix) {
    std::vector<std::shared_ptr<pf::gpu::Texture>> out;
    for (const auto& name : names_)
        if (name.rfind(prefix, 0) == 0) out.push_back(getTexture(name));
    return out;
}

std::vector<std::string> MyRenderTexture::getNames(const std::string& prefix, std::vector<std::string> result) const {
    for (const auto& name : names_)
        if (name.rfind(prefix, 0) == 0) result.push_back(name);
    auto lower = [](std::string s) {
        // The cast to unsigned char is needed because tolower is undefined for negative char
        // values, which bytes of non-ASCII names can be.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // Stable, so names differing only in case keep their order: b, A, a becomes A, a, b.
    std::stable_sort(result.begin(), result.end(),
                     [&](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
    return result;
}

// The bookkeeping is emptied before the callback runs, so the callback can add its items again
// under the same names into a fresh packer.
void MyRenderTexture::onRestored() {
    clear();
    packer_ = std::make_unique<Packer>(width_, height_);
    names_.clear();
    rects_.clear();
    if (restoreCallback_) {
        // Runs a copy, because the callback may set a new restore callback while it is running.
        const auto callback = restoreCallback_;
        callback();
    }
}

// The hook goes first, so a later context restore no longer reaches this object.
void MyRenderTexture::destroyF() {
    setOnRestore(nullptr);
    clear();
    dispose();
}
