#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/foundation/Bytes.h"

namespace Vesk::VeskEngine::Base {

/// Brings the persistent resources up to the published version table: single files through the
/// threaded downloader, and update packages applied to the persistent resource root. The
/// expected digests come from the published table; outcomes are logged and, while `simLogRespond`
/// is set, reported to monitoring with 1001 (download), 1002 (write) or 1003 (digest). Main thread.
class GameUpdater {
public:
    /// A monitoring report: code and text.
    using SimLogRespond = std::function<void(std::int32_t, const std::string&)>;
    /// Called once per frame, moves a single-file update on and returns its bytes so far.
    using DownloadUpdate = std::function<std::int64_t()>;
    /// Overall progress (download 0.7, extraction 0.2, table 0.1) and the download's own.
    using PkgProgress = std::function<void(float, float)>;

    static constexpr std::int32_t SUCCESS = 0;
    static constexpr std::int32_t CreateFileFailed = 1;  // result bit 2
    static constexpr std::int32_t MD5CheckFailed = 2;    // result bit 4
    static constexpr std::int32_t DownloadFailed = 3;    // result bit 8

    static constexpr std::int32_t RES_DOWNLOAD_FAILED = 1001;
    static constexpr std::int32_t RES_WRITE_FAILED = 1002;
    static constexpr std::int32_t RES_MD5CHECK_FAILED = 1003;

    static inline SimLogRespond simLogRespond;

    /// Starts fetching the published version of `filePath` (a path of the published table) from
    /// the update URL and returns its pump. At the pump call that finds the download finished,
    /// the file is recorded in the local table when it passed, and `onDownload` gets 0, or 2, 4
    /// or 8 (1 << the failure's bit number); the target is untouched by a failure.
    static DownloadUpdate UpdateFile(const std::string& filePath, std::function<void(std::int32_t)> onDownload);

    /// Applies the downloaded and verified bytes of an update package: extracts every entry but
    /// its file list (the package's name with ".txt" for ".zip") under the persistent resource
    /// root, applies the list to the local table and records the package. False after logging
    /// when any of it fails; what was done before the failure stays, and the package is then not
    /// recorded, so it is applied again at the next start.
    static bool ApplyPkg(const std::string& pkgFilePath, Tessel::Bytes pkg, const PkgProgress& onProgress);
};

}  // namespace Vesk::VeskEngine::Base
