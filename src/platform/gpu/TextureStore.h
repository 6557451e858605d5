#pragma once
// The store of textures, atlases, XML and raw bytes that bundles and screens
// look things up in by name. Assets are enqueued by name (pictures as PNG
// or JPEG bytes, XML text, other bytes) and loaded by a queue: one asset per
// frame of the process, with progress reported after each as a share below
// 1, then exactly one 1 once the queue is done. Without a runtime the queue
// loads at once. When the queue is done, every XML whose root is a
// "TextureAtlas" becomes an atlas over the texture named by its imagePath
// (without extension) or, failing that, by its own name.
//
// A picture that does not decode is left out and reported with "ioError"
// (data: its name); loading goes on.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu/EventDispatcher.h"
#include "platform/runtime/Runtime.h"

namespace pf::gpu {

class Texture;
class TextureAtlas;

class TextureStore : public EventDispatcher {
public:
    enum class Kind { Picture, Xml, Bytes };

    explicit TextureStore(pf::Runtime* runtime = nullptr, double scale = 1.0);
    ~TextureStore() override;

    void enqueue(std::string name, std::vector<std::uint8_t> bytes, Kind kind);
    // By extension: .png/.jpg/.jpeg pictures, .xml/.fnt XML, the rest bytes.
    void enqueue(std::string name, std::vector<std::uint8_t> bytes);
    std::size_t numQueuedAssets() const { return queue_.size(); }
    void loadQueue(std::function<void(double)> onProgress);
    bool isLoading() const { return loading_; }
    // Drops what is queued; a running load ends without reporting 1.
    void purgeQueue();

    std::shared_ptr<Texture> getTexture(std::string_view name) const;
    // Textures and atlas sub-textures whose names begin with the prefix, by name.
    std::vector<std::shared_ptr<Texture>> getTextures(std::string_view prefix = {}) const;
    std::vector<std::string> getTextureNames(std::string_view prefix = {}) const;
    std::shared_ptr<TextureAtlas> getTextureAtlas(std::string_view name) const;
    std::optional<std::string> getXml(std::string_view name) const;
    const std::vector<std::uint8_t>* getByteArray(std::string_view name) const;

    void addTexture(std::string name, std::shared_ptr<Texture> texture);
    void addTextureAtlas(std::string name, std::shared_ptr<TextureAtlas> atlas);
    void addXml(std::string name, std::string xml);
    void addByteArray(std::string name, std::vector<std::uint8_t> bytes);
    void removeTexture(std::string_view name, bool dispose = true);
    void removeTextureAtlas(std::string_view name, bool dispose = true);
    // Disposes and forgets everything.
    void purge();

    std::string_view className() const override { return "TextureStore"; }

private:
    struct Item {
        std::string name;
        std::vector<std::uint8_t> bytes;
        Kind kind;
    };

    void loadOne(Item& item);
    void step();
    void finish();

    pf::Runtime* runtime_;
    double scale_;
    std::vector<Item> queue_;
    std::size_t total_ = 0;
    std::size_t done_ = 0;
    bool loading_ = false;
    pf::HookId hook_{};
    std::function<void(double)> onProgress_;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
    std::map<std::string, std::shared_ptr<TextureAtlas>, std::less<>> atlases_;
    std::map<std::string, std::string, std::less<>> xmls_;
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> bytes_;
};

}  // namespace pf::gpu
