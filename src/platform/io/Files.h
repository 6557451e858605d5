#pragma once
// pf::io::Files: the app's file access. Every name is relative to one of the
// two roots (Roots.h) and passes through SafePath, so a name from a server or
// a zip cannot reach outside its root, neither by its text nor through a
// link on the way. Reads go through WholeFile (regular files only, no links,
// never blocking, a size limit per kind). Failures come back as results
// (false, nothing), never as exceptions.
//
// Asynchronous reads and listings are delivered on a later frame than the one
// that asked, from the runtime's Poll phase (the work itself happens then, on
// the frame thread). A request made during frame N, or between frames N and
// N + 1, is answered in frame N + 1; a failure is answered the same way, never
// synchronously. A cancelled request is never answered.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/io/FolderEntry.h"
#include "platform/io/Roots.h"
#include "platform/io/WholeFile.h"
#include "platform/runtime/Runtime.h"

namespace pf::io {

// Zero is never handed out.
enum class RequestId : std::uint64_t {};

class Files {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Listing = std::vector<FolderEntry>;
    using ReadCallback = std::function<void(std::optional<Bytes>)>;
    using ListCallback = std::function<void(std::optional<Listing>)>;

    // `runtime` must outlive this object.
    Files(Roots roots, Runtime& runtime);
    ~Files();
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    // The process's files on the process's runtime; the roots come from the
    // environment until the launcher sets them from its flags.
    static Files& instance();

    const Roots& roots() const { return roots_; }
    void setRoots(Roots roots) { roots_ = std::move(roots); }
    // The path of `name` under `root`, or nothing when the name is refused.
    // The name alone is checked; reads and writes also check where links on
    // the way lead.
    std::optional<std::filesystem::path> resolve(Root root, std::string_view name) const;
    // resolve() plus the check that links on the way stay inside the root:
    // the path to read or write through when not going through this class.
    std::optional<std::filesystem::path> confine(Root root, std::string_view name) const;

    // A file or a folder, inside the root.
    bool exists(Root root, std::string_view name) const;
    bool isFolder(Root root, std::string_view name) const;
    // Anything at all stands at the name: also a link (dangling or leading
    // out of the root), a pipe or a device, which exists() does not count.
    bool hasEntry(Root root, std::string_view name) const;
    // The whole content of a regular file of at most `limit` bytes.
    std::optional<Bytes> read(Root root, std::string_view name, ReadLimit limit = ReadLimit::kAny) const;
    // The same, saying why it failed.
    WholeFile::Result readEntry(Root root, std::string_view name, ReadLimit limit = ReadLimit::kAny) const;
    RequestId readAsync(Root root, std::string_view name, ReadCallback done, ReadLimit limit = ReadLimit::kAny);
    // The entries of a folder sorted by name (byte order), so listings are the
    // same on every machine. Listing a folder removes the temporary files
    // that writes killed half way left in it (AtomicFile).
    std::optional<Listing> list(Root root, std::string_view name) const;
    RequestId listAsync(Root root, std::string_view name, ListCallback done);
    // True when the request was pending; it will not be answered.
    bool cancel(RequestId id);
    std::size_t pendingRequests() const { return pending_.size(); }

    // Replaces the whole file atomically (AtomicFile), making missing folders.
    bool write(Root root, std::string_view name, std::span<const std::uint8_t> bytes);
    // Deletes a file (not a folder); false when there was none.
    bool removeFile(Root root, std::string_view name);
    // Deletes a folder with everything in it; false when there was none. The
    // root itself is never deleted.
    bool removeFolder(Root root, std::string_view name);
    // Deletes whatever stands at the name (file, link, pipe, folder tree),
    // never what a link points to; for entries that must not stay, such as
    // a stored module that cannot be read. True when nothing is left.
    bool removeEntry(Root root, std::string_view name);
    // Makes the folder and its parents; true when it exists afterwards.
    bool makeFolders(Root root, std::string_view name);
    // Last modification, in milliseconds since 1970-01-01 UTC.
    std::optional<double> modificationTime(Root root, std::string_view name) const;

private:
    struct Request {
        std::uint64_t askedInFrame;
        std::function<void()> answer;
    };

    RequestId enqueue(std::function<void()> answer);
    // For deletions: the entry itself may be a link, but its folder must lie
    // inside the root.
    std::optional<std::filesystem::path> removable(Root root, std::string_view name) const;
    void poll();

    Roots roots_;
    Runtime& runtime_;
    HookId pollHook_{};
    std::uint64_t nextRequest_ = 1;
    std::map<std::uint64_t, Request> pending_;  // in request order
};

}  // namespace pf::io
