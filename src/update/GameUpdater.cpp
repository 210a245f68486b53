#include "update/GameUpdater.h"

#include <memory>
#include <unordered_set>

#include "launcher/DriverConfig.h"
#include "platform/BaseLogger.h"
#include "platform/PathUtils.h"
#include "update/GameVersionMgr.h"
#include "update/SWDownloadFile.h"
#include "update/UpdateLog.h"
#include "update/ZipletExtensions.h"

namespace Vesk::VeskEngine::Base {

using Plugins::Base::BaseLogger;
using Plugins::Common::DriverConfig;
using Plugins::Utils::PathUtils;

namespace {

void Report(std::int32_t code, std::string_view message, std::initializer_list<Tessel::FormatArg> args) {
    if (!GameUpdater::simLogRespond) return;
    GameUpdater::simLogRespond(
        code, BaseLogger::LoggerStringFormat(message, std::span<const Tessel::FormatArg>(args.begin(), args.size())));
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

GameUpdater::DownloadUpdate GameUpdater::UpdateFile(const std::string& filePath,
                                                    std::function<void(std::int32_t)> onDownload) {
    const std::string digest = GameVersionMgr::Instance().GetServerVersion(filePath).value_or("");
    const std::string base = DriverConfig::urlList ? DriverConfig::urlList->updateUrl : std::string();
    const std::string url = ReplaceAll(base + "/" + filePath, "{0}", digest);
    const std::string target = PathUtils::GetPDResRealFilePath(filePath);
    auto download = std::make_shared<SWDownloadFile>(url, digest, target);
    download->Start([filePath, url, target, digest, onDownload = std::move(onDownload)](std::int32_t result,
                                                                                        const std::string& info) {
        std::int32_t code = SUCCESS;
        switch (result) {
            case SWDownloadFile::SWDF_SUCCESS:
                GameVersionMgr::Instance().MarkUpdated(filePath);
                break;
            case SWDownloadFile::SWDF_ERROR_SAVEFAILED:
                Report(RES_WRITE_FAILED, "url={0} localFilePath={1} 目标资源ip信息:{2}", {url, target, info});
                UpdateLog::Error("[GameUpdater] [{0}]: CreateBinFile Failed ({1}", filePath, url);
                code = 1 << CreateFileFailed;
                break;
            case SWDownloadFile::SWDF_ERROR_MD5FAILED:
                Report(RES_MD5CHECK_FAILED, "url={0} serverVersion={1} 目标资源ip信息:{2}", {url, digest, info});
                UpdateLog::Error("[GameUpdater] [{0}]: Download File MD5 Not Pass ({1}({2}))", filePath, url, digest);
                code = 1 << MD5CheckFailed;
                break;
            default:
                Report(RES_DOWNLOAD_FAILED, "url={0} 目标资源ip信息:{1}", {url, info});
                UpdateLog::Error("GameUpdater [{0}]: Download Failed", filePath);
                code = 1 << DownloadFailed;
                break;
        }
        if (onDownload) onDownload(code);
    });
    return [download] { return download->Update(); };
}

bool GameUpdater::ApplyPkg(const std::string& pkgFilePath, Tessel::Bytes pkg, const PkgProgress& onProgress) {
    float extractAllCurProg = 0;
    float verUpdateCurProg = 0;
    const auto report = [&] {
        if (onProgress) onProgress(0.7f + extractAllCurProg * 0.2f + verUpdateCurProg * 0.1f, 1.0f);
    };
    std::string message;
    auto zip = ZipArchive::Open(std::move(pkg), message);
    if (zip) {
        const std::string listName = ReplaceAll(pkgFilePath, ".zip", ".txt");
        const std::unordered_set<std::string> ignored{listName};
        const auto onExtract = [&](float fraction) {
            extractAllCurProg = fraction;
            report();
        };
        if (ZipletExtensions::ExtractAllEx(*zip, PathUtils::resRoot(), onExtract, &ignored, message)) {
            if (auto list = ZipletExtensions::GetEntryStrContent(*zip, listName)) {
                auto& mgr = GameVersionMgr::Instance();
                mgr.UpdateResVersByStr(*list);
                verUpdateCurProg = 0.8f;
                report();
                mgr.MarkPkgUpdated(pkgFilePath);
                verUpdateCurProg = 1;
                report();
                return true;
            }
            message = "the package has no file list " + listName;
        }
    }
    UpdateLog::Error("[GameUpdater]: {0} Pkg ExtractAllEx Error ({1})", pkgFilePath, message);
    return false;
}

}  // namespace Vesk::VeskEngine::Base
