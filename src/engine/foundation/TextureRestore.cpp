// TextureRestore: re-uploads a file's texture after a lost context.
#include "engine/foundation/TextureRestore.h"

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/LoadFile.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/CompressedTexture.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/runtime/Runtime.h"

// Reloads a texture's picture from its file once the GPU layer asks for it again. `make` hooks a
// record onto the texture's root; the root's handler calls `restore`, which enters the record in
// Util's registry, starts a time limit and asks the loader for the file. The reply reaches
// `answer` in this struct, which uploads it. The struct only refers to the loader's result, so it
// is valid just for the length of that callback.
struct LoadFileAnswer {
    const LoadFile::Result& result;
    bool binary;
};

namespace {

// Only the first hit counts, and it must not open the text: "a.atf" holds ".atf" at 1 and passes,
// ".atf" alone holds it at 0 and fails. The hit need not be at the end, so "a.atf.bak" passes too.
bool holdsAfterFirst(const std::string& text, std::string_view what) {
    std::size_t at = text.find(what);
    return at != std::string::npos && at > 0;
}

}  // namespace

TextureRestore::TextureRestore(std::shared_ptr<pf::gpu::Texture> t, std::string path, LoadFile* lf, bool isLoadTmp,
                               bool isAbsPath, pf::Value par)
    : t_(std::move(t)), path_(std::move(path)), lf_(lf), isLoadTmp_(isLoadTmp), isAbsPath_(isAbsPath), par_(std::move(par)) {}

TextureRestore::~TextureRestore() = default;

std::shared_ptr<TextureRestore> TextureRestore::make(std::shared_ptr<pf::gpu::Texture> t, std::string path,
                                                     LoadFile* lf, bool isLoadTmp, bool isAbsPath, pf::Value par) {
    auto tr = std::make_shared<TextureRestore>(t, std::move(path), lf, isLoadTmp, isAbsPath, std::move(par));
    if (pf::gpu::ConcreteTexture* root = t ? t->root() : nullptr) {
        // The file is read again on a restore; the GPU layer's own copy of
        // the picture would only cost memory.
        root->setRestoreSource(nullptr);
        // The handler holds the record weakly, so whoever calls `make` must keep the returned
        // pointer or a restore finds nothing to run.
        std::weak_ptr<TextureRestore> weak = tr;
        root->setOnRestore([weak](pf::gpu::ConcreteTexture&) {
            if (auto self = weak.lock()) self->restore();
        });
    }
    return tr;
}

void TextureRestore::restore() {
    if (!t_ || !lf_) return;
    Util::log("textureRestore", Log::TIP);
    std::shared_ptr<TextureRestore> self = std::static_pointer_cast<TextureRestore>(shared_from_this());
    Util::addTextureRestore(self);
    // An earlier restore's timer now finds a different number: with `timeid_` at 2, the timer
    // holding token 1 leaves the registry alone.
    const std::uint64_t token = ++timeid_;
    std::weak_ptr<TextureRestore> weak = self;
    Util::runtime().setTimeout(kTimeLimitMs, [weak, token] {
        auto me = weak.lock();
        if (me && me->timeid_ == token) Util::removeTextureResotre(me.get());
    });
    const bool binary = holdsAfterFirst(path_, ".atf") || holdsAfterFirst(path_, ".webp");
    auto done = [weak, token, binary](const LoadFile::Result& result, const pf::Value&) {
        if (auto me = weak.lock()) me->answer(token, LoadFileAnswer{result, binary});
    };
    if (isAbsPath_)
        lf_->load(path_, done, pf::Value::null(), binary);
    else if (isLoadTmp_)
        lf_->loadTmpApplicationPath(path_, done, pf::Value::null(), binary);
    else
        lf_->loadApplicationPath(path_, done, pf::Value::null(), binary);
}

void TextureRestore::answer(std::uint64_t token, const LoadFileAnswer& a) {
    // The time limit of this restore is void now; a later restore's is not.
    if (token == timeid_) ++timeid_;
    // Done before the result is looked at, so a failed read leaves the registry too. The caller's
    // `me` keeps the record alive when the registry drops its share.
    Util::removeTextureResotre(this);
    if (!t_) return;
    pf::gpu::ConcreteTexture* root = t_->root();
    if (a.result.code != LoadFile::READ_SUCCESS) {
        Util::log("textureRestore IO_ERROR:" + path_, Log::ERROR);
        return;
    }
    // Compressed data goes up as it is; ".webp" has no decoder: read,
    // nothing uploaded.
    if (a.binary) {
        std::string error;
        if (root && a.result.bytes && holdsAfterFirst(path_, ".atf"))
            if (auto picture = pf::gpu::CompressedTexture::parse(*a.result.bytes, error))
                pf::gpu::CompressedTexture::uploadInto(*root, *picture);
        if (!error.empty()) Util::log("textureRestore " + error + ":" + path_, Log::ERROR);
        return;
    }
    std::shared_ptr<pf::gpu::BitmapData> picture = KAssetManager::formatBitmapData(par_, a.result.picture);
    if (root && picture) root->uploadBitmapData(*picture);
}

void TextureRestore::dispose() {
    try {
        ++timeid_;
        Util::removeTextureResotre(this);
        if (t_)
            if (pf::gpu::ConcreteTexture* root = t_->root()) root->setOnRestore(nullptr);
    } catch (...) {
    }
    // Outside the try, so both are cleared even when the registry or the root throws. With `t_`
    // empty, a read still in flight ends early in `answer`.
    t_.reset();
    lf_ = nullptr;
}

pf::Value TextureRestore::callMethod(std::string_view name, std::span<const pf::Value> args) {
    if (name == "dispose") {
        dispose();
        return pf::Value();
    }
    return pf::Host::callMethod(name, args);
}
