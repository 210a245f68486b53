/*
 * Holds the state of one download run and fetches its files one at a time through a loader. Begin
 * clears the run and hands out its token; StartFile then creates a loader, PollFile advances it
 * and reports progress, and FileDone releases it and returns its size. Stop and Continue pause the
 * run, while Kill ends it without calling back. Script callbacks are called inside try blocks, so
 * a standard exception from one is logged and does not break the run.
 */
#include "update/DLCRun.h"

#include <cstdio>

#include "platform/PathUtils.h"
#include "update/UpdateLog.h"
#include "update/UpdateUrls.h"

namespace Vesk::VeskEngine::Base {

using Plugins::Utils::LogRespondData;
using Plugins::Utils::PathUtils;

namespace {

std::string TwoDecimals(double count, double size, char unit) {
    char text[96];
    std::snprintf(text, sizeof text, "%.2f/%.2f%c", count, size, unit);
    return text;
}

}  // namespace

DLCRun::~DLCRun() {
    if (_loader) _loader->Cancel();
}

// The total alone picks the unit for both numbers: 1572864 of 3145728 bytes gives "1.50/3.00M" and
// 0.5. The limits are strict, so a total of exactly 1 MB is still shown as 1024.00K.
std::pair<std::string, float> DLCRun::GenProgress(std::int64_t count, std::int64_t size) {
    const float fraction = static_cast<float>(count) / static_cast<float>(size);
    constexpr std::int64_t KB = 1024, MB = KB * 1024;
    std::string text;
    if (size > MB) {
        text = TwoDecimals(static_cast<double>(static_cast<float>(count) / MB),
                           static_cast<double>(static_cast<float>(size) / MB), 'M');
    } else if (size > KB) {
        text = TwoDecimals(static_cast<double>(static_cast<float>(count) / KB),
                           static_cast<double>(static_cast<float>(size) / KB), 'K');
    } else {
        text = std::to_string(count) + "/" + std::to_string(size) + "B";
    }
    return {std::move(text), fraction};
}

DLCRun::Token DLCRun::Begin(std::int32_t dlc, OnSize onSize, OnDownloaded onDownloaded,
                            OnDownloadProgress onDownloadProgress) {
    // The member is emptied before Cancel runs, so code reached from Cancel finds no loader here.
    if (auto loader = std::exchange(_loader, nullptr)) loader->Cancel();
    _dlc = dlc;
    // Each Begin makes a new token object, and Kill drops it, so a token from an earlier Begin no
    // longer matches the run. The speed limit and frame gap are not reset and carry over.
    _lock = std::make_shared<const int>(0);
    _slots = {std::move(onSize), std::move(onDownloaded), std::move(onDownloadProgress)};
    // -1 marks a total that is not known yet; ReSet relies on it to tell whether onSize has to
    // wait.
    _size = -1;
    _count = 0;
    _index = -1;
    _list.clear();
    _stop = false;
    return _lock;
}

// Hands a run in progress over to new callbacks. While the total is unknown onSize is stored for
// GiveSize; afterwards it is called at once, since GiveSize may already have passed. Progress is
// reported straight away, so a new listener need not wait for the next poll.
void DLCRun::ReSet(OnSize onSize, OnDownloaded onDownloaded, OnDownloadProgress onDownloadProgress) {
    if (_size == -1) {
        _slots.onSize = std::move(onSize);
    } else if (onSize) {
        try {
            onSize(_size);
        } catch (const std::exception& e) {
            UpdateLog::Error("DLC {0} onSize error: {1}", _dlc, e.what());
        }
    }
    _slots.onDownloaded = std::move(onDownloaded);
    _slots.onDownloadProgress = std::move(onDownloadProgress);
    if (_slots.onDownloadProgress) ReportProgress(_count, _size);
}

void DLCRun::SetSpeedLimit(float speed) {
    _speed = speed;
    if (_loader) _loader->SetSpeedLimit(speed);
}

void DLCRun::SetWaitFrame(std::int32_t waitFrame) {
    _waitFrame = waitFrame;
    // A shorter gap also cuts a wait under way: with 10 frames left, a new gap of 3 leaves 3. A
    // longer one takes effect from the next StartFile.
    if (waitForFrame > waitFrame) waitForFrame = waitFrame;
}

void DLCRun::Stop() {
    // The flag makes BeginFrame return false, and the loader is paused separately because it may
    // be in the middle of a file.
    _stop = true;
    if (_loader) _loader->SetPauseState(true);
}

void DLCRun::Continue() {
    _stop = false;
    if (_loader) _loader->SetPauseState(false);
}

void DLCRun::Kill() {
    // The token goes first, so whatever Cancel sets off already finds the run ended. Clearing the
    // callbacks last ensures that none is called later.
    _lock = nullptr;
    if (auto loader = std::exchange(_loader, nullptr)) loader->Cancel();
    _slots = {};
}

// A script's callback that fails is logged: the run goes on, so that it still ends and lets go.
void DLCRun::GiveSize() {
    // Moved out of its slot before the call, so it runs at most once and stays alive even if the
    // callback replaces or clears the slots.
    if (auto onSize = std::exchange(_slots.onSize, nullptr)) {
        try {
            onSize(_size);
        } catch (const std::exception& e) {
            UpdateLog::Error("DLC {0} onSize error: {1}", _dlc, e.what());
        }
    }
}

void DLCRun::ReportProgress(std::int64_t count, std::int64_t size) const {
    if (!_slots.onDownloadProgress) return;
    const auto [text, fraction] = GenProgress(count, size);
    try {
        _slots.onDownloadProgress(text, fraction);
    } catch (const std::exception& e) {
        UpdateLog::Error("DLC {0} onDownloadProgress error: {1}", _dlc, e.what());
    }
}

bool DLCRun::BeginFrame() {
    // The wait counts down on stopped frames too; the result says only whether the run is stopped,
    // not whether the wait is over.
    if (waitForFrame > 0) --waitForFrame;
    return !_stop;
}

void DLCRun::StartFile(const GameResVerEntry& entry, const std::string& stamp, SWDownloadFile::FileSaved saved) {
    // The gap is counted from the start of a file, so the frames spent downloading it use the gap
    // up.
    waitForFrame = _waitFrame;
    const std::string& path = entry.filePath();
    // A path without a server version gives an empty digest.
    const std::string digest = GameVersionMgr::Instance().GetServerVersion(path).value_or("");
    _url = UpdateFileUrl(path, stamp);
    _target = PathUtils::GetPDResRealFilePath(path);
    _loader = std::make_shared<SWDownloadFile>(_url, digest, _target);
    // SetSpeedLimit reaches only a loader that exists, so each new one is given the stored limit
    // before it starts.
    _loader->SetSpeedLimit(_speed);
    _loader->Start(std::move(saved));
}

void DLCRun::PollFile() {
    // The delivery may end the run and drop the loader while it is still inside its poll.
    const auto loader = _loader;
    if (!loader) return;
    const std::int64_t bytes = loader->Update();
    // If the loader was replaced or dropped during its update, these bytes no longer belong to the
    // current file and are not reported. Otherwise they are added to _count: 4 MB counted and 1 MB
    // loaded shows as 5 MB.
    if (_loader == loader && _slots.onDownloadProgress) ReportProgress(_count + bytes, _size);
}

// Releases the loader without cancelling it and returns 0 if there was none. _count is left alone,
// so adding the size is up to the caller.
std::int64_t DLCRun::FileDone() {
    const auto loader = std::exchange(_loader, nullptr);
    return loader ? loader->GetDownloadSize() : 0;
}

// The address and target come from the last StartFile and are kept apart from the loader, so they
// can still be reported after FileDone but must be logged before the next file starts.
void DLCRun::LogFailure(const LogRespondData::SimLogRespond& report, std::int32_t result, const std::string& filePath,
                        const std::string& info) const {
    switch (result) {
        case SWDownloadFile::SWDF_ERROR_SAVEFAILED:
            UpdateLog::Error("DLCUpdaterVIP [{0}] CreateBinFile Failed", filePath);
            UpdateLog::Report(report, LogRespondData::RES_WRITE_FAILED, "url={0} localFilePath={1} 目标资源ip信息:{2}",
                              _url, _target, info);
            break;
        case SWDownloadFile::SWDF_ERROR_MD5FAILED:
            UpdateLog::Error("DLCUpdaterVIP [{0}] Download File MD5 Not Pass", filePath);
            UpdateLog::Report(report, LogRespondData::RES_MD5CHECK_FAILED,
                              "url={0} serverVersion={1} 目标资源ip信息:{2}", _url,
                              GameVersionMgr::Instance().GetServerVersion(filePath).value_or(""), info);
            break;
        // Any result other than a failed save or a failed digest check is reported as a failed
        // download.
        default:
            UpdateLog::Error("DLCUpdaterVIP [{0}] Download Failed", filePath);
            UpdateLog::Report(report, LogRespondData::RES_DOWNLOAD_FAILED, "url={0} 目标资源ip信息:{1}", _url, info);
            break;
    }
}

}  // namespace Vesk::VeskEngine::Base
