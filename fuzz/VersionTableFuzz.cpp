// Reads any text as a game version table; what the reader keeps must write and read back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/BaseLogger.h"
#include "update/GameVersionEntryUtils.h"

using namespace Vesk::VeskEngine::Base;

namespace {

std::string ReadAndWrite(std::string_view text) {
    std::shared_ptr<GameMajorVersion> major;
    ResVerEntryMap res;
    UpdatePkgEntryMap pkgs;
    GameVersionConfigData config;
    GameVersionEntryUtils::LoadVersionsInfoFromStr(text, major, res, pkgs, config);
    GameVersionEntryUtils::GenResVerDictByStr(text);
    return GameVersionEntryUtils::GenLocalTableStr(major.get(), res, pkgs, config);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vesk::Plugins::Base::BaseLogger::currentLogLevels = 0;
    const std::string written = ReadAndWrite(std::string_view(reinterpret_cast<const char*>(data), size));
    if (ReadAndWrite(written) != written) std::abort();
    return 0;
}
