// Zip reading from memory on libzip, and confined extraction.
#include "platform/io/ZipArchive.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "platform/io/AtomicFile.h"
#include "platform/io/SafePath.h"

namespace pf::io {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
// The declared size is trusted only this far for the first allocation; past
// it the buffer grows with the bytes actually inflated.
constexpr std::uint64_t kMaxReserve = 16u * 1024 * 1024;

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

}  // namespace

struct ZipArchive::Impl {
    // libzip reads straight from this buffer, so it lives as long as `zip`.
    std::unique_ptr<std::uint8_t[]> data;
    std::unique_ptr<zip_t, ZipCloser> zip;
    std::vector<ZipEntry> entries;
};

ZipArchive::ZipArchive(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

std::optional<ZipArchive> ZipArchive::open(std::span<const std::uint8_t> bytes) {
    // libzip opens zero bytes as an empty archive; an empty download is a
    // failed one, not a zip with nothing in it (that takes 22 bytes).
    if (bytes.empty()) return std::nullopt;
    auto impl = std::make_unique<Impl>();
    impl->data = std::make_unique<std::uint8_t[]>(bytes.size());
    std::memcpy(impl->data.get(), bytes.data(), bytes.size());

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(impl->data.get(), bytes.size(), 0, &error);
    if (source == nullptr) {
        zip_error_fini(&error);
        return std::nullopt;
    }
    zip_t* z = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (z == nullptr) {
        zip_source_free(source);
        return std::nullopt;
    }
    impl->zip.reset(z);

    const zip_int64_t count = zip_get_num_entries(z, 0);
    if (count < 0) return std::nullopt;
    impl->entries.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return std::nullopt;
        ZipEntry entry;
        entry.name = st.name;
        entry.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        entry.isFolder = !entry.name.empty() && entry.name.back() == '/';
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(z, static_cast<zip_uint64_t>(i), 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX)
            entry.isLink = ((attributes >> 16) & S_IFMT) == S_IFLNK;
        impl->entries.push_back(std::move(entry));
    }
    return ZipArchive(std::move(impl));
}

const std::vector<ZipEntry>& ZipArchive::entries() const { return impl_->entries; }

std::optional<ZipArchive::Bytes> ZipArchive::read(std::size_t index) const {
    if (index >= impl_->entries.size()) return std::nullopt;
    zip_file_t* file = zip_fopen_index(impl_->zip.get(), index, 0);
    if (file == nullptr) return std::nullopt;

    Bytes out;
    out.reserve(static_cast<std::size_t>(std::min(impl_->entries[index].size, kMaxReserve)));
    std::size_t used = 0;
    bool ok = true;
    for (;;) {
        out.resize(used + kReadChunk);
        const zip_int64_t n = zip_fread(file, out.data() + used, kReadChunk);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    // Closing reports a checksum mismatch found at the end of the data.
    if (zip_fclose(file) != 0) ok = false;
    if (!ok) return std::nullopt;
    out.resize(used);
    return out;
}

std::optional<ZipArchive::Bytes> ZipArchive::read(std::string_view name) const {
    const auto& entries = impl_->entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name) return read(i);
    return std::nullopt;
}

bool ZipArchive::extractTo(const std::filesystem::path& root, std::string_view folder,
                           const Progress& progress) const {
    const auto& entries = impl_->entries;
    const auto base = SafePath::relative(folder);
    if (!base) return false;

    // Every name is checked before the first byte is written.
    std::vector<std::filesystem::path> targets;
    targets.reserve(entries.size());
    for (const auto& entry : entries) {
        const auto rel = SafePath::relative(entry.name);
        if (!rel || entry.isLink || (rel->empty() && !entry.isFolder)) return false;
        auto target = SafePath::join(root, base->empty() ? *rel : *base + "/" + *rel);
        if (!target) return false;
        targets.push_back(std::move(*target));
    }

    std::error_code ec;
    std::filesystem::create_directories(base->empty() ? root : root / *base, ec);
    if (ec) return false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Checked as the writing goes: a link already in storage must not
        // carry an entry out of it.
        if (!SafePath::staysInside(root, targets[i])) return false;
        if (entries[i].isFolder) {
            std::filesystem::create_directories(targets[i], ec);
            if (ec) return false;
        } else {
            const auto bytes = read(i);
            if (!bytes || !AtomicFile::write(targets[i], *bytes, AtomicFile::Durability::Unsynced)) return false;
        }
        if (progress) progress(static_cast<double>(i + 1) / static_cast<double>(entries.size()));
    }
    if (entries.empty() && progress) progress(1.0);
    return true;
}

}  // namespace pf::io
