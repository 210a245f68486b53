#include "launcher/DriverVersionMgr.h"

#include "engine/foundation/SafeFile.h"
#include "launcher/VersionText.h"
#include "platform/BVHelper.h"
#include "platform/BaseLogger.h"
#include "platform/FileUtils.h"
#include "platform/PathUtils.h"

namespace Vesk::Plugins::UpdateSys {

using Plugins::Base::BaseLogger;
using Plugins::Common::BVHelper;
using Plugins::Common::DriverCommPaths;
using Plugins::Utils::FileUtils;
using Plugins::Utils::PathUtils;

namespace {

/// The table's bytes: ASCII, each character outside it one "?".
std::string ToAscii(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else if ((byte & 0xC0) != 0x80) {
            out.push_back('?');  // the lead byte of a multi-byte character
        }
    }
    return out;
}

}  // namespace

DriverVersionMgr& DriverVersionMgr::Instance() {
    if (!_instance) _instance.reset(new DriverVersionMgr());
    return *_instance;
}

void DriverVersionMgr::Release() {
    if (!_instance) return;
    _instance->Destroy();
    _instance.reset();
}

void DriverVersionMgr::Init() {
    // Copies of the table that a killed run was writing are never finished; the next one clears them.
    Tessel::RemoveStaleReplacements(
        PathUtils::GetPDResRealFilePath(BVHelper::GetBVPath(DriverCommPaths::LocalDriverVerFilePath)));
    _localDriverVerDict = LoadVersionsInfoFromFile(BVHelper::GetBVPath(DriverCommPaths::LocalDriverVerFilePath));
    _serverDriverVerDict = LoadVersionsInfoFromFile(BVHelper::GetBVPath(DriverCommPaths::ServerDriverVerFilePath));
}

void DriverVersionMgr::Destroy() {
    _localDriverVerDict.reset();
    _serverDriverVerDict.reset();
}

DriverVersionMgr::EntryMap DriverVersionMgr::LoadVersionsInfoFromFile(const std::string& filePath) {
    EntryMap map;
    const std::string full = PathUtils::GetPDResRealFilePath(filePath);
    if (!FileUtils::IsFileExists(full)) return map;
    auto text = FileUtils::ReadTxtFromFile(full);
    if (!text || text->empty()) return map;
    for (const auto line : SplitTableLines(*text)) {
        if (auto entry = DriverVersionEntry::StrToDriverVersionEntry(line)) {
            const std::string path = entry->filePath();
            map.insert_or_assign(path, std::move(entry));
        }
    }
    return map;
}

std::string DriverVersionMgr::GenVersionsContentByDict(const EntryMap& dict) {
    std::string text;
    for (const auto& [path, entry] : dict) {
        if (!text.empty()) text.push_back('\n');
        text += DriverVersionEntry::DriverVersionEntryToStr(*entry);
    }
    return text;
}

std::shared_ptr<DriverVersionEntry> DriverVersionMgr::GetLocalVersionEntry(const std::string& filePath) {
    if (_localDriverVerDict) {
        if (auto it = _localDriverVerDict->find(filePath); it != _localDriverVerDict->end()) return it->second;
    }
    BaseLogger::Warning("DriverVersion(local)中不含此文件的版本：{0}", filePath);
    return nullptr;
}

std::shared_ptr<DriverVersionEntry> DriverVersionMgr::GetServerVersionEntry(const std::string& filePath) {
    if (_serverDriverVerDict) {
        if (auto it = _serverDriverVerDict->find(filePath); it != _serverDriverVerDict->end()) return it->second;
    }
    BaseLogger::Warning("DriverVersion(server)中不含此文件的版本：{0}", filePath);
    return nullptr;
}

bool DriverVersionMgr::IsTheSameVersion(const DriverVersionEntry* a, const DriverVersionEntry* b) {
    return a && b && DriverVersionEntry::IsTheSameVersion(a->version(), b->version());
}

bool DriverVersionMgr::IsNeedToUpdateWithServerEntry(const std::string& filePath,
                                                     const DriverVersionEntry& serverVerEntry) {
    const auto local = GetLocalVersionEntry(filePath);
    return !local || !IsTheSameVersion(local.get(), &serverVerEntry);
}

bool DriverVersionMgr::IsNeedToUpdate(const std::string& filePath) {
    const auto server = GetServerVersionEntry(filePath);
    return server && IsNeedToUpdateWithServerEntry(filePath, *server);
}

void DriverVersionMgr::CollectNeedToUpdateFiles(std::vector<std::shared_ptr<DriverVersionEntry>>& list,
                                                std::int64_t& byteSizeTotal) {
    list.clear();
    byteSizeTotal = 0;
    if (!_serverDriverVerDict) return;
    for (const auto& [path, entry] : *_serverDriverVerDict) {
        if (!IsNeedToUpdateWithServerEntry(path, *entry)) continue;
        list.push_back(entry);
        byteSizeTotal += entry->byteSize();
    }
}

void DriverVersionMgr::MarkUpdated(const std::string& filePath) {
    auto server = GetServerVersionEntry(filePath);
    if (!server) return;
    if (!_localDriverVerDict) _localDriverVerDict.emplace();
    _localDriverVerDict->insert_or_assign(filePath, std::move(server));
    UpdateLocalVersionFile();
}

void DriverVersionMgr::UpdateLocalVersionFile() {
    if (!_localDriverVerDict) return;
    const std::string bytes = ToAscii(GenVersionsContentByDict(*_localDriverVerDict));
    FileUtils::CreateBinFile(
        PathUtils::GetPDResRealFilePath(BVHelper::GetBVPath(DriverCommPaths::LocalDriverVerFilePath)),
        Tessel::AsBytes(bytes));
}

bool DriverVersionMgr::IsTheSameVersionWithServer(const std::string& filePath,
                                                  const std::optional<std::string>& fileVersion) {
    return DriverVersionEntry::IsTheSameVersion(fileVersion, GetServerVersion(filePath));
}

std::optional<std::string> DriverVersionMgr::GetLocalVersion(const std::string& filePath) {
    const auto entry = GetLocalVersionEntry(filePath);
    return entry ? std::optional<std::string>(entry->version()) : std::nullopt;
}

std::optional<std::string> DriverVersionMgr::GetServerVersion(const std::string& filePath) {
    const auto entry = GetServerVersionEntry(filePath);
    return entry ? std::optional<std::string>(entry->version()) : std::nullopt;
}

std::optional<std::string> DriverVersionMgr::GetLocalSvnVersion(const std::string& filePath) {
    const auto entry = GetLocalVersionEntry(filePath);
    return entry ? std::optional<std::string>(std::to_string(entry->svnVersion())) : std::nullopt;
}

}  // namespace Vesk::Plugins::UpdateSys
