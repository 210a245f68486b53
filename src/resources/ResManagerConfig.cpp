#include "resources/ResManagerConfig.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>

#include "base/VLogger.h"
#include "engine/scene/Random.h"
#include "platform/PathUtils.h"
#include "update/UpdateLog.h"

namespace Vesk::VeskEngine::Base {

using Plugins::Utils::PathUtils;

void ResManagerConfig::InitPathUID() {
    try {
        const auto now = std::chrono::system_clock::now();
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        const auto hundredths =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
        std::tm local{};
        localtime_r(&seconds, &local);
        char stamp[16];
        std::snprintf(stamp, sizeof stamp, "%02d%02d%02d", local.tm_min, local.tm_sec, static_cast<int>(hundredths));
        _pathUID = std::string(stamp) + std::to_string(static_cast<int>(Tessel::Random::Instance().value() * 100));
    } catch (const std::exception& e) {
        if (_pathUID.empty()) _pathUID = "00";
        UpdateLog::Error("InitPathUID failed, set value to:{0}({1})", _pathUID, e.what());
    }
}

std::string ResManagerConfig::GetResTmpFilePath(std::string_view filePath) {
    return std::string(filePath) + RESDOWNLOAD_TMPEXT;
}

std::string ResManagerConfig::GetDLCTmpFilePath(std::string_view filePath) {
    return std::string(filePath) + DLCDOWNLOAD_TMPEXT;
}

std::string ResManagerConfig::FilePathCheckConvert(std::string_view resPath) {
    const auto dot = resPath.rfind(ExtPoint);
    VLogger::Assert(dot != std::string_view::npos && dot > 0,
                    std::string("FilePathCheckConvert: no extension in ") + std::string(resPath));
    return std::string(resPath);
}

std::string ResManagerConfig::GetRMResPath(std::string_view resPath) {
    return basePath.empty() ? std::string(resPath) : basePath + std::string(resPath);
}

std::string ResManagerConfig::GetRMFilePath(std::string_view resPath) {
    return FilePathCheckConvert(GetRMResPath(resPath));
}

std::string ResManagerConfig::GetSAResRealFilePath(std::string_view resPath) {
    return PathUtils::GetSAResRealFilePath(GetRMFilePath(resPath));
}

std::string ResManagerConfig::GetPDResRealFilePath(std::string_view resPath) {
    return PathUtils::GetPDResRealFilePath(GetRMFilePath(resPath));
}

std::string ResManagerConfig::GetAutoResRealFilePath(std::string_view resPath) {
    return PathUtils::GetAutoResRealFilePath(GetRMFilePath(resPath));
}

std::string ResManagerConfig::GetResURI(std::string_view resPath) {
    return PathUtils::GetAutoResURI(GetRMFilePath(resPath));
}

std::string ResManagerConfig::GetResUrl(std::string_view resPath) {
    return _urlPrefix + FilePathCheckConvert(resPath);
}

}  // namespace Vesk::VeskEngine::Base
