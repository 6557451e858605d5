// Tool_File: the existence test with its cache, writes by kind, deletes and
// whole-file reads.
//
// Save kinds:
//   "str"      the text as UTF-8 bytes, without a length prefix
//   "png"      the bitmap's whole area as PNG
//   "jpg"      the bitmap's whole area as JPEG (quality 80)
//   "obj"      the value as one AMF 3 object
//   any other  a byte array as it is, anything else as one AMF 3 object
#include "core/tools/Tool_File.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/MyLoaderBitmap.h"
#include "core/tools/FileRef.h"
#include "core/tools/Tool_FileUnzip.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/Amf3.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Date.h"
#include "platform/dyn/ScriptError.h"
#include "platform/io/FileDialogs.h"
#include "platform/io/Files.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes the buffer by value and moves it on, so a caller that is done with its bytes passes them
// with std::move.
pf::Value bytesValue(Bytes bytes) { return pf::Value(std::make_shared<pf::ByteArray>(std::move(bytes))); }

// The bytes a save of `kind` writes; nothing when the value cannot be written
// that way (no bitmap for a picture kind, a value AMF 3 cannot carry).
std::optional<Bytes> encodeForSave(const pf::Value& value, std::string_view kind) {
    if (kind == Tool_File::Type保存_字符串) {
        // Any value is accepted here, since it is turned into text first; the number 12 is saved
        // as the two bytes "12".
        const std::string text = value.toString();
        return Bytes(text.begin(), text.end());
    }
    if (kind == Tool_File::kKindPng || kind == Tool_File::kKindJpg) {
        const auto pixels = MyLoaderBitmap::pixelsOf(value);
        if (!pixels) return std::nullopt;
        Bytes encoded = kind == Tool_File::kKindPng ? pixels->encodePng() : pixels->encodeJpeg(Tool_File::kJpegQuality);
        // An encoder that yields no bytes counts as a failure, so an empty file does not replace
        // an existing picture.
        if (encoded.empty()) return std::nullopt;
        return encoded;
    }
    // "obj" skips this shortcut, so under that kind even a byte array is wrapped as an AMF 3
    // object. Every other kind that gets this far writes a byte array raw.
    if (kind != Tool_File::kKindObject)
        if (const auto bytes = value.asByteArray()) return bytes->bytes();
    try {
        return pf::amf3::encode(value);
    } catch (const pf::ScriptError&) {
        return std::nullopt;
    }
}

bool writeBySaveKind(const FileRef& file, const pf::Value& value, std::string_view kind) {
    const auto bytes = encodeForSave(value, kind);
    // Without encoded bytes the write is not even tried, so a value that cannot be encoded leaves
    // the old file untouched.
    const bool written = bytes && file.write(*bytes);
    // Also after a failure: the old file may have gone.
    Tool_File::forgetChecked(file);
    if (!written) Config::Log("保存文件失败:", file.nativePath().string(), std::string(kind));
    return written;
}

}  // namespace

std::map<std::string, bool>& Tool_File::Dic_CheckUrl() {
    // Built on the first call and shared by the whole process. The map has to stay an ordered one,
    // because forgetChecked relies on neighbouring keys to clear a folder.
    static std::map<std::string, bool> answers;
    return answers;
}

bool Tool_File::have文件(std::string_view path, bool forceCheck, bool storage) {
    const auto file = FileRef::inRoot(storage ? pf::io::Root::Storage : pf::io::Root::Application, path);
    if (!file) return false;
    // The native path includes the root, so the same name in the application directory and in app
    // storage has two separate answers.
    const std::string key = file->nativePath().string();
    auto& answers = Dic_CheckUrl();
    // A forced check skips only the lookup. Its result is still stored below, so it also refreshes
    // what later unforced calls are told.
    if (!forceCheck)
        if (auto it = answers.find(key); it != answers.end()) return it->second;
    const bool exists = file->exists();
    answers[key] = exists;
    return exists;
}

void Tool_File::forgetChecked(const FileRef& file, bool withContents) {
    const std::string key = file.nativePath().string();
    auto& answers = Dic_CheckUrl();
    answers.erase(key);
    if (!withContents) return;
    // The slash keeps siblings out: for the folder "web" the prefix "web/" matches "web/a.js" but
    // not "web2/a.js". Keys sharing a prefix stand together in the ordered map, so the loop starts
    // at the first and stops at the first that differs.
    const std::string below = key + "/";
    for (auto it = answers.lower_bound(below); it != answers.end() && it->first.starts_with(below);)
        it = answers.erase(it);
}

bool Tool_File::on保存文件(const pf::Value& file, const pf::Value& value, std::string_view kind) {
    if (file.isNullish()) {
        // The save happens in the dialog's answer, so the value and an owned copy of the kind are
        // captured; the string_view might no longer be valid by then. A cancelled dialog writes
        // nothing, though this call has already returned true.
        auto failure = pf::io::FileDialogs::current().browseForSave(
            "选择保存地址", [value, kind = std::string(kind)](std::optional<std::filesystem::path> chosen) {
                if (!chosen) return;
                // Appends to the name itself without a separator: a chosen "photo" becomes
                // "photo.png" for "png" and "photo.txt" for "str".
                chosen->concat(kind == Type保存_字符串 ? std::string(".txt") : "." + kind);
                writeBySaveKind(*FileRef::chosen(std::move(*chosen)), value, kind);
            });
        if (failure) Config::Log("打开失败:", *failure);
        return !failure;
    }
    const auto target = FileRef::from(file);
    if (!target) {
        Config::Log("保存文件失败:", file.toString(), std::string(kind));
        return false;
    }
    return writeBySaveKind(*target, value, kind);
}

bool Tool_File::onDeleteFile(const pf::Value& file) {
    const auto target = FileRef::from(file);
    if (!target) return false;
    const bool removed = target->removeFile();
    // Done whether or not the removal worked, so the next have文件 looks at the disk again.
    forgetChecked(*target);
    return removed;
}

bool Tool_File::onDeleteFolder(const pf::Value& folder) {
    const auto target = FileRef::from(folder);
    if (!target) return false;
    const bool removed = target->removeFolder();
    // The flag also drops the answers for everything below the folder, which would otherwise still
    // be reported as existing.
    forgetChecked(*target, true);
    return removed;
}

pf::Value Tool_File::onGetStringFromFile(const pf::Value& file, bool utfbytes) {
    const auto source = FileRef::from(file);
    if (!source) return pf::Value::null();
    auto bytes = source->read();
    if (!bytes) return pf::Value::null();
    pf::ByteArray data(std::move(*bytes));
    // Asks for exactly as many bytes as were read, so the whole file is the text. readUTF below
    // instead takes the length from the data itself, and a ScriptError it throws over that data is
    // logged and becomes null.
    if (utfbytes) return data.readUTFBytes(data.length());
    try {
        return data.readUTF();
    } catch (const pf::ScriptError& e) {
        Config::Log("读取字符串报错！！", std::string(e.what()));
        return pf::Value::null();
    }
}

pf::Value Tool_File::getByteArrayFromFile(const pf::Value& file, const pf::Value& callback, bool async) {
    const auto source = FileRef::from(file);
    if (!async) {
        // In the synchronous case a callback runs before this method returns, and an error it
        // throws goes straight to the caller.
        auto bytes = source ? source->read() : std::nullopt;
        const pf::Value result = bytes ? bytesValue(std::move(*bytes)) : pf::Value::null();
        if (!callback.isNullish()) Tool_Function::onRunFunction(callback, result);
        return result;
    }
    // Runs later, with no caller left to catch anything, so an error in the callback is handed to
    // the uncaught-error handling. The callback is captured by value to outlive this call.
    auto deliver = [callback](std::optional<Bytes> bytes) {
        try {
            Tool_Function::onRunFunction(callback, bytes ? bytesValue(std::move(*bytes)) : pf::Value::null());
        } catch (...) {
            CoreHooks::reportUncaught(std::current_exception());
        }
    };
    // A file argument that FileRef refuses is answered through a zero timeout, not on the spot, so
    // the callback still runs only after this method has returned.
    if (source)
        source->readAsync(std::move(deliver));
    else
        pf::Runtime::instance().setTimeout(0, [deliver] { deliver(std::nullopt); });
    return pf::Value();
}

void Tool_File::getBitmapFromFile(const pf::Value& file, const pf::Value& callback) {
    const auto source = FileRef::from(file);
    const auto bytes = source ? source->read() : std::nullopt;
    // Runs the callback before returning, also with null for a refused or unreadable file; its
    // errors reach the caller.
    Tool_Function::onRunFunction(callback, bytes ? MyLoaderBitmap::decode(*bytes) : pf::Value::null());
}

pf::Value Tool_File::readMD5FromFile(const pf::Value& file) {
    const auto source = FileRef::from(file);
    const auto ms = source ? source->modificationTime() : std::nullopt;
    if (!ms) return pf::Value::null();
    // No digest is computed: the result is the modification time as text down to the second, so it
    // changes with the file's time and not with its contents.
    return Tool_Function::onDate_Data_to_String(pf::Value(std::make_shared<pf::Date>(*ms)), false, true, "秒");
}

void Tool_File::onZipF(const pf::Value& zipBytes, std::string_view folder, const pf::Value& callback) {
    // Only sets up the job; progress and the final answer come from its frame hook after this has
    // returned.
    Tool_FileUnzip::start(zipBytes, folder, callback);
}

void Tool_File::showToast(const std::string& text) {
    // An unset std::function tests false; calling it anyway would throw.
    if (FunShowToast)
        FunShowToast(text);
    else
        Config::Log(text);
}
