/*
 * Splits whole tables into lines, hands each line to the reader its beginning calls for, and
 * collects the entries in ordered maps keyed by their path or name. The way back appends each
 * entry's own line to one text. It keeps no state, so the results live entirely in the caller's
 * objects.
 */
#include "update/GameVersionEntryUtils.h"

#include "launcher/VersionText.h"
#include "platform/MD5Hash.h"

namespace Vesk::VeskEngine::Base {

using Plugins::UpdateSys::SplitTableLines;

void GameVersionEntryUtils::LoadVersionsInfoFromStr(std::string_view str, std::shared_ptr<GameMajorVersion>& majorVer,
                                                    ResVerEntryMap& resVerEntryList,
                                                    UpdatePkgEntryMap& updatePkgEntryList,
                                                    GameVersionConfigData& configData) {
    // Cleared before the empty check, so an empty text also wipes what the caller held.
    majorVer = nullptr;
    resVerEntryList = {};
    updatePkgEntryList = {};
    configData = {};
    if (str.empty()) return;
    std::string text(str);
    for (const auto line : SplitTableLines(text)) {
        if (line.front() != '#') {
            if (auto entry = GameResVerEntry::CreateFromStr(line)) {
                const std::string path = entry->filePath();
                resVerEntryList.insert_or_assign(path, std::move(entry));
            }
        } else if (line.starts_with("#version")) {
            majorVer = GameMajorVersion::CreateFromStr(line);
        } else if (line.starts_with(GameVersionConfigData::HEAD_STR)) {
            configData.CreateFromStr(line);
        } else if (auto entry = GameUpdatePkgVerEntry::CreateFromStr(line)) {
            const std::string name = entry->filePath();
            updatePkgEntryList.insert_or_assign(name, std::move(entry));
        }
    }
}

ResVerEntryMap GameVersionEntryUtils::GenResVerDictByStr(std::string_view str) {
    ResVerEntryMap entries;
    std::string text(str);
    for (const auto line : SplitTableLines(text)) {
        // A '#' has no special meaning in a file list; such a line goes through the resource
        // reader as well.
        if (auto entry = GameResVerEntry::CreateFromStr(line)) {
            const std::string path = entry->filePath();
            entries.insert_or_assign(path, std::move(entry));
        }
    }
    return entries;
}

std::string GameVersionEntryUtils::GenLocalTableStr(const GameMajorVersion* majorVer,
                                                    const ResVerEntryMap& resVerEntryList,
                                                    const UpdatePkgEntryMap& updatePkgEntryList,
                                                    const GameVersionConfigData& configData) {
    std::string text;
    // 64 characters per resource line is only an estimate that saves reallocations; the text grows
    // past it when needed.
    text.reserve(resVerEntryList.size() * 64);
    for (const auto& [path, entry] : resVerEntryList) entry->WriteToSW(text);
    if (majorVer) majorVer->WriteToSW(text);
    for (const auto& [name, entry] : updatePkgEntryList) entry->WriteToSW(text);
    configData.WriteToSW(text);
    return text;
}

std::string GameVersionEntryUtils::GenVersion(Tessel::ByteSpan content) {
    return Plugins::Utils::MD5Hash::Get(content);
}

}  // namespace Vesk::VeskEngine::Base
