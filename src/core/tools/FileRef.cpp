// Files inside the two roots or chosen by the user, and their whole-file operations.
#include "core/tools/FileRef.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "platform/io/AtomicFile.h"
#include "platform/io/Files.h"
#include "platform/io/SafePath.h"
#include "platform/io/WholeFile.h"
#include "platform/runtime/Runtime.h"

namespace fs = std::filesystem;

namespace {

std::optional<FileRef::Bytes> readChosen(const fs::path& path) {
    return pf::io::WholeFile::read(path, pf::io::ReadLimit::kAny).bytes;
}

}  // namespace

std::shared_ptr<FileRef> FileRef::inRoot(pf::io::Root root, std::string_view name) {
    auto clean = pf::io::SafePath::relative(name);
    if (!clean) return nullptr;
    std::shared_ptr<FileRef> file(new FileRef());
    file->root_ = root;
    file->name_ = std::move(*clean);
    return file;
}

std::shared_ptr<FileRef> FileRef::chosen(fs::path path) {
    std::shared_ptr<FileRef> file(new FileRef());
    file->chosen_ = std::move(path);
    return file;
}

std::shared_ptr<FileRef> FileRef::from(const pf::Value& value) {
    if (auto file = value.asHost<FileRef>()) return file;
    const auto text = value.asText();
    if (!text) return nullptr;
    std::string_view name = *text;
    if (name.starts_with(kApplicationScheme))
        return inRoot(pf::io::Root::Application, name.substr(kApplicationScheme.size()));
    if (name.starts_with(kStorageScheme)) return inRoot(pf::io::Root::Storage, name.substr(kStorageScheme.size()));
    return inRoot(pf::io::Root::Storage, name);
}

fs::path FileRef::nativePath() const {
    if (!root_) return chosen_;
    return pf::io::Files::instance().resolve(*root_, name_).value_or(fs::path());
}

bool FileRef::exists() const {
    if (root_) return pf::io::Files::instance().exists(*root_, name_);
    std::error_code ec;
    return fs::exists(chosen_, ec);
}

bool FileRef::isFolder() const {
    if (root_) return pf::io::Files::instance().isFolder(*root_, name_);
    std::error_code ec;
    return fs::is_directory(chosen_, ec);
}

std::optional<FileRef::Bytes> FileRef::read() const {
    if (root_) return pf::io::Files::instance().read(*root_, name_);
    return readChosen(chosen_);
}

void FileRef::readAsync(std::function<void(std::optional<Bytes>)> done) const {
    if (root_) {
        pf::io::Files::instance().readAsync(*root_, name_, std::move(done));
        return;
    }
    pf::Runtime::instance().setTimeout(0, [path = chosen_, done = std::move(done)] {
        if (done) done(readChosen(path));
    });
}

bool FileRef::write(std::span<const std::uint8_t> bytes) const {
    if (!root_) return pf::io::AtomicFile::write(chosen_, bytes);
    if (*root_ == pf::io::Root::Application) return false;
    return pf::io::Files::instance().write(*root_, name_, bytes);
}

bool FileRef::removeFile() const {
    if (root_) return *root_ == pf::io::Root::Storage && pf::io::Files::instance().removeFile(*root_, name_);
    std::error_code ec;
    return !fs::is_directory(fs::symlink_status(chosen_, ec)) && fs::remove(chosen_, ec) && !ec;
}

bool FileRef::removeFolder() const {
    if (root_) return *root_ == pf::io::Root::Storage && pf::io::Files::instance().removeFolder(*root_, name_);
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(chosen_, ec))) return false;
    fs::remove_all(chosen_, ec);
    return !ec;
}

std::optional<double> FileRef::modificationTime() const {
    if (root_) return pf::io::Files::instance().modificationTime(*root_, name_);
    std::error_code ec;
    const auto t = fs::last_write_time(chosen_, ec);
    if (ec) return std::nullopt;
    const auto sys = std::chrono::file_clock::to_sys(t);
    return std::chrono::duration<double, std::milli>(sys.time_since_epoch()).count();
}

bool FileRef::hasProperty(std::string_view name) const {
    return name == "nativePath" || name == "name" || name == "extension" || name == "exists" ||
           name == "isDirectory";
}

pf::Value FileRef::getProperty(std::string_view name) const {
    const fs::path path = nativePath();
    if (name == "nativePath") return path.string();
    if (name == "name") return path.filename().string();
    if (name == "extension") {
        const auto ext = path.extension().string();
        return ext.empty() ? pf::Value::null() : pf::Value(ext.substr(1));
    }
    if (name == "exists") return exists();
    if (name == "isDirectory") return isFolder();
    return pf::Value();
}
