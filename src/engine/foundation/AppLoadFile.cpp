// AppLoadFile: whole-file reads at native paths for the engine.
#include "engine/foundation/AppLoadFile.h"

#include <chrono>
#include <iostream>

#include "platform/io/WholeFile.h"

// Reads a whole file in one blocking call and logs the milliseconds taken when it succeeds.
// getFileByteArraySync builds on the same read and runs getRet before it returns.
std::optional<std::vector<std::uint8_t>> AppLoadFile::getFileByteArray(const std::string& path) {
    auto start = std::chrono::steady_clock::now();
    auto bytes = pf::io::WholeFile::read(path, pf::io::ReadLimit::kAny).bytes;
    if (!bytes) return std::nullopt;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::clog << "读取本地文件时间:" << ms << '\n';
    return bytes;
}

bool AppLoadFile::getFileByteArraySync(const std::string& path, Util::ReadDone getRet) {
    std::optional<std::vector<std::uint8_t>> bytes = getFileByteArray(path);
    if (!bytes) return false;
    // An error in the callback does not change the result: true means that the file was read.
    try {
        if (getRet) getRet(*bytes);
    } catch (...) {
    }
    return true;
}

void AppLoadFile::cancelSyncLoad() {}
