#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>

#include "engine/foundation/Bytes.h"

namespace Vesk::VeskEngine::Base {

/// Makes archives of folders and extracts archives into folders. Main thread.
class ZipHelper {
public:
    /// Progress of one extracted entry.
    struct ExtractInfoData {
        ExtractInfoData(float idxPCT, std::string fileName, std::int64_t CompressedSize)
            : idxPCT(idxPCT), fileName(std::move(fileName)), CompressedSize(CompressedSize) {}
        float idxPCT;  // the entry's position / the number of entries, directories counted
        std::string fileName;
        std::int64_t CompressedSize;
    };
    using ExtractProgress = std::function<void(const ExtractInfoData&)>;

    /// Archives the folder's files and sub-folders, with paths relative to it. `lvl` 0 (none) to 9
    /// (best), `mt` 0 (stored) or 8 (deflate); a password encrypts every file. Returns 0; throws a
    /// Tessel::Error when the archive cannot be made.
    static std::int32_t CreateZipFile(const std::string& dirPath, const std::string& zipFileName,
                                      const std::optional<std::string>& password, std::int32_t lvl, std::int32_t mt);

    /// Writes every file entry under `dirPath`. An entry that cannot be written is logged and
    /// skipped, and the result is then -1 although the others were written; a failing progress
    /// callback is logged and changes nothing. An archive that cannot be read, a wrong password, a
    /// refused entry name or a link stops the extraction with -1. 0 when every entry was written.
    static std::int32_t ExtractZipFile(const std::string& dirPath, std::istream& zipFileContent,
                                       const std::optional<std::string>& password,
                                       const ExtractProgress& extractProgress);
    /// The same over bytes; null gives -1.
    static std::int32_t ExtractZipFile(const std::string& dirPath, const Tessel::Bytes* zipFileContent,
                                       const std::optional<std::string>& password,
                                       const ExtractProgress& extractProgress);
    /// The same over the archive's file.
    static std::int32_t ExtractZipFile(const std::string& dirPath, const std::string& zipFileName,
                                       const std::optional<std::string>& password,
                                       const ExtractProgress& extractProgress);

private:
    static std::int32_t ExtractZipBytes(const std::string& dirPath, Tessel::Bytes bytes,
                                        const std::optional<std::string>& password,
                                        const ExtractProgress& extractProgress);
};

}  // namespace Vesk::VeskEngine::Base
