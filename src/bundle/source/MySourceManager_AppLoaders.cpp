// MySourceManager_App: the loaders of every source type. Each looks for an
// updated copy in the hot update's store first, else loads the packaged file
// from the application directory, stores the result where the getters find
// it, records the key's kind and ends the item (finished, retried, or the
// restart for a broken updated bundle).
#include <filesystem>

#include "bundle/source/MySourceManager.h"
#include "bundle/source/MySourceManager_App.h"
#include "bundle/source/SourceUpdateStore.h"
#include "bundle/swf/Swf.h"
#include "bundle/swf/SwfFiles.h"
#include "bundle/tools/Tool_BitmapData.h"
#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/MyLoader.h"
#include "platform/gpu/CompressedTexture.h"
#include "core/MyLoaderBitmap.h"
#include "engine/foundation/KAssetManager.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/CompressedTexture.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureAtlas.h"
#include "platform/gpu/TextureStore.h"
#include "platform/io/Files.h"

namespace {

// Devices without 4096-pixel textures get no updated bundle picture wider
// than this; a wider one is redrawn kNarrowedWidth wide.
constexpr int kMaxNarrowTextureWidth = 2048;
constexpr double kNarrowedWidth = 2040;

std::optional<pf::io::Files::Bytes> readPackaged(const std::string& path) {
    return pf::io::Files::instance().read(pf::io::Root::Application, path);
}

bool packagedExists(const std::string& path) { return pf::io::Files::instance().exists(pf::io::Root::Application, path); }

std::string textOf(const pf::io::Files::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The atlas of an updated bundle over its redrawn texture. The description
// gives pixels of the picture as it was published, which are the bundle's
// design pixels; the texture already carries the redraw as its scale, so its
// points are those same pixels. The regions are therefore read as they are
// (an atlas over no texture divides by nothing) and put on the texture, not
// divided by its scale a second time.
std::shared_ptr<pf::gpu::TextureAtlas> atlasInDesignPixels(const std::shared_ptr<pf::gpu::Texture>& texture,
                                                           const std::string& xml) {
    const pf::gpu::TextureAtlas described(nullptr, xml);
    auto atlas = std::make_shared<pf::gpu::TextureAtlas>(texture);
    for (const std::string& name : described.getNames()) {
        const pf::gpu::TextureAtlas::Region* r = described.getRegion(name);
        atlas->addRegion(name, r->region, r->frame, r->rotated, r->pivotX, r->pivotY);
    }
    return atlas;
}

}  // namespace

std::shared_ptr<SourceUpdateStore> MySourceManager_App::currentStore() {
    if (MySourceManager::NEWManager) return updateStore;
    return olderStore ? olderStore() : nullptr;
}

bool MySourceManager_App::hasUpdate(const std::string& id) {
    store_ = currentStore();
    return store_ && store_->getVertion(id) > 0;
}

double MySourceManager_App::bundleScale(int width) const {
    if (MySourceManager::swfScale != 1) return MySourceManager::swfScale;
    if (!Config::is4096 && width > kMaxNarrowTextureWidth) return kNarrowedWidth / width;
    return 1;
}

// ----- pictures -----

bool MySourceManager_App::loadUpdatedPicture(const std::string& key) {
    if (!hasUpdate(key)) return false;
    // An updated copy that does not decode falls back to the packaged file.
    std::shared_ptr<pf::gpu::BitmapData> bitmap = store_->getBitmapdata(key);
    if (!bitmap) return false;
    if (auto texture = pf::gpu::Texture::fromBitmapData(bitmap, false, 1)) textures_->addTexture(key, texture);
    Dic_have[key] = KindPic;
    finishItem();
    return true;
}

void MySourceManager_App::loadPicture(const SourceTuple& item) {
    const std::string key = item.key();
    if (loadUpdatedPicture(key)) return;
    std::string file = item.pictureFile();
    std::shared_ptr<pf::gpu::Texture> texture;
    if (std::optional<pf::io::Files::Bytes> bytes = readPackaged(file)) {
        if (item.type == "atf") {
            std::string why;
            texture = pf::gpu::CompressedTexture::upload(*bytes, 1, false, why);
            if (!texture) Config::Log(why + "：" + file);
        } else {
            texture = pf::gpu::Texture::fromEncodedBytes(*bytes);
        }
    }
    if (texture) textures_->addTexture(key, texture);
    Dic_have[key] = KindPic;
    if (item.type == "atf") {
        finishItem();
        return;
    }
    Config::addErrorMessage("completeF_Pic：Arr_waite=", std::to_string(Arr_waite.size()));
    finishItem(false);
    Config::addErrorMessage();
}

void MySourceManager_App::loadNetPicture(const SourceTuple& item) {
    const std::string key = item.key();
    if (loadUpdatedPicture(key)) return;
    std::weak_ptr<MySourceManager_App> self = std::static_pointer_cast<MySourceManager_App>(shared_from_this());
    const std::uint64_t serial = itemSerial_;
    pf::Fn done = pf::Fn::make([self, serial, key](const pf::Value& result) {
        auto alive = self.lock();
        if (!alive || alive->stopped_ || alive->itemSerial_ != serial) return;
        if (std::shared_ptr<pf::gpu::BitmapData> bitmap = MyLoaderBitmap::pixelsOf(result))
            if (auto texture = pf::gpu::Texture::fromBitmapData(bitmap)) alive->textures_->addTexture(key, texture);
        alive->Dic_have[key] = KindPic;
        alive->finishItem(false);
    });
    MyLoader::make(pf::Value(std::string(MyLoader::TypePIC)), pf::Value(item.netUrl()), pf::Value(done));
}

// ----- atlases -----

void MySourceManager_App::loadAtlas(const SourceTuple& item) {
    const std::string key = item.key();
    const std::string folder = item.atlasFolder();
    std::optional<pf::io::Files::Bytes> picture = readPackaged(folder + key + ".png");
    std::optional<pf::io::Files::Bytes> xml = readPackaged(folder + key + ".xml");
    if (picture && xml) {
        if (auto texture = pf::gpu::Texture::fromEncodedBytes(*picture))
            textures_->addTextureAtlas(key, std::make_shared<pf::gpu::TextureAtlas>(texture, textOf(*xml)));
    }
    // A missing atlas ends the item all the same; its regions read null.
    Dic_have[key] = KindAtlas;
    finishItem();
}

// ----- bundles -----

void MySourceManager_App::loadBundle(const SourceTuple& item) {
    if (!Swf::gpuRoot()) {
        std::shared_ptr<pf::gpu::DisplayObjectContainer> view = CoreHooks::gpuViewLayer ? CoreHooks::gpuViewLayer() : nullptr;
        if (!view) {
            Config::Log("没有GPU层，无法加载：" + item.name);
            finishItem();
            return;
        }
        Swf::init(view);
    }
    if (hasUpdate(item.key())) return loadUpdatedBundle(item);

    const std::string key = item.key();
    const std::string folder = item.bundleFolder();
    const bool hasPicture = packagedExists(folder + key + ".png") || packagedExists(folder + key + ".atf") ||
                            packagedExists(folder + key + ".jpg");
    std::optional<std::filesystem::path> where =
        pf::io::Files::instance().resolve(pf::io::Root::Application, folder + key + ".bytes");
    if (!hasPicture || !where) {
        Config::Log("没有对应swf的图片：" + key);
        finishItem();
        return;
    }
    std::weak_ptr<MySourceManager_App> self = std::static_pointer_cast<MySourceManager_App>(shared_from_this());
    const std::uint64_t serial = itemSerial_;
    SwfFiles::open(where->parent_path(), key, [self, serial, key](const std::shared_ptr<Swf>& swf) {
        auto alive = self.lock();
        if (!alive || alive->stopped_ || alive->itemSerial_ != serial) return;
        if (!swf) {
            if (alive->bundleTries_ + 1 < kBundleTries) {
                Config::Log(key, "加载失败，重新加载！");
                alive->retryItem();
            } else {
                Config::Log(key, "加载失败");
                alive->finishItem();
            }
            return;
        }
        swf->textureSmoothing = "bilinear";
        swf->SwfName = key;
        alive->Dic_swf[key] = swf;
        alive->Dic_have[key] = KindSwf;
        alive->finishItem();
    });
}

void MySourceManager_App::loadUpdatedBundle(const SourceTuple& item) {
    const std::string key = item.key();
    if (!MySourceManager::NEWManager) Config::Log("使用网络版本SWF-->" + key);
    std::shared_ptr<Swf> bundle;
    std::shared_ptr<pf::gpu::BitmapData> bitmap = store_->getSWF_BitmapData(key);
    std::optional<std::vector<std::uint8_t>> bytes = store_->getSWF_Bytes(key);
    std::optional<std::string> xml = store_->getSWF_XML(key);
    if (bitmap && bytes && xml) {
        const double scale = bundleScale(bitmap->width());
        std::shared_ptr<pf::gpu::BitmapData> drawn = Tool_BitmapData::on生成NewBD_FromBDScale(bitmap, scale);
        std::shared_ptr<pf::gpu::Texture> texture = drawn ? pf::gpu::Texture::fromBitmapData(drawn, false, scale) : nullptr;
        // The older store's synchronous upload keeps the drawn picture.
        if (texture && !MySourceManager::NEWManager && !Config::canLoadAsync) MySourceManager::Dic_BD[key] = drawn;
        if (texture) {
            auto store = std::make_shared<pf::gpu::TextureStore>();
            store->addByteArray(key, *bytes);
            store->addTexture(key, texture);
            store->addTextureAtlas(key, atlasInDesignPixels(texture, *xml));
            bundle = Swf::create(pf::ByteArray(std::move(*bytes)), store, [](const std::shared_ptr<Swf>&) {});
        }
    }
    if (!bundle) {
        // A broken updated copy: forget every update and start again on the
        // packaged files.
        store_->onClearAllVer();
        stopForRestart();
        return;
    }
    bundle->textureSmoothing = "bilinear";
    bundle->SwfName = key;
    Dic_swf[key] = bundle;
    Dic_have[key] = KindSwf;
    finishItem();
}

// ----- engine movie libraries -----

void MySourceManager_App::loadKmc(const SourceTuple& item) {
    std::string file = MySourceManager::FunKMCNameHandle ? MySourceManager::FunKMCNameHandle(item.name) : item.name;
    const bool updated = hasUpdate(file);
    std::string folder = updated ? store_->getKMCPath(file) : item.kmcFolder();
    if (updated && !MySourceManager::NEWManager) Config::Log("使用网络版本KMC-->", file, folder);
    if (folder.empty()) {
        // The older store names no folder when its stored library is gone.
        Config::Log("加载" + file + "失败");
        finishItem();
        return;
    }
    if (file.find(".kmc") != std::string::npos) file = file.substr(0, file.find('.'));
    std::size_t at = folder.find(file + ".kmc");
    if (at != std::string::npos) {
        std::size_t slash = folder.rfind('/', at == 0 ? 0 : at - 1);
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    }
    if (!MySourceManager::DirMain.empty())
        folder = MySourceManager::DirMain + (!folder.empty() && folder.front() == '/' ? "" : "/") + folder;

    const std::string key = item.key();
    KAssetManager& engine = KAssetManager::getInstance();
    engine.addLoad(file + ".kmc", pf::Value::null(), {}, pf::Value::null(), pf::Value::null(), pf::Value(folder));
    // The engine answers on later frames; a manager stopped or past this item
    // meanwhile takes no answer.
    std::weak_ptr<MySourceManager_App> self = std::static_pointer_cast<MySourceManager_App>(shared_from_this());
    const std::uint64_t serial = itemSerial_;
    engine.loadQueue([self, serial, file, key](double progress) {
        auto alive = self.lock();
        if (!alive || alive->stopped_ || alive->itemSerial_ != serial) return;
        if (progress < 1) {
            alive->sendProgress(pf::Value(progress));
            return;
        }
        if (!KAssetManager::getInstance().getLibObj(file).isNullish())
            alive->Dic_have[key] = KindKmc;
        else
            Config::Log("加载" + file + "失败");
        alive->finishItem();
    });
}

// ----- sounds -----

void MySourceManager_App::loadSound(const SourceTuple& item) {
    const std::string key = item.key();
    if (!addSound) {
        Dic_have[key] = KindSound;
        finishItem();
        return;
    }
    std::weak_ptr<MySourceManager_App> self = std::static_pointer_cast<MySourceManager_App>(shared_from_this());
    const std::uint64_t serial = itemSerial_;
    addSound(key, item.soundFolder(), item.type, [self, serial, key] {
        auto alive = self.lock();
        if (!alive || alive->stopped_ || alive->itemSerial_ != serial) return;
        alive->Dic_have[key] = KindSound;
        alive->finishItem();
    });
}

// ----- texts -----

void MySourceManager_App::loadText(const SourceTuple& item) {
    const std::string key = item.key();
    std::optional<std::string> text;
    if (hasUpdate(key)) {
        text = store_->getDataSource(key + ".txt");
        // A stored copy gone from disk is a failed read, not the end of the run.
        if (!text) Config::Log("使用网络版本JSON-->" + key + "失败！！");
    }
    if (!text) {
        if (std::optional<pf::io::Files::Bytes> bytes = readPackaged(item.textFile())) text = textOf(*bytes);
    }
    if (text) {
        Dic_json[key] = *text;
        Dic_have[key] = KindText;
    }
    finishItem();
}
