#pragma once
// StagedCommit: files and folders of app storage replaced together, so that
// a run cut at any moment leaves either all of the old ones or all of the
// new ones once the next start has recovered.
//
// A commit writes every new file under ".upd/new", then the journal
// ".upd/journal" naming the targets in order, then renames each target into
// place (keeping the old one under ".upd/old" until the end) and finally
// drops the stage. Without a journal a stage is a commit cut before it
// stood: recovery drops it and the old files stand. With a journal the
// commit stood: recovery places whatever is still staged, in the journal's
// order, and drops the stage. A hot update makes its version map the last
// target of the commit, so the map names new versions only once their files
// stand; and whoever reads those files at start-up (the launcher first of
// all) recovers before reading.
//
// Whatever stands at ".upd" and is not a plain folder (a file, a pipe, a
// link) is removed, by a commit and by recovery alike.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/io/Files.h"

namespace pf::io {

class StagedCommit {
public:
    static constexpr const char* kStageFolder = ".upd";
    static constexpr const char* kJournal = ".upd/journal";

    struct File {
        std::string target;  // relative to app storage
        std::vector<std::uint8_t> bytes;
    };
    struct Folder {
        std::string target;
        std::vector<File> entries;  // names relative to the folder
    };

    // Placed in this order: the files, then the folders.
    std::vector<File> fileList;
    std::vector<Folder> folderList;

    // Called before every file-system step; what it throws leaves the commit
    // as a crash at that step would, and goes on to the caller.
    using StepHook = std::function<void()>;

    // False when a write or a rename fails; the old files then stand.
    bool apply(Files& files, const StepHook& step = {}) const;

    // Completes or drops what a cut commit left; true when a standing
    // journal was completed. Also removes the temporary files that killed
    // writes left at the top of app storage, the version map's among them.
    static bool recover(Files& files);

private:
    static void dropStage(Files& files);
};

}  // namespace pf::io
