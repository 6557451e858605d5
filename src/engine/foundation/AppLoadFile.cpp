// AppLoadFile: the engine's reads on the host, confined to the two roots.
#include "engine/foundation/AppLoadFile.h"

#include <chrono>
#include <set>

#include "engine/foundation/Log.h"
#include "platform/io/Files.h"

namespace {

struct Located {
    pf::io::Root root;
    std::string name;
};

// Which root a native path lies in, and the name below it.
std::optional<Located> locate(const std::string& filePath) {
    const pf::io::Roots& roots = pf::io::Files::instance().roots();
    for (pf::io::Root root : {pf::io::Root::Storage, pf::io::Root::Application}) {
        std::string base = roots.of(root).string();
        if (base.empty()) continue;
        if (base.back() == '/') base.pop_back();
        if (filePath.size() > base.size() && filePath.compare(0, base.size(), base) == 0 &&
            filePath[base.size()] == '/')
            return Located{root, filePath.substr(base.size() + 1)};
    }
    return std::nullopt;
}

std::set<std::uint64_t>& pending() {
    static std::set<std::uint64_t> ids;
    return ids;
}

std::uint64_t nextRead = 1;

}  // namespace

std::optional<Util::Bytes> AppLoadFile::getFileByteArray(const std::string& filePath) {
    auto start = std::chrono::steady_clock::now();
    std::optional<Located> at = locate(filePath);
    if (!at) return std::nullopt;
    std::optional<Util::Bytes> bytes = pf::io::Files::instance().read(at->root, at->name);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    Log::debug("读取本地文件时间:" + std::to_string(ms));
    return bytes;
}

bool AppLoadFile::getFileByteArraySync(const std::string& filePath, Util::ReadDone getRet) {
    std::optional<Located> at = locate(filePath);
    pf::io::Files& files = pf::io::Files::instance();
    if (!at || !files.exists(at->root, at->name) || files.isFolder(at->root, at->name)) return false;
    const std::uint64_t id = nextRead++;
    pending().insert(id);
    // The read runs in a later frame's timer phase, on the engine's runtime.
    Util::runtime().setTimeout(0, [id, root = at->root, name = at->name, getRet] {
        if (pending().erase(id) == 0) return;  // cancelled
        std::optional<Util::Bytes> bytes = pf::io::Files::instance().read(root, name);
        try {
            if (getRet) getRet(std::move(bytes));
        } catch (...) {
        }
    });
    return true;
}

void AppLoadFile::cancelSyncLoad() { pending().clear(); }

std::size_t AppLoadFile::pendingReads() { return pending().size(); }
