#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/GameVersionEntryUtils.h"

namespace Vesk::VeskEngine::Base {

/// The local game version table (what this device has, "GameVersion_local.txt") and the published
/// one (what the release contains), for the whole run. Answers which files and update packages
/// must be fetched and is the only writer of the local table, which it rewrites whole (beside and
/// renamed) whenever something is recorded; a failed rewrite keeps the last good file. Marking a
/// file stores the published entry itself in the local map. The tables are empty until
/// InitLocalVersion and InitServerVersion have run. Main thread only.
class GameVersionMgr {
public:
    using ResList = std::vector<std::shared_ptr<GameResVerEntry>>;
    using PkgList = std::vector<std::shared_ptr<GameUpdatePkgVerEntry>>;
    /// Lists by content level; a level without files has none.
    using LevelLists = std::map<std::int32_t, ResList>;

    static GameVersionMgr& Instance();
    static void Release();

    void Destroy();
    void Init();

    /// Remembers the full path of the local table and creates its folder.
    void InitLocalGameVerionFilePath(const std::string& path);
    void InitLocalVersion(std::string_view content);
    /// Also records the number of content levels under "gameVersionNum", which rewrites the local table.
    void InitServerVersion(std::string_view content);
    bool RemoveLoadVerDict(const std::optional<std::string>& key);

    /// Whether the start-up update must fetch the file (resource or package).
    bool IsNeedToUpdate(const std::string& filePath);
    std::optional<std::string> GetServerVersion(const std::string& filePath);
    bool IsTheSameVersionWithServer(const std::string& filePath, std::string_view fileVersion);
    std::optional<std::string> GetServerConfigValue(std::string_view key) const;
    std::optional<std::string> GetLocalConfigValue(std::string_view key) const;

    std::string GetServerResVersion(const std::string& filePath) const;
    std::int32_t GetServerResByte(const std::string& filePath) const;
    std::int32_t GetServerResVer(const std::string& filePath) const;
    std::int32_t GetServerResType(const std::string& filePath) const;
    bool GetServerResVVT(const std::string& filePath, std::string& version, std::int32_t& ver,
                         std::int32_t& type) const;
    bool GetServerResVT(const std::string& filePath, std::string& version, std::int32_t& type) const;
    bool GetLocalResVV(const std::string& filePath, std::string& version, std::int32_t& ver) const;
    bool GetLocalResV(const std::string& filePath, std::string& version) const;

    /// The highest content level: "gameVersionNum" - 1 when that is positive, else the number as read.
    std::int32_t GetMaxDLC() const;
    /// The highest level completely downloaded: "dlcVersion", 0 when absent or not a number.
    std::int32_t GetCurrentDLC() const;

    /// Update packages for the local major version and current level that are not applied yet;
    /// totalSize counts the applied ones too.
    void CollectUpdatePkgs(PkgList& pkgList, std::int64_t& pkgListSize, std::int64_t& totalSize);
    /// Published entries to fetch, in table order: those whose local entry differs, and those
    /// without one that the level `dlc` covers (all of them with `down`).
    void CollectNeedToUpdateGameReses(ResList& list, std::int64_t& byteSizeTotal, std::int32_t dlc, bool down);
    /// The same entries filed by the pending level (current + 1 to highest) they complete: base
    /// files to the next level, other types below 10 to the highest, the others to their own level
    /// but not below the next. An entry that would go to a level that is not pending is left out,
    /// of the total as well. Only levels that get files are listed, so a level count read from a
    /// table costs nothing by itself.
    void CollectNeedToUpdateGameResesPro(LevelLists& list, std::int64_t& byteSizeTotal, std::int32_t dlc, bool down);

    void MarkUpdated(const std::string& filePath);
    /// As MarkUpdated, but writes the file at most once per minLastTime seconds of real time.
    void MarkUpdatedDLC(const std::string& filePath);
    void MarkPkgUpdated(const std::string& pkgFilePath);
    void MarkConfig(const std::string& key, std::string value);
    void UpdateResVersByStr(std::string_view str);
    void UpdateResVersByList(const ResVerEntryMap& resVerEntryList);
    /// Adopts the published major version; applied packages of the old one are forgotten.
    void UpdateMajorVersion();

    float lastTime = 0;            // seconds of real time
    std::int32_t minLastTime = 5;  // seconds

private:
    GameVersionMgr() = default;

    std::shared_ptr<GameVersionEntry> GetServerVersionEntry(const std::string& filePath);
    std::shared_ptr<GameVersionEntry> GetLocalVersionEntry(const std::string& filePath);
    std::shared_ptr<GameResVerEntry> GetLocalResVerEntry(const std::string& filePath);
    bool IsNeedToUpdate(const std::string& filePath, const GameResVerEntry& loadVerEntry, std::int32_t dlc, bool down);
    bool RecordUpdated(const std::string& filePath);
    void UpdateLocalVersionFile();

    static inline std::unique_ptr<GameVersionMgr> _instance;

    std::shared_ptr<GameMajorVersion> _localMajorVer;
    std::optional<ResVerEntryMap> _localResVerDict;
    std::optional<UpdatePkgEntryMap> _localPkgVerDict;
    std::optional<GameVersionConfigData> _localConfigData;
    std::string _localGameVersionFilePath;
    std::shared_ptr<GameMajorVersion> _serverMajorVer;
    std::optional<ResVerEntryMap> _serverResVerDict;
    std::optional<UpdatePkgEntryMap> _serverPkgVerDict;
    std::optional<GameVersionConfigData> _serverConfigData;
};

}  // namespace Vesk::VeskEngine::Base
