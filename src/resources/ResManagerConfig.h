#pragma once

#include <string>
#include <string_view>

#include "platform/BVHelper.h"
#include "update/GameCommPaths.h"

namespace Vesk::VeskEngine::Base {

/// The resource manager's settings and the rules that turn a resource path (relative, forward
/// slashes, with its extension) into a file path, a URI or a download URL. Class-wide; main
/// thread only.
class ResManagerConfig {
public:
    static inline const std::string RESDOWNLOAD_TMPEXT{GameCommPaths::DownloadTMPSuffixs[0]};  // a loader's download
    static inline const std::string DLCDOWNLOAD_TMPEXT{GameCommPaths::DownloadTMPSuffixs[1]};  // reserved
    /// Put before paths resolved to files or built-in resources; empty: paths are used as they are.
    static inline std::string basePath;
    /// The routine host's core that runs the loaders and the asynchronous contents.
    static inline const std::string coroutineName = "ResManager";
    static constexpr std::string_view pathSlash = "/";
    static constexpr std::string_view ExtPoint = ".";

    /// A run stamp, made when the resource manager is created.
    static void InitPathUID();
    static const std::string& pathUID() { return _pathUID; }
    /// The update server's prefix of resource downloads: the URL list's update URL and a "/".
    static void SetUrlPrefix(std::string u) { _urlPrefix = std::move(u); }
    static const std::string& GetDefaultExtName() { return _assetbundleExtName; }
    static std::string GetResTmpFilePath(std::string_view filePath);
    static std::string GetDLCTmpFilePath(std::string_view filePath);
    /// The path unchanged; an assertion line when its last "." does not stand after its first character.
    static std::string FilePathCheckConvert(std::string_view resPath);
    static std::string GetRMResPath(std::string_view resPath);
    static std::string GetRMFilePath(std::string_view resPath);
    static std::string GetSAResRealFilePath(std::string_view resPath);
    static std::string GetPDResRealFilePath(std::string_view resPath);
    /// The persistent file when it exists, else the packaged one.
    static std::string GetAutoResRealFilePath(std::string_view resPath);
    /// The same choice as a file URI.
    static std::string GetResURI(std::string_view resPath);
    /// The prefix and the path (no base path).
    static std::string GetResUrl(std::string_view resPath);

private:
    static inline std::string _pathUID;
    static inline const std::string _assetbundleExtName{Plugins::Common::DriverCommPaths::ABFilePostfix};
    static inline std::string _urlPrefix;
};

}  // namespace Vesk::VeskEngine::Base
