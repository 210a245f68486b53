/*
 * Turns single table lines into entries and entries back into lines. Each reader checks in the
 * same order: empty text gives null without a log, then come the comma, the field count, the
 * numbers and the path, and the first failure logs the line and gives null. An entry is only built
 * once every check has passed, so callers never see a half-read one. Writers put out just the
 * fields the entry keeps, so extra fields of a published line are lost on the way back.
 */
#include "update/GameVersionEntry.h"

#include "launcher/VersionText.h"
#include "update/UpdateLog.h"

namespace Vesk::VeskEngine::Base {

using Plugins::UpdateSys::IsContainedRelativePath;
using Plugins::UpdateSys::ParseTableInt;
using Plugins::UpdateSys::SplitFields;

namespace {

constexpr std::string_view NO_DELIMITER = "非法的版本信息字符串（没有【{0}】分隔符）：{1}";
constexpr std::string_view FIELD_COUNT = "非法的版本信息字符串（属性数不足{0}）：{1}";
// The package texts number their arguments the other way round: the line is {0} and the delimiter
// or count is {1}, so the calls below pass the line first.
constexpr std::string_view PKG_NO_DELIMITER = "非法的版本信息字符串（没有【{1}】分隔符）：{0}";
constexpr std::string_view PKG_FIELD_COUNT = "非法的版本信息字符串（属性数不足{1}）：{0}";
constexpr std::string_view BAD_SIZE = "非法的版本信息字符串（文件大小格式出错{0})";
constexpr std::string_view BAD_REVISION = "非法的版本信息字符串（文件版本格式出错{0})";
constexpr std::string_view BAD_PATH = "非法的版本信息字符串（文件路径出错{0})";

std::string Join(std::string_view a, std::string_view b, std::int64_t c) {
    std::string s;
    // 24 covers the two commas and the longest 64-bit number, 20 characters with its sign.
    s.reserve(a.size() + b.size() + 24);
    s.append(a).push_back(',');
    s.append(b).push_back(',');
    s.append(std::to_string(c));
    return s;
}

}  // namespace

std::shared_ptr<GameMajorVersion> GameMajorVersion::CreateFromStr(std::string_view str) {
    if (str.empty()) return nullptr;
    if (str.find(',') == std::string_view::npos) {
        UpdateLog::Error(NO_DELIMITER, ",", str);
        return nullptr;
    }
    const auto fields = SplitFields(str);
    // Exactly four fields here, while a resource line may have more. Only the second is kept:
    // "#version,1.2,0,0" gives "1.2".
    if (fields.size() != 4) {
        UpdateLog::Error(FIELD_COUNT, 4, str);
        return nullptr;
    }
    return std::make_shared<GameMajorVersion>(std::string(fields[1]));
}

std::string GameMajorVersion::ToVersionStr() const {
    return "#version," + _version + ",0,0";
}

void GameMajorVersion::WriteToSW(std::string& sw) const {
    sw.append("#version,").append(_version).append(",0,0\n");
}

std::shared_ptr<GameResVerEntry> GameResVerEntry::CreateFromStr(std::string_view str) {
    if (str.empty()) return nullptr;
    if (str.find(',') == std::string_view::npos) {
        UpdateLog::Error(NO_DELIMITER, ",", str);
        return nullptr;
    }
    const auto fields = SplitFields(str);
    if (fields.size() < 4) {
        UpdateLog::Error(FIELD_COUNT, 4, str);
        return nullptr;
    }
    const auto byteSize = ParseTableInt(fields[2]);
    if (!byteSize) {
        UpdateLog::Error(BAD_SIZE, str);
        return nullptr;
    }
    const auto svnVersion = ParseTableInt(fields[3]);
    if (!svnVersion) {
        UpdateLog::Error(BAD_REVISION, str);
        return nullptr;
    }
    // Every download and write of the game derives its target from this path under the roots.
    if (!IsContainedRelativePath(fields[0])) {
        UpdateLog::Error(BAD_PATH, str);
        return nullptr;
    }
    // A missing or unreadable type does not reject the line but counts as RT_NECESSARY. Lines
    // written by ToVersionStr have no type, so entries read back from them get this value too.
    const std::int32_t resType = fields.size() > 4 ? ParseTableInt(fields[4]).value_or(RT_NECESSARY) : RT_NECESSARY;
    return std::make_shared<GameResVerEntry>(std::string(fields[0]), std::string(fields[1]), *byteSize, *svnVersion,
                                             resType);
}

std::string GameResVerEntry::ToVersionStr() const {
    return Join(_filePath, _version, _byteSize) + "," + std::to_string(_svnVersion);
}

void GameResVerEntry::WriteToSW(std::string& sw) const {
    sw.append(ToVersionStr()).push_back('\n');
}

std::shared_ptr<GameUpdatePkgVerEntry> GameUpdatePkgVerEntry::CreateFromStr(std::string_view str) {
    if (str.empty()) return nullptr;
    // The empty check above makes substr(1) valid; a lone "#" leaves an empty rest, which then
    // fails on the comma.
    const std::string_view rest = str.substr(1);
    if (rest.find(',') == std::string_view::npos) {
        UpdateLog::Error(PKG_NO_DELIMITER, rest, ",");
        return nullptr;
    }
    const auto fields = SplitFields(rest);
    // Both the three-field form written here and the four-field published form are accepted; the
    // fourth field is ignored.
    if (fields.size() != 3 && fields.size() != 4) {
        UpdateLog::Error(PKG_FIELD_COUNT, rest, 4);
        return nullptr;
    }
    const auto byteSize = ParseTableInt(fields[2]);
    if (!byteSize) {
        UpdateLog::Error(BAD_SIZE, rest);
        return nullptr;
    }
    // The package is fetched and stored under its name.
    if (!IsContainedRelativePath(fields[0])) {
        UpdateLog::Error(BAD_PATH, rest);
        return nullptr;
    }
    return std::make_shared<GameUpdatePkgVerEntry>(std::string(fields[0]), std::string(fields[1]), *byteSize);
}

std::string GameUpdatePkgVerEntry::ToVersionStr() const {
    return "#" + Join(_filePath, _version, _byteSize);
}

void GameUpdatePkgVerEntry::WriteToSW(std::string& sw) const {
    sw.append(ToVersionStr()).push_back('\n');
}

}  // namespace Vesk::VeskEngine::Base
