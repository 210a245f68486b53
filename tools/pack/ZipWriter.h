#pragma once

#include <string>
#include <vector>

#include "engine/foundation/Bytes.h"

namespace VeskPack {

/// One entry of an archive to write: its path inside the archive and its bytes, deflated at level 9
/// or stored.
struct ZipEntry {
    std::string path;
    const Tessel::Bytes* content;
    bool compress = true;
};

/// The bytes of a ZIP archive of the entries, in the order given. Every entry carries the date
/// 1980-01-01 00:00 and the same attributes, so the same entries always give the same bytes.
/// Raises SourceError naming an entry that cannot be added, std::runtime_error for the rest.
Tessel::Bytes WriteZip(const std::vector<ZipEntry>& entries);

}  // namespace VeskPack
