/*
 * Turns the "#config" line into an ordered map and back. Reading discards the old map and rebuilds
 * it from the fields after the head; writing walks the map in its own order.
 */
#include "update/GameVersionConfigData.h"

#include "launcher/VersionText.h"

namespace Vesk::VeskEngine::Base {

using Plugins::UpdateSys::SplitFields;

void GameVersionConfigData::CreateFromStr(std::string_view content) {
    // Reset before the empty check, so empty content leaves no map rather than the previous line's
    // items.
    _dataDict.reset();
    if (content.empty()) return;
    const auto fields = SplitFields(content, DELIM_CHAR);
    _dataDict.emplace();
    // Starts at 1 because field 0 is the head: "#config,a:1,b:2:3" keeps only a = 1, as b splits
    // into three parts.
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const auto parts = SplitFields(fields[i], DICT_CHAR);
        if (parts.size() == 2) _dataDict->insert_or_assign(std::string(parts[0]), std::string(parts[1]));
    }
}

void GameVersionConfigData::SetValue(const std::string& key, std::string value) {
    if (!_dataDict) _dataDict.emplace();
    _dataDict->insert_or_assign(key, std::move(value));
}

std::optional<std::string> GameVersionConfigData::GetValue(std::string_view key) const {
    if (!_dataDict) return std::nullopt;
    const auto it = _dataDict->find(key);
    if (it == _dataDict->end()) return std::nullopt;
    return it->second;
}

std::string GameVersionConfigData::ToConfigDataStr() const {
    if (!_dataDict) return {};
    std::string line(HEAD_STR);
    for (const auto& [key, value] : *_dataDict) {
        line.push_back(DELIM_CHAR);
        line.append(key).push_back(DICT_CHAR);
        line.append(value);
    }
    return line;
}

void GameVersionConfigData::WriteToSW(std::string& sw) const {
    if (!_dataDict) return;
    sw.append(ToConfigDataStr()).push_back('\n');
}

}  // namespace Vesk::VeskEngine::Base
