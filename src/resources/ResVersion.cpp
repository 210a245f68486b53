#include "resources/ResVersion.h"

#include "base/VLogger.h"
#include "platform/FileUtils.h"
#include "platform/PathUtils.h"
#include "resources/ResManagerConfig.h"
#include "update/GameVersionEntryUtils.h"
#include "update/GameVersionMgr.h"
#include "update/UpdateLog.h"

namespace Vesk::VeskEngine::Base {

using Plugins::Utils::FileUtils;
using Plugins::Utils::PathUtils;

std::string ResVersion::GetResVersion(const std::string& filePath) const {
    return GameVersionMgr::Instance().GetServerResVersion(filePath);
}

std::int32_t ResVersion::GetResByte(const std::string& filePath) const {
    return GameVersionMgr::Instance().GetServerResByte(filePath);
}

std::int32_t ResVersion::GetResVer(const std::string& filePath) const {
    return GameVersionMgr::Instance().GetServerResVer(filePath);
}

std::int32_t ResVersion::GetResType(const std::string& filePath) const {
    return GameVersionMgr::Instance().GetServerResType(filePath);
}

bool ResVersion::GetResVT(const std::string& filePath, std::string& version, std::int32_t& type) const {
    auto& mgr = GameVersionMgr::Instance();
    const bool listed = mgr.GetServerResVT(filePath, version, type);
    if (type == 1) return listed;
    std::string localVersion;
    if (mgr.GetLocalResV(filePath, localVersion) && localVersion == version) {
        type = 1;
        return listed;
    }
    type %= 10;
    return listed;
}

bool ResVersion::GetResVVT(const std::string& filePath, std::string& version, std::int32_t& ver,
                           std::int32_t& type) const {
    auto& mgr = GameVersionMgr::Instance();
    const bool listed = mgr.GetServerResVVT(filePath, version, ver, type);
    if (type == 1) return listed;
    std::string localVersion;
    std::int32_t localVer = -1;
    if (mgr.GetLocalResVV(filePath, localVersion, localVer) && localVer == ver && localVersion == version) {
        type = 1;
        return listed;
    }
    type %= 10;
    return listed;
}

std::int32_t ResVersion::MovePDRes(const std::string& filePath, const std::string& srcRealFilePath,
                                   const std::string& dstRealFilePath) const {
    if (FileUtils::IsFileExists(dstRealFilePath)) {
        FileUtils::DeleteFile(srcRealFilePath);
        UpdateLog::Error("[MovePDRes] {0} already exist", dstRealFilePath);
        return MPDR_KEEP;
    }
    if (FileUtils::MoveFile(srcRealFilePath, dstRealFilePath)) {
        GameVersionMgr::Instance().MarkUpdated(filePath);
        return MPDR_SUCCESS;
    }
    FileUtils::DeleteFile(srcRealFilePath);
    UpdateLog::Error("[MovePDRes] {0}->{1} failed", srcRealFilePath, dstRealFilePath);
    return MPDR_FAILED;
}

bool ResVersion::SavePDRes(const std::string& filePath, const std::string& version, Tessel::ByteSpan content) const {
    if (GameVersionEntryUtils::GenVersion(content) != version) {
        UpdateLog::Error("Download Res not correct {0}", filePath);
        return false;
    }
    if (!FileUtils::CreateBinFile(PathUtils::GetPDResRealFilePath(filePath), content)) {
        UpdateLog::Error("SavePDRes Failed {0}", filePath);
        return false;
    }
    GameVersionMgr::Instance().MarkUpdated(filePath);
    return true;
}

std::string ResVersion::GetMainAssetName(std::string_view resPath) {
    const auto slash = resPath.rfind(ResManagerConfig::pathSlash);
    const auto dot = resPath.rfind(ResManagerConfig::ExtPoint);
    VLogger::Assert(dot != std::string_view::npos, "GetMainAssetName: no extension in " + std::string(resPath));
    if (slash == std::string_view::npos) return std::string(resPath.substr(0, dot));
    VLogger::Assert(dot != std::string_view::npos && dot > slash + 1,
                    "GetMainAssetName: no name between the last slash and the extension in " + std::string(resPath));
    if (dot == std::string_view::npos || dot < slash) return std::string(resPath.substr(slash + 1));
    return std::string(resPath.substr(slash + 1, dot - slash - 1));
}

}  // namespace Vesk::VeskEngine::Base
