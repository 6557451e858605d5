#pragma once
// Whole-file writes that never leave a half-written file behind: the bytes go
// to a temporary file beside the target, are flushed to disk, and the
// temporary file is renamed over the target. Readers see the old file or the
// new one, never a mix; on any failure the old file stays as it was and the
// temporary file is removed.
#include <cstdint>
#include <filesystem>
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
    // behind. These remove the temporary files of `target`, or of every file
    // in `folder`, that no write is still working on: those of this process
    // (the frame thread is the only writer, so none of its writes is under
    // way) and those of a process that is gone. Temporary files of another
    // running process are left to it.
    static void removeStaleTemporaries(const std::filesystem::path& target);
    static void removeStaleTemporariesIn(const std::filesystem::path& folder);
};

}  // namespace pf::io
