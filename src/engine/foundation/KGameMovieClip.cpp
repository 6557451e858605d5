// KGameMovieClip: engine clips looked up by library name.
#include "engine/foundation/KGameMovieClip.h"

#include <iostream>

#include "engine/foundation/KAssetManager.h"

KGameMovieClip::KGameMovieClip(const std::string& lib, const std::string& mcName) : library(lib) {
    if (!KAssetManager::getInstance().getLibObj(lib)) {
        std::clog << "没有在内存中找到库文件:" << lib << '\n';
        return;
    }
    std::clog << "错误！没有找到动画文件:" << (mcName.empty() ? lib : mcName) << '\n';
}
