#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/foundation/Bytes.h"
#include "update/ZipArchive.h"

namespace Vesk::VeskEngine::Base {

/// Applies an open archive to a folder, the way an update package is applied. Main thread.
class ZipletExtensions {
public:
    using Progress = std::function<void(float)>;
    /// Why an entry's bytes may not be written, or none when they may.
    using Check = std::function<std::optional<std::string>(const ZipArchive::Entry&, Tessel::ByteSpan)>;

    /// Writes every file entry not named in `ignoreFiles` under `targetDir`, each one beside its
    /// target and renamed over it, so that a file is either its old or its new content. Reports
    /// the fraction of compressed bytes done, and 1 at the end. The first failure (an unreadable
    /// entry, a refused name or link, a file that cannot be written) stops it: logged, false, and
    /// its message in `message`; the entries written before it stay. `check`, when given, sees each
    /// entry's bytes before they are written, and a refusal from it is such a failure too.
    static bool ExtractAllEx(ZipArchive& zip, const std::string& targetDir, const Progress& onProgress,
                             const std::unordered_set<std::string>* ignoreFiles, std::string& message,
                             const Check& check = {});

    /// The entry decoded as UTF-8 text without a byte-order mark; none when there is no such entry
    /// or it cannot be read.
    static std::optional<std::string> GetEntryStrContent(ZipArchive& zip, std::string_view entryName);
};

}  // namespace Vesk::VeskEngine::Base
