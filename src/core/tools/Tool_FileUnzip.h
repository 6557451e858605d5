#pragma once
// Tool_FileUnzip: one unpacking of a zip archive into a folder of app storage
// (`Tool_File.onZipF`), run from the frames after it was asked for, one entry
// after another, with progress before every entry.
//
// Every entry name is checked before anything is written: an absolute name,
// a ".." part, a backslash, a drive letter or a symbolic link makes the whole
// archive hostile, and it is then treated like one that cannot be read: the
// target folder is deleted and the answer is false. A write that fails is
// tried again on the next frame (its progress is told again); the 4th failed
// write of an unpacking answers false and leaves what was written in place.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dyn/Value.h"
#include "platform/io/ZipArchive.h"
#include "platform/runtime/Runtime.h"

class Tool_FileUnzip {
public:
    // The write error that ends an unpacking.
    static constexpr int kMaxWriteErrors = 4;
    // Bytes written in one frame before the rest waits for the next, so that
    // a large archive does not freeze the screen while it unpacks.
    static constexpr std::size_t kBytesPerFrame = std::size_t{4} << 20;

    // Starts unpacking `zipBytes` (a byte array) below `folder`; `callback`
    // hears numbers, then true or false, from the next frame on.
    static void start(const pf::Value& zipBytes, std::string_view folder, pf::Value callback);

    Tool_FileUnzip(const Tool_FileUnzip&) = delete;
    Tool_FileUnzip& operator=(const Tool_FileUnzip&) = delete;

private:
    Tool_FileUnzip(pf::Runtime& runtime, pf::Value callback) : runtime_(runtime), callback_(std::move(callback)) {}

    // Checks the folder and every entry; false when the unpacking cannot go on.
    bool prepare(const pf::Value& zipBytes, std::string_view folder);
    // One frame's share of the work.
    void step();
    // Ends the unpacking with that answer; nothing is told without one (the
    // callback threw and is not called again).
    void finish(std::optional<bool> answer);
    void deleteFolder();
    // False when the callback threw; the unpacking then stops without a word.
    bool tell(const pf::Value& value);

    pf::Runtime& runtime_;
    pf::Value callback_;
    pf::HookId hook_{};
    std::optional<pf::io::ZipArchive> archive_;
    // The cleaned folder in app storage; unset when the folder itself is refused.
    std::optional<std::string> folder_;
    // Per entry: its name in app storage; empty for a folder entry.
    std::vector<std::string> targets_;
    bool unreadable_ = false;
    std::size_t next_ = 0;
    int errors_ = 0;
};
