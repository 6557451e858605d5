// KAssetManager: loading engine library files from app storage or the package.
#include "engine/foundation/KAssetManager.h"

#include <iostream>

#include "platform/io/Files.h"

KAssetManager& KAssetManager::getInstance() {
    static KAssetManager manager;
    return manager;
}

void KAssetManager::addLoad(const std::string& fileName, const std::string& fileDir, const std::string& resDir) {
    std::string file = fileName;
    if (file.find('.') == std::string::npos) file += ".kmc";
    std::string path = resDir + "/" + (fileDir.empty() ? std::string() : fileDir + "/") + file;
    queue_.push_back({file.substr(0, file.find('.')), path});
}

void KAssetManager::loadQueue(const std::function<void(double)>& onProgress) {
    std::vector<Queued> files = std::move(queue_);
    queue_.clear();
    if (onProgress) onProgress(0);
    pf::io::Files& io = pf::io::Files::instance();
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string relative = files[i].path;
        while (!relative.empty() && relative.front() == '/') relative.erase(relative.begin());
        std::optional<pf::io::Files::Bytes> bytes = io.read(pf::io::Root::Storage, relative);
        if (!bytes) bytes = io.read(pf::io::Root::Application, relative);
        if (bytes)
            libs_[files[i].name] = std::make_shared<Lib>(Lib{files[i].name, std::move(*bytes)});
        else
            std::clog << "文件不存在:" << files[i].path << '\n';
        if (onProgress && i + 1 < files.size()) onProgress(static_cast<double>(i + 1) / files.size());
    }
    if (onProgress) onProgress(1);
}

std::shared_ptr<KAssetManager::Lib> KAssetManager::getLibObj(const std::string& name) const {
    auto it = libs_.find(name);
    return it == libs_.end() ? nullptr : it->second;
}

void KAssetManager::disposeLib(const std::string& name) { libs_.erase(name); }

void KAssetManager::clear() {
    queue_.clear();
    libs_.clear();
}
