/*
 * Runs one download as a coroutine that makes a request per attempt, polls it once a frame and
 * pauses before trying again. The outcome is left in `uwr`, which the caller reads once the
 * routine has ended. The two URL builders are static and take no part in that flow.
 */
#include "resources/ResDownloadHelper.h"

#include "engine/foundation/Format.h"
#include "engine/scene/Clock.h"
#include "engine/web/Uri.h"
#include "engine/web/WebRequest.h"
#include "update/UpdateLog.h"

namespace Vesk::VeskEngine::Base {

Tessel::Routine ResDownloadHelper::StartDownload() {
    return Run(shared_from_this());
}

// Static, with the helper passed by value: the coroutine frame then owns a reference, which a
// member coroutine's plain `this` would not give.
Tessel::Routine ResDownloadHelper::Run(std::shared_ptr<ResDownloadHelper> self) {
    for (int retry = 0;; ++retry) {
        const int attempt = retry + 1;
        const float start = Tessel::Clock::Instance().realtimeSinceStartup();
        self->uwr = self->_createDownloadUWR ? self->_createDownloadUWR() : nullptr;
        bool succeeded = false;
        if (self->uwr) {
            const auto request = self->uwr;
            UpdateLog::Info("[{0}]: begin download ({1})", attempt, request->url());
            request->SendWebRequest();
            for (;;) {
                if (request->isDone()) {
                    // Being done is not yet success: a request that finished with an error counts
                    // as a failed attempt.
                    succeeded = !request->error();
                    break;
                }
                if (request->error()) break;
                // With the default limit, an attempt begun at 10.0 s that still shows no progress
                // at 13.0 s is given up.
                if (request->downloadProgress() == 0 &&
                    Tessel::Clock::Instance().realtimeSinceStartup() - start >= timeOutLimit) {
                    UpdateLog::Warning("[{0}]: download timeout ({1})", attempt, request->url());
                    break;
                }
                co_await Tessel::NextFrame();
            }
        }
        if (succeeded) {
            UpdateLog::Info("{0}: download successful ({1})", attempt, self->uwr->url());
            break;
        }
        UpdateLog::Warning("[ResDownloadHelper] [{0}]: download failed ({1})-({2})", attempt,
                           self->uwr ? self->uwr->url() : std::string(),
                           self->uwr ? self->uwr->error().value_or("") : std::string());
        // Disposed before the pause, so the next attempt starts with the old request closed, and
        // `uwr` is null after the last failure.
        self->DisposeUWR();
        // With three attempts, `retry` runs 0, 1, 2 and the loop ends at 2, so there are two
        // pauses and none after the final failure.
        if (retry >= MAX_RETRYTIME - 1) break;
        UpdateLog::Info("Download wait begin");
        co_await Tessel::Seconds(RETRY_WAITTIME);
        UpdateLog::Info("Download wait end");
    }
    co_await Tessel::NextFrame();
}

void ResDownloadHelper::DisposeUWR() {
    if (!uwr) return;
    // Cleared before the abort, so a repeated call finds null and returns.
    const auto request = std::exchange(uwr, nullptr);
    request->Abort();
    request->Dispose();
}

std::string ResDownloadHelper::CreateURDownloadUrl(const std::string& url, const std::string& v) {
    std::string filled = url;
    try {
        filled = Tessel::Format(url, {v});
    } catch (const Tessel::FormatError& e) {
        UpdateLog::Error("CreateDownloadUrl ({0}/{1}) Error: {2}", url, v, e.what());
    }
    return Tessel::EscapeUri(filled);
}

std::string ResDownloadHelper::CreateDownloadUrl(const std::string& url, const std::string& v) {
    return Tessel::EscapeUri(url + "?v=" + v);
}

}  // namespace Vesk::VeskEngine::Base
