/*
 * Brings game files up to date from the server and records them in the local version table. There
 * are three routes: a package that is downloaded into memory and unpacked by ApplyPkg, a single
 * file fetched by a routine, and a single file fetched by SWDownloadFile while the caller polls.
 * On each route the content is checked against a published digest or the package's list, and the
 * record is made after the file has been written. Failures are logged and reach the caller through
 * its failure callback or a result code.
 */
#include "update/GameUpdater.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <unordered_set>

#include "engine/web/DownloadHandler.h"
#include "engine/web/WebRequest.h"
#include "launcher/DriverConfig.h"
#include "platform/FileUtils.h"
#include "platform/MD5Hash.h"
#include "platform/PathUtils.h"
#include "platform/SimpleDownloader.h"
#include "update/GameVersionEntryUtils.h"
#include "update/GameVersionMgr.h"
#include "update/SWDownloadFile.h"
#include "update/UpdateLog.h"
#include "update/UpdateUrls.h"
#include "update/ZipletExtensions.h"

namespace Vesk::VeskEngine::Base {

using Plugins::Common::DriverConfig;
using Plugins::Utils::ApmSystem;
using Plugins::Utils::FileUtils;
using Plugins::Utils::MD5Hash;
using Plugins::Utils::PathUtils;
using Plugins::Utils::SimpleDownloader;

namespace {

std::string UpdateUrl() {
    // Without a URL list the base is empty, and the URLs built from it start with "/".
    return DriverConfig::urlList ? DriverConfig::urlList->updateUrl : std::string();
}

/// Digests as the downloads compare them: hexadecimal digits in either case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The four-iterator form makes digests of different lengths unequal without reading past the
    // shorter one. The casts are needed because tolower is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

/// What a download's completion hands to its routine; shared, as the callback may outlive a stopped routine.
struct Fetched {
    // Stays 0 during the attempt, so log lines number it triedCount + 1; the package routine sets
    // it to 1 after a failure.
    int triedCount = 0;
    bool done = false;
    // Starts as SUCCESS and collects one bit per kind of failure, at the position given by the
    // failure's enumerator.
    std::int32_t reason = GameUpdater::SUCCESS;
    // Filled by the package route alone; the single-file route writes the data to disk inside its
    // callback.
    Tessel::Bytes bytes;
};

}  // namespace

// Downloads a package, checks its digest and hands it to ApplyPkg. A routine that runs to its end
// calls one of onFinished and onFailed, if set: onFinished after the package has been applied,
// onFailed when either the download or the unpacking failed.
Tessel::Routine GameUpdater::DownloadPkgAndUpdate(std::string pkgFilePath,
                                                  std::function<void(const std::string&)> onFinished,
                                                  std::function<void()> onFailed, PkgProgress onProgress) {
    auto fetched = std::make_shared<Fetched>();
    auto downloadCurProg = std::make_shared<float>(0.0f);
    const auto report = [onProgress, downloadCurProg] {
        // Downloading fills the first 0.7 of the overall progress: at half the download the caller
        // gets 0.35 overall and 0.5 for the download. ApplyPkg reports the rest.
        if (onProgress) onProgress(*downloadCurProg * 0.7f, *downloadCurProg);
    };
    // The body makes a single attempt: success leaves by the break and failure sets triedCount to
    // 1, which ends the loop.
    while (fetched->triedCount == 0) {
        const std::string base = DriverConfig::urlList ? DriverConfig::urlList->updatePacakgeUrl : std::string();
        const std::string url = base + "/" + pkgFilePath;
        const std::optional<std::string> digest = GameVersionMgr::Instance().GetServerVersion(pkgFilePath);
        // Everything is captured by value or through shared pointers, since the callback may run
        // when the routine's frame is already gone.
        auto finished = SimpleDownloader::OnDownloadFinished::FromLambda(
            [fetched, downloadCurProg, report, pkgFilePath, url](bool ok,
                                                                 const std::shared_ptr<Tessel::WebRequest>& request) {
                const int number = fetched->triedCount + 1;
                if (!ok || !request || !request->downloadHandler()) {
                    UpdateLog::Error("[GameUpdater] [{0}]: Download Failed ({1})", number, url);
                    return;
                }
                const Tessel::Bytes& data = request->downloadHandler()->data();
                const std::string md5 = MD5Hash::Get(data);
                auto& mgr = GameVersionMgr::Instance();
                // The digest is looked up again at completion, so the data is judged by the server
                // table as it stands now, not as it stood when the URL was built.
                if (!mgr.IsTheSameVersionWithServer(pkgFilePath, md5)) {
                    UpdateLog::Error("[GameUpdater] [{0}]: Download Pkg MD5 Not Pass ({1}({2}/{3}))", number,
                                     request->url(), md5, mgr.GetServerVersion(pkgFilePath).value_or(""));
                    return;
                }
                fetched->done = true;
                // Copied because the data belongs to the request's handler, while ApplyPkg runs
                // later, once the routine has resumed.
                fetched->bytes = data;
                *downloadCurProg = 1;
                report();
            });
        auto progress = SimpleDownloader::OnDownloadProgress::FromLambda([downloadCurProg, report](float fraction) {
            *downloadCurProg = fraction;
            report();
        });
        auto download = SimpleDownloader::DownloadURFile(url, digest, finished, progress);
        co_await download;
        if (!fetched->done) fetched->triedCount = 1;
        if (fetched->done) break;
    }
    if (!fetched->done) {
        // Covers failed requests and digest mismatches alike: both return from the callback with
        // done still false, and the log line tells them apart.
        if (onFailed) onFailed();
    } else if (ApplyPkg(pkgFilePath, std::move(fetched->bytes), onProgress)) {
        if (onFinished) onFinished(pkgFilePath);
    } else if (onFailed) {
        onFailed();
    }
    co_await Tessel::NextFrame();
}

// Fetches one file into memory, then checks, writes and records it inside the completion callback.
// onDownloaded runs there too, before the routine resumes, while onDownloadFailed waits until
// after the co_await. The failure code is a set of bits, so callers should test it with 1 <<
// DownloadFailed and the like.
Tessel::Routine GameUpdater::UpdateFile(std::string filePath, std::function<void(const Tessel::Bytes&)> onDownloaded,
                                        std::function<void(std::int32_t)> onDownloadFailed,
                                        std::function<void(float)> onDownloadProgress) {
    auto fetched = std::make_shared<Fetched>();
    const std::optional<std::string> digest = GameVersionMgr::Instance().GetServerVersion(filePath);
    const std::string url = UpdateUrl() + "/" + filePath;
    auto finished = SimpleDownloader::OnDownloadFinished::FromLambda(
        [fetched, filePath, url, digest, onDownloaded](bool ok, const std::shared_ptr<Tessel::WebRequest>& request) {
            const int number = fetched->triedCount + 1;
            // The request can be null on failure; the log then shows the URL as it was built here,
            // with any "{0}" still in place.
            const std::string requestUrl = request ? request->url() : url;
            const std::string headers = ApmSystem::GetRespHeaderInfo(request);
            const std::string published = digest.value_or("");
            if (!ok || !request || !request->downloadHandler()) {
                UpdateLog::Report(simLogRespond, RES_DOWNLOAD_FAILED, "url={0} error={1} 目标资源ip信息:{2}",
                                  requestUrl, request ? request->error().value_or("") : std::string(), headers);
                UpdateLog::Error("[GameUpdater] [{0}]: Download Failed ({1})", number, url);
                fetched->reason |= 1 << DownloadFailed;
                return;
            }
            const Tessel::Bytes& data = request->downloadHandler()->data();
            const std::string md5 = MD5Hash::Get(data);
            if (!GameVersionMgr::Instance().IsTheSameVersionWithServer(filePath, md5)) {
                UpdateLog::Report(simLogRespond, RES_MD5CHECK_FAILED,
                                  "url={0} localVersion={1} serverVersion={2} 目标资源ip信息:{3}", requestUrl, md5,
                                  published, headers);
                UpdateLog::Error("[GameUpdater] [{0}]: Download File MD5 Not Pass ({1}({2}/{3}))", number, requestUrl,
                                 md5, published);
                fetched->reason |= 1 << MD5CheckFailed;
                return;
            }
            const std::string target = PathUtils::GetPDResRealFilePath(filePath);
            // The write must succeed before MarkUpdated below; in the other order a full disk
            // would leave a record of a file that is not there.
            if (!FileUtils::CreateBinFile(target, data)) {
                UpdateLog::Report(simLogRespond, RES_WRITE_FAILED, "url={0} localFilePath={1} 目标资源ip信息:{2}",
                                  requestUrl, target, headers);
                UpdateLog::Error("[GameUpdater] [{0}]: CreateBinFile Failed ({1}", number, requestUrl);
                fetched->reason |= 1 << CreateFileFailed;
                return;
            }
            GameVersionMgr::Instance().MarkUpdated(filePath);
            fetched->done = true;
            // The reference points into the request's own buffer, so a receiver that wants the
            // bytes later has to copy them.
            if (onDownloaded) onDownloaded(data);
        });
    auto progress = SimpleDownloader::OnDownloadProgress::FromLambda([onDownloadProgress](float fraction) {
        if (onDownloadProgress) onDownloadProgress(fraction);
    });
    // The template's "{0}" takes the digest; the downloader fills it.
    auto download = SimpleDownloader::DownloadURFile(url, digest, finished, progress);
    co_await download;
    if (!fetched->done && onDownloadFailed) onDownloadFailed(fetched->reason);
    co_await Tessel::NextFrame();
}

// Starts the download on SWDownloadFile and returns the function that polls it. The caller has to
// keep calling that function, as onDownload runs from the poll that finds the file done. Unlike
// the routine above, this form reports success through the same callback, as SUCCESS.
GameUpdater::DownloadUpdate GameUpdater::UpdateFile(const std::string& filePath,
                                                    std::function<void(std::int32_t)> onDownload) {
    const std::string digest = GameVersionMgr::Instance().GetServerVersion(filePath).value_or("");
    const std::string url = UpdateFileUrl(filePath, digest);
    const std::string target = PathUtils::GetPDResRealFilePath(filePath);
    auto download = std::make_shared<SWDownloadFile>(url, digest, target);
    download->Start([filePath, url, target, digest, onDownload = std::move(onDownload)](std::int32_t result,
                                                                                        const std::string& info) {
        std::int32_t code = SUCCESS;
        switch (result) {
            case SWDownloadFile::SWDF_SUCCESS:
                // The downloader has already compared the digest and saved the file, so the record
                // is all that is left to do.
                GameVersionMgr::Instance().MarkUpdated(filePath);
                break;
            case SWDownloadFile::SWDF_ERROR_SAVEFAILED:
                UpdateLog::Report(simLogRespond, RES_WRITE_FAILED, "url={0} localFilePath={1} 目标资源ip信息:{2}", url,
                                  target, info);
                UpdateLog::Error("[GameUpdater] [{0}]: CreateBinFile Failed ({1}", filePath, url);
                // One result arrives per download, so the code holds a single bit here, in the
                // same format as the routine's reason.
                code = 1 << CreateFileFailed;
                break;
            case SWDownloadFile::SWDF_ERROR_MD5FAILED:
                UpdateLog::Report(simLogRespond, RES_MD5CHECK_FAILED, "url={0} serverVersion={1} 目标资源ip信息:{2}",
                                  url, digest, info);
                UpdateLog::Error("[GameUpdater] [{0}]: Download File MD5 Not Pass ({1}({2}))", filePath, url, digest);
                code = 1 << MD5CheckFailed;
                break;
            default:
                UpdateLog::Report(simLogRespond, RES_DOWNLOAD_FAILED, "url={0} 目标资源ip信息:{1}", url, info);
                UpdateLog::Error("GameUpdater [{0}]: Download Failed", filePath);
                code = 1 << DownloadFailed;
                break;
        }
        if (onDownload) onDownload(code);
    });
    // The returned function shares ownership of the download and keeps it alive; copies of the
    // function poll the same one.
    return [download] { return download->Update(); };
}

// Unpacks a downloaded package under the resource root and takes its list into the local table. It
// returns true only after the records and the package mark are made; other outcomes leave their
// cause in message and meet at the single log line at the end.
bool GameUpdater::ApplyPkg(const std::string& pkgFilePath, Tessel::Bytes pkg, const PkgProgress& onProgress) {
    float extractAllCurProg = 0;
    float verUpdateCurProg = 0;
    const auto report = [&] {
        // Continues from the download's 0.7: half the extraction gives 0.8, all of it 0.9, and the
        // table update the last 0.1. Capturing by reference works here because report is called
        // only while this method runs.
        if (onProgress) onProgress(0.7f + extractAllCurProg * 0.2f + verUpdateCurProg * 0.1f, 1.0f);
    };
    std::string message;
    try {
        // A null archive skips straight to the log line, with the cause that Open left in message.
        auto zip = ZipArchive::Open(std::move(pkg), message);
        if (zip) {
            // The list is looked up under the package's own path: "a/b.zip" is expected to hold an
            // entry "a/b.txt".
            const std::string listName = ReplaceAll(pkgFilePath, ".zip", ".txt");
            const std::unordered_set<std::string> ignored{listName};
            const auto onExtract = [&](float fraction) {
                extractAllCurProg = fraction;
                report();
            };
            // The list becomes the local table's records, so each file it names must be in the
            // package with the bytes it names before anything is written or recorded.
            const std::optional<std::string> list = ZipletExtensions::GetEntryStrContent(*zip, listName);
            // Without a list the map is empty, so check lets each entry through; the missing list
            // is turned into a failure after the extraction.
            const ResVerEntryMap listed = list ? GameVersionEntryUtils::GenResVerDictByStr(*list) : ResVerEntryMap();
            std::unordered_set<std::string> checked;
            const auto check = [&](const ZipArchive::Entry& entry,
                                   Tessel::ByteSpan data) -> std::optional<std::string> {
                const auto line = listed.find(entry.name);
                // Entries that the list does not name are accepted without a digest test. They get
                // no record either, as the records come from the list.
                if (line == listed.end()) return std::nullopt;
                const std::string md5 = MD5Hash::Get(data);
                if (!EqualsIgnoringCase(md5, line->second->version()))
                    return "entry " + entry.name + " holds other bytes than its list names (" + md5 + "/" +
                           line->second->version() + ")";
                // Remembered for the reverse test below. If the list names A and B but the package
                // holds A and C, A is checked, C passes untested and B is reported as lacking.
                checked.insert(entry.name);
                return std::nullopt;
            };
            if (ZipletExtensions::ExtractAllEx(*zip, PathUtils::resRoot(), onExtract, &ignored, message, check)) {
                if (!list) {
                    message = "the package has no file list " + listName;
                } else if (const auto missing =
                               std::find_if(listed.begin(), listed.end(),
                                            [&](const auto& line) { return !checked.contains(line.first); });
                           missing != listed.end()) {
                    message = "the package lacks " + missing->first + ", which its list names";
                } else {
                    auto& mgr = GameVersionMgr::Instance();
                    // Reached only when each listed file was found with a matching digest, so a
                    // package that fails either test changes no records.
                    mgr.UpdateResVersByStr(*list);
                    verUpdateCurProg = 0.8f;
                    report();
                    // The package is marked after its files' records, so an exception while they
                    // are taken in leaves it unmarked and the method returns false.
                    mgr.MarkPkgUpdated(pkgFilePath);
                    verUpdateCurProg = 1;
                    report();
                    return true;
                }
            }
        }
    } catch (const std::exception& e) {
        // Turns an exception from unpacking or recording into an ordinary failure, so it does not
        // escape into the calling routine and onFailed is still called.
        message = e.what();
    }
    UpdateLog::Error("[GameUpdater]: {0} Pkg ExtractAllEx Error ({1})", pkgFilePath, message);
    return false;
}

}  // namespace Vesk::VeskEngine::Base
