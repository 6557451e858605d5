// Layer elements: images, large images, shapes and batches.
#include "engine/movie/LayerElements.h"

#include <algorithm>
#include <exception>

#include "engine/foundation/Util.h"
#include "engine/movie/MovieTextures.h"
#include "platform/dyn/Array.h"

namespace {

// Builds, updates and disposes the drawable elements of a clip's layers: images, pictures made of
// pieces, stored vector drawings and quad batches. Textures come from MovieTextures, and drawing
// lists are replayed as Shape calls. KImage and LargeImage remember the last matrix set through
// them and compare its six numbers exactly, so the first matrix, or one holding NaN, counts as a
// change. The elements in the disposal registry leave it before their base class is disposed, and
// a repeated dispose returns at once.
bool sameMatrix(const std::optional<pf::gpu::Matrix>& last, const pf::gpu::Matrix& m) {
    return last && last->tx == m.tx && last->ty == m.ty && last->a == m.a && last->b == m.b && last->c == m.c &&
           last->d == m.d;
}

}  // namespace

// ----- KImage -----

std::vector<KImage*>& KImage::memoryDebugCatch() {
    static std::vector<KImage*> images;
    return images;
}

KImage::KImage(std::shared_ptr<pf::gpu::Texture> texture) : pf::gpu::Image(std::move(texture)) {
    Util::addTurnStageDispose(this, [this] { dispose(); });
    registered_ = true;
    memoryDebugCatch().push_back(this);
}

KImage::~KImage() {
    // The list holds raw pointers, so an image that dies without dispose must leave it here;
    // erasing an absent pointer does nothing.
    std::erase(memoryDebugCatch(), this);
    if (registered_) Util::removeTurnStageDispose(this);
}

// Takes the last image afresh each time instead of iterating, because dispose erases from this
// same list and a listener may dispose further images. The loop ends only because each dispose
// shortens the list.
void KImage::disposeAll() {
    std::vector<KImage*>& all = memoryDebugCatch();
    while (!all.empty()) all.back()->dispose();
}

void KImage::dispose() {
    if (isDisposed()) return;
    std::erase(memoryDebugCatch(), this);
    try {
        // Sent before anything is released, so listeners still find the texture and the record; a
        // standard exception from a listener is swallowed so that the release below still runs.
        dispatchEventWith(EVENT_MC_DISPOSE);
    } catch (const std::exception&) {
    }
    if (registered_) {
        registered_ = false;
        Util::removeTurnStageDispose(this);
    }
    cfo = pf::Value();
    op = pf::Value();
    pf::gpu::Image::dispose();
}

void KImage::setColor(std::uint32_t rgb) {
    // Only the low 24 bits count: 0xFF112233 and 0x112233 are the same tint, and the second of
    // them returns early.
    rgb &= 0xFFFFFF;
    if (rgb == c_) return;
    c_ = rgb;
    pf::gpu::Image::setColor(rgb);
}

void KImage::transformationMatrix(const pf::gpu::Matrix& m) {
    if (sameMatrix(catchMatrix_, m)) return;
    catchMatrix_ = m;
    setTransformationMatrix(m);
}

void KImage::setDisplayLinkName(const std::string& mcName, const pf::Value& libObj) {
    // Keeps the link name from before the first relink; once it is set, later relinks leave it
    // alone, so displaySrcLibName goes on naming the source.
    if (!srcLibName) srcLibName = libName;
    std::shared_ptr<pf::gpu::Texture> t = MovieTextures::get(libObj, mcName);
    // A link without a texture leaves the present picture and size in place.
    if (t && t != texture()) {
        setTexture(t);
        readjustSize();
    }
}

// ----- LargeImage -----

LargeImage::LargeImage(const pf::Value& libObj, const std::string& libName, bool set_blendMode)
    : setBlendMode_(set_blendMode) {
    Util::addTurnStageDispose(this, [this] { dispose(); });
    setObject(libObj, libName);
}

LargeImage::~LargeImage() { Util::removeTurnStageDispose(this); }

void LargeImage::setObject(const pf::Value& libObj, const std::string& libName) {
    // libName_ has no value until the first call, so the constructor's call builds the pieces even
    // for an empty name.
    if (libName_ && *libName_ == libName && strictEquals(libObj_, libObj)) return;
    libObj_ = libObj;
    libName_ = libName;
    unflatten();
    removeChildren(0, -1, true);
    pf::Value lib = MovieTextures::resolveLib(libObj);
    double scale = lib.get("scale").toNumber();
    // Written as a negated test so that NaN also falls back to 1, along with zero and negative
    // scales. At scale 2, a piece listed at x 300 is placed at 150.
    if (!(scale > 0)) scale = 1;
    for (const MovieTextures::Piece& piece : MovieTextures::pieces(lib, libName)) {
        auto img = std::make_shared<pf::gpu::Image>(piece.texture);
        img->setTextureSmoothing(pf::gpu::TextureSmoothing::None);
        img->setTouchable(false);
        img->setX(piece.x / scale);
        img->setY(piece.y / scale);
        addChild(img);
    }
    if (setBlendMode_ && lib.get("jpgGroup").get(std::string_view(libName)).toBoolean()) setBlendMode("none");
    flatten();
}

void LargeImage::transformationMatrix(const pf::gpu::Matrix& m) {
    if (sameMatrix(catchMatrix_, m)) return;
    catchMatrix_ = m;
    setTransformationMatrix(m);
}

void LargeImage::dispose() {
    if (isDisposed()) return;
    Util::removeTurnStageDispose(this);
    removeFromParent();
    removeChildren(0, -1, true);
    KSprite::dispose();
}

// ----- KShap -----

KShap::KShap() { Util::addTurnStageDispose(this, [this] { dispose(); }); }

KShap::~KShap() { Util::removeTurnStageDispose(this); }

void KShap::dispose() {
    if (isDisposed()) return;
    Util::removeTurnStageDispose(this);
    pf::gpu::Shape::dispose();
}

void KShap::draw(const pf::Value& list, double unitScale) {
    std::shared_ptr<pf::Array> items = list.asArray();
    if (!items) return;
    for (const pf::Value& item : items->items()) {
        if (item.isString()) {
            if (item.toString() == "ef") endFill();
            continue;
        }
        if (item.has("colors")) {
            pf::Value alphas = item.get("alphas");
            // Only the first entry of each list is used, so the fill is one solid colour: colors
            // 0xFF0000, 0x0000FF fill with plain red. Without an alphas array the fill is opaque.
            beginFill(item.get("colors").at(0).toUint32(), alphas.isArray() ? alphas.at(0).toNumber() : 1.0);
            continue;
        }
        if (item.has("color")) {
            pf::Value alpha = item.get("alpha");
            beginFill(item.get("color").toUint32(), alpha.isUndefined() ? 1.0 : alpha.toNumber());
            continue;
        }
        std::shared_ptr<pf::Array> commands = item.get("commands").asArray();
        std::shared_ptr<pf::Array> data = item.get("data").asArray();
        if (!commands || !data) continue;
        std::size_t k = 0;
        // One cursor runs through the data of the whole path. Past the end it gives 0 and stays
        // put, so short data cannot be overrun. With unitScale 0.05 a stored 200 becomes 10.
        auto next = [&]() { return k < data->items().size() ? data->items()[k++].toNumber() * unitScale : 0.0; };
        for (const pf::Value& command : commands->items()) {
            switch (command.toInt32()) {
            case 1: {
                // x is read in its own statement because C++ does not fix the order in which
                // arguments are evaluated; two next() calls inside one argument list could swap x
                // and y.
                double x = next();
                moveTo(x, next());
                break;
            }
            case 2: {
                double x = next();
                lineTo(x, next());
                break;
            }
            case 3: {
                // Initialisers in one declaration run from left to right, so the control point is
                // read before the end point; only the last number may be read inside the call.
                double cx = next(), cy = next(), ax = next();
                curveTo(cx, cy, ax, next());
                break;
            }
            case 6: {
                double c1x = next(), c1y = next(), c2x = next(), c2y = next(), ax = next();
                cubicCurveTo(c1x, c1y, c2x, c2y, ax, next());
                break;
            }
            // An unknown command takes no data, so the next command reads on from the same number.
            default:
                break;
            }
        }
    }
    // Closes a fill that the list left open.
    endFill();
}

// ----- KQuadBatch -----

KQuadBatch::KQuadBatch() { setTouchable(false); }

void KQuadBatch::addImage(const pf::gpu::Image& img, double al, const std::optional<pf::gpu::Matrix>& m) {
    // A given matrix replaces the image's own placement and is not combined with it; only without
    // one does the image's transformation apply.
    addMesh(img, m ? m : std::optional<pf::gpu::Matrix>(img.transformationMatrix()), al);
}

void KQuadBatch::addQuadBatch(const KQuadBatch& qb, double al, const std::optional<pf::gpu::Matrix>& m) {
    addMesh(qb, m ? m : std::optional<pf::gpu::Matrix>(qb.transformationMatrix()), al);
}
