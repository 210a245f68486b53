#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/BaseNativeProxy.h"

namespace Tessel {
class WebRequest;
}

namespace Vesk::Plugins::Utils {

/// The launcher's policy for a failed download: which dialog text and code to show, what to log
/// and report to monitoring, and when to switch the URL list to its backup source. A step sets its
/// kind with SetDownloadConfigData, starts its download through a retry callback, reports each
/// failure with OnDownLoadFailed (which opens a Retry and Exit dialog whose Retry runs that
/// callback again) and clears the kind with OnDownLoadSuccess. The backup switch holds for the rest
/// of the run. Class-wide; main thread only.
class DriverDownloadStatusUtil {
public:
    /// The policy of one kind of launcher download.
    struct DownLoadTypeData {
        std::int32_t switchRetryTime = 1;  // failures of a step, on the primary source, that switch it
        std::int32_t errorCode = 0;        // shown on the primary source (and at the switching failure)
        std::int32_t bakErrorCode = 0;     // shown once on the backup source
        std::string errorContentKey;       // launcher-text key of the dialog's message
        std::string errorInfo;             // format of the error line: {0} URL or path, {1} error
    };

    static void SetDownloadConfigData(const DownLoadTypeData& data);
    /// Logs and reports the failure (with the request, or with the path when there is none), may
    /// switch to the backup source, and opens the dialog.
    static void OnDownLoadFailed(const BaseNativeProxy::ShowConfirmCallback& retryCallBack,
                                 const std::shared_ptr<Tessel::WebRequest>& uwr, const std::string& filePath);
    static void OnDownLoadSuccess();
    /// The Retry and Exit dialog: "<text of contentKey>(<code>)"; Exit ends the application.
    static void ShowConfirm(const std::string& contentKey, std::int32_t errorCode,
                            const BaseNativeProxy::ShowConfirmCallback& retryCallBack);

    static const DownLoadTypeData& useData() { return _useData; }
    static bool isInited() { return _isInited; }
    static std::int32_t retryTime() { return _retryTime; }
    static bool isInBackupStatus() { return _isInBackupStatus; }

private:
    /// The URL list names a backup as exactly "old|new".
    static bool CanUseBackup();
    static void SwitchToBackUp();

    static DownLoadTypeData _useData;
    static inline bool _isInited = false;
    static inline std::int32_t _retryTime = 0;
    static inline bool _isInBackupStatus = false;
};

}  // namespace Vesk::Plugins::Utils
