#pragma once

#include <string>
#include <string_view>

#include "engine/reflect/TypeRegistry.h"

namespace Vesk::Plugins::Utils {

/// Full paths and URLs of resources under the two roots: the packaged files (read-only, shipped
/// with the application) and the persistent copy under the data folder, where updates land. A
/// resource is taken from the persistent root when a file exists there, else from the packaged
/// root, which is not tested. Relative paths use forward slashes and are appended as they are.
/// The roots are read from PlatformPaths on first use and never change after; any thread.
class PathUtils {
public:
    static constexpr std::string_view PDRESROOT_NAME = "res";

    static const std::string& root();
    static const std::string& resRoot();
    static const std::string& SABasePath();
    static const std::string& PDBasePath();
    static std::string GetSAResRealFilePath(std::string_view filePath);
    static std::string GetPDResRealFilePath(std::string_view filePath);
    static std::string GetAutoResRealFilePath(std::string_view filePath);

    static const std::string& URISAPrefix();
    static const std::string& URIPDPrefix();
    static std::string GetResURIAtSA(std::string_view realFilePath);
    static std::string GetResURIAtPD(std::string_view realFilePath);
    static const std::string& URISABasePath();
    static const std::string& URIPDBasePath();
    static std::string GetSAResURI(std::string_view filePath);
    static std::string GetPDResURI(std::string_view filePath);
    static std::string GetAutoResURI(std::string_view filePath);
};

void DescribePathUtils(Tessel::TypeRegistry& types);

}  // namespace Vesk::Plugins::Utils
