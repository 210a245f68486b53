// Reads any text as lines of a launcher version table; a kept line must write and read back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "launcher/DriverVersionEntry.h"
#include "launcher/VersionText.h"
#include "platform/BaseLogger.h"

using namespace Vesk::Plugins::UpdateSys;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vesk::Plugins::Base::BaseLogger::currentLogLevels = 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto line : SplitTableLines(text)) {
        const auto entry = DriverVersionEntry::StrToDriverVersionEntry(line);
        if (!entry) continue;
        if (!IsContainedRelativePath(entry->filePath())) std::abort();
        const std::string written = DriverVersionEntry::DriverVersionEntryToStr(*entry);
        const auto again = DriverVersionEntry::StrToDriverVersionEntry(written);
        if (!again || DriverVersionEntry::DriverVersionEntryToStr(*again) != written) std::abort();
    }
    return 0;
}
