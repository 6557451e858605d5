// KGameMovieClip: engine clips looked up by library name.
#include "engine/foundation/KGameMovieClip.h"

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Log.h"

KGameMovieClip::KGameMovieClip(const std::string& lib, const std::string& mcName) : library(lib) {
    KAssetManager& assets = KAssetManager::getInstance();
    pf::Value libObj = assets.getLibObj(lib);
    // Construction still completes without a library; mcObj then stays null, which is what callers
    // have to test.
    if (libObj.isNullish()) {
        Log::debug("没有在内存中找到库文件:" + lib, Log::ERROR);
        return;
    }
    // An empty name asks for "root", and the error message then names the library instead.
    mcObj = assets.getMCObject(libObj, mcName.empty() ? "root" : mcName);
    if (mcObj.isNullish()) Log::debug("错误！没有找到动画文件:" + (mcName.empty() ? lib : mcName), Log::ERROR);
}
