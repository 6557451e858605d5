#pragma once
// pf::io::FileDialogsStandIn: the dialogs of a machine without a dialog
// toolkit (headless desktop runs, CI), and the one tests script.
//
// Every request is recorded and waits. A test answers the oldest waiting
// request with answer() or cancel(); with `autoCancel` every request is
// cancelled on the next frame instead, so a caller never waits forever. A
// test can make the next opening fail, and can give the stand-in a camera
// roll with a permission state and a scripted permission answer.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/io/FileDialogs.h"
#include "platform/runtime/Runtime.h"

namespace pf::io {

class FileDialogsStandIn : public FileDialogs {
public:
    enum class Kind : std::uint8_t { Save, Open, Folder, Permission, Picture };

    struct Request {
        Kind kind;
        std::string title;
        std::string description;
        std::string filter;
        std::optional<std::filesystem::path> start;
    };

    // `runtime` must outlive this object when `autoCancel` is set.
    explicit FileDialogsStandIn(bool autoCancel = false, Runtime& runtime = Runtime::instance());
    ~FileDialogsStandIn() override;

    OpenFailure browseForSave(std::string_view title, PathAnswer answer) override;
    OpenFailure browseForOpen(std::string_view title, std::string_view description, std::string_view filter,
                              const std::optional<std::filesystem::path>& start, PathAnswer answer) override;
    OpenFailure browseForFolder(std::string_view title, const std::optional<std::filesystem::path>& start,
                                PathAnswer answer) override;
    bool hasCameraRoll() const override { return cameraRoll; }
    std::string cameraRollPermission() const override { return permission; }
    OpenFailure requestCameraRollPermission(PermissionAnswer answer) override;
    OpenFailure browseForPicture(PictureAnswer answer) override;

    // ----- scripting -----
    // The next opening (of any kind) fails with this message.
    void failNextOpen(std::string message) { nextFailure_ = std::move(message); }
    // Every request made so far, in order, the failed openings included.
    const std::vector<Request>& requests() const { return requests_; }
    std::size_t waiting() const { return waiting_.size(); }
    // Answers the oldest waiting path dialog with `chosen`. False when none waits.
    bool answer(const std::filesystem::path& chosen);
    // Answers the oldest waiting picture picker with these bytes.
    bool answerPicture(Bytes picture);
    // Answers the oldest waiting permission request with `status`.
    bool answerPermission(const std::string& status);
    // Cancels the oldest waiting request of any kind.
    bool cancel();

    bool cameraRoll = false;
    std::string permission = "unknown";

private:
    struct Waiting {
        Kind kind;
        PathAnswer path;
        PictureAnswer picture;
        PermissionAnswer permission;
    };

    OpenFailure record(Request request, Waiting waiting);
    std::optional<Waiting> takeOldest(Kind kind);
    std::optional<Waiting> takeOldestPath();
    void cancelAllLater();

    bool autoCancel_;
    Runtime& runtime_;
    TimerId cancelTimer_{};
    std::optional<std::string> nextFailure_;
    std::vector<Request> requests_;
    std::deque<Waiting> waiting_;
};

}  // namespace pf::io
