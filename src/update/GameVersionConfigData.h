#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/foundation/OrderedMap.h"

namespace Vesk::VeskEngine::Base {

/// The "#config" line of a version table: "#config,key:value,key:value". Values are texts, numbers
/// in decimal. Until a line is read or a value set there is no map at all, which is written as
/// nothing; an empty map is written as the bare "#config".
class GameVersionConfigData {
public:
    static constexpr std::string_view HEAD_STR = "#config";
    static constexpr char DELIM_CHAR = ',';
    static constexpr char DICT_CHAR = ':';

    /// Replaces the map by the items of one whole line; an item without exactly one colon is dropped.
    void CreateFromStr(std::string_view content);
    void SetValue(const std::string& key, std::string value);
    std::optional<std::string> GetValue(std::string_view key) const;
    bool HasMap() const { return _dataDict.has_value(); }
    /// The line without its line end; empty without a map.
    std::string ToConfigDataStr() const;
    /// Appends the line with its line feed, or nothing without a map.
    void WriteToSW(std::string& sw) const;

private:
    std::optional<Tessel::OrderedMap<std::string, std::string>> _dataDict;
};

}  // namespace Vesk::VeskEngine::Base
