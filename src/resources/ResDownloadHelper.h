#pragma once

#include <memory>
#include <string>

#include "engine/foundation/Delegate.h"
#include "engine/scene/Routine.h"

namespace Tessel {
class WebRequest;
}

namespace Vesk::VeskEngine::Base {

/// One HTTP download of a bundle loader, in up to MAX_RETRYTIME attempts with RETRY_WAITTIME
/// seconds of game time between them. An attempt that has received nothing timeOutLimit seconds of
/// real time after it started is abandoned; once it has received something it runs until the
/// request ends. The caller's maker builds a fresh request with its download handler (a file, a
/// buffer) for each attempt, so it alone knows where the body goes. Serves one download. Main
/// thread only.
class ResDownloadHelper : public std::enable_shared_from_this<ResDownloadHelper> {
public:
    using CreateDownloadUWRDelegate = Tessel::Delegate<std::shared_ptr<Tessel::WebRequest>()>;

    static constexpr int MAX_RETRYTIME = 3;
    static constexpr float RETRY_WAITTIME = 0.5f;  // seconds of game time
    /// Seconds of real time; tests on the fixed step raise it, where frames pass faster than bytes.
    static inline float timeOutLimit = 3.0f;

    explicit ResDownloadHelper(CreateDownloadUWRDelegate cdw) : _createDownloadUWR(std::move(cdw)) {}

    /// The attempts; afterwards `uwr` holds the finished request, or null after a failure. The
    /// routine ends one frame after the outcome. Keeps the helper alive while it runs.
    Tessel::Routine StartDownload();
    /// Aborts and disposes the request, which closes a file handler's file.
    void DisposeUWR();

    /// The resource's download URL: every "{0}" of `url` becomes `v` (the file's MD5), and the result
    /// is escaped as a whole URI. A format that fails is logged and `url` is used as it is.
    static std::string CreateURDownloadUrl(const std::string& url, const std::string& v);
    /// `url` + "?v=" + `v`, escaped.
    static std::string CreateDownloadUrl(const std::string& url, const std::string& v);

    std::shared_ptr<Tessel::WebRequest> uwr;

private:
    static Tessel::Routine Run(std::shared_ptr<ResDownloadHelper> self);

    CreateDownloadUWRDelegate _createDownloadUWR;
};

}  // namespace Vesk::VeskEngine::Base
