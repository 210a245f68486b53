#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/foundation/Bytes.h"
#include "engine/scene/Routine.h"
#include "platform/ApmSystem.h"

namespace Vesk::VeskEngine::Base {

/// Brings the persistent resources up to the published version table: single files through the
/// threaded downloader, and update packages applied to the persistent resource root. The
/// expected digests come from the published table; outcomes are logged and, while `simLogRespond`
/// is set, reported to monitoring with 1001 (download), 1002 (write) or 1003 (digest). Main thread.
class GameUpdater {
public:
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

    /// Null for no reports; the boot binds it to the monitoring sender around each update phase.
    static inline Plugins::Utils::LogRespondData::SimLogRespond simLogRespond;

    /// A routine for the caller to run: downloads the package named in the published table into
    /// memory (one download, with the downloader's own retries), checks its digest, applies it
    /// (ApplyPkg) and then calls `onFinished(pkgFilePath)`, or `onFailed()` when any of it failed;
    /// exactly one of them, once. Progress goes to `onProgress(overall, download)` whenever it
    /// moves. Nothing is reported to monitoring. Callbacks may be empty.
    static Tessel::Routine DownloadPkgAndUpdate(std::string pkgFilePath,
                                                std::function<void(const std::string&)> onFinished,
                                                std::function<void()> onFailed, PkgProgress onProgress);

    /// Starts fetching the published version of `filePath` (a path of the published table) from
    /// the update URL and returns its pump. At the pump call that finds the download finished,
    /// the file is recorded in the local table when it passed, and `onDownload` gets 0, or 2, 4
    /// or 8 (1 << the failure's bit number); the target is untouched by a failure.
    static DownloadUpdate UpdateFile(const std::string& filePath, std::function<void(std::int32_t)> onDownload);

    /// The single-file update done in memory with the simple downloader, as a routine: one
    /// download, then the digest check and the write; `onDownloaded(body)` once the file is
    /// written and recorded, else `onDownloadFailed(2, 4 or 8)`. Callbacks may be empty.
    static Tessel::Routine UpdateFile(std::string filePath, std::function<void(const Tessel::Bytes&)> onDownloaded,
                                      std::function<void(std::int32_t)> onDownloadFailed,
                                      std::function<void(float)> onDownloadProgress);

    /// Applies the downloaded and verified bytes of an update package: extracts every entry but
    /// its file list (the package's name with ".txt" for ".zip") under the persistent resource
    /// root, applies the list to the local table and records the package. Every file the list
    /// names must be in the package with the digest the list gives: one that is not stops it
    /// before that file is written, and nothing of the list is recorded. False after logging when
    /// any of it fails; what was done before the failure stays, and the package is then not
    /// recorded, so it is applied again at the next start.
    static bool ApplyPkg(const std::string& pkgFilePath, Tessel::Bytes pkg, const PkgProgress& onProgress);
};

}  // namespace Vesk::VeskEngine::Base
