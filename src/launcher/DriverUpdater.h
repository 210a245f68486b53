#pragma once

#include <string>

#include "engine/foundation/Bytes.h"
#include "engine/foundation/Delegate.h"
#include "engine/scene/Routine.h"
#include "platform/ApmSystem.h"

namespace Vesk::Plugins::UpdateSys {

/// Fetches one launcher file from the update URL, checks its MD5 against the server table and only
/// then writes it over the old copy and marks it in the local table, so a kill at any point leaves
/// the old file or the new one and a local table that says which. Failures are logged and, while
/// `simLogRespond` is set, reported with 1001 (download), 1002 (write) or 1003 (digest). Main thread.
class DriverUpdater {
public:
    using OnDownloaded = Tessel::Delegate<void(const Tessel::Bytes&)>;
    using OnDownloadFailed = Tessel::Delegate<void()>;
    using OnDownloadProgress = Tessel::Delegate<void(float)>;
    using OnCheckFailed = Tessel::Delegate<void()>;

    /// Null for no reports; the launcher binds it to the monitoring sender while it updates.
    static inline Utils::LogRespondData::SimLogRespond simLogRespond;

    /// A routine for the caller to start: one download (with the downloader's own retries), then
    /// `onDownloaded(body)` once the file is written and marked, or `onDownloadFailed()`; it ends
    /// one frame later. Repeating after a failure is the caller's choice. `onCheckFailed()` comes
    /// first when the failure was a body that arrived but did not match the server table, which
    /// is then as much in doubt as the file. Callbacks may be null.
    static Tessel::Routine UpdateFile(std::string filePath, OnDownloaded onDownloaded,
                                      OnDownloadFailed onDownloadFailed, OnDownloadProgress onDownloadProgress,
                                      OnCheckFailed onCheckFailed = {});
};

}  // namespace Vesk::Plugins::UpdateSys
