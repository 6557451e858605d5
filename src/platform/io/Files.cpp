// Confined whole-file access to the application directory and app storage.
#include "platform/io/Files.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <system_error>
#include <utility>

#include "platform/io/AtomicFile.h"
#include "platform/io/BadEntry.h"
#include "platform/io/SafePath.h"
#include "platform/runtime/CommandLine.h"

namespace pf::io {

namespace fs = std::filesystem;

namespace {

// Takes the optional result of confine() as it is, so a refused name becomes the failure Outside
// and no file is touched.
WholeFile::Result readPath(const std::optional<fs::path>& path, ReadLimit limit) {
    if (!path) return WholeFile::Result{std::nullopt, ReadFailure::Outside};
    return WholeFile::read(*path, limit);
}

std::optional<Files::Listing> listPath(const fs::path& path) {
    // Listing also cleans up: abandoned temporary files go first, so they do not show as entries.
    // One that a running write still holds is kept and listed.
    AtomicFile::removeStaleTemporariesIn(path);
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) return std::nullopt;
    Files::Listing out;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return std::nullopt;
        std::error_code typeEc;
        // An entry whose type cannot be read, perhaps because it has just vanished, is listed as
        // no folder instead of failing the whole listing. A link to a folder counts as a folder.
        out.push_back(FolderEntry{it->path().filename().string(), it->is_directory(typeEc)});
    }
    // A failed increment makes the iterator equal to the end, which finishes the loop; without
    // this test a partial listing would pass for a complete one.
    if (ec) return std::nullopt;
    // The file system gives entries in no set order. Names compare by character code, so "B.txt"
    // comes before "a.txt".
    std::sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return out;
}

}  // namespace

Files::Files(Roots roots, Runtime& runtime) : roots_(std::move(roots)), runtime_(runtime) {}

// The poll hook calls into this object, so it must not outlive it.
Files::~Files() { runtime_.removeHook(pollHook_); }

Files& Files::instance() {
    // The runtime is made first, so it is destroyed after this object.
    static Files files(Roots::fromOptions(CommandLine::fromMain(0, nullptr)), Runtime::instance());
    return files;
}

std::optional<fs::path> Files::resolve(Root root, std::string_view name) const {
    return SafePath::join(roots_.of(root), name);
}

std::optional<fs::path> Files::confine(Root root, std::string_view name) const {
    return SafePath::confine(roots_.of(root), name);
}

// Refuses the root itself, so no removal can take the whole root away. The parent is checked and
// not the entry, because the removals act on the entry as it stands: a link goes, not its target.
std::optional<fs::path> Files::removable(Root root, std::string_view name) const {
    auto p = resolve(root, name);
    if (!p || *p == roots_.of(root) || !SafePath::staysInside(roots_.of(root), p->parent_path())) return std::nullopt;
    return p;
}

bool Files::exists(Root root, std::string_view name) const {
    auto p = confine(root, name);
    std::error_code ec;
    return p && fs::exists(*p, ec);
}

bool Files::isFolder(Root root, std::string_view name) const {
    auto p = confine(root, name);
    std::error_code ec;
    return p && fs::is_directory(*p, ec);
}

bool Files::hasEntry(Root root, std::string_view name) const {
    auto p = resolve(root, name);
    std::error_code ec;
    // Looks at the entry without following it, so a link to nothing counts here while exists()
    // says false.
    return p && fs::symlink_status(*p, ec).type() != fs::file_type::not_found;
}

std::optional<Files::Bytes> Files::read(Root root, std::string_view name, ReadLimit limit) const {
    return readEntry(root, name, limit).bytes;
}

WholeFile::Result Files::readEntry(Root root, std::string_view name, ReadLimit limit) const {
    if (!resolve(root, name)) return WholeFile::Result{std::nullopt, ReadFailure::Outside};
    return readPath(confine(root, name), limit);
}

std::optional<Files::Listing> Files::list(Root root, std::string_view name) const {
    auto p = confine(root, name);
    if (!p) return std::nullopt;
    return listPath(*p);
}

RequestId Files::readAsync(Root root, std::string_view name, ReadCallback done, ReadLimit limit) {
    // The path is resolved now: the roots may change before the answer.
    return enqueue([path = confine(root, name), limit, done = std::move(done)] {
        // The file is read when poll() runs this, so the caller gets the content of that moment,
        // and a cancelled request reads nothing.
        if (done) done(readPath(path, limit).bytes);
    });
}

RequestId Files::listAsync(Root root, std::string_view name, ListCallback done) {
    return enqueue([path = confine(root, name), done = std::move(done)] {
        if (done) done(path ? listPath(*path) : std::nullopt);
    });
}

// False once the answer has begun, since poll() takes the request out before calling it.
bool Files::cancel(RequestId id) { return pending_.erase(static_cast<std::uint64_t>(id)) > 0; }

RequestId Files::enqueue(std::function<void()> answer) {
    // Registered on demand: a runtime reset between tests drops the hook.
    if (!runtime_.hasHook(pollHook_)) pollHook_ = runtime_.addHook(Phase::Poll, [this] { poll(); });
    const auto id = nextRequest_++;
    pending_.emplace(id, Request{runtime_.frameCount(), std::move(answer)});
    return RequestId{id};
}

void Files::poll() {
    const auto frame = runtime_.frameCount();
    std::vector<std::uint64_t> ready;
    // A request made in frame 7 is passed over by a poll in frame 7 and answered from frame 8 on,
    // so a callback never runs in the frame that asked. The ids are collected first because
    // answers may add or cancel requests, which must not happen while this loop walks the
    // container.
    for (const auto& [id, request] : pending_)
        if (request.askedInFrame < frame) ready.push_back(id);
    for (const auto id : ready) {
        // An earlier answer may have cancelled this one.
        auto it = pending_.find(id);
        if (it == pending_.end()) continue;
        auto answer = std::move(it->second.answer);
        // Erased before the call, with the answer moved out, so a callback that changes the
        // pending requests cannot destroy the function being run.
        pending_.erase(it);
        answer();
    }
}

bool Files::write(Root root, std::string_view name, std::span<const std::uint8_t> bytes) {
    auto p = confine(root, name);
    if (!p || *p == roots_.of(root)) return false;
    return AtomicFile::write(*p, bytes);
}

bool Files::removeFile(Root root, std::string_view name) {
    auto p = removable(root, name);
    std::error_code ec;
    // The type is that of the entry itself, so a link to a folder is removed here as a file, and
    // removeFolder() refuses it.
    if (!p || fs::is_directory(fs::symlink_status(*p, ec))) return false;
    // Removing a name where nothing stands gives false, unlike removeEntry(), which only asks that
    // nothing is left.
    return fs::remove(*p, ec) && !ec;
}

bool Files::removeFolder(Root root, std::string_view name) {
    auto p = removable(root, name);
    std::error_code ec;
    if (!p || !fs::is_directory(fs::symlink_status(*p, ec))) return false;
    // Not all or nothing: after a failure part of the content may already be gone.
    fs::remove_all(*p, ec);
    return !ec;
}

bool Files::removeEntry(Root root, std::string_view name) {
    auto p = removable(root, name);
    return p && BadEntry::remove(*p);
}

bool Files::makeFolders(Root root, std::string_view name) {
    auto p = confine(root, name);
    if (!p) return false;
    std::error_code ec;
    fs::create_directories(*p, ec);
    // create_directories() reports false for a folder that was already there, so the result is
    // judged by what stands at the path: an existing folder is a success, a file in its place is
    // not.
    return fs::is_directory(*p, ec);
}

std::optional<double> Files::modificationTime(Root root, std::string_view name) const {
    auto p = confine(root, name);
    if (!p) return std::nullopt;
    std::error_code ec;
    const auto t = fs::last_write_time(*p, ec);
    if (ec) return std::nullopt;
    // The file clock may count from another epoch, so the time is moved to the system clock first.
    // The result is in milliseconds since 1970 with the fraction kept: 2.5 seconds after the epoch
    // gives 2500.0.
    const auto sys = std::chrono::file_clock::to_sys(t);
    return std::chrono::duration<double, std::milli>(sys.time_since_epoch()).count();
}

}  // namespace pf::io
