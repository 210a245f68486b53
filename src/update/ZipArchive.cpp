#include "update/ZipArchive.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "launcher/VersionText.h"

namespace Vesk::VeskEngine::Base {

namespace {

constexpr std::uint32_t EOCD_SIGNATURE = 0x06054b50;
constexpr std::uint32_t ZIP64_LOCATOR_SIGNATURE = 0x07064b50;
constexpr std::uint32_t ZIP64_EOCD_SIGNATURE = 0x06064b50;
constexpr std::uint32_t CENTRAL_SIGNATURE = 0x02014b50;
constexpr std::size_t EOCD_SIZE = 22;
constexpr std::size_t CENTRAL_SIZE = 46;
constexpr std::size_t READ_CHUNK = std::size_t{64} * 1024;

/// Random access to the archive's bytes, for the scan of the stored names.
struct RawSource {
    virtual ~RawSource() = default;
    virtual std::uint64_t Length() = 0;
    virtual bool Read(std::uint64_t offset, std::size_t length, std::string& out) = 0;
};

struct MemorySource final : RawSource {
    explicit MemorySource(const Tessel::Bytes& bytes) : bytes(bytes) {}
    std::uint64_t Length() override { return bytes.size(); }
    bool Read(std::uint64_t offset, std::size_t length, std::string& out) override {
        if (offset > bytes.size() || length > bytes.size() - offset) return false;
        out.assign(reinterpret_cast<const char*>(bytes.data()) + offset, length);
        return true;
    }
    const Tessel::Bytes& bytes;
};

struct FileSource final : RawSource {
    explicit FileSource(const std::string& path) : in(path, std::ios::binary) {}
    std::uint64_t Length() override {
        in.seekg(0, std::ios::end);
        const auto end = in.tellg();
        return end < 0 ? 0 : static_cast<std::uint64_t>(end);
    }
    bool Read(std::uint64_t offset, std::size_t length, std::string& out) override {
        out.resize(length);
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(out.data(), static_cast<std::streamsize>(length));
        return in.gcount() == static_cast<std::streamsize>(length);
    }
    std::ifstream in;
};

std::uint64_t Little(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

/// For each central directory record in order, whether its stored name holds a NUL; none when the
/// directory cannot be found or read. The reader library hides such a NUL, so it is looked for here.
std::optional<std::vector<bool>> ScanStoredNames(RawSource& source) {
    const std::uint64_t length = source.Length();
    if (length < EOCD_SIZE) return std::nullopt;
    const std::size_t tailLength = static_cast<std::size_t>(std::min<std::uint64_t>(length, EOCD_SIZE + 0xFFFF));
    std::string tail;
    if (!source.Read(length - tailLength, tailLength, tail)) return std::nullopt;
    std::size_t at = tailLength - EOCD_SIZE + 1;
    do {
        --at;
    } while (at > 0 && Little(tail, at, 4) != EOCD_SIGNATURE);
    if (Little(tail, at, 4) != EOCD_SIGNATURE) return std::nullopt;
    const std::uint64_t eocd = length - tailLength + at;
    std::uint64_t count = Little(tail, at + 10, 2);
    std::uint64_t directorySize = Little(tail, at + 12, 4);
    std::uint64_t offset = Little(tail, at + 16, 4);
    if ((count == 0xFFFF || offset == 0xFFFFFFFF || directorySize == 0xFFFFFFFF) && eocd >= 20) {
        std::string locator, record;
        if (source.Read(eocd - 20, 20, locator) && Little(locator, 0, 4) == ZIP64_LOCATOR_SIGNATURE &&
            source.Read(Little(locator, 8, 8), 56, record) && Little(record, 0, 4) == ZIP64_EOCD_SIGNATURE) {
            count = Little(record, 32, 8);
            directorySize = Little(record, 40, 8);
            offset = Little(record, 48, 8);
        }
    }
    if (offset > length || directorySize > length - offset || count > directorySize / CENTRAL_SIZE) return std::nullopt;
    std::string directory;
    if (!source.Read(offset, static_cast<std::size_t>(directorySize), directory)) return std::nullopt;
    std::vector<bool> nul;
    nul.reserve(static_cast<std::size_t>(count));
    std::size_t pos = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (directory.size() - pos < CENTRAL_SIZE || Little(directory, pos, 4) != CENTRAL_SIGNATURE)
            return std::nullopt;
        const std::size_t nameLength = Little(directory, pos + 28, 2);
        const std::size_t extraLength = Little(directory, pos + 30, 2);
        const std::size_t commentLength = Little(directory, pos + 32, 2);
        if (directory.size() - pos - CENTRAL_SIZE < nameLength) return std::nullopt;
        nul.push_back(std::string_view(directory).substr(pos + CENTRAL_SIZE, nameLength).find('\0') !=
                      std::string_view::npos);
        pos += CENTRAL_SIZE + nameLength + extraLength + commentLength;
        if (pos > directory.size()) return std::nullopt;
    }
    return nul;
}

}  // namespace

struct ZipArchive::Handle {
    ~Handle() {
        if (archive) zip_discard(archive);
    }
    zip_t* archive = nullptr;
    Tessel::Bytes bytes;  // the archive itself when it was opened from memory
};

ZipArchive::ZipArchive(std::unique_ptr<Handle> handle) : _handle(std::move(handle)) {}
ZipArchive::~ZipArchive() = default;

std::unique_ptr<ZipArchive> ZipArchive::Open(const std::string& path, std::string& error) {
    int code = 0;
    auto handle = std::make_unique<Handle>();
    handle->archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!handle->archive) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, code);
        error = zip_error_strerror(&reason);
        zip_error_fini(&reason);
        return nullptr;
    }
    std::unique_ptr<ZipArchive> zip(new ZipArchive(std::move(handle)));
    FileSource source(path);
    if (!zip->ReadEntries(error)) return nullptr;
    const auto nul = ScanStoredNames(source);
    if (!nul || nul->size() != zip->_entries.size()) {
        error = "the central directory cannot be read";
        return nullptr;
    }
    for (std::size_t i = 0; i < nul->size(); ++i) zip->_entries[i].nameHasNul = (*nul)[i];
    return zip;
}

std::unique_ptr<ZipArchive> ZipArchive::Open(Tessel::Bytes bytes, std::string& error) {
    auto handle = std::make_unique<Handle>();
    handle->bytes = std::move(bytes);
    zip_error_t reason;
    zip_error_init(&reason);
    zip_source_t* source = zip_source_buffer_create(handle->bytes.data(), handle->bytes.size(), 0, &reason);
    if (source) {
        handle->archive = zip_open_from_source(source, ZIP_RDONLY, &reason);
        if (!handle->archive) zip_source_free(source);
    }
    if (!handle->archive) {
        error = zip_error_strerror(&reason);
        zip_error_fini(&reason);
        return nullptr;
    }
    zip_error_fini(&reason);
    std::unique_ptr<ZipArchive> zip(new ZipArchive(std::move(handle)));
    if (!zip->ReadEntries(error)) return nullptr;
    MemorySource raw(zip->_handle->bytes);
    const auto nul = ScanStoredNames(raw);
    if (!nul || nul->size() != zip->_entries.size()) {
        error = "the central directory cannot be read";
        return nullptr;
    }
    for (std::size_t i = 0; i < nul->size(); ++i) zip->_entries[i].nameHasNul = (*nul)[i];
    return zip;
}

bool ZipArchive::ReadEntries(std::string& error) {
    const zip_int64_t count = zip_get_num_entries(_handle->archive, 0);
    if (count < 0) {
        error = zip_strerror(_handle->archive);
        return false;
    }
    _entries.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(_handle->archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME)) {
            error = zip_strerror(_handle->archive);
            return false;
        }
        Entry entry;
        entry.name = stat.name;
        entry.isDirectory = !entry.name.empty() && entry.name.back() == '/';
        entry.compressedSize = (stat.valid & ZIP_STAT_COMP_SIZE) ? static_cast<std::int64_t>(stat.comp_size) : 0;
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? static_cast<std::int64_t>(stat.size) : 0;
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(_handle->archive, static_cast<zip_uint64_t>(i), 0, &opsys, &attributes) ==
                0 &&
            opsys == ZIP_OPSYS_UNIX)
            entry.isLink = S_ISLNK(attributes >> 16);
        _entries.push_back(std::move(entry));
    }
    return true;
}

void ZipArchive::SetPassword(const std::optional<std::string>& password) {
    zip_set_default_password(_handle->archive, password ? password->c_str() : nullptr);
}

std::optional<std::size_t> ZipArchive::Find(std::string_view name) const {
    const auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.name == name; });
    if (it == _entries.end()) return std::nullopt;
    return static_cast<std::size_t>(it - _entries.begin());
}

std::optional<Tessel::Bytes> ZipArchive::Read(std::size_t index, std::string& error) {
    const Entry& info = entry(index);
    zip_file_t* file = zip_fopen_index(_handle->archive, index, 0);
    if (!file) {
        error = "entry " + info.name + ": " + zip_strerror(_handle->archive);
        return std::nullopt;
    }
    Tessel::Bytes data;
    data.reserve(static_cast<std::size_t>(std::min<std::int64_t>(info.size, std::int64_t{64} * 1024 * 1024)));
    std::uint8_t chunk[READ_CHUNK];
    while (true) {
        const zip_int64_t got = zip_fread(file, chunk, sizeof chunk);
        if (got < 0) {
            error = "entry " + info.name + ": " + zip_file_strerror(file);
            zip_fclose(file);
            return std::nullopt;
        }
        if (got == 0) break;
        if (static_cast<std::int64_t>(data.size()) + got > info.size) {
            error = "entry " + info.name + " inflates past its declared size";
            zip_fclose(file);
            return std::nullopt;
        }
        data.insert(data.end(), chunk, chunk + got);
    }
    zip_fclose(file);
    if (static_cast<std::int64_t>(data.size()) != info.size) {
        error = "entry " + info.name + " is shorter than its declared size";
        return std::nullopt;
    }
    return data;
}

std::optional<std::string> ZipArchive::Refusal(const Entry& entry) {
    if (entry.isLink) return "entry " + entry.name + " is a link";
    // The format separates folders with "/" only. A backslash would be a separator to some tools and
    // part of a file name to others, so a name holding one is refused rather than guessed at.
    if (entry.name.find('\\') != std::string::npos) return "entry name " + entry.name + " holds a backslash";
    if (entry.nameHasNul || !Plugins::UpdateSys::IsContainedRelativePath(entry.name))
        return "entry name " + entry.name + " leaves the target folder";
    // Each file has one spelling: a "." or empty segment would let a second entry land on a file
    // that is known, and checked, under its plain name.
    const std::string_view name = entry.name;
    const std::size_t end = entry.isDirectory ? name.size() - 1 : name.size();
    for (std::size_t start = 0; start <= end;) {
        const std::size_t slash = std::min(name.find('/', start), end);
        const std::string_view segment = name.substr(start, slash - start);
        if (segment.empty() || segment == ".") return "entry name " + entry.name + " is not in plain form";
        start = slash + 1;
    }
    return std::nullopt;
}

}  // namespace Vesk::VeskEngine::Base
