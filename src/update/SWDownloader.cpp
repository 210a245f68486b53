#include "update/SWDownloader.h"

#include <chrono>
#include <memory>
#include <thread>

#include "engine/web/HttpStatus.h"
#include "engine/web/HttpStream.h"
#include "platform/BaseLogger.h"

namespace Vesk::VeskEngine::Base {

using Plugins::Base::BaseLogger;

namespace {

std::string Formatted(std::string_view message, std::initializer_list<Tessel::FormatArg> args) {
    return BaseLogger::LoggerStringFormat(message, std::span<const Tessel::FormatArg>(args.begin(), args.size()));
}

}  // namespace

std::string DownloaderResponseHelper::Info() const {
    if (!_response || _response->headers.empty()) return {};
    std::string info;
    for (const auto& [name, value] : _response->headers) info.append(name).append(":").append(value).append(", ");
    return info + "Status:" + Tessel::HttpStatusName(_response->status);
}

void SWSinDownloader::Start(const std::string& url, const StreamDownloaded& downloaded) {
    std::unique_ptr<Tessel::HttpStream> stream;
    try {
        stream = std::make_unique<Tessel::HttpStream>(
            url, Tessel::HttpStream::Options{.requestTimeoutMs = SW_HWR_TIMEOUT_MS, .readTimeoutMs = SW_WS_TIMEOUT_MS});
    } catch (const std::exception& e) {
        OPDownloaded(downloaded, nullptr, DownloaderResponseHelper(), url,
                     Formatted("[SWSinDownloader] op StartDownload error({0})({1})", {e.what(), url}));
        return;
    }
    const DownloaderResponseHelper response(DownloaderResponseHelper::Response{stream->status(), stream->headers()});
    OPDownloaded(downloaded, stream.get(), response, url, {});
    stream->Close();
}

void SWSinDownloader::OPDownloaded(const StreamDownloaded& downloaded, Tessel::HttpStream* stream,
                                   const DownloaderResponseHelper& response, const std::string& url,
                                   const std::string& msg) {
    if (!msg.empty()) OPLogRecord(msg);
    if (!downloaded) return;
    try {
        downloaded(stream, response);
    } catch (const std::exception& e) {
        OPLogRecord(Formatted("[SWSinDownloader] op downloaed error({0})({1})", {e.what(), url}));
    }
}

void SWSinDownloader::SetLogRecord(LogRecord logRecord) {
    std::lock_guard guard(_logLock);
    _logRecord = std::move(logRecord);
}

void SWSinDownloader::OPLogRecord(const std::string& msg) {
    LogRecord hook;
    {
        std::lock_guard guard(_logLock);
        hook = _logRecord;
    }
    if (!hook) return;
    try {
        hook(msg);
    } catch (const std::exception&) {
        // A broken hook must not stop a download.
    }
}

void SWDownloader::Start() {
    SWSinDownloader::Start(_url, [this](Tessel::HttpStream* stream, const DownloaderResponseHelper& response) {
        OnAttempt(stream, response);
    });
}

void SWDownloader::OnAttempt(Tessel::HttpStream* stream, const DownloaderResponseHelper& response) {
    if (!stream && --_downloadTime >= 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(retryWaitTime));
        Start();
        return;
    }
    if (!_downloaded) return;
    const auto downloaded = std::move(_downloaded);
    _downloaded = nullptr;
    _url.clear();
    downloaded(stream, response);
}

}  // namespace Vesk::VeskEngine::Base
