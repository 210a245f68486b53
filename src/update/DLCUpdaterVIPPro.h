#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Routine.h"
#include "update/DLCFront.h"
#include "update/DLCRun.h"

namespace Vesk::VeskEngine::Base {

/// A background download that climbs from the level after the current one to the requested one,
/// level by level. It is tolerant: a file whose digest differs is fetched once more in a retry
/// pass of its level with a cache-busting URL, download failures are remembered and the run goes
/// on; only a file that cannot be written stops it. After each level whose check passes
/// "dlcVersion" becomes that level and the front's level-done callback runs. The check: every
/// check file is in the local table once the highest level is reached. onDownloaded gets 0 when
/// the requested level passed, else the OR of 2, 4 and 8 of what failed, or 8 when nothing failed
/// but the check did not pass. Started only through DLCUpdaterVIPPro. Main thread only.
class DLCItemPro : public DLCRun, public std::enable_shared_from_this<DLCItemPro> {
public:
    DLCItemPro();

    void StartDLC(std::int32_t dlc, const std::vector<std::string>& checkFileList, OnSize onSize,
                  OnDownloaded onDownloaded, OnDownloadProgress onDownloadProgress);

private:
    static Tessel::Routine Run(std::shared_ptr<DLCItemPro> self, Token token);
    /// True once the level has been checked, so that the next one starts in the same frame.
    bool NextFile(std::int32_t level);
    bool CheckLevel(std::int32_t level) const;
    void OnFileSaved(const Token& token, const std::shared_ptr<GameResVerEntry>& entry, std::int32_t result,
                     const std::string& info);

    std::map<std::string, std::int32_t, std::less<>> _checkDict;  // path -> level from which it is checked
    bool _downOK = true;
    std::int32_t failedReason = 0;
    bool firstDown = true;
    GameVersionMgr::ResList _retry;  // of the level's first pass: files whose digest differed

    static inline Callbacks _callbacks;
};

/// The scripts' front of DLCItemPro, with the settings of DLCUpdaterVIP on state of its own, the
/// level-done callback and the check list.
class DLCUpdaterVIPPro : public DLCFront<DLCItemPro> {
public:
    using DoneCallback = Tessel::Delegate<void()>;

    /// As DLCUpdaterVIP.DownloadDLC; re-attaching to a running level ignores the check list.
    static void DownloadDLC(std::int32_t dlc, const std::vector<std::string>& checkFileList, DLCRun::OnSize onSize,
                            DLCRun::OnDownloaded onDownloaded, DLCRun::OnDownloadProgress onDownloadProgress);
    static void SetDLCDoneCallback(DoneCallback dlcDoneCallback) { _dlcDoneCallback = std::move(dlcDoneCallback); }
    static void DoDLCDoneCallback();
    static void set_simLogRespond(Plugins::Utils::LogRespondData::SimLogRespond value) {
        _simLogRespond = std::move(value);
    }

private:
    static inline DoneCallback _dlcDoneCallback;
};

void DescribeDLCUpdaterVIPPro(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Base
