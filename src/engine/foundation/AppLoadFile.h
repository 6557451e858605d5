#pragma once
// AppLoadFile: the engine's file reads on the host, handed to the engine
// through its host hooks (Util) by the resource manager.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/Util.h"

class AppLoadFile {
public:
    AppLoadFile() = delete;

    // The whole file at a native path, or nothing when it does not exist.
    static std::optional<std::vector<std::uint8_t>> getFileByteArray(const std::string& path);
    // False when the file does not exist; else true, and getRet gets the
    // bytes (errors raised in it are swallowed). Reads complete before the
    // call returns, so there is never a read left to cancel.
    static bool getFileByteArraySync(const std::string& path, Util::ReadDone getRet);
    static void cancelSyncLoad();
};
