/*
 * Climbs through the content levels up to the requested one, giving each level a first pass, a
 * retry pass for digest mismatches and a check. Run owns the loop over levels and frames, NextFile
 * decides what the current level does next, and OnFileSaved sorts each result into recorded,
 * retried, remembered or fatal. They share the item's list, index, pass flag and failure bits,
 * which belong to the run whose token is current. Each level that passes is recorded before the
 * next begins, and the requested level's check decides the final result.
 */
#include "update/DLCUpdaterVIPPro.h"

#include <exception>

#include "base/CoroutineHelper.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "platform/SimpleDownloader.h"
#include "update/UpdateLog.h"

namespace Vesk::VeskEngine::Base {

DLCItemPro::DLCItemPro() : DLCRun(_callbacks) {}

void DLCItemPro::StartDLC(std::int32_t dlc, const std::vector<std::string>& checkFileList, OnSize onSize,
                          OnDownloaded onDownloaded, OnDownloadProgress onDownloadProgress) {
    Token token = Begin(dlc, std::move(onSize), std::move(onDownloaded), std::move(onDownloadProgress));
    _checkDict.clear();
    const std::int32_t highest = DLCUpdaterVIPPro::GetMaxDLC();
    // The check files are bound to the highest level. With a highest level of 5, CheckLevel(4)
    // skips them because 5 > 4, while CheckLevel(5) requires each one.
    for (const auto& name : checkFileList) _checkDict[name] = highest;
    _downOK = true;
    failedReason = 0;
    CoroutineHelper::Instance().StartCoroutine(Run(shared_from_this(), std::move(token)));
}

Tessel::Routine DLCItemPro::Run(std::shared_ptr<DLCItemPro> self, Token token) {
    if (!self->Current(token)) co_return;
    const std::int32_t highest = DLCUpdaterVIPPro::GetMaxDLC();
    if (self->_dlc > highest) {
        // The tables have no level there: nothing is fetched or recorded.
        UpdateLog::Error("DLCUpdaterVIPPro: level {0} is above the highest level {1}", self->_dlc, highest);
        // Ending through End, not by a bare return, clears the run and gives onDownloaded its 8;
        // otherwise the run would stay alive with no routine behind it.
        self->End<DLCUpdaterVIPPro>(8);
        co_return;
    }
    GameVersionMgr::LevelLists downLoadList;
    GameVersionMgr::Instance().CollectNeedToUpdateGameResesPro(downLoadList, self->_size, self->_dlc,
                                                               self->_dlc == highest);
    self->_downOK = true;
    self->failedReason = 0;
    // A size of 0 skips the level loop. _downOK is still true from above, so the requested level
    // is recorded and onDownloaded gets DLC_DownloadOK.
    if (self->Current(token) && self->_size > 0) {
        self->_count = 0;
        self->GiveSize();
        self->ReportProgress(self->_count, self->_size);
        // In 64 bits: the recorded level is read from a file and may be anything.
        for (std::int64_t i = std::int64_t{DLCUpdaterVIPPro::GetCurrentDLC()} + 1;
             i <= self->_dlc && self->Current(token); ++i) {
            // Each level starts with a fresh first pass and an empty retry list. _count, _size and
            // failedReason are left alone, as they span the whole run.
            self->firstDown = true;
            self->_index = -1;
            self->_retry.clear();
            const auto listed = downLoadList.find(static_cast<std::int32_t>(i));
            // A level without an entry gets an empty list and still goes through both passes of
            // NextFile to its check.
            self->_list = listed != downLoadList.end() ? listed->second : GameVersionMgr::ResList();
            self->_downOK = !self->_list.empty();
            bool checked = false;
            while (!checked) {
                // The run may have been killed or restarted during the wait. A restart reuses this
                // item's fields, so an old routine must leave before touching them.
                if (!self->Current(token)) co_return;
                if (self->BeginFrame()) {
                    if (self->ReadyForNextFile()) checked = self->NextFile(static_cast<std::int32_t>(i));
                    if (!checked && self->Current(token)) self->PollFile();
                }
                if (!checked) co_await Tessel::NextFrame();
            }
        }
    }
    // The level-done callback or a fatal file may have ended the run inside the loop; such a run
    // records and reports nothing more here.
    if (!self->Current(token)) co_return;
    if (self->_downOK) {
        UpdateLog::Warning("下载 DLC {0}:{1} 完成", self->_dlc, Tessel::Clock::Instance().frameCount());
        GameVersionMgr::Instance().MarkConfig("dlcVersion", std::to_string(self->_dlc));
    }
    // A check that did not pass is a failure even when every file arrived.
    self->End<DLCUpdaterVIPPro>(self->_downOK             ? DLCUpdaterVIPPro::DLC_DownloadOK
                                : self->failedReason != 0 ? self->failedReason
                                                          : 8);
}

// One step of a level: start the next file, switch to the retry pass, or check the level. For
// files A, B and C where B's digest differs, three calls start them, the fourth swaps in the retry
// list, the fifth starts B again and the sixth checks the level and returns true.
bool DLCItemPro::NextFile(std::int32_t level) {
    ++_index;
    if (_index < static_cast<std::int64_t>(_list.size())) {
        auto entry = _list[static_cast<std::size_t>(_index)];
        // The retry asks past any cache on the way with a fresh stamp; the digest checked is the same.
        const std::string stamp = firstDown
                                      ? GameVersionMgr::Instance().GetServerVersion(entry->filePath()).value_or("")
                                      : Plugins::Utils::SimpleDownloader::GenTimeStamp();
        StartFile(*entry, stamp,
                  [weak = weak_from_this(), token = _lock, entry](std::int32_t result, const std::string& info) {
                      if (auto self = weak.lock()) self->OnFileSaved(token, entry, result, info);
                  });
        return false;
    }
    if (firstDown) {
        // Clearing the flag is what bounds the tries: a mismatch in the second pass goes into
        // failedReason, not back into _retry. The index returns to -1 because the next call
        // increments it first.
        firstDown = false;
        _list = std::exchange(_retry, {});
        _index = -1;
        return false;
    }
    const bool passed = CheckLevel(level);
    if (passed) {
        GameVersionMgr::Instance().MarkConfig("dlcVersion", std::to_string(level));
        // Guarded as the run's other script callbacks are: a failure here must not end the routine
        // and leave the run held with its token set.
        try {
            DLCUpdaterVIPPro::DoDLCDoneCallback();
        } catch (const std::exception& e) {
            UpdateLog::Error("DLC {0} dlcDoneCallback error: {1}", level, e.what());
        }
    }
    ReportProgress(_size, _size);
    // A lower level that does not pass leaves no mark on the result; the climb goes on and the
    // requested level decides.
    if (level == _dlc) _downOK = passed;
    return true;
}

bool DLCItemPro::CheckLevel(std::int32_t level) const {
    auto& mgr = GameVersionMgr::Instance();
    std::string version;
    // Being in the local table is enough, as the version read is not compared. An empty check list
    // passes at each level.
    for (const auto& [path, from] : _checkDict)
        if (from <= level && !mgr.GetLocalResV(path, version)) return false;
    return true;
}

void DLCItemPro::OnFileSaved(const Token& token, const std::shared_ptr<GameResVerEntry>& entry, std::int32_t result,
                             const std::string& info) {
    // The test comes before FileDone, so a late callback of an earlier run cannot clear the file
    // that a newer run has in flight.
    if (!Current(token) || result > SWDownloadFile::SWDF_SUCCESS || result < SWDownloadFile::SWDF_ERROR_EXCEPTION)
        return;
    FileDone();
    switch (result) {
        case SWDownloadFile::SWDF_SUCCESS:
            GameVersionMgr::Instance().MarkUpdatedDLC(entry->filePath());
            // Counts the listed size, not the bytes received, so the total collected at the start
            // stays valid. Files that fail add nothing.
            _count += entry->byteSize();
            if (!_stop) ReportProgress(_count, _size);
            return;
        case SWDownloadFile::SWDF_ERROR_SAVEFAILED:
            LogFailure(DLCUpdaterVIPPro::simLogRespond(), result, entry->filePath(), info);
            // Earlier failures stay in the code: after a failed download the value is 8 | 2 = 10.
            failedReason |= 2;
            End<DLCUpdaterVIPPro>(failedReason);
            return;
        case SWDownloadFile::SWDF_ERROR_MD5FAILED:
            LogFailure(DLCUpdaterVIPPro::simLogRespond(), result, entry->filePath(), info);
            if (firstDown) {
                // No failure bit is set yet, so a file that arrives intact on the second try
                // leaves no trace in the result.
                _retry.push_back(entry);
            } else {
                failedReason |= 4;
            }
            return;
        default:
            LogFailure(DLCUpdaterVIPPro::simLogRespond(), SWDownloadFile::SWDF_ERROR_DOWNLOADFAILED, entry->filePath(),
                       info);
            // Remembered but not retried. With a digest that failed twice as well, the code
            // becomes 4 | 8 = 12, given out when the requested level's check does not pass.
            failedReason |= 8;
            return;
    }
}

void DLCUpdaterVIPPro::DownloadDLC(std::int32_t dlc, const std::vector<std::string>& checkFileList,
                                   DLCRun::OnSize onSize, DLCRun::OnDownloaded onDownloaded,
                                   DLCRun::OnDownloadProgress onDownloadProgress) {
    if (auto running = Running(dlc)) {
        running->ReSet(std::move(onSize), std::move(onDownloaded), std::move(onDownloadProgress));
        return;
    }
    NewRun()->StartDLC(dlc, checkFileList, std::move(onSize), std::move(onDownloaded), std::move(onDownloadProgress));
}

void DLCUpdaterVIPPro::DoDLCDoneCallback() {
    if (_dlcDoneCallback) _dlcDoneCallback();
}

void DescribeDLCUpdaterVIPPro(Tessel::TypeRegistry& types) {
    using F = DLCUpdaterVIPPro;
    // Registers the front alone, so its functions are what this description gives to scripts.
    auto front = types.Class<DLCUpdaterVIPPro>("Vesk.VeskEngine.Base.DLCUpdaterVIPPro");
    F::DescribeShared(front);
    front.Function<&F::SetDLCDoneCallback>("SetDLCDoneCallback").Function<&F::DoDLCDoneCallback>("DoDLCDoneCallback");
}

}  // namespace Vesk::VeskEngine::Base
