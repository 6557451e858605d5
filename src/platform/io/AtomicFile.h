#pragma once
// Whole-file writes that never leave a half-written file behind: the bytes go
// to a temporary file beside the target, are flushed to disk, and the
// temporary file is renamed over the target. Readers see the old file or the
// new one, never a mix; on any failure the old file stays as it was and the
// temporary file is removed.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

namespace pf::io {

class AtomicFile {
public:
    enum class Durability : std::uint8_t {
        Synced,    // fsync before the rename: survives a power cut
        Unsynced,  // for bulk writes that can be redone (zip extraction)
    };

    // The permission bits of a new file (less the process's umask).
    static constexpr unsigned kDefaultMode = 0644;

    // Writes `bytes` as the whole content of `target`, making missing parent
    // folders. False when anything failed; the old content is then intact.
    // The file has `mode` from its first byte on, so a private file is never
    // readable by others, not even for a moment.
    static bool write(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                      Durability durability = Durability::Synced, unsigned mode = kDefaultMode);

    // A process killed in the middle of a write leaves its temporary file
    // (".NAME.tmp-PID-N") behind. These remove the temporary files of
    // `target`, or of every file in `folder`, whose writer is gone, and never
    // one that a write of any process, this one included, is working on.
    //
    // A write holds an exclusive lock (flock) on its temporary file from
    // just after making it until the file stands under the target's name.
    // The kernel drops the lock when the writer's process ends, however it
    // ends, so a file whose lock can be taken has no writer. The PID in the
    // name alone could not tell: a PID is given again to later processes
    // (after a restart, or on a phone where app processes come and go), and
    // comparing the holder's start time with the file's time leans on the
    // wall clock and on process details that a system may hide. Only on a
    // file system without locks does the PID decide: the file goes when no
    // process has that PID.
    static void removeStaleTemporaries(const std::filesystem::path& target);
    static void removeStaleTemporariesIn(const std::filesystem::path& folder);

    // Called in every write once its bytes are in the temporary file, before
    // it is renamed, with the temporary file's path; a test stops or kills
    // a writer there.
    static inline std::function<void(const std::filesystem::path& temporary)> midWriteHook;
};

}  // namespace pf::io
