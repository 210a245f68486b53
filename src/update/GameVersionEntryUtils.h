#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/foundation/Bytes.h"
#include "engine/foundation/OrderedMap.h"
#include "update/GameVersionConfigData.h"
#include "update/GameVersionEntry.h"

namespace Vesk::VeskEngine::Base {

using ResVerEntryMap = Tessel::OrderedMap<std::string, std::shared_ptr<GameResVerEntry>>;
using UpdatePkgEntryMap = Tessel::OrderedMap<std::string, std::shared_ptr<GameUpdatePkgVerEntry>>;

/// Reads whole game version tables. Lines that cannot be read are logged and skipped; a path
/// repeated in a table keeps its first place and the values of its last line. Any thread.
class GameVersionEntryUtils {
public:
    /// Replaces all four results by what the text holds: the major version (null when none), the
    /// resource and package entries by path and name in table order, and the configuration line.
    static void LoadVersionsInfoFromStr(std::string_view str, std::shared_ptr<GameMajorVersion>& majorVer,
                                        ResVerEntryMap& resVerEntryList, UpdatePkgEntryMap& updatePkgEntryList,
                                        GameVersionConfigData& configData);
    /// An update package's file list: every non-empty line read as a resource line.
    static ResVerEntryMap GenResVerDictByStr(std::string_view str);
    /// The local table's text: resource lines, the major version, package lines, the configuration.
    static std::string GenLocalTableStr(const GameMajorVersion* majorVer, const ResVerEntryMap& resVerEntryList,
                                        const UpdatePkgEntryMap& updatePkgEntryList,
                                        const GameVersionConfigData& configData);
    /// The MD5 of the content as 32 lowercase hexadecimal digits.
    static std::string GenVersion(Tessel::ByteSpan content);
};

}  // namespace Vesk::VeskEngine::Base
