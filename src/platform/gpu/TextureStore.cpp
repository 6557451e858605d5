// The named asset store and its paced load queue.
#include "platform/gpu/TextureStore.h"

#include <pugixml.hpp>

#include <algorithm>

#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureAtlas.h"

namespace pf::gpu {

namespace {

// Queues named assets, loads them one by one and keeps them in maps searched by name. loadQueue
// drives step from a frame hook or, without a runtime, in a plain loop; step passes each item to
// loadOne, and finish builds the atlases and reports 1. The loading flag, the hook and the
// progress callback describe one running load, and both finish and purgeQueue reset them together.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Cuts the folders first, so a dot in a folder name is not taken for the extension, then only the
// last extension: "ui/hero.v2.png" gives "hero.v2".
std::string stem(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos) path = path.substr(slash + 1);
    const auto dot = path.find_last_of('.');
    return std::string(dot == std::string_view::npos ? path : path.substr(0, dot));
}

}  // namespace

// A scale of 0, below 0 or NaN becomes 1.
TextureStore::TextureStore(pf::Runtime* runtime, double scale) : runtime_(runtime), scale_(scale > 0 ? scale : 1) {}

TextureStore::~TextureStore() {
    // The hook's callback captures this, so it must not outlive the store. The runtime is a plain
    // pointer and has to be alive here.
    if (hook_ != pf::HookId{} && runtime_ != nullptr) runtime_->removeHook(hook_);
}

void TextureStore::enqueue(std::string name, std::vector<std::uint8_t> bytes, Kind kind) {
    queue_.push_back(Item{std::move(name), std::move(bytes), kind});
}

void TextureStore::enqueue(std::string name, std::vector<std::uint8_t> bytes) {
    const std::string l = lower(name);
    Kind kind = Kind::Bytes;
    if (l.ends_with(".png") || l.ends_with(".jpg") || l.ends_with(".jpeg")) kind = Kind::Picture;
    if (l.ends_with(".xml") || l.ends_with(".fnt")) kind = Kind::Xml;
    // Raw bytes keep their full name, while pictures and XML lose folder and extension:
    // "data/a.bin" stays as it is, "data/a.png" is stored as "a".
    std::string key = kind == Kind::Bytes ? name : stem(name);
    enqueue(std::move(key), std::move(bytes), kind);
}

void TextureStore::loadOne(Item& item) {
    switch (item.kind) {
        case Kind::Picture: {
            auto tex = Texture::fromEncodedBytes(item.bytes, false, scale_);
            if (tex)
                addTexture(item.name, tex);
            else
                dispatchEventWith(Event::kIoError, false, pf::Value(item.name));
            break;
        }
        case Kind::Xml: addXml(item.name, std::string(item.bytes.begin(), item.bytes.end())); break;
        case Kind::Bytes: addByteArray(item.name, std::move(item.bytes)); break;
    }
}

void TextureStore::loadQueue(std::function<void(double)> onProgress) {
    // A call during a running load is ignored, its callback included.
    if (loading_) return;
    onProgress_ = std::move(onProgress);
    total_ = queue_.size();
    done_ = 0;
    loading_ = true;
    if (runtime_ == nullptr) {
        while (loading_ && !queue_.empty()) step();
        // The flag is already false if an event listener purged the queue during a step, and then
        // no 1 may be reported.
        if (loading_) finish();
        return;
    }
    hook_ = runtime_->addHook(pf::Phase::AfterFrame, [this] {
        // Finishing takes a call of its own: three assets load in three calls and the fourth one
        // finishes.
        if (!queue_.empty()) {
            step();
            return;
        }
        finish();
    });
}

void TextureStore::step() {
    // Taken out of the queue before loading, because an "ioError" listener may clear or extend the
    // queue while the item is in use.
    Item item = std::move(queue_.front());
    queue_.erase(queue_.begin());
    loadOne(item);
    ++done_;
    // Silent after the last item, since finish reports that one: four assets give 0.25, 0.5, 0.75
    // and then 1.
    if (!queue_.empty() && onProgress_ && loading_) onProgress_(double(done_) / double(total_));
}

void TextureStore::finish() {
    // Atlases once every picture is in.
    for (const auto& [name, xml] : xmls_) {
        // An atlas already stored under this name is kept, whether an earlier load built it or a
        // caller added it.
        if (atlases_.count(name) != 0) continue;
        pugi::xml_document doc;
        if (!doc.load_string(xml.c_str()) || std::string_view(doc.document_element().name()) != "TextureAtlas") continue;
        // An imagePath of "img/hero.png" looks for "hero". If neither name is found, no atlas is
        // made now, but the XML stays and the next finished load tries again.
        auto tex = getTexture(stem(doc.document_element().attribute("imagePath").as_string()));
        if (!tex) tex = getTexture(name);
        if (tex) atlases_[name] = std::make_shared<TextureAtlas>(tex, xml);
    }
    if (hook_ != pf::HookId{} && runtime_ != nullptr) runtime_->removeHook(hook_);
    hook_ = {};
    loading_ = false;
    // The load's state is reset before the last report, and the callback is moved to a local, so
    // that it can start another load with loadQueue.
    auto done = std::move(onProgress_);
    onProgress_ = nullptr;
    if (done) done(1.0);
}

// Assets already loaded stay. XML among them becomes an atlas only when a later load finishes.
void TextureStore::purgeQueue() {
    queue_.clear();
    if (hook_ != pf::HookId{} && runtime_ != nullptr) runtime_->removeHook(hook_);
    hook_ = {};
    loading_ = false;
    onProgress_ = nullptr;
}

std::shared_ptr<Texture> TextureStore::getTexture(std::string_view name) const {
    // A texture stored by itself hides an atlas picture of the same name. Among atlases, the first
    // in name order wins.
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    for (const auto& [n, atlas] : atlases_)
        if (auto t = atlas->getTexture(name)) return t;
    return nullptr;
}

std::vector<std::string> TextureStore::getTextureNames(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const auto& [n, t] : textures_)
        if (std::string_view(n).starts_with(prefix)) out.push_back(n);
    for (const auto& [n, atlas] : atlases_)
        for (auto& name : atlas->getNames(prefix)) out.push_back(std::move(name));
    // unique drops only neighbouring repeats, so the sort has to come first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<std::shared_ptr<Texture>> TextureStore::getTextures(std::string_view prefix) const {
    std::vector<std::shared_ptr<Texture>> out;
    // Resolving each name through getTexture gives one texture per name, chosen by the same
    // precedence.
    for (const auto& name : getTextureNames(prefix))
        if (auto t = getTexture(name)) out.push_back(t);
    return out;
}

std::shared_ptr<TextureAtlas> TextureStore::getTextureAtlas(std::string_view name) const {
    auto it = atlases_.find(name);
    return it == atlases_.end() ? nullptr : it->second;
}

std::optional<std::string> TextureStore::getXml(std::string_view name) const {
    auto it = xmls_.find(name);
    if (it == xmls_.end()) return std::nullopt;
    return it->second;
}

const std::vector<std::uint8_t>* TextureStore::getByteArray(std::string_view name) const {
    auto it = bytes_.find(name);
    // The pointer lasts until purge; adding bytes under the same name changes what it shows.
    return it == bytes_.end() ? nullptr : &it->second;
}

void TextureStore::addTexture(std::string name, std::shared_ptr<Texture> texture) {
    if (!texture) return;
    textures_[std::move(name)] = std::move(texture);
}

void TextureStore::addTextureAtlas(std::string name, std::shared_ptr<TextureAtlas> atlas) {
    if (!atlas) return;
    atlases_[std::move(name)] = std::move(atlas);
}

void TextureStore::addXml(std::string name, std::string xml) { xmls_[std::move(name)] = std::move(xml); }

void TextureStore::addByteArray(std::string name, std::vector<std::uint8_t> bytes) {
    bytes_[std::move(name)] = std::move(bytes);
}

void TextureStore::removeTexture(std::string_view name, bool dispose) {
    auto it = textures_.find(name);
    if (it == textures_.end()) return;
    // Acts on the shared texture, so other holders of it are affected too.
    if (dispose) it->second->dispose();
    textures_.erase(it);
}

void TextureStore::removeTextureAtlas(std::string_view name, bool dispose) {
    auto it = atlases_.find(name);
    if (it == atlases_.end()) return;
    // This reaches the atlas's picture, which may also be stored in textures_ under its own name.
    if (dispose) it->second->dispose();
    atlases_.erase(it);
}

void TextureStore::purge() {
    purgeQueue();
    // A picture behind an atlas can be disposed here and again through the atlas, so dispose has
    // to bear a repeated call.
    for (auto& [n, t] : textures_) t->dispose();
    for (auto& [n, a] : atlases_) a->dispose();
    textures_.clear();
    atlases_.clear();
    xmls_.clear();
    bytes_.clear();
}

}  // namespace pf::gpu
