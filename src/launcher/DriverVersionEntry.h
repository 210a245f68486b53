#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/foundation/Bytes.h"

namespace Vesk::Plugins::UpdateSys {

/// One line of a launcher version table: "filePath,version,byteSize,svnVersion", where version is
/// the file's MD5 text. Immutable once made. Any thread.
class DriverVersionEntry {
public:
    DriverVersionEntry(std::string filePath, std::string version, std::int32_t byteSize, std::int32_t svnVersion);

    const std::string& filePath() const { return _filePath; }
    const std::string& version() const { return _version; }
    std::int32_t byteSize() const { return _byteSize; }
    std::int32_t svnVersion() const { return _svnVersion; }

    std::shared_ptr<DriverVersionEntry> Clone() const;

    /// The MD5 text of the content.
    static std::string GenVersion(Tessel::ByteSpan content);
    /// False when either is none; otherwise an exact, case-sensitive comparison.
    static bool IsTheSameVersion(const std::optional<std::string>& ver1, const std::optional<std::string>& ver2);
    static std::string DriverVersionEntryToStr(const DriverVersionEntry& dve);
    /// The entry of one line, or none after an error line. A line must hold exactly four fields, two
    /// numbers among them, and a path that stays below the persistent root.
    static std::shared_ptr<DriverVersionEntry> StrToDriverVersionEntry(std::string_view str);

private:
    std::string _filePath;
    std::string _version;
    std::int32_t _byteSize;
    std::int32_t _svnVersion;
};

}  // namespace Vesk::Plugins::UpdateSys
