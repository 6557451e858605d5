#pragma once
// AppLoadFile: the host side of the engine's file hooks (Util): a
// synchronous whole-file read, an asynchronous one answered on a later frame,
// and the cancelling of every pending asynchronous read. The resource
// manager installs these into Util when it is made.
//
// Paths are native: one of the two roots (Util::tmpDirectoryPath,
// Util::applicationDirectoryPath) followed by a name inside it. A path under
// neither root, or a name that would leave its root, reads as a missing
// file, so nothing built from content can reach outside the two roots.
#include <cstddef>
#include <optional>
#include <string>

#include "engine/foundation/Util.h"

class AppLoadFile {
public:
    AppLoadFile() = delete;

    // The whole file, or nothing when it does not exist (logs
    // "读取本地文件时间:" with the milliseconds it took).
    static std::optional<Util::Bytes> getFileByteArray(const std::string& filePath);
    // False at once when the file does not exist; else true, and getRet gets
    // the bytes on a later frame (nothing when the read failed after it
    // began). Errors raised in getRet are swallowed.
    static bool getFileByteArraySync(const std::string& filePath, Util::ReadDone getRet);
    // No callback of a pending read runs afterwards.
    static void cancelSyncLoad();
    static std::size_t pendingReads();
};
