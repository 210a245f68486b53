#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Routine.h"

namespace Vesk::Plugins::Common {

/// The current product variant, map content and custom content, and the paths of content that
/// differs by them: "VeskBrookvale/" + variant + "/" + path. The default map content needs no map
/// path. The launcher sets the three fields at start-up, scripts later. Also serves the launcher
/// texts (dialog titles, buttons, failure messages), read once per start from the bundle
/// "Vesk/Driver/INContent.ab" under the map path. Main thread only.
class BVHelper {
public:
    static constexpr std::string_view DEFAULT_BROOKVALENAME = "mmo";
    static constexpr std::string_view DEFAULT_BROOKVALEMAPCONTENT = "cn";
    static constexpr std::string_view BROOKVALE_PREFIX = "VeskBrookvale/";

    static inline std::string brookvaleName{DEFAULT_BROOKVALENAME};
    static inline std::string brookvaleMapContent{DEFAULT_BROOKVALEMAPCONTENT};
    static inline std::string brookvaleCustomContent;

    static std::string GetBVPath(std::string_view path);
    static std::string GetBVPath(std::string_view path, std::string_view name);
    static std::string GetBVMapPath(std::string_view path);
    static std::string GetBVMapPath(std::string_view path, std::string_view mapContent);
    /// Whether the map content differs from the default (exactly: "CN" does).
    static bool NeedBVMap();
    static bool NeedBVMap(std::string_view mapContent);

    /// The launcher text of the key; the key itself while the texts are not loaded or lack it, and
    /// "" for no key.
    static std::string I18NGetContent(const std::optional<std::string>& key);
    /// Loads the texts, persistent copy first: a JSON object of texts by key in the main asset of
    /// the bundle. A missing or unreadable file leaves the texts as they were, after an error line.
    /// The routine is not started; it ends once the texts are in place.
    static Tessel::Routine InitI18NContent();
    static void ClearI18NContent();

private:
    /// The launcher texts by key; none until they are loaded.
    static inline std::optional<std::unordered_map<std::string, std::string>> _i18nContent;
};

/// The launcher's well-known relative paths. The comment of each says how it is resolved.
struct DriverCommPaths {
    static constexpr std::string_view ABFilePostfix = ".ab";                                      // an extension
    static constexpr std::string_view I18NDriverFilePath = "Vesk/Driver/INContent.ab";            // map path
    static constexpr std::string_view UrlListFilePath = "UrlList_Android.txt";                    // as it is
    static constexpr std::string_view LocalDriverVerFilePath = "DriverVersion_local.txt";         // variant path
    static constexpr std::string_view ServerDriverVerFilePath = "DriverVersion.txt";              // variant path
    static constexpr std::string_view DriverLoadingBGFilePath = "Vesk/Driver/LoadingBG.ab";       // variant path
    static constexpr std::string_view DriverLoadViewFilePath = "Vesk/Driver/UDriverLoadView.ab";  // as it is
    static constexpr std::string_view GameVersionFilePath = "GameVersion.ab";                     // variant path
    static constexpr std::string_view DllFilePath = "Vesk/Code/VeskGame.ab";                      // as it is
    static constexpr std::string_view GameStartDataFilePath = "Vesk/Driver/GameStartData.ab";     // as it is
    static constexpr std::string_view VeskJarFilePath = "vesk.jar";                               // as it is
};

void DescribeBVHelper(Tessel::TypeRegistry& types);

}  // namespace Vesk::Plugins::Common
