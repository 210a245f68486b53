/*
 * Holds two version tables, the local one saved on disk and the server one read from the published
 * text, and works out from their differences which files and packages to fetch. When something has
 * been updated, its server entry is shared into the local table and the whole local file is
 * written again. The file path and the local table must be set before InitServerVersion, because
 * that call already stores a value in the local configuration and writes the file. The collecting
 * calls then read both tables, and the marking calls bring the local one level.
 */
#include "update/GameVersionMgr.h"

#include <algorithm>

#include "base/TimeHelper.h"
#include "engine/foundation/SafeFile.h"
#include "launcher/VersionText.h"
#include "platform/FileUtils.h"
#include "update/UpdateLog.h"

namespace Vesk::VeskEngine::Base {

using Plugins::UpdateSys::ParseTableInt;
using Plugins::Utils::FileUtils;

namespace {

// Gives null both for a table not loaded and for an unknown key, so callers need a single check.
// It logs nothing.
template <class V>
V Lookup(const std::optional<Tessel::OrderedMap<std::string, V>>& map, const std::string& key) {
    if (!map) return nullptr;
    const auto it = map->find(key);
    return it == map->end() ? nullptr : it->second;
}

// A missing configuration, a missing key and an unreadable number all count as 0.
std::int32_t ConfigNumber(const std::optional<GameVersionConfigData>& config, std::string_view key) {
    if (!config) return 0;
    const auto value = config->GetValue(key);
    return value ? ParseTableInt(*value).value_or(0) : 0;
}

}  // namespace

GameVersionMgr& GameVersionMgr::Instance() {
    if (!_instance) _instance.reset(new GameVersionMgr());
    return *_instance;
}

// The next Instance() call builds a new, empty manager, so a reference obtained before this must
// not be used afterwards.
void GameVersionMgr::Release() {
    if (!_instance) return;
    _instance->Destroy();
    _instance.reset();
}

void GameVersionMgr::Destroy() {
    UpdateLog::Info("for ignore warning {0}", _localConfigData ? _localConfigData->ToConfigDataStr() : "null");
    _localMajorVer = nullptr;
    _localResVerDict.reset();
    _localPkgVerDict.reset();
    _localConfigData.reset();
    _serverMajorVer = nullptr;
    _serverResVerDict.reset();
    _serverPkgVerDict.reset();
    _serverConfigData.reset();
}

// Loads an empty text on both sides: the maps then exist but hold nothing, and both major versions
// are null. Unlike InitServerVersion it does not write the local file.
void GameVersionMgr::Init() {
    InitLocalVersion({});
    GameVersionEntryUtils::LoadVersionsInfoFromStr({}, _serverMajorVer, _serverResVerDict.emplace(),
                                                   _serverPkgVerDict.emplace(), _serverConfigData.emplace());
}

void GameVersionMgr::InitLocalGameVerionFilePath(const std::string& path) {
    _localGameVersionFilePath = path;
    if (const auto dir = FileUtils::GetFileDir(path)) FileUtils::CreateDir(*dir);
    // Copies of the table that a killed run was writing are never finished; the next one clears them.
    Tessel::RemoveStaleReplacements(path);
}

void GameVersionMgr::InitLocalVersion(std::string_view content) {
    // Each emplace() replaces the old map with an empty one and passes it on by reference, so the
    // maps are present even when the content is empty.
    GameVersionEntryUtils::LoadVersionsInfoFromStr(content, _localMajorVer, _localResVerDict.emplace(),
                                                   _localPkgVerDict.emplace(), _localConfigData.emplace());
}

void GameVersionMgr::InitServerVersion(std::string_view content) {
    GameVersionEntryUtils::LoadVersionsInfoFromStr(content, _serverMajorVer, _serverResVerDict.emplace(),
                                                   _serverPkgVerDict.emplace(), _serverConfigData.emplace());
    // Finds the highest content level and stores the number of levels, the base game included.
    // Types 1, 12 and 31 give levels 0, 1 and 3, so "4" is stored and GetMaxDLC answers 3. A table
    // without resources stores "1". MarkConfig drops the value if no local configuration has been
    // loaded.
    std::int32_t highest = 0;
    for (const auto& [path, entry] : *_serverResVerDict) highest = std::max(highest, entry->resType() / 10);
    MarkConfig("gameVersionNum", std::to_string(static_cast<std::int64_t>(highest) + 1));
}

// True only if the path was in the server's resource table. Once removed, it no longer appears in
// the collected lists, which walk that table.
bool GameVersionMgr::RemoveLoadVerDict(const std::optional<std::string>& key) {
    return key && _serverResVerDict && _serverResVerDict->erase(*key) == 1;
}

std::shared_ptr<GameVersionEntry> GameVersionMgr::GetServerVersionEntry(const std::string& filePath) {
    // Resources come first, so a package is found only if no resource has the same name.
    if (auto entry = Lookup(_serverResVerDict, filePath)) return entry;
    if (auto entry = Lookup(_serverPkgVerDict, filePath)) return entry;
    UpdateLog::Warning("GameVersion(load)中找不到此文件的版本信息：{0}", filePath);
    return nullptr;
}

std::shared_ptr<GameVersionEntry> GameVersionMgr::GetLocalVersionEntry(const std::string& filePath) {
    if (auto entry = Lookup(_localResVerDict, filePath)) return entry;
    if (auto entry = Lookup(_localPkgVerDict, filePath)) return entry;
    UpdateLog::Info("GameVersion(local)中找不到此文件的版本信息：{0}", filePath);
    return nullptr;
}

std::shared_ptr<GameResVerEntry> GameVersionMgr::GetLocalResVerEntry(const std::string& filePath) {
    auto entry = Lookup(_localResVerDict, filePath);
    if (!entry) UpdateLog::Info("ResVer(local)中找不到此文件的版本信息：{0}", filePath);
    return entry;
}

bool GameVersionMgr::IsNeedToUpdate(const std::string& filePath) {
    const auto server = GetServerVersionEntry(filePath);
    // Without a published entry there is nothing to fetch, so the answer is no; a published file
    // unknown locally always needs the update.
    if (!server) return false;
    const auto local = GetLocalVersionEntry(filePath);
    return !local || !local->IsTheSameVersion(server->version());
}

bool GameVersionMgr::IsNeedToUpdate(const std::string& filePath, const GameResVerEntry& loadVerEntry, std::int32_t dlc,
                                    bool down) {
    // For a file already recorded locally only the digest decides; type, `dlc` and `down` play no
    // part.
    if (const auto local = GetLocalResVerEntry(filePath)) return !local->IsTheSameVersion(loadVerEntry.version());
    const std::int32_t type = loadVerEntry.resType();
    // For a file not recorded yet: with `dlc` 2 and `down` false, type 1 is wanted, type 21 is
    // wanted (level 2), type 31 is not (level 3), and type 2 is not. With `down` true all of them
    // are.
    return type == GameResVerEntry::RT_NECESSARY || down || (type > 9 && type / 10 <= dlc);
}

std::optional<std::string> GameVersionMgr::GetServerVersion(const std::string& filePath) {
    const auto entry = GetServerVersionEntry(filePath);
    return entry ? std::optional<std::string>(entry->version()) : std::nullopt;
}

bool GameVersionMgr::IsTheSameVersionWithServer(const std::string& filePath, std::string_view fileVersion) {
    const auto entry = GetServerVersionEntry(filePath);
    return entry && entry->IsTheSameVersion(fileVersion);
}

std::optional<std::string> GameVersionMgr::GetServerConfigValue(std::string_view key) const {
    return _serverConfigData ? _serverConfigData->GetValue(key) : std::nullopt;
}

std::optional<std::string> GameVersionMgr::GetLocalConfigValue(std::string_view key) const {
    return _localConfigData ? _localConfigData->GetValue(key) : std::nullopt;
}

std::string GameVersionMgr::GetServerResVersion(const std::string& filePath) const {
    const auto entry = Lookup(_serverResVerDict, filePath);
    return entry ? entry->version() : std::string();
}

std::int32_t GameVersionMgr::GetServerResByte(const std::string& filePath) const {
    const auto entry = Lookup(_serverResVerDict, filePath);
    // -1 tells an unknown file from an empty one, whose size is 0.
    return entry ? entry->byteSize() : -1;
}

std::int32_t GameVersionMgr::GetServerResVer(const std::string& filePath) const {
    const auto entry = Lookup(_serverResVerDict, filePath);
    return entry ? entry->svnVersion() : -1;
}

std::int32_t GameVersionMgr::GetServerResType(const std::string& filePath) const {
    const auto entry = Lookup(_serverResVerDict, filePath);
    // An unknown file gives 0, the same as RT_NULL; use the bool of GetServerResVVT to tell them
    // apart.
    return entry ? entry->resType() : 0;
}

bool GameVersionMgr::GetServerResVVT(const std::string& filePath, std::string& version, std::int32_t& ver,
                                     std::int32_t& type) const {
    const auto entry = Lookup(_serverResVerDict, filePath);
    // The outputs are set on a miss too, to an empty version, -1 and 0, so no values of an earlier
    // call remain in them.
    version = entry ? entry->version() : std::string();
    ver = entry ? entry->svnVersion() : -1;
    type = entry ? entry->resType() : 0;
    return entry != nullptr;
}

bool GameVersionMgr::GetServerResVT(const std::string& filePath, std::string& version, std::int32_t& type) const {
    std::int32_t ver = 0;
    return GetServerResVVT(filePath, version, ver, type);
}

bool GameVersionMgr::GetLocalResVV(const std::string& filePath, std::string& version, std::int32_t& ver) const {
    const auto entry = Lookup(_localResVerDict, filePath);
    version = entry ? entry->version() : std::string();
    ver = entry ? entry->svnVersion() : -1;
    return entry != nullptr;
}

bool GameVersionMgr::GetLocalResV(const std::string& filePath, std::string& version) const {
    std::int32_t ver = 0;
    return GetLocalResVV(filePath, version, ver);
}

std::int32_t GameVersionMgr::GetMaxDLC() const {
    const std::int32_t count = ConfigNumber(_localConfigData, "gameVersionNum");
    // Turns the stored number of levels into the highest level: 4 gives 3. A missing value stays 0
    // instead of becoming -1.
    return count > 0 ? count - 1 : count;
}

std::int32_t GameVersionMgr::GetCurrentDLC() const {
    return ConfigNumber(_localConfigData, "dlcVersion");
}

void GameVersionMgr::CollectUpdatePkgs(PkgList& pkgList, std::int64_t& pkgListSize, std::int64_t& totalSize) {
    // The results are cleared before the early return, so a missing table gives an empty list and
    // zero sizes.
    pkgList.clear();
    pkgListSize = 0;
    totalSize = 0;
    if (!_localMajorVer || !_serverMajorVer || !_serverPkgVerDict) return;
    // Only packages made for the installed major version and level match: version "1.2" at level 0
    // looks for "updatePackage_1.2_0_". The trailing underscore keeps level 1 from matching level
    // 10.
    const std::string prefix =
        "updatePackage_" + _localMajorVer->version() + "_" + std::to_string(GetCurrentDLC()) + "_";
    for (const auto& [name, entry] : *_serverPkgVerDict) {
        if (name.find(prefix) == std::string::npos) continue;
        // Counted before the local check, so `totalSize` includes packages already applied while
        // `pkgListSize` does not. For sizes 30 and 20 with the first one applied, the totals are
        // 50 and 20.
        totalSize += entry->byteSize();
        const auto local = Lookup(_localPkgVerDict, name);
        if (local && local->IsTheSameVersion(entry->version())) continue;
        pkgListSize += entry->byteSize();
        pkgList.push_back(entry);
    }
}

void GameVersionMgr::CollectNeedToUpdateGameReses(ResList& list, std::int64_t& byteSizeTotal, std::int32_t dlc,
                                                  bool down) {
    list.clear();
    byteSizeTotal = 0;
    if (!_serverResVerDict) return;
    for (const auto& [path, entry] : *_serverResVerDict) {
        if (!IsNeedToUpdate(path, *entry, dlc, down)) continue;
        list.push_back(entry);
        byteSizeTotal += entry->byteSize();
    }
}

void GameVersionMgr::CollectNeedToUpdateGameResesPro(LevelLists& list, std::int64_t& byteSizeTotal, std::int32_t dlc,
                                                     bool down) {
    // Both levels come from the local configuration, so the highest is only up to date after
    // InitServerVersion. They are 64-bit so that current + 1 cannot overflow.
    const std::int64_t highest = GetMaxDLC();
    const std::int64_t current = GetCurrentDLC();
    list.clear();
    byteSizeTotal = 0;
    if (!_serverResVerDict) return;
    for (const auto& [path, entry] : *_serverResVerDict) {
        if (!IsNeedToUpdate(path, *entry, dlc, down)) continue;
        const std::int32_t type = entry->resType();
        std::int64_t level = 0;
        // Sorts each file under the level it is to be fetched with. With current 0 and highest 3,
        // type 1 goes to level 1, type 2 to level 3 and type 21 to level 2. With current 2, type
        // 12 is lifted from level 1 to 3, the next one to come.
        if (type == GameResVerEntry::RT_NECESSARY) {
            level = current + 1;
        } else if (type < 10) {
            level = highest;
        } else {
            level = std::max<std::int64_t>(type / 10, current + 1);
        }
        // Files outside the levels still to come are neither listed nor counted. When current
        // equals highest nothing is left, since necessary files and those of a level land above
        // highest and the others at current.
        if (level <= current || level > highest) continue;
        list[static_cast<std::int32_t>(level)].push_back(entry);
        byteSizeTotal += entry->byteSize();
    }
}

bool GameVersionMgr::RecordUpdated(const std::string& filePath) {
    // The cast gives null for a package entry as well as for a missing one, so only resources are
    // recorded here. Both tables then share one entry, and changing it through a setter would show
    // in both.
    auto entry = std::dynamic_pointer_cast<GameResVerEntry>(GetServerVersionEntry(filePath));
    if (!entry) return false;
    if (!_localResVerDict) _localResVerDict.emplace();
    _localResVerDict->insert_or_assign(filePath, std::move(entry));
    return true;
}

void GameVersionMgr::MarkUpdated(const std::string& filePath) {
    if (RecordUpdated(filePath)) UpdateLocalVersionFile();
}

// The entry is recorded in memory at once, but the file is written only when more than
// `minLastTime` has passed since the last write made here. Marks in between reach the disk with
// the next write of the table, whichever call makes it.
void GameVersionMgr::MarkUpdatedDLC(const std::string& filePath) {
    if (!RecordUpdated(filePath)) return;
    const float now = TimeHelper::curRealtime();
    if (now - lastTime <= static_cast<float>(minLastTime)) return;
    lastTime = now;
    UpdateLocalVersionFile();
}

void GameVersionMgr::MarkPkgUpdated(const std::string& pkgFilePath) {
    // Looks only among the packages, so a resource of the same name is not taken for one.
    auto entry = Lookup(_serverPkgVerDict, pkgFilePath);
    if (!entry) {
        UpdateLog::Warning("服务器GameVersion中没有此更新包的版本信息：{0}", pkgFilePath);
        return;
    }
    if (!_localPkgVerDict) _localPkgVerDict.emplace();
    _localPkgVerDict->insert_or_assign(pkgFilePath, std::move(entry));
    UpdateLocalVersionFile();
}

void GameVersionMgr::MarkConfig(const std::string& key, std::string value) {
    // Without a loaded local configuration the value is dropped and no file is written.
    if (!_localConfigData) return;
    _localConfigData->SetValue(key, std::move(value));
    UpdateLocalVersionFile();
}

void GameVersionMgr::UpdateResVersByStr(std::string_view str) {
    UpdateResVersByList(GameVersionEntryUtils::GenResVerDictByStr(str));
}

// Merges rather than replaces: entries the list does not name stay as they are. The file is
// written once after the whole list, not once per entry.
void GameVersionMgr::UpdateResVersByList(const ResVerEntryMap& resVerEntryList) {
    if (!_localResVerDict) _localResVerDict.emplace();
    for (const auto& [path, entry] : resVerEntryList) _localResVerDict->insert_or_assign(path, entry);
    UpdateLocalVersionFile();
}

void GameVersionMgr::UpdateMajorVersion() {
    // Equal versions leave everything alone, including the package records. Otherwise the server's
    // version is taken over, even when it is null.
    if (_localMajorVer && _serverMajorVer && _localMajorVer->IsTheSameVersionWith(_serverMajorVer.get())) return;
    _localMajorVer = _serverMajorVer;
    // The package records are dropped with the old major version, as CollectUpdatePkgs matches
    // package names against the current one.
    _localPkgVerDict.emplace();
    UpdateLocalVersionFile();
}

void GameVersionMgr::UpdateLocalVersionFile() {
    // Parts not loaded are written as empty ones. Being static, these stand beside the members as
    // references, so no map is copied.
    static const ResVerEntryMap noEntries;
    static const UpdatePkgEntryMap noPackages;
    static const GameVersionConfigData noConfig;
    const std::string text = GameVersionEntryUtils::GenLocalTableStr(
        _localMajorVer.get(), _localResVerDict ? *_localResVerDict : noEntries,
        _localPkgVerDict ? *_localPkgVerDict : noPackages, _localConfigData ? *_localConfigData : noConfig);
    // Written beside and renamed: a failure or a kill leaves the last good table in place.
    std::string error;
    // A failure is only logged; the tables in memory keep their changes, and the next write
    // includes them.
    if (!Tessel::ReplaceFile(_localGameVersionFilePath, text, &error))
        UpdateLog::Error("Write LocalVersionFile Error({0})", error);
}

}  // namespace Vesk::VeskEngine::Base
