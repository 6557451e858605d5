#pragma once
// pf::io::FileDialogs: the device's open, save and folder dialogs and its
// camera-roll picker, as one interface, so the file helpers never talk to a
// window system or a phone's media library themselves.
//
// Each dialog is asked once and answers once, later, on the frame thread:
// with the chosen path, or with nothing when the user cancels. A dialog that
// cannot even open says so at once by returning the platform's message; it
// then never answers. Permission answers are the platform's words
// ("granted", "denied", ...).
//
// The process has one current implementation. Until a platform installs its
// own, the current one is a FileDialogsStandIn that cancels every dialog and
// has no camera roll, which is what a headless desktop run can offer.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf::io {

class FileDialogs {
public:
    using Bytes = std::vector<std::uint8_t>;
    using PathAnswer = std::function<void(std::optional<std::filesystem::path> chosen)>;
    using PictureAnswer = std::function<void(std::optional<Bytes> picture)>;
    using PermissionAnswer = std::function<void(const std::string& status)>;
    // Nothing when the dialog opened; else the platform's message.
    using OpenFailure = std::optional<std::string>;

    static constexpr std::string_view kPermissionGranted = "granted";

    virtual ~FileDialogs();

    // A dialog for a file to write; the path need not exist yet.
    virtual OpenFailure browseForSave(std::string_view title, PathAnswer answer) = 0;
    // A dialog for an existing file. `filter` is a list of patterns joined by
    // ";" ("*.png;*.jpg"); `start` is where the dialog opens, when given.
    virtual OpenFailure browseForOpen(std::string_view title, std::string_view description, std::string_view filter,
                                      const std::optional<std::filesystem::path>& start, PathAnswer answer) = 0;
    // A dialog for an existing folder.
    virtual OpenFailure browseForFolder(std::string_view title, const std::optional<std::filesystem::path>& start,
                                        PathAnswer answer) = 0;

    // ----- camera roll -----
    virtual bool hasCameraRoll() const = 0;
    virtual std::string cameraRollPermission() const = 0;
    virtual OpenFailure requestCameraRollPermission(PermissionAnswer answer) = 0;
    // The picked picture's encoded bytes (PNG, JPEG, ...), or nothing on a cancel.
    virtual OpenFailure browseForPicture(PictureAnswer answer) = 0;

    static FileDialogs& current();
    // Installs an implementation (null goes back to the stand-in) and returns
    // the one it replaces.
    static std::shared_ptr<FileDialogs> install(std::shared_ptr<FileDialogs> dialogs);
};

}  // namespace pf::io
