// SwfFiles: the files of a bundle.
#include "bundle/swf/SwfFiles.h"

#include <optional>
#include <vector>

#include "core/Config.h"
#include "platform/gpu/CompressedTexture.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureAtlas.h"
#include "platform/gpu/TextureStore.h"
#include "platform/io/WholeFile.h"

namespace {

// A bundle file larger than the general cap is not a bundle (the largest
// atlases are a few tens of megabytes).
std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& file) {
    return pf::io::WholeFile::read(file, pf::io::ReadLimit::kAny).bytes;
}

}  // namespace

// Files are checked in the order description, atlas, picture, and `error` names the first that
// fails. The store is created only after all of them have been read and the texture exists, so a
// failure leaves no half-filled store.
std::shared_ptr<pf::gpu::TextureStore> SwfFiles::loadStore(const std::filesystem::path& folder,
                                                           const std::string& name, std::string& error) {
    auto description = readFile(folder / (name + ".bytes"));
    if (!description) {
        error = "no " + name + ".bytes";
        return nullptr;
    }
    auto xml = readFile(folder / (name + ".xml"));
    if (!xml) {
        error = "no " + name + ".xml";
        return nullptr;
    }
    // Only a missing .png leads on to .atf and then .jpg; a .png that is there but does not decode
    // fails the load further down.
    std::optional<std::vector<std::uint8_t>> picture = readFile(folder / (name + ".png"));
    std::shared_ptr<pf::gpu::Texture> texture;
    if (!picture) {
        if (std::optional<std::vector<std::uint8_t>> atf = readFile(folder / (name + ".atf"))) {
            std::string why;
            // Gives a finished texture, so `picture` stays empty and the decoding step below is
            // skipped. A failed upload returns at once instead of trying .jpg.
            texture = pf::gpu::CompressedTexture::upload(*atf, 1, false, why);
            if (!texture) {
                error = "the picture of " + name + ": " + why;
                return nullptr;
            }
        } else {
            picture = readFile(folder / (name + ".jpg"));
        }
    }
    if (!texture && !picture) {
        error = "no picture for " + name;
        return nullptr;
    }
    if (!texture) texture = pf::gpu::Texture::fromEncodedBytes(*picture);
    if (!texture) {
        error = "the picture of " + name + " does not decode";
        return nullptr;
    }
    auto store = std::make_shared<pf::gpu::TextureStore>();
    store->addTexture(name, texture);
    // The atlas shares the texture stored above. The XML is passed with its length because the
    // file's bytes have no terminating zero.
    store->addTextureAtlas(name,
                           std::make_shared<pf::gpu::TextureAtlas>(texture, std::string_view(
                                                                                reinterpret_cast<const char*>(xml->data()),
                                                                                xml->size())));
    store->addByteArray(name, std::move(*description));
    return store;
}

// The callback runs here with null when loading fails, and otherwise inside Swf::create, so it
// must not be called again after create.
void SwfFiles::open(const std::filesystem::path& folder, const std::string& name, const Swf::Callback& callback) {
    std::string error;
    auto store = loadStore(folder, name, error);
    if (!store) {
        Config::Log(std::string(Swf::kReadError) + error);
        if (callback) callback(nullptr);
        return;
    }
    const auto* bytes = store->getByteArray(name);
    // create calls back before it returns, so SwfName is filled in only after the callback has
    // run.
    auto swf = Swf::create(pf::ByteArray(std::span<const std::uint8_t>(bytes->data(), bytes->size())), store, callback);
    if (swf) swf->SwfName = name;
}
