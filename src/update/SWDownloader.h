#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Tessel {
class HttpStream;
}

namespace Vesk::VeskEngine::Base {

/// The HTTP answer of one attempt, kept for failure reports. Any thread.
class DownloaderResponseHelper {
public:
    struct Response {
        std::int64_t status = 0;
        std::vector<std::pair<std::string, std::string>> headers;
    };

    DownloaderResponseHelper() = default;
    explicit DownloaderResponseHelper(std::optional<Response> response) : _response(std::move(response)) {}

    /// "name:value, " for each header in the server's order, then "Status:" and the status name
    /// ("OK", "NotFound"); empty without an answer or without headers.
    std::string Info() const;
    void Dispose() { _response.reset(); }

private:
    std::optional<Response> _response;
};

/// One blocking HTTP GET whose body is handed over as a stream, and the process-wide log hook of
/// the download layer. Any thread.
class SWSinDownloader {
public:
    /// The body, or null when the attempt failed; the receiver reads it inside the call.
    using StreamDownloaded = std::function<void(Tessel::HttpStream*, const DownloaderResponseHelper&)>;
    using LogRecord = std::function<void(const std::string&)>;

    /// Connecting and waiting for the answer, and then each wait for more of the body, in
    /// milliseconds. Set before downloads start.
    static inline std::int32_t SW_HWR_TIMEOUT_MS = 5000;
    static inline std::int32_t SW_WS_TIMEOUT_MS = 10000;

    static void Start(const std::string& url, const StreamDownloaded& downloaded);
    /// The last one set wins; nothing clears it.
    static void SetLogRecord(LogRecord logRecord);
    static void OPLogRecord(const std::string& msg);

private:
    static void OPDownloaded(const StreamDownloaded& downloaded, Tessel::HttpStream* stream,
                             const DownloaderResponseHelper& response, const std::string& url, const std::string& msg);

    static inline std::mutex _logLock;
    static inline LogRecord _logRecord;  // guarded by _logLock
};

/// A fetch of one URL with up to three attempts, `retryWaitTime` apart, that delivers the body (or
/// the final failure) once. Runs on the calling thread, blocking.
class SWDownloader {
public:
    static inline std::int32_t retryWaitTime = 2000;  // milliseconds; set before downloads start

    SWDownloader(std::string url, SWSinDownloader::StreamDownloaded downloaded)
        : _downloaded(std::move(downloaded)), _url(std::move(url)) {}

    void SetLogRecord(SWSinDownloader::LogRecord logRecord) { SWSinDownloader::SetLogRecord(std::move(logRecord)); }
    void Start();

private:
    void OnAttempt(Tessel::HttpStream* stream, const DownloaderResponseHelper& response);

    std::int32_t _downloadTime = 3;  // attempts left
    SWSinDownloader::StreamDownloaded _downloaded;
    std::string _url;
};

}  // namespace Vesk::VeskEngine::Base
