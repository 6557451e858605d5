#include "platform/io/StagedCommit.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/io/AtomicFile.h"
#include "platform/io/SafePath.h"

namespace fs = std::filesystem;

namespace pf::io {

namespace {

constexpr Root kStorage = Root::Storage;
const std::string kNew = std::string(StagedCommit::kStageFolder) + "/new/";
const std::string kOld = std::string(StagedCommit::kStageFolder) + "/old/";

bool renameInside(Files& files, const std::string& from, const std::string& to) {
    std::optional<fs::path> a = files.confine(kStorage, from);
    std::optional<fs::path> b = files.confine(kStorage, to);
    if (!a || !b) return false;
    std::error_code ec;
    fs::create_directories(b->parent_path(), ec);
    fs::rename(*a, *b, ec);
    return !ec;
}

// The stage is a plain folder of app storage, not a link to one.
bool stageIsFolder(const Files& files) {
    std::optional<fs::path> p = files.resolve(kStorage, StagedCommit::kStageFolder);
    std::error_code ec;
    return p && fs::symlink_status(*p, ec).type() == fs::file_type::directory;
}

// Puts the staged copy of `target` in place, keeping the old one aside.
// Safe to run again on what a cut run of it left.
bool place(Files& files, const std::string& target) {
    if (files.hasEntry(kStorage, target)) {
        if (files.hasEntry(kStorage, kOld + target))
            files.removeEntry(kStorage, target);
        else if (!renameInside(files, target, kOld + target))
            return false;
    }
    return renameInside(files, kNew + target, target);
}

}  // namespace

void StagedCommit::dropStage(Files& files) {
    if (files.hasEntry(kStorage, kStageFolder)) files.removeEntry(kStorage, kStageFolder);
}

bool StagedCommit::apply(Files& files, const StepHook& step) const {
    auto next = [&step] {
        if (step) step();
    };
    next();
    dropStage(files);
    std::vector<std::string> targets;
    for (const File& file : fileList) {
        next();
        if (!files.write(kStorage, kNew + file.target, file.bytes)) return dropStage(files), false;
        targets.push_back(file.target);
    }
    for (const Folder& folder : folderList) {
        next();
        if (!files.makeFolders(kStorage, kNew + folder.target)) return dropStage(files), false;
        for (const File& entry : folder.entries) {
            next();
            if (!files.write(kStorage, kNew + folder.target + "/" + entry.target, entry.bytes))
                return dropStage(files), false;
        }
        targets.push_back(folder.target);
    }
    Value paths = Value::array();
    for (const std::string& t : targets) paths.asArray()->push(Value(t));
    const std::string journal = Json::stringify(Value::object({{"paths", paths}})).value_or("{}");
    next();
    if (!files.write(kStorage, kJournal, std::span(reinterpret_cast<const std::uint8_t*>(journal.data()), journal.size())))
        return dropStage(files), false;
    // From here the commit stands: a cut run is completed at the next start.
    std::vector<std::string> placed;
    for (const std::string& t : targets) {
        next();
        const bool moved = !files.hasEntry(kStorage, t) || renameInside(files, t, kOld + t);
        if (moved) {
            next();
            if (renameInside(files, kNew + t, t)) {
                placed.push_back(t);
                continue;
            }
        }
        // A rename failed: the commit does not happen and the old copies
        // go back.
        files.removeEntry(kStorage, kJournal);
        if (!files.hasEntry(kStorage, t) && files.hasEntry(kStorage, kOld + t)) renameInside(files, kOld + t, t);
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
            files.removeEntry(kStorage, *it);
            if (files.hasEntry(kStorage, kOld + *it)) renameInside(files, kOld + *it, *it);
        }
        dropStage(files);
        return false;
    }
    next();
    dropStage(files);
    return true;
}

bool StagedCommit::recover(Files& files) {
    // The version map is also written on its own, in place: what a write of
    // it killed half way left beside it goes first. The stage's own
    // temporary files go with the stage.
    if (std::optional<fs::path> top = files.confine(kStorage, "")) AtomicFile::removeStaleTemporariesIn(*top);
    if (!files.hasEntry(kStorage, kStageFolder)) return false;
    if (!stageIsFolder(files)) {
        dropStage(files);
        return false;
    }
    bool completed = false;
    std::optional<std::vector<std::uint8_t>> bytes = files.read(kStorage, kJournal, ReadLimit::kVersionMap);
    std::optional<Value> journal;
    if (bytes) journal = Json::parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    std::shared_ptr<Array> paths = journal ? journal->get("paths").asArray() : nullptr;
    if (paths) {
        completed = true;
        for (const Value& path : paths->items()) {
            const std::string t = path.toString();
            const std::optional<std::string> clean = SafePath::relative(t);
            if (t.empty() || !clean || *clean != t || !files.hasEntry(kStorage, kNew + t)) continue;
            if (place(files, t)) continue;
            // Not placed: the old copy rather than none.
            completed = false;
            if (!files.hasEntry(kStorage, t) && files.hasEntry(kStorage, kOld + t)) renameInside(files, kOld + t, t);
        }
    }
    dropStage(files);
    return completed;
}

}  // namespace pf::io
