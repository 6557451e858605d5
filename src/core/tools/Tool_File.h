#pragma once
// Tool_File: the static file helper of the main module. The hot update stores
// its version map, downloads and unpacked web pages through it; the resource
// manager asks it whether packaged files exist.
//
// A file argument is a FileRef value or a text (a name in app storage, or
// "app:/" / "app-storage:/" before it, see FileRef); nothing here reaches
// outside the two roots except a path the user chose in a dialog.
//
// The existence test keeps its answers for the process, keyed by root and
// path, and forgets a path's answer whenever this helper writes or deletes it
// (or a folder above it), so a file written here is never reported missing.
//
// Members are grouped by concern: existence, reads, writes and deletes in
// Tool_File.cpp; dialogs and pickers in Tool_FilePickers.cpp; the unpacking
// of zip archives in Tool_FileUnzip.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/dyn/Value.h"

class FileRef;

class Tool_File {
public:
    Tool_File() = delete;

    // Save kinds; any other word is written like "byte".
    static constexpr std::string_view Type保存_字符串 = "str";
    static constexpr std::string_view Type保存_二进制 = "byte";
    static constexpr std::string_view kKindPng = "png";
    static constexpr std::string_view kKindJpg = "jpg";
    static constexpr std::string_view kKindObject = "obj";
    // The JPEG encoder's default quality.
    static constexpr int kJpegQuality = 80;
    // The file-picker types that stand for pictures, and their filter.
    static constexpr std::string_view kPictureTypes = "pic";
    static constexpr std::string_view kPictureFilter = "*.jpg;*.JPG;*.PNG;*.png;*.atf";

    // ----- existence -----
    // The file (or folder) exists in the application directory, or in app
    // storage when `storage` is true. A cached answer is given unless
    // `forceCheck`.
    static bool have文件(std::string_view path, bool forceCheck = false, bool storage = false);

    // ----- writes and deletes -----
    // Writes `value` by `kind` (see the table in the .cpp) to the file, or,
    // without a file (null), to the file chosen in a save dialog, with ".txt"
    // or "." + kind appended. True when the value was written (with a
    // dialog: when the dialog opened; a later failure is logged). A failed
    // write is logged and returns false.
    static bool on保存文件(const pf::Value& file, const pf::Value& value,
                           std::string_view kind = Type保存_字符串);
    // Deletes a file (not a folder) in app storage; false when there was none.
    static bool onDeleteFile(const pf::Value& file);
    // Deletes a folder of app storage with its contents; false when there was none.
    static bool onDeleteFolder(const pf::Value& folder);

    // ----- reads -----
    // The whole file as UTF-8 text, or with `utfbytes` false one
    // length-prefixed text; null for a missing file or a read error.
    static pf::Value onGetStringFromFile(const pf::Value& file, bool utfbytes = true);
    // Synchronous: the bytes (null when the file cannot be read), after
    // running `callback` with them. Asynchronous: undefined at once; on a
    // later frame `callback` gets the bytes, or null on an I/O error.
    static pf::Value getByteArrayFromFile(const pf::Value& file, const pf::Value& callback = pf::Value::null(),
                                          bool async = true);
    // Reads and decodes the file now; `callback` gets the bitmap or null.
    static void getBitmapFromFile(const pf::Value& file, const pf::Value& callback);
    // The file's modification time, "2021年03月04日05:06:07" in local time;
    // null when the file does not exist.
    static pf::Value readMD5FromFile(const pf::Value& file);

    // ----- zip -----
    // Unpacks the archive (a byte array) below `folder` in app storage. From
    // the next frame on, `callback` hears the fraction i / n before each
    // entry, then true; or false when the archive cannot be read or holds a
    // hostile entry (the folder is then deleted), or at the 4th failed write.
    static void onZipF(const pf::Value& zipBytes, std::string_view folder, const pf::Value& callback);

    // ----- dialogs and pickers -----
    // `callback` gets a picture (the camera roll's, or a picture file's) or null.
    static void on选择图片(const pf::Value& callback);
    // `callback` gets the chosen file or null.
    static void on选择文件(const pf::Value& callback, std::string_view types,
                           const pf::Value& startPath = pf::Value::null(),
                           const pf::Value& description = pf::Value::null());
    // `callback` gets the chosen folder or null.
    static void on选择文件夹(const pf::Value& callback, const pf::Value& startPath = pf::Value::null(),
                             const pf::Value& description = pf::Value::null());
    // The open dialog's filter for picker types: "pic" the picture types,
    // "json" and ".json" "*.json", types holding "*." as given.
    static std::string fileFilter(std::string_view types);

    // Shows a short toast (`AlertSmall.showF`); the UI layer sets it. Empty:
    // the message goes to the log.
    static inline std::function<void(const std::string& text)> FunShowToast;

    // ----- existence cache -----
    // Forgets the answer for this file, and for everything below it when
    // `withContents`. The unpacking calls it for every file it writes.
    static void forgetChecked(const FileRef& file, bool withContents = false);

private:
    static std::map<std::string, bool>& Dic_CheckUrl();
    static void showToast(const std::string& text);
};
