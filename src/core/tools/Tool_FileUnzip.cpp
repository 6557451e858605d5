// Zip unpacking into app storage, an entry at a time over frames.
#include "core/tools/Tool_FileUnzip.h"

#include <exception>
#include <utility>

#include "core/CoreHooks.h"
#include "core/tools/FileRef.h"
#include "core/tools/Tool_File.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/ByteArray.h"
#include "platform/io/AtomicFile.h"
#include "platform/io/Files.h"
#include "platform/io/SafePath.h"

void Tool_FileUnzip::start(const pf::Value& zipBytes, std::string_view folder, pf::Value callback) {
    pf::Runtime& runtime = pf::Runtime::instance();
    // The constructor is private, so std::make_shared could not reach it; the job is created with
    // new inside this member.
    std::shared_ptr<Tool_FileUnzip> job(new Tool_FileUnzip(runtime, std::move(callback)));
    // A refusal is only noted here. The first step() acts on it, so the callback hears false from
    // a frame and not from inside this call.
    job->unreadable_ = !job->prepare(zipBytes, folder);
    // The hook owns the job; the runtime holds it while it runs, so the job
    // may remove its own hook.
    job->hook_ = runtime.addHook(pf::Phase::Poll, [job] { job->step(); });
}

bool Tool_FileUnzip::prepare(const pf::Value& zipBytes, std::string_view folder) {
    folder_ = pf::io::SafePath::relative(folder);
    if (!folder_) return false;
    const auto bytes = zipBytes.asByteArray();
    if (!bytes) return false;
    archive_ = pf::io::ZipArchive::open(bytes->span());
    if (!archive_) return false;

    // An empty folder is the storage root and needs no prefix; with "web", the entry "js/a.js"
    // becomes "web/js/a.js".
    const std::string prefix = folder_->empty() ? std::string() : *folder_ + "/";
    for (const auto& entry : archive_->entries()) {
        const auto name = pf::io::SafePath::relative(entry.name);
        if (!name || entry.isLink || (name->empty() && !entry.isFolder)) return false;
        // Folder entries still take a slot, so that an index into entries() fits targets_ too.
        targets_.push_back(entry.isFolder ? std::string() : prefix + *name);
    }
    return true;
}

void Tool_FileUnzip::step() {
    if (unreadable_) {
        deleteFolder();
        return finish(false);
    }
    const auto& entries = archive_->entries();
    const std::size_t count = entries.size();
    std::size_t writtenThisFrame = 0;
    // The limit is tested before an entry, not within one. With three entries of 3 MiB, the second
    // still starts at 3 and brings the frame to 6, and the third waits for the next frame.
    while (writtenThisFrame < kBytesPerFrame) {
        // Tested before the fraction is formed, so an archive without entries answers true and 0 /
        // 0 is never computed. Four entries tell 0, 0.25, 0.5 and 0.75, then true.
        if (next_ == count) return finish(true);
        if (!tell(static_cast<double>(next_) / static_cast<double>(count))) return finish(std::nullopt);
        const std::size_t index = next_++;
        if (entries[index].isFolder) continue;

        const auto target = FileRef::inRoot(pf::io::Root::Storage, targets_[index]);
        const auto path = pf::io::Files::instance().confine(pf::io::Root::Storage, targets_[index]);
        const auto bytes = archive_->read(index);
        const bool written =
            path && bytes && pf::io::AtomicFile::write(*path, *bytes, pf::io::AtomicFile::Durability::Unsynced);
        if (target) Tool_File::forgetChecked(*target);
        if (written) {
            writtenThisFrame += bytes->size();
            continue;
        }
        // Counts failures over the whole unpacking and is not reset by a success: three are
        // retried, whichever entries they hit, and the fourth ends it.
        if (++errors_ >= kMaxWriteErrors) return finish(false);
        // The same entry again, on the next frame: a busy or full disk may
        // have cleared by then.
        --next_;
        return;
    }
}

void Tool_FileUnzip::finish(std::optional<bool> answer) {
    // Comes before the last answer, so the job is already unhooked if the callback throws or
    // starts another unpacking.
    runtime_.removeHook(hook_);
    if (answer) tell(*answer);
}

void Tool_FileUnzip::deleteFolder() {
    // An empty folder means the storage root itself, and without this test a refused archive would
    // delete all of app storage.
    if (!folder_ || folder_->empty()) return;
    pf::io::Files::instance().removeFolder(pf::io::Root::Storage, *folder_);
    if (const auto target = FileRef::inRoot(pf::io::Root::Storage, *folder_)) Tool_File::forgetChecked(*target, true);
}

bool Tool_FileUnzip::tell(const pf::Value& value) {
    try {
        Tool_Function::onRunFunction(callback_, value);
        return true;
    } catch (...) {
        CoreHooks::reportUncaught(std::current_exception());
        return false;
    }
}
