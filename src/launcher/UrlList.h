#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "launcher/RemoteConfig.h"

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::Plugins::Common {

/// Where the update servers are: the packaged URL list, made concrete by the remote
/// configuration (which picks the path segment "{1}" of the update URLs for this application
/// version) and by the backup switch. "{0}" in the URLs stays for the downloads to fill.
/// Main thread only.
class UrlList {
public:
    using ConfigVersionData = Common::ConfigVersionData;
    using ConfigVersionDataPair = Common::ConfigVersionDataPair;

    /// The packaged list: a JSON object whose string members fill the fields of the same names;
    /// an absent member leaves its field empty. Raises Tessel::DataError when the text is no JSON
    /// object or a known member is not a string.
    static std::shared_ptr<UrlList> FromJson(std::string_view json);

    /// Fills "{1}" of the update URLs from the remote configuration, always starting from the
    /// templates as they were at the first call. The version is the application layer's
    /// "getVersionName" ("9.0.0" when it gives none); no entry for it means "public". A malformed
    /// template is logged and leaves that URL and the ones after it as they were.
    void LoadConfig(const std::string& configContent);
    /// Replaces the old part of `useBackup` ("old|new") by the new one in the four URLs; a
    /// malformed or empty old part is logged as a warning and changes nothing.
    void SetBackupState();

    std::string baseUrl;
    std::string configFileUrl;
    std::string updateUrl;
    std::string updatePacakgeUrl;
    std::string versionCustomContent;
    std::string gameReleaseVersion;
    std::string useBackup;

private:
    std::string _updateUrlRaw;
    std::string _updatePacakgeUrlRaw;
    bool _isFirstLoadConfig = true;
};

void DescribeUrlList(Tessel::TypeRegistry& types);

}  // namespace Vesk::Plugins::Common
