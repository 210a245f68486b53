#include "launcher/DriverVersionEntry.h"

#include "engine/foundation/Format.h"
#include "launcher/VersionText.h"
#include "platform/BaseLogger.h"
#include "platform/MD5Hash.h"

namespace Vesk::Plugins::UpdateSys {

using Plugins::Base::BaseLogger;

DriverVersionEntry::DriverVersionEntry(std::string filePath, std::string version, std::int32_t byteSize,
                                       std::int32_t svnVersion)
    : _filePath(std::move(filePath)), _version(std::move(version)), _byteSize(byteSize), _svnVersion(svnVersion) {}

std::shared_ptr<DriverVersionEntry> DriverVersionEntry::Clone() const {
    return std::make_shared<DriverVersionEntry>(*this);
}

std::string DriverVersionEntry::GenVersion(Tessel::ByteSpan content) {
    return Utils::MD5Hash::Get(content);
}

bool DriverVersionEntry::IsTheSameVersion(const std::optional<std::string>& ver1,
                                          const std::optional<std::string>& ver2) {
    return ver1 && ver2 && *ver1 == *ver2;
}

std::string DriverVersionEntry::DriverVersionEntryToStr(const DriverVersionEntry& dve) {
    return Tessel::Format("{0},{1},{2},{3}", {dve._filePath, dve._version, dve._byteSize, dve._svnVersion});
}

std::shared_ptr<DriverVersionEntry> DriverVersionEntry::StrToDriverVersionEntry(std::string_view str) {
    if (str.empty()) return nullptr;
    if (str.find(',') == std::string_view::npos) {
        BaseLogger::Error("非法的版本信息字符串（没有【{0}】分隔符）：{1}", ",", str);
        return nullptr;
    }
    const auto fields = SplitFields(str);
    if (fields.size() != 4) {
        BaseLogger::Error("非法的版本信息字符串（属性数不足{0}）：{1}", 4, str);
        return nullptr;
    }
    const auto byteSize = ParseTableInt(fields[2]);
    if (!byteSize) {
        BaseLogger::Error("非法的版本信息字符串（文件大小格式出错{0})", str);
        return nullptr;
    }
    const auto svnVersion = ParseTableInt(fields[3]);
    if (!svnVersion) {
        BaseLogger::Error("非法的版本信息字符串（文件版本格式出错{0})", str);
        return nullptr;
    }
    // Every launcher file is written under the persistent root at this path.
    if (!IsContainedRelativePath(fields[0])) {
        BaseLogger::Error("非法的版本信息字符串（文件路径出错{0})", str);
        return nullptr;
    }
    return std::make_shared<DriverVersionEntry>(std::string(fields[0]), std::string(fields[1]), *byteSize, *svnVersion);
}

}  // namespace Vesk::Plugins::UpdateSys
