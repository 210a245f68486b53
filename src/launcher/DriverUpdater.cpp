/*
 * Downloads one launcher file from the update server, checks its MD5 against the server table,
 * writes it to its local path and marks it updated. The completion lambda does the checking and
 * writing and leaves its result in a shared Attempt; the routine, resumed after the download,
 * reads that result and runs the failure callbacks. The server table must already hold the file's
 * version, as both the request and the check use it.
 */
#include "launcher/DriverUpdater.h"

#include <memory>

#include "engine/web/DownloadHandler.h"
#include "engine/web/WebRequest.h"
#include "launcher/DriverConfig.h"
#include "launcher/DriverVersionMgr.h"
#include "platform/BaseLogger.h"
#include "platform/FileUtils.h"
#include "platform/MD5Hash.h"
#include "platform/PathUtils.h"
#include "platform/SimpleDownloader.h"

namespace Vesk::Plugins::UpdateSys {

using Plugins::Base::BaseLogger;
using Plugins::Common::DriverConfig;
using Plugins::Utils::ApmSystem;
using Plugins::Utils::FileUtils;
using Plugins::Utils::LogRespondData;
using Plugins::Utils::MD5Hash;
using Plugins::Utils::PathUtils;
using Plugins::Utils::SimpleDownloader;

namespace {

template <class... A>
void Report(std::int32_t code, std::string_view message, const A&... args) {
    // Without a simLogRespond hook the report is dropped before any formatting; the arguments fill
    // {0}, {1} and so on in the order given.
    if (!DriverUpdater::simLogRespond) return;
    const Tessel::FormatArg argv[] = {Tessel::FormatArg(args)...};
    DriverUpdater::simLogRespond(code, BaseLogger::LoggerStringFormat(message, argv));
}

/// What the download's completion tells the routine; shared, as the callback may outlive a stopped routine.
struct Attempt {
    int count = 0;
    bool finished = false;
    // Set by an MD5 mismatch alone; a failed transfer or a failed write leaves it false, so the
    // caller can tell a doubtful server table from other trouble.
    bool checkFailed = false;
};

}  // namespace

Tessel::Routine DriverUpdater::UpdateFile(std::string filePath, OnDownloaded onDownloaded,
                                          OnDownloadFailed onDownloadFailed, OnDownloadProgress onDownloadProgress,
                                          OnCheckFailed onCheckFailed) {
    auto attempt = std::make_shared<Attempt>();
    // One pass per call: a failure raises count from 0 to 1 and ends the loop. Further tries come
    // from calling UpdateFile again.
    while (attempt->count < 1) {
        // Read anew on every call, so a retry after the URL list has changed goes to the new
        // address.
        const std::string base = DriverConfig::urlList ? DriverConfig::urlList->updateUrl : std::string();
        const std::string url = base + "/" + filePath;
        auto& mgr = DriverVersionMgr::Instance();
        const std::optional<std::string> stamp = mgr.GetServerVersion(filePath);
        // The lambda captures the strings and the shared Attempt by value, so it touches no local
        // of the routine and stays valid if the routine is stopped first.
        auto finished = SimpleDownloader::OnDownloadFinished::FromLambda(
            [attempt, filePath, url, onDownloaded](bool ok, const std::shared_ptr<Tessel::WebRequest>& request) {
                const int number = attempt->count + 1;
                const std::string requestUrl = request ? request->url() : url;
                const std::string headers = ApmSystem::GetRespHeaderInfo(request);
                if (!ok || !request || !request->downloadHandler()) {
                    const std::string error = request ? request->error().value_or("") : "the URL could not be made";
                    Report(LogRespondData::RES_DOWNLOAD_FAILED, "url={0} error={1} 目标资源ip信息:{2}", requestUrl,
                           error, headers);
                    BaseLogger::Error("[DriverUpdater] [{0}]: Download Failed ({1})", number, url);
                    return;
                }
                const Tessel::Bytes& data = request->downloadHandler()->data();
                const std::string md5 = MD5Hash::Get(data);
                auto& versions = DriverVersionMgr::Instance();
                // The check comes before the write, so data with the wrong hash never reaches the
                // target path.
                if (!versions.IsTheSameVersionWithServer(filePath, md5)) {
                    const std::string server = versions.GetServerVersion(filePath).value_or("");
                    Report(LogRespondData::RES_MD5CHECK_FAILED,
                           "url={0} localVersion={1} serverVersion={2} 目标资源ip信息:{3}", requestUrl, md5, server,
                           headers);
                    BaseLogger::Error("DriverUpdater [{0}]: Download File MD5 Not Pass ({1}({2}/{3}))", number,
                                      requestUrl, md5, server);
                    attempt->checkFailed = true;
                    return;
                }
                const std::string target = PathUtils::GetPDResRealFilePath(filePath);
                if (!FileUtils::CreateBinFile(target, data)) {
                    Report(LogRespondData::RES_WRITE_FAILED, "url={0} localFilePath={1} 目标资源ip信息:{2} ",
                           requestUrl, target, headers);
                    BaseLogger::Error("DriverUpdater [{0}]: CreateBinFile Failed ({1}", number, requestUrl);
                    return;
                }
                // Marked after the write has succeeded; a failed write returns above and leaves
                // the file unmarked, still to be updated.
                versions.MarkUpdated(filePath);
                attempt->finished = true;
                // Runs inside the download's completion, before the routine resumes, and with the
                // file already written and marked.
                if (onDownloaded) onDownloaded(data);
            });
        auto download = SimpleDownloader::DownloadURFile(url, stamp, finished, onDownloadProgress);
        co_await download;
        if (attempt->finished) break;
        ++attempt->count;
    }
    // A failed check calls both callbacks, this one first, so the caller can note the cause before
    // onDownloadFailed handles the failure. Other failures call onDownloadFailed alone.
    if (!attempt->finished && attempt->checkFailed && onCheckFailed) onCheckFailed();
    if (!attempt->finished && onDownloadFailed) onDownloadFailed();
    // Success and failure both wait one more frame here, so a caller awaiting this routine
    // continues after the callbacks have run.
    co_await Tessel::NextFrame();
}

}  // namespace Vesk::Plugins::UpdateSys
