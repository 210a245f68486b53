#include "update/SWDownloadFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/foundation/Numeric.h"
#include "engine/web/HttpStream.h"
#include "platform/BaseLogger.h"
#include "platform/FileUtils.h"
#include "platform/MD5Hash.h"
#include "update/UpdateLog.h"

namespace Vesk::VeskEngine::Base {

using Plugins::Base::BaseLogger;
using Plugins::Utils::FileUtils;
using Plugins::Utils::MD5Hash;

namespace {

std::atomic<std::uint64_t> temporarySerial{0};

std::string Formatted(std::string_view message, std::initializer_list<Tessel::FormatArg> args) {
    return BaseLogger::LoggerStringFormat(message, std::span<const Tessel::FormatArg>(args.begin(), args.size()));
}

[[noreturn]] void Raise(const char* verb, const std::string& path) {
    throw Tessel::Error(std::string("cannot ") + verb + " " + path + ": " + std::strerror(errno));
}

/// The temporary file while it is written; removed unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& path) : _path(path) {
        _fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (_fd < 0) Raise("create", path);
    }
    ~TemporaryFile() {
        Close();
        if (!_kept) ::unlink(_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void Write(const std::uint8_t* data, std::size_t size) {
        _written += size;
        while (size > 0) {
            const ssize_t written = ::write(_fd, data, size);
            if (written < 0) {
                if (errno == EINTR) continue;
                Raise("write", _path);
            }
            data += written;
            size -= static_cast<std::size_t>(written);
        }
        // Start writing back what has come so far, so that the flush before the rename waits only for the tail.
        if (_written - _writeBackFrom >= WriteBackStep) {
            ::sync_file_range(_fd, static_cast<off_t>(_writeBackFrom), static_cast<off_t>(_written - _writeBackFrom),
                              SYNC_FILE_RANGE_WRITE);
            _writeBackFrom = _written;
        }
    }
    /// Makes the content durable before it can take the target's place.
    void Sync() {
        if (::fdatasync(_fd) != 0) Raise("flush", _path);
        const int fd = std::exchange(_fd, -1);
        if (::close(fd) != 0) Raise("close", _path);
    }
    void Close() {
        if (_fd >= 0) ::close(std::exchange(_fd, -1));
    }
    /// Replaces the target in one rename.
    void MoveTo(const std::string& target) {
        if (::rename(_path.c_str(), target.c_str()) != 0) Raise("replace", target);
        _kept = true;
    }

private:
    static constexpr std::uint64_t WriteBackStep = 4 << 20;

    std::string _path;
    int _fd = -1;
    bool _kept = false;
    std::uint64_t _written = 0, _writeBackFrom = 0;
};

}  // namespace

SWDownloadFile::SWDownloadFile(std::string url, std::string fileMD5, std::string filePath)
    : _url(std::move(url)),
      _fileMD5(std::move(fileMD5)),
      _filePath(std::move(filePath)),
      _tmpFilePath(_filePath + "." + std::to_string(temporarySerial.fetch_add(1)) + std::string(TMP_DOWNLOAD_SUFFIX)) {}

SWDownloadFile::~SWDownloadFile() {
    // The last reference may go on the worker itself, which is then ending.
    if (_swThread.joinable()) _swThread.detach();
}

void SWDownloadFile::Start(FileSaved saved) {
    _saved = std::move(saved);
    _swThreadControlVal = SWT_DEFAULT;
    _threadDownloadSize = 0;
    _workerEnd = std::make_shared<WorkerEnd>();
    _swThread = std::thread([self = shared_from_this(), end = _workerEnd] {
        self->Work();
        std::lock_guard guard(end->lock);
        end->done = true;
        end->ended.notify_all();
    });
}

void SWDownloadFile::Work() {
    std::weak_ptr<SWDownloadFile> weak = weak_from_this();
    SWDownloader downloader(_url, [this](Tessel::HttpStream* stream, const DownloaderResponseHelper& response) {
        OnBody(stream, response);
    });
    downloader.SetLogRecord([weak](const std::string& msg) {
        if (auto download = weak.lock()) download->Queue(SWDF_THREAD_DOWNLOADFAILED_ERROR, msg, {});
    });
    downloader.Start();
}

void SWDownloadFile::OnBody(Tessel::HttpStream* stream, const DownloaderResponseHelper& response) {
    if (!stream) {
        Queue(SWDF_ERROR_DOWNLOADFAILED, "[SWDownloadFile] inner downloaed failed", response.Info());
        return;
    }
    if (const auto dir = FileUtils::GetFileDir(_tmpFilePath)) FileUtils::CreateDir(*dir);
    if (::unlink(_tmpFilePath.c_str()) != 0 && errno != ENOENT) {
        Queue(SWDF_ERROR_SAVEFAILED,
              Formatted("[SWDownloadFile] CheckFile error({0})({1})", {std::strerror(errno), _tmpFilePath}), {});
        return;
    }
    try {
        TemporaryFile file(_tmpFilePath);
        const std::int64_t length = stream->contentLength();
        std::int64_t written = 0;
        while (true) {
            const std::int32_t control = _swThreadControlVal.load(std::memory_order_relaxed);
            if (control == SWT_PAUSE) {
                std::this_thread::sleep_for(std::chrono::milliseconds(THREAD_SLEEPTIME));
                continue;
            }
            if (control != SWT_DEFAULT) {
                Queue(SWDF_ABORT, {}, {});
                return;  // the temporary file goes with `file`
            }
            // A body of declared length ends with its last byte, without waiting for more.
            if (length >= 0 && written == length) break;
            std::size_t got = 0;
            {
                std::lock_guard guard(_buffLock);
                got = stream->Read(std::span<std::uint8_t>(_buff, _buffSize));
                file.Write(_buff, got);
            }
            if (got == 0) break;
            written += static_cast<std::int64_t>(got);
            _threadDownloadSize.fetch_add(static_cast<std::int64_t>(got), std::memory_order_relaxed);
            if (const auto sleep = _swThreadLSSleepTime.load(std::memory_order_relaxed); sleep > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(sleep));
        }
        file.Sync();
        bool verified = false;
        {
            std::ifstream written(_tmpFilePath, std::ios::binary);
            if (!written) Raise("read", _tmpFilePath);
            verified = MD5Hash::Verify(written, _fileMD5);
        }
        if (!verified) {
            Queue(SWDF_ERROR_MD5FAILED, Formatted("[SWDownloadFile] MD5 error({0})", {_tmpFilePath}), response.Info());
            return;
        }
        file.MoveTo(_filePath);
        Queue(SWDF_SUCCESS, {}, {});
    } catch (const std::exception& e) {
        Queue(SWDF_ERROR_SAVEFAILED,
              Formatted("[SWDownloadFile] SaveContent error({0}:{1})({2})", {e.what(), "", _filePath}),
              response.Info());
    }
}

void SWDownloadFile::Queue(std::int32_t res, std::string msg, std::string drInfo) {
    std::lock_guard guard(_threadRessLock);
    _threadRess.push_back({res, std::move(msg), std::move(drInfo)});
    _hasThreadRess.store(true, std::memory_order_release);
}

std::int64_t SWDownloadFile::Update() {
    if (!_hasThreadRess.load(std::memory_order_acquire)) return GetDownloadSize();
    std::optional<ThreadResData> item;
    {
        std::lock_guard guard(_threadRessLock);
        if (!_threadRess.empty()) {
            item = std::move(_threadRess.front());
            _threadRess.pop_front();
        }
        _hasThreadRess.store(!_threadRess.empty(), std::memory_order_release);
    }
    if (!item) return GetDownloadSize();
    switch (item->res) {
        case SWDF_SUCCESS:
            Deliver(SWDF_SUCCESS, item->drInfo);
            break;
        case SWDF_ERROR_DOWNLOADFAILED:
        case SWDF_ERROR_MD5FAILED:
        case SWDF_ERROR_SAVEFAILED:
            UpdateLog::Error(item->msg);
            Deliver(item->res, item->drInfo);
            break;
        case SWDF_THREAD_BEGINGCHECK_ERROR:
        case SWDF_THREAD_DOWNLOADFAILED_ERROR:
            UpdateLog::Error(item->msg);
            break;
        case SWDF_ABORT:
            UpdateLog::Info("[SWDownloadFile] abort download({0})", _filePath);
            break;
        default:
            UpdateLog::Error("[SWDownloadFile] unknow thread res({0})({1})", item->res, item->msg);
            Deliver(SWDF_ERROR_EXCEPTION, item->drInfo);
            break;
    }
    return GetDownloadSize();
}

void SWDownloadFile::Deliver(std::int32_t result, const std::string& drInfo) {
    EndSWThread();
    if (!_saved) return;
    const auto saved = std::move(_saved);
    _saved = nullptr;
    try {
        saved(result, drInfo);
    } catch (const std::exception& e) {
        UpdateLog::Error("[SWDownloadFile] op FileSaved error({0})({1})", e.what(), _url);
    }
}

void SWDownloadFile::EndSWThread() {
    if (!_swThread.joinable()) return;
    _swThreadControlVal = SWT_ABORT;
    bool ended = false;
    {
        std::unique_lock guard(_workerEnd->lock);
        ended = _workerEnd->ended.wait_for(guard, std::chrono::milliseconds(THREAD_TIMEOUT),
                                           [&] { return _workerEnd->done; });
    }
    // A worker still busy is left to stop at its next chunk; it holds its own reference.
    try {
        if (ended)
            _swThread.join();
        else
            _swThread.detach();
    } catch (const std::system_error& e) {
        // Joining fails on the worker itself (a deadlock); letting go still works there.
        UpdateLog::Error("[SWDownloadFile] EndSWThread error({0})({1}", e.what(), _filePath);
        if (_swThread.joinable()) _swThread.detach();
    }
}

void SWDownloadFile::SetPauseState(bool pause) {
    _swThreadControlVal = pause ? SWT_PAUSE : SWT_DEFAULT;
}

void SWDownloadFile::SetSpeedLimit(float speed) {
    _swThreadLSSleepTime =
        speed <= 0 ? 0 : Tessel::SaturateCast<std::int32_t>(8.0 * 1000.0 / static_cast<double>(speed));
}

void SWDownloadFile::Cancel() {
    EndSWThread();
    _saved = nullptr;
}

void SWDownloadFile::Destroy() {
    EndSWThread();
    Deliver(SWDF_ERROR_EXCEPTION, {});
}

}  // namespace Vesk::VeskEngine::Base
