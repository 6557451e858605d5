#pragma once
// FileRef: a file as the file helpers take and give it (the source runtime's
// File): either a name inside one of the two roots, which passes the path
// gate and so cannot leave its root, or a path the user chose in a dialog.
//
// Texts name files too: "app:/x" is x in the application directory,
// "app-storage:/x" and a plain "x" are x in app storage. A text that would
// leave its root names no file. The application directory is read-only:
// writes and deletes there fail.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"
#include "platform/io/Roots.h"

class FileRef : public pf::Host {
public:
    using Bytes = std::vector<std::uint8_t>;

    static constexpr std::string_view kApplicationScheme = "app:/";
    static constexpr std::string_view kStorageScheme = "app-storage:/";

    // Null when the name would leave the root.
    static std::shared_ptr<FileRef> inRoot(pf::io::Root root, std::string_view name);
    // A path chosen by the user (a dialog's answer).
    static std::shared_ptr<FileRef> chosen(std::filesystem::path path);
    // A FileRef value, or a text read as above; null for anything else.
    static std::shared_ptr<FileRef> from(const pf::Value& value);

    std::optional<pf::io::Root> root() const { return root_; }
    // The cleaned name inside the root ("" for a chosen path).
    const std::string& name() const { return name_; }
    // Where the file is on this machine now.
    std::filesystem::path nativePath() const;

    bool exists() const;
    bool isFolder() const;
    std::optional<Bytes> read() const;
    // Answers on a later frame: the bytes, or nothing on an I/O error.
    void readAsync(std::function<void(std::optional<Bytes>)> done) const;
    // Replaces the whole file atomically, making missing folders.
    bool write(std::span<const std::uint8_t> bytes) const;
    bool removeFile() const;
    bool removeFolder() const;
    // Milliseconds since 1970-01-01 UTC.
    std::optional<double> modificationTime() const;

    std::string_view className() const override { return "File"; }
    bool hasProperty(std::string_view name) const override;
    // nativePath, name (the last component), extension, exists, isDirectory.
    pf::Value getProperty(std::string_view name) const override;
    std::string toString() const override { return nativePath().string(); }

private:
    FileRef() = default;

    std::optional<pf::io::Root> root_;
    std::string name_;
    std::filesystem::path chosen_;
};
