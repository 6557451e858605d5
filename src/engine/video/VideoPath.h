#pragma once
// How the engine's video players turn a path into what they open.
#include <optional>
#include <string>

#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"

namespace engine_video {

// The path through the host's file hook (paths beginning with "http" skip
// it when `askForWeb` is false); nothing, after logging "没有找到文件:",
// when the hook reports the file missing.
inline std::optional<std::string> resolvePath(const std::string& path, bool askForWeb) {
    if (!askForWeb && path.rfind("http", 0) == 0) return path;
    if (!Util::newFile) return path;
    try {
        const Util::FileRef f = Util::newFile(path);
        if (!f.exists) {
            Util::log("没有找到文件:" + path, Log::ERROR);
            return std::nullopt;
        }
        return f.url;
    } catch (const std::exception&) {
        return path;
    }
}

}  // namespace engine_video
