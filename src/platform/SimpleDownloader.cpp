#include "platform/SimpleDownloader.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <exception>

#include "engine/scene/Clock.h"
#include "engine/scene/Random.h"
#include "engine/web/Uri.h"
#include "engine/web/WebForm.h"
#include "engine/web/WebRequest.h"
#include "platform/BaseCoroutineHelper.h"
#include "platform/BaseLogger.h"

namespace Vesk::Plugins::Utils {

using Base::BaseLogger;
using Tessel::Clock;
using Tessel::WebRequest;

namespace {

/// Ends a request that is still in flight when its routine is stopped from outside.
struct AbortOnExit {
    explicit AbortOnExit(std::shared_ptr<WebRequest> r) : request(std::move(r)) {}
    std::shared_ptr<WebRequest> request;
    AbortOnExit(const AbortOnExit&) = delete;
    AbortOnExit& operator=(const AbortOnExit&) = delete;
    ~AbortOnExit() { request->Dispose(); }
};

float RealTime() {
    return Clock::Instance().realtimeSinceStartup();
}

std::shared_ptr<WebRequest> MakeRequest(const std::string& url, const Tessel::WebForm* form, bool isTexture) {
    if (isTexture) return WebRequest::GetTexture(url);
    if (form) return WebRequest::Post(url, *form);
    return WebRequest::Get(url);
}

}  // namespace

double SimpleDownloader::GenTotalMillseconds() {
    // The origin is a local date and time, so the local offset from UTC counts in.
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const double utcMs = std::chrono::duration<double, std::milli>(now.time_since_epoch()).count();
    return utcMs + static_cast<double>(local.tm_gmtoff) * 1000.0;
}

std::string SimpleDownloader::GenTimeStamp() {
    const auto millis = std::llround(GenTotalMillseconds());
    const auto random = std::lround(Tessel::Random::Instance().Range(100000.0f, 999999.0f));
    return std::to_string(millis) + std::to_string(random);
}

void SimpleDownloader::LoggerNetError(std::string_view format, std::span<const Tessel::FormatArg> args) {
    BaseLogger::Warning(format, args);
}

Tessel::Routine SimpleDownloader::DownloadURFile(const std::string& url, const std::optional<std::string>& randomVerStr,
                                                 OnDownloadFinished onDownloadFinished,
                                                 OnDownloadProgress onDownloadProgress) {
    const std::string stamp = randomVerStr ? *randomVerStr : GenTimeStamp();
    std::string filled;
    try {
        filled = Tessel::Format(url, {stamp});
    } catch (const Tessel::FormatError& e) {
        BaseLogger::Error("DownloadURFile rewrite url({0}) error: {1}", url, e.what());
        try {
            if (onDownloadFinished) onDownloadFinished(false, nullptr);
        } catch (const std::exception& callbackError) {
            BaseLogger::Error("DownloadURFile({0}) callback error: {1}", url, callbackError.what());
        }
        return {};
    }
    return DownloadFile(std::move(filled), false, std::move(onDownloadFinished), std::move(onDownloadProgress));
}

Tessel::Routine SimpleDownloader::DownloadFile(std::string url, bool isAppendRandomVer,
                                               OnDownloadFinished onDownloadFinished,
                                               OnDownloadProgress onDownloadProgress,
                                               std::shared_ptr<Tessel::WebForm> wwwForm, bool isTexture) {
    for (std::int32_t retry = 0;; ++retry) {
        const std::int32_t attempt = retry + 1;
        std::string fullUrl = Tessel::EscapeUri(url);
        if (isAppendRandomVer) fullUrl += "?v=" + GenTimeStamp();
        BaseLogger::Info("[{0}]: begin download ({1})", attempt, fullUrl);

        float lastTime = RealTime();
        float lastProgress = 0;
        const std::shared_ptr<WebRequest> request = MakeRequest(fullUrl, wwwForm.get(), isTexture);
        const AbortOnExit abortOnExit(request);
        request->SendWebRequest();

        bool succeeded = false;
        for (;;) {
            if (request->isDone()) {
                succeeded = !request->error();
                break;
            }
            if (request->error()) break;
            const float progress = request->downloadProgress();
            if (onDownloadProgress) {
                try {
                    onDownloadProgress(progress);
                } catch (const std::exception& e) {
                    BaseLogger::Error("SimpleDownloader onDownloadProgress call error ({0})({1})", fullUrl, e.what());
                }
            }
            if (progress != lastProgress) {
                lastProgress = progress;
                lastTime = RealTime();
            } else if (RealTime() - lastTime >= timeOutLimit) {
                const Tessel::FormatArg args[] = {attempt, fullUrl};
                LoggerNetError("[{0}]: download timeout ({1})", args);
                break;
            }
            co_await Tessel::NextFrame();
        }

        if (succeeded) {
            BaseLogger::Info("{0}: download successful ({1})", attempt, fullUrl);
        } else {
            const Tessel::FormatArg args[] = {attempt, fullUrl, request->error().value_or("")};
            LoggerNetError("[SimpleDownloader] [{0}]: download failed ({1})-({2})", args);
            if (attempt < MAX_RETRYTIME) {
                request->Dispose();
                BaseLogger::Info("Download wait begin");
                co_await Tessel::Seconds(RETRY_WAITTIME);
                BaseLogger::Info("Download wait end");
                continue;
            }
        }
        if (onDownloadFinished) {
            try {
                onDownloadFinished(succeeded, request);
            } catch (const std::exception& e) {
                BaseLogger::Error("SimpleDownloader onDownloadFinished call error ({0})({1})", fullUrl, e.what());
            }
        }
        request->Dispose();
        co_return;
    }
}

void BaseHttpRequest::Get(const std::string& url) {
    Base::BaseCoroutineHelper::Instance().StartCoroutine(GetRequest(url));
}

void BaseHttpRequest::Post(const std::string& url, const Tessel::WebForm& form) {
    Base::BaseCoroutineHelper::Instance().StartCoroutine(PostRequest(url, std::make_shared<Tessel::WebForm>(form)));
}

Tessel::Routine BaseHttpRequest::GetRequest(std::string url) {
    const auto request = WebRequest::Get(std::move(url));
    const auto operation = request->SendWebRequest();
    co_await *operation;
    request->Dispose();
}

Tessel::Routine BaseHttpRequest::PostRequest(std::string url, std::shared_ptr<Tessel::WebForm> form) {
    const auto request = WebRequest::Post(std::move(url), *form);
    const auto operation = request->SendWebRequest();
    co_await *operation;
    request->Dispose();
}

}  // namespace Vesk::Plugins::Utils
