#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/foundation/Delegate.h"
#include "platform/ApmSystem.h"
#include "update/GameVersionMgr.h"
#include "update/SWDownloadFile.h"

namespace Vesk::VeskEngine::Base {

/// What the two content-level downloaders share: one run's files, sizes, pause, speed limit and
/// gap of frames between file starts, the file in flight on the threaded downloader, the progress
/// text, and the run token. A run's routine and every download callback carry the token they
/// started with and do nothing once it differs, so a killed or restarted run cannot act late.
/// Each kind of run keeps its three callbacks in class-wide slots of its own. Main thread only.
class DLCRun {
public:
    using OnSize = Tessel::Delegate<void(std::int64_t)>;
    using OnDownloaded = Tessel::Delegate<void(std::int32_t)>;
    using OnDownloadProgress = Tessel::Delegate<void(const std::string&, float)>;
    struct Callbacks {
        OnSize onSize;
        OnDownloaded onDownloaded;
        OnDownloadProgress onDownloadProgress;
    };

    /// "1.00/2.00M" above 1 MB, "1.00/2.00K" above 1 KB, else "10/1000B", and count / size (NaN
    /// for a size of 0).
    static std::pair<std::string, float> GenProgress(std::int64_t count, std::int64_t size);

    DLCRun(const DLCRun&) = delete;
    DLCRun& operator=(const DLCRun&) = delete;
    virtual ~DLCRun();

    /// A run has been started and has not ended or been killed.
    bool alive() const { return _lock != nullptr; }
    std::int32_t dlc() const { return _dlc; }
    /// Total bytes of the run's files; -1 until they are collected.
    std::int64_t size() const { return _size; }
    std::int64_t count() const { return _count; }

    /// Attaches new callbacks: onSize is called now when the size is known, else once it is;
    /// progress is reported at once.
    void ReSet(OnSize onSize, OnDownloaded onDownloaded, OnDownloadProgress onDownloadProgress);
    /// KB per second, 0 or less for none; applies to the file in flight too.
    void SetSpeedLimit(float speed);
    /// Frames between two file starts; lowers the running countdown to it.
    void SetWaitFrame(std::int32_t waitFrame);
    /// Pauses the file in flight; nothing starts, is polled or reported until Continue.
    void Stop();
    void Continue();
    /// Ends the run at once: the file in flight is cancelled and no callback is called.
    void Kill();

protected:
    using Token = std::shared_ptr<const int>;

    explicit DLCRun(Callbacks& slots) : _slots(slots) {}

    /// Starts a run of `dlc` with a fresh token; a file still in flight of an earlier run goes.
    Token Begin(std::int32_t dlc, OnSize onSize, OnDownloaded onDownloaded, OnDownloadProgress onDownloadProgress);
    bool Current(const Token& token) const { return token && _lock == token; }

    /// Calls onSize, once per run, taking it out of its slot.
    void GiveSize();
    void ReportProgress(std::int64_t count, std::int64_t size) const;
    /// The frame's countdown; false while paused.
    bool BeginFrame();
    bool ReadyForNextFile() const { return !_loader && waitForFrame <= 0; }
    /// Starts fetching `entry` with `stamp` in place of the URL's "{0}", checked against its
    /// published digest; `saved` runs on this thread at the poll that finds it done.
    void StartFile(const GameResVerEntry& entry, const std::string& stamp, SWDownloadFile::FileSaved saved);
    /// Polls the file in flight; reports progress while it is still on its way.
    void PollFile();
    /// The byte count of the file in flight; the file is no longer in flight.
    std::int64_t FileDone();
    /// Logs a failed file and reports it through `report` when set.
    void LogFailure(const Plugins::Utils::LogRespondData::SimLogRespond& report, std::int32_t result,
                    const std::string& filePath, const std::string& info) const;
    /// Ends the run with `code`: through the front's KillDLC when the front holds it, which also
    /// forgets it; then onDownloaded(code). The callback is taken out first, so that one that
    /// starts a new run keeps the new run's callbacks.
    template <class Front>
    void End(std::int32_t code) {
        const OnDownloaded onDownloaded = std::exchange(_slots.onDownloaded, nullptr);
        if (Front::Holds(this)) {
            Front::KillDLC();
        } else {
            Kill();
        }
        if (onDownloaded) onDownloaded(code);
    }

    Token _lock;
    std::int32_t _dlc = 0;
    std::int64_t _size = -1;
    std::int64_t _count = 0;
    std::int64_t _index = -1;
    GameVersionMgr::ResList _list;
    bool _stop = false;
    float _speed = 0;  // KB per second
    std::int32_t _waitFrame = 0;
    std::int32_t waitForFrame = 0;
    std::shared_ptr<SWDownloadFile> _loader;
    std::string _url, _target;  // of the file in flight, for failure lines

private:
    Callbacks& _slots;
};

}  // namespace Vesk::VeskEngine::Base
