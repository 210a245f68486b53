#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/foundation/Bytes.h"

namespace Vesk::VeskEngine::Base {

/// The resource manager's view of the game version tables: how a loader fetches a path, the move
/// of a verified download into the persistent root with its record, and a bundle's main asset
/// name. Keeps no state: every answer comes from the version manager. `filePath` is a resource
/// path with its extension, the key of the tables. Main thread only.
class ResVersion {
public:
    static constexpr std::int32_t MPDR_SUCCESS = 1;  // moved into place and recorded
    static constexpr std::int32_t MPDR_KEEP = 0;     // a file already stood there; the download is dropped
    static constexpr std::int32_t MPDR_FAILED = -1;  // the move failed; the download is dropped
    static constexpr std::int32_t MPDR_OKCHECK = 0;

    std::string GetResVersion(const std::string& filePath) const;
    std::int32_t GetResByte(const std::string& filePath) const;
    std::int32_t GetResVer(const std::string& filePath) const;
    std::int32_t GetResType(const std::string& filePath) const;
    /// Whether the published table lists the path. `type` is 1 when the local entry has the same
    /// MD5 (and, for GetResVVT, the same revision), else the units digit of the published type;
    /// a path in no table gives an empty version, revision -1 and type 0.
    bool GetResVT(const std::string& filePath, std::string& version, std::int32_t& type) const;
    bool GetResVVT(const std::string& filePath, std::string& version, std::int32_t& ver, std::int32_t& type) const;
    /// One of the MPDR_ values; the source is deleted whenever it is not moved.
    std::int32_t MovePDRes(const std::string& filePath, const std::string& srcRealFilePath,
                           const std::string& dstRealFilePath) const;
    /// Writes downloaded bytes into the persistent root when their MD5 is `version`, and records them.
    bool SavePDRes(const std::string& filePath, const std::string& version, Tessel::ByteSpan content) const;
    /// The file name without directory and extension ("Vesk/UI/a.ab" gives "a"). A path without an
    /// extension after its last "/" logs an assertion and gives the name after the slash.
    static std::string GetMainAssetName(std::string_view resPath);
};

}  // namespace Vesk::VeskEngine::Base
