#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "update/SWDownloader.h"

namespace Vesk::VeskEngine::Base {

/// Downloads one file on a worker thread of its own: fetches the URL (up to three attempts),
/// streams the body into a temporary file beside the target, checks its MD5 (ignoring case) and
/// only then renames it over the target in one step, so the target is always its old or its
/// verified new content. The owner starts it, may pause, slow, cancel or destroy it, and polls it
/// once per frame with Update, which runs the completion callback on the owner's thread.
///
/// Make it with std::make_shared: the worker holds a reference while it runs. Each download has a
/// temporary file of its own (the target's name, a serial and ".dlt3"), so a worker abandoned
/// after a cancel never touches the file of a newer download of the same path. Owner methods
/// belong to one thread; the worker talks to it only through atomics and the result queue.
class SWDownloadFile : public std::enable_shared_from_this<SWDownloadFile> {
public:
    static constexpr std::int32_t SWDF_SUCCESS = 0;
    static constexpr std::int32_t SWDF_ERROR_DOWNLOADFAILED = -1;
    static constexpr std::int32_t SWDF_ERROR_MD5FAILED = -2;
    static constexpr std::int32_t SWDF_ERROR_SAVEFAILED = -3;
    static constexpr std::int32_t SWDF_ERROR_EXCEPTION = -4;
    static constexpr std::int32_t SWDF_THREAD_BEGINGCHECK_ERROR = 1;
    static constexpr std::int32_t SWDF_ABORT = 2;
    static constexpr std::int32_t SWDF_THREAD_DOWNLOADFAILED_ERROR = 3;
    static constexpr std::int32_t THREAD_SLEEPTIME = 4;   // milliseconds between tests while paused
    static constexpr std::int32_t THREAD_TIMEOUT = 2000;  // milliseconds the owner waits for a worker
    static constexpr std::string_view TMP_DOWNLOAD_SUFFIX = ".dlt3";

    /// The result and the answer's headers and status as text (empty when there was no answer).
    using FileSaved = std::function<void(std::int32_t, const std::string&)>;

    SWDownloadFile(std::string url, std::string fileMD5, std::string filePath);
    ~SWDownloadFile();
    SWDownloadFile(const SWDownloadFile&) = delete;
    SWDownloadFile& operator=(const SWDownloadFile&) = delete;

    const std::string& filePath() const { return _filePath; }
    const std::string& tmpFilePath() const { return _tmpFilePath; }

    void Start(FileSaved saved);
    /// Takes at most one item the worker queued, delivers a result; returns the bytes written so far.
    std::int64_t Update();
    std::int64_t GetDownloadSize() const { return _threadDownloadSize.load(std::memory_order_relaxed); }
    void SetPauseState(bool pause);
    /// KB per second; 0 or less for none. Becomes a pause of 8000 / speed ms after each 8 KB chunk.
    void SetSpeedLimit(float speed);
    std::int32_t speedLimitSleepMs() const { return _swThreadLSSleepTime.load(std::memory_order_relaxed); }
    /// Ends the worker; the callback is never called.
    void Cancel();
    /// Ends the worker and delivers SWDF_ERROR_EXCEPTION.
    void Destroy();

private:
    struct ThreadResData {
        std::int32_t res;
        std::string msg;
        std::string drInfo;
    };
    /// Set by the worker as its last act, so the owner can wait for it with a time limit.
    struct WorkerEnd {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
    };

    static constexpr std::int32_t SWT_DEFAULT = 0;
    static constexpr std::int32_t SWT_PAUSE = 1;
    static constexpr std::int32_t SWT_ABORT = 2;

    void Work();
    void OnBody(Tessel::HttpStream* stream, const DownloaderResponseHelper& response);
    void Queue(std::int32_t res, std::string msg, std::string drInfo);
    void Deliver(std::int32_t result, const std::string& drInfo);
    void EndSWThread();

    const std::string _url;
    const std::string _fileMD5;
    const std::string _filePath;
    const std::string _tmpFilePath;
    std::thread _swThread;
    std::shared_ptr<WorkerEnd> _workerEnd;
    std::atomic<std::int32_t> _swThreadControlVal{SWT_DEFAULT};
    std::atomic<std::int32_t> _swThreadLSSleepTime{0};
    std::mutex _threadRessLock;
    std::deque<ThreadResData> _threadRess;  // guarded by _threadRessLock
    std::atomic<bool> _hasThreadRess{false};
    std::atomic<std::int64_t> _threadDownloadSize{0};
    FileSaved _saved;

    static constexpr std::size_t _buffSize = 8 << 10;
    static inline std::mutex _buffLock;
    static inline std::uint8_t _buff[_buffSize];  // guarded by _buffLock; the one buffer of all downloads
};

}  // namespace Vesk::VeskEngine::Base
