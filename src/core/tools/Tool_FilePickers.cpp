// Tool_File: the open and folder dialogs and the picture picker, over the
// platform's FileDialogs.
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/MyLoader.h"
#include "core/tools/FileRef.h"
#include "core/tools/Tool_File.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/ByteArray.h"
#include "platform/io/FileDialogs.h"

namespace {

namespace fs = std::filesystem;
using pf::io::FileDialogs;

// Dialog answers arrive from a frame phase: an error in the caller's callback
// goes to the uncaught-error handling, not out of the frame.
void answer(const pf::Value& callback, const pf::Value& result) {
    try {
        Tool_Function::onRunFunction(callback, result);
    } catch (...) {
        CoreHooks::reportUncaught(std::current_exception());
    }
}

// Finds where a dialog opens, trying a FileRef first, then a text that names a file in one of the
// two roots, then the text as a plain path. Nothing is read there. Any other value, or an empty
// text, leaves the start unset.
std::optional<fs::path> startOf(const pf::Value& start) {
    if (const auto file = start.asHost<FileRef>()) return file->nativePath();
    if (!start.isString() || start.asText()->empty()) return std::nullopt;
    const std::string text(*start.asText());
    if (const auto file = FileRef::from(start)) return file->nativePath();
    return fs::path(text);
}

std::string descriptionOr(const pf::Value& description, std::string fallback) {
    return description.isNullish() ? std::move(fallback) : description.toString();
}

FileDialogs::PathAnswer fileAnswer(const pf::Value& callback) {
    // Captures the callback by value because the dialog answers after the opening call has ended.
    // A cancelled dialog brings no path and becomes null.
    return [callback](std::optional<fs::path> chosen) {
        answer(callback, chosen ? pf::Value(FileRef::chosen(std::move(*chosen))) : pf::Value::null());
    };
}

// Called while the opening method is still running, so the callback is run directly and its errors
// go to the caller, unlike those passed through answer().
void openFailed(const pf::Value& callback, const std::string& message) {
    Config::Log("打开失败:", message);
    Tool_Function::onRunFunction(callback, pf::Value::null());
}

// Step 4 of the picture picker: a picked picture's bytes become a bitmap.
void decodePicked(const pf::Value& callback, std::optional<std::vector<std::uint8_t>> bytes) {
    Config::Log("setOrientation 4");
    // Missing bytes stand for a cancelled choice as well as for a file that could not be read.
    // Otherwise the callback is handed on to MyLoader and is not run here.
    if (!bytes) return answer(callback, pf::Value::null());
    MyLoader::make(pf::Value(MyLoader::TypePICByte), pf::Value(std::make_shared<pf::ByteArray>(std::move(*bytes))),
                   callback);
}

// The toast function comes in as a pointer because Tool_File::showToast is private and this free
// function cannot name it; the member on选择图片 can, and passes it.
void openCameraRoll(const pf::Value& callback, void (*toast)(const std::string&)) {
    auto failure = FileDialogs::current().browseForPicture(
        [callback](std::optional<FileDialogs::Bytes> picture) { decodePicked(callback, std::move(picture)); });
    if (!failure) return;
    // A camera roll that does not open still answers, so the caller is not left waiting.
    toast(*failure);
    answer(callback, pf::Value::null());
}

}  // namespace

std::string Tool_File::fileFilter(std::string_view types) {
    // Has to be tested first: "pic" holds no dot and would otherwise become "*.pic". After that,
    // "json" gains "*." and ".json" gains only "*", both ending as "*.json".
    if (types == kPictureTypes) return std::string(kPictureFilter);
    if (types.find('.') == std::string_view::npos) return "*." + std::string(types);
    if (types.find("*.") == std::string_view::npos) return "*" + std::string(types);
    return std::string(types);
}

void Tool_File::on选择文件(const pf::Value& callback, std::string_view types, const pf::Value& startPath,
                           const pf::Value& description) {
    // The types go into the default title as given, so "json" yields "选择json文件". The same text
    // serves as both of the dialog's first two arguments.
    const std::string title = descriptionOr(description, "选择" + std::string(types) + "文件");
    auto failure =
        FileDialogs::current().browseForOpen(title, title, fileFilter(types), startOf(startPath), fileAnswer(callback));
    if (failure) openFailed(callback, *failure);
}

void Tool_File::on选择文件夹(const pf::Value& callback, const pf::Value& startPath, const pf::Value& description) {
    const std::string title = descriptionOr(description, "选择文件夹");
    auto failure = FileDialogs::current().browseForFolder(title, startOf(startPath), fileAnswer(callback));
    if (failure) openFailed(callback, *failure);
}

void Tool_File::on选择图片(const pf::Value& callback) {
    FileDialogs& dialogs = FileDialogs::current();
    if (!dialogs.hasCameraRoll()) {
        // Sits between the file dialog and the caller's callback, turning the chosen file into
        // bytes and then a bitmap. Cancelling or a dialog that fails to open passes null through
        // here, so the caller gets its null by the same path.
        const auto fromFile = pf::Fn::make([callback](const pf::Value& file) {
            const auto chosen = FileRef::from(file);
            decodePicked(callback, chosen ? chosen->read() : std::nullopt);
        });
        on选择文件(pf::Value(fromFile), kPictureTypes);
        return;
    }
    // With the permission already granted the request is skipped and the picker opens at once.
    if (dialogs.cameraRollPermission() == FileDialogs::kPermissionGranted) return openCameraRoll(callback, showToast);

    // The picker opens only from the answer to the request. Any status other than granted gives
    // null without a toast; a returned failure means the request itself did not start, which is
    // shown and answered below.
    auto failure = dialogs.requestCameraRollPermission([callback](const std::string& status) {
        if (status == FileDialogs::kPermissionGranted)
            openCameraRoll(callback, showToast);
        else
            answer(callback, pf::Value::null());
    });
    if (!failure) return;
    showToast(*failure);
    Tool_Function::onRunFunction(callback, pf::Value::null());
}
