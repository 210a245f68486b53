#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/OrderedMap.h"
#include "launcher/DriverVersionEntry.h"

namespace Vesk::Plugins::UpdateSys {

/// The launcher's two version tables: the server table as last downloaded ("DriverVersion.txt")
/// and the local table of what is on disk ("DriverVersion_local.txt"), both under the variant
/// prefix of the persistent root. Decides which launcher files to fetch and keeps the local table
/// in step with every file written: after a kill it lists the new version of exactly the files
/// already replaced. Every other operation expects Init first. Main thread only.
class DriverVersionMgr {
public:
    using EntryMap = Tessel::OrderedMap<std::string, std::shared_ptr<DriverVersionEntry>>;

    static DriverVersionMgr& Instance();
    static void Release();

    void Init();
    void Destroy();

    /// False without a server entry; true without a local one; else whether the MD5 texts differ.
    bool IsNeedToUpdate(const std::string& filePath);
    /// The server entries to download, in server table order, and the sum of their sizes.
    void CollectNeedToUpdateFiles(std::vector<std::shared_ptr<DriverVersionEntry>>& list, std::int64_t& byteSizeTotal);
    /// The server entry becomes the local one and the local table is rewritten.
    void MarkUpdated(const std::string& filePath);
    bool IsTheSameVersionWithServer(const std::string& filePath, const std::optional<std::string>& fileVersion);
    std::optional<std::string> GetLocalVersion(const std::string& filePath);
    std::optional<std::string> GetServerVersion(const std::string& filePath);
    std::optional<std::string> GetLocalSvnVersion(const std::string& filePath);

private:
    DriverVersionMgr() = default;

    static EntryMap LoadVersionsInfoFromFile(const std::string& filePath);
    static std::string GenVersionsContentByDict(const EntryMap& dict);
    std::shared_ptr<DriverVersionEntry> GetLocalVersionEntry(const std::string& filePath);
    std::shared_ptr<DriverVersionEntry> GetServerVersionEntry(const std::string& filePath);
    bool IsNeedToUpdateWithServerEntry(const std::string& filePath, const DriverVersionEntry& serverVerEntry);
    static bool IsTheSameVersion(const DriverVersionEntry* a, const DriverVersionEntry* b);
    void UpdateLocalVersionFile();

    static inline std::unique_ptr<DriverVersionMgr> _instance;
    std::optional<EntryMap> _localDriverVerDict;
    std::optional<EntryMap> _serverDriverVerDict;
};

}  // namespace Vesk::Plugins::UpdateSys
