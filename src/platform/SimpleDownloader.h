#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/foundation/Delegate.h"
#include "engine/foundation/Format.h"
#include "engine/scene/Routine.h"

namespace Tessel {
class WebForm;
class WebRequest;
}  // namespace Tessel

namespace Vesk::Plugins::Utils {

/// Downloads one URL as a frame-stepped routine: up to MAX_RETRYTIME attempts, an attempt fails
/// when the server answers with an error, the connection breaks, or the progress does not move for
/// `timeOutLimit` seconds of real time; RETRY_WAITTIME seconds of game time pass between attempts.
/// The finished request, good or failed, goes to the callback once. The routines are not started:
/// the caller runs them where it likes. Main thread only.
class SimpleDownloader {
public:
    /// Told whether the download succeeded, and the request, which stays valid only while the
    /// callback runs: take the body, error or headers inside it. The request is null when the URL
    /// could not be made.
    using OnDownloadFinished = Tessel::Delegate<void(bool, const std::shared_ptr<Tessel::WebRequest>&)>;
    /// 0..1.
    using OnDownloadProgress = Tessel::Delegate<void(float)>;

    static constexpr std::int32_t MAX_RETRYTIME = 3;
    static constexpr float RETRY_WAITTIME = 0.5f;  // seconds of scaled game time
    /// Seconds of real time without a change of progress after which an attempt has stalled.
    static inline float timeOutLimit = 3;

    /// A GET (a form POST when `wwwForm` is given, a texture download when `isTexture` is set).
    /// With `isAppendRandomVer` each attempt appends "?v=" and a fresh time stamp, even to a URL
    /// that has a query already. Either callback may be empty.
    static Tessel::Routine DownloadFile(std::string url, bool isAppendRandomVer, OnDownloadFinished onDownloadFinished,
                                        OnDownloadProgress onDownloadProgress,
                                        std::shared_ptr<Tessel::WebForm> wwwForm = nullptr, bool isTexture = false);

    /// Fills the template's "{0}" with `randomVerStr` (a file's digest), or a time stamp when it is
    /// none, so that no cache on the way answers with an old copy, and downloads that URL. The
    /// template is a composite format, so literal braces are doubled. When it cannot be filled,
    /// logs, calls `onDownloadFinished(false, null)` and returns an empty routine (awaiting one
    /// returns at once; test `state()` before starting it).
    static Tessel::Routine DownloadURFile(const std::string& url, const std::optional<std::string>& randomVerStr,
                                          OnDownloadFinished onDownloadFinished, OnDownloadProgress onDownloadProgress);

    /// The milliseconds from 1970-01-01 00:00:00 to the local clock time, followed by a random
    /// number from 100000 to 999999: a run of digits (19 of them for present-day clocks).
    static std::string GenTimeStamp();

private:
    static double GenTotalMillseconds();
    static void LoggerNetError(std::string_view format, std::span<const Tessel::FormatArg> args);
};

/// Fire-and-forget requests: the routine runs on the routine host's default core, nobody looks at
/// the answer, nothing is retried or logged. Main thread only.
class BaseHttpRequest {
public:
    static void Get(const std::string& url);
    static void Post(const std::string& url, const Tessel::WebForm& form);

private:
    static Tessel::Routine GetRequest(std::string url);
    static Tessel::Routine PostRequest(std::string url, std::shared_ptr<Tessel::WebForm> form);
};

}  // namespace Vesk::Plugins::Utils
