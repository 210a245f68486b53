#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/Bytes.h"

namespace Vesk::VeskEngine::Base {

/// A ZIP archive opened for reading, from a file or from bytes that it keeps. Entries are in
/// archive order. Reading an entry checks it whole: its checksum, and that it inflates to exactly
/// its declared size (it stops as soon as it passes it, so a hostile entry costs no more memory
/// than it declares). One thread at a time.
class ZipArchive {
public:
    struct Entry {
        std::string name;  // as stored, with "/" between folders
        bool isDirectory = false;
        bool isLink = false;      // stored as a symbolic link by its maker
        bool nameHasNul = false;  // the stored name holds a NUL, which the reader shows as a blank
        std::int64_t compressedSize = 0;
        std::int64_t size = 0;
    };

    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    /// None, with the reason in `error`, when the archive's directory cannot be read. Local headers
    /// are not held to the directory (streamed and zip64 archives legitimately differ there): an
    /// entry's data is checked when it is read.
    static std::unique_ptr<ZipArchive> Open(const std::string& path, std::string& error);
    static std::unique_ptr<ZipArchive> Open(Tessel::Bytes bytes, std::string& error);

    /// The password for reading encrypted entries; none for none.
    void SetPassword(const std::optional<std::string>& password);

    std::size_t size() const { return _entries.size(); }
    const Entry& entry(std::size_t index) const { return _entries.at(index); }
    std::optional<std::size_t> Find(std::string_view name) const;

    /// The entry's bytes, or none with the reason, which names the entry.
    std::optional<Tessel::Bytes> Read(std::size_t index, std::string& error);

    /// Why an entry may not be written under a folder: a name that is absolute, climbs out with a
    /// ".." segment, a "." or empty segment, holds a NUL or a backslash, or an entry that is a link.
    /// None when it may.
    static std::optional<std::string> Refusal(const Entry& entry);

private:
    struct Handle;
    explicit ZipArchive(std::unique_ptr<Handle> handle);
    bool ReadEntries(std::string& error);

    std::unique_ptr<Handle> _handle;
    std::vector<Entry> _entries;
};

}  // namespace Vesk::VeskEngine::Base
