/*
 * Turns a failed launcher download into a log line, a monitoring report and a dialog, and decides
 * when the URL list moves to its backup. The state is static, so one download kind is active at a
 * time: SetDownloadConfigData installs its policy and zeroes the failure count, OnDownLoadFailed
 * works from both, and OnDownLoadSuccess closes the step. The backup flag lies outside that cycle
 * and survives a change of kind.
 */
#include "launcher/DriverDownloadStatusUtil.h"

#include <algorithm>

#include "engine/web/WebRequest.h"
#include "launcher/DriverConfig.h"
#include "platform/ApmSystem.h"
#include "platform/BVHelper.h"
#include "platform/BaseLogger.h"

namespace Vesk::Plugins::Utils {

using Plugins::Base::BaseLogger;
using Plugins::Common::BVHelper;
using Plugins::Common::DriverConfig;

DriverDownloadStatusUtil::DownLoadTypeData DriverDownloadStatusUtil::_useData;

void DriverDownloadStatusUtil::SetDownloadConfigData(const DownLoadTypeData& data) {
    _useData = data;
    _isInited = true;
    _retryTime = 0;
}

void DriverDownloadStatusUtil::OnDownLoadSuccess() {
    _retryTime = 0;
    _isInited = false;
}

// Exactly one '|' is required: "a|b" passes, while "a" or "a|b|c" keeps the launcher on its
// primary source.
bool DriverDownloadStatusUtil::CanUseBackup() {
    if (!DriverConfig::urlList || DriverConfig::urlList->useBackup.empty()) return false;
    return std::ranges::count(DriverConfig::urlList->useBackup, '|') == 1;
}

// Call after CanUseBackup has returned true, since urlList is dereferenced here without a null
// check.
void DriverDownloadStatusUtil::SwitchToBackUp() {
    DriverConfig::urlList->SetBackupState();
    _isInBackupStatus = true;
    ApmSystem::Send(LogRespondData::CDN_SWITCH_TO_BACKUP, "");
}

void DriverDownloadStatusUtil::OnDownLoadFailed(const BaseNativeProxy::ShowConfirmCallback& retryCallBack,
                                                const std::shared_ptr<Tessel::WebRequest>& uwr,
                                                const std::string& filePath) {
    // A missing kind is logged but does not stop the handling, which goes on with whatever policy
    // _useData still holds.
    if (!_isInited) BaseLogger::Error("下载之前未初始化下载类型数据");
    if (uwr) {
        const std::string error = uwr->error().value_or("");
        BaseLogger::Error(_useData.errorInfo, uwr->url(), error);
        const Tessel::FormatArg argv[] = {uwr->url(), error, ApmSystem::GetRespHeaderInfo(uwr)};
        ApmSystem::Send(LogRespondData::RES_DOWNLOAD_FAILED,
                        BaseLogger::LoggerStringFormat("url={0} error={1} 目标资源ip信息:{2}", argv));
    } else if (!filePath.empty()) {
        BaseLogger::Error(_useData.errorInfo, filePath);
        ApmSystem::Send(LogRespondData::RES_DOWNLOAD_FAILED, "filePath=" + filePath);
    }
    if (CanUseBackup()) {
        if (_isInBackupStatus) {
            ShowConfirm(_useData.errorContentKey, _useData.bakErrorCode, retryCallBack);
            return;
        }
        // With switchRetryTime 3, the first two failures are just counted and the third switches.
        // The dialog of that third failure still shows errorCode, because the download that failed
        // used the primary source; bakErrorCode can appear from the next failure on.
        if (++_retryTime >= _useData.switchRetryTime) SwitchToBackUp();
    }
    ShowConfirm(_useData.errorContentKey, _useData.errorCode, retryCallBack);
}

void DriverDownloadStatusUtil::ShowConfirm(const std::string& contentKey, std::int32_t errorCode,
                                           const BaseNativeProxy::ShowConfirmCallback& retryCallBack) {
    const std::string message = BVHelper::I18NGetContent(contentKey) + "(" + std::to_string(errorCode) + ")";
    BaseNativeProxy::showConfirm(BVHelper::I18NGetContent(std::string("Prompt")), message,
                                 BVHelper::I18NGetContent(std::string("Retry")),
                                 BVHelper::I18NGetContent(std::string("Exit")), retryCallBack,
                                 BaseNativeProxy::ShowConfirmCallback(&BaseNativeProxy::exit));
}

}  // namespace Vesk::Plugins::Utils
