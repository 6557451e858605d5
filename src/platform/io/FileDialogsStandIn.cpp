// Recorded, scripted dialogs for headless runs and tests.
#include "platform/io/FileDialogsStandIn.h"

#include <algorithm>
#include <utility>

namespace pf::io {

FileDialogsStandIn::FileDialogsStandIn(bool autoCancel, Runtime& runtime)
    : autoCancel_(autoCancel), runtime_(runtime) {}

// The timer's callback holds a bare pointer to this object, so a cancel still pending has to go
// before the object does. Requests still waiting are dropped without an answer.
FileDialogsStandIn::~FileDialogsStandIn() {
    if (runtime_.hasTimer(cancelTimer_)) runtime_.cancelTimer(cancelTimer_);
}

FileDialogs::OpenFailure FileDialogsStandIn::browseForSave(std::string_view title, PathAnswer answer) {
    return record(Request{Kind::Save, std::string(title), {}, {}, std::nullopt},
                  Waiting{Kind::Save, std::move(answer), {}, {}});
}

FileDialogs::OpenFailure FileDialogsStandIn::browseForOpen(std::string_view title, std::string_view description,
                                                           std::string_view filter,
                                                           const std::optional<std::filesystem::path>& start,
                                                           PathAnswer answer) {
    return record(Request{Kind::Open, std::string(title), std::string(description), std::string(filter), start},
                  Waiting{Kind::Open, std::move(answer), {}, {}});
}

FileDialogs::OpenFailure FileDialogsStandIn::browseForFolder(std::string_view title,
                                                             const std::optional<std::filesystem::path>& start,
                                                             PathAnswer answer) {
    return record(Request{Kind::Folder, std::string(title), {}, {}, start},
                  Waiting{Kind::Folder, std::move(answer), {}, {}});
}

FileDialogs::OpenFailure FileDialogsStandIn::requestCameraRollPermission(PermissionAnswer answer) {
    return record(Request{Kind::Permission, {}, {}, {}, std::nullopt},
                  Waiting{Kind::Permission, {}, {}, std::move(answer)});
}

FileDialogs::OpenFailure FileDialogsStandIn::browseForPicture(PictureAnswer answer) {
    // Refused before record(), so the attempt is not added to requests() and a failure set by
    // failNextOpen() stays for the next opening.
    if (!cameraRoll) return std::string("no camera roll on this device");
    return record(Request{Kind::Picture, {}, {}, {}, std::nullopt},
                  Waiting{Kind::Picture, {}, std::move(answer), {}});
}

// Each request is logged before its outcome is decided, so a failed opening still shows in
// requests().
FileDialogs::OpenFailure FileDialogsStandIn::record(Request request, Waiting waiting) {
    requests_.push_back(std::move(request));
    // The exchange clears the message, so one failNextOpen() fails one opening. Returning before
    // the push drops the callback, which keeps the rule that a dialog that failed to open never
    // answers.
    if (nextFailure_) return std::exchange(nextFailure_, std::nullopt);
    waiting_.push_back(std::move(waiting));
    if (autoCancel_) cancelAllLater();
    return std::nullopt;
}

void FileDialogsStandIn::cancelAllLater() {
    // One timer serves the whole queue: a request made while it is pending is cancelled along with
    // the earlier ones.
    if (runtime_.hasTimer(cancelTimer_)) return;
    cancelTimer_ = runtime_.setTimeout(0, [this] {
        // Runs until the queue is empty, so a request that a callback makes during the loop is
        // cancelled in the same pass.
        while (cancel()) {
        }
    });
}

std::optional<FileDialogsStandIn::Waiting> FileDialogsStandIn::takeOldest(Kind kind) {
    // New requests go to the back, so the first match is the oldest. With Save, Picture, Open
    // waiting, asking for Picture takes the second and leaves Save and Open in order.
    auto it = std::find_if(waiting_.begin(), waiting_.end(), [kind](const Waiting& w) { return w.kind == kind; });
    if (it == waiting_.end()) return std::nullopt;
    Waiting taken = std::move(*it);
    waiting_.erase(it);
    return taken;
}

// Save, open and folder dialogs are recognised by their path callback, not by kind. One opened
// with an empty callback is passed over here and leaves the queue only through cancel().
std::optional<FileDialogsStandIn::Waiting> FileDialogsStandIn::takeOldestPath() {
    auto it = std::find_if(waiting_.begin(), waiting_.end(),
                           [](const Waiting& w) { return static_cast<bool>(w.path); });
    if (it == waiting_.end()) return std::nullopt;
    Waiting taken = std::move(*it);
    waiting_.erase(it);
    return taken;
}

bool FileDialogsStandIn::answer(const std::filesystem::path& chosen) {
    auto waiting = takeOldestPath();
    if (!waiting) return false;
    waiting->path(chosen);
    return true;
}

bool FileDialogsStandIn::answerPicture(Bytes picture) {
    auto waiting = takeOldest(Kind::Picture);
    if (!waiting) return false;
    if (waiting->picture) waiting->picture(std::move(picture));
    return true;
}

bool FileDialogsStandIn::answerPermission(const std::string& status) {
    auto waiting = takeOldest(Kind::Permission);
    if (!waiting) return false;
    if (waiting->permission) waiting->permission(status);
    return true;
}

bool FileDialogsStandIn::cancel() {
    if (waiting_.empty()) return false;
    // Taken off the queue before its callback runs, since the callback may open another dialog and
    // change the queue.
    Waiting waiting = std::move(waiting_.front());
    waiting_.pop_front();
    if (waiting.path) waiting.path(std::nullopt);
    if (waiting.picture) waiting.picture(std::nullopt);
    // A permission prompt dismissed without a choice grants nothing.
    if (waiting.permission) waiting.permission(permission);
    return true;
}

}  // namespace pf::io
