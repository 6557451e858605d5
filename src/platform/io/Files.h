#pragma once
// pf::io::Files: the app's file access. Every name is relative to one of the
// two roots (Roots.h) and passes through SafePath, so a name from a server or
// a zip cannot reach outside its root. Failures come back as results (false,
// nothing), never as exceptions.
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
    std::optional<std::filesystem::path> resolve(Root root, std::string_view name) const;

    // A file or a folder.
    bool exists(Root root, std::string_view name) const;
    bool isFolder(Root root, std::string_view name) const;
    // The whole content of a regular file.
    std::optional<Bytes> read(Root root, std::string_view name) const;
    RequestId readAsync(Root root, std::string_view name, ReadCallback done);
    // The entries of a folder sorted by name (byte order), so listings are the
    // same on every machine.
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
    void poll();

    Roots roots_;
    Runtime& runtime_;
    HookId pollHook_{};
    std::uint64_t nextRequest_ = 1;
    std::map<std::uint64_t, Request> pending_;  // in request order
};

}  // namespace pf::io
