// The remote configuration and version texts on arbitrary text.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scene/Console.h"
#include "launcher/RemoteConfig.h"
#include "platform/BaseLogger.h"

// No result is compared and nothing is caught, so an exception that escapes the parsing or the
// lookups ends the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Vesk::Plugins::Common;
    static const bool quiet = [] {
        Tessel::Console::Instance().SetEcho(false);
        Vesk::Plugins::Base::BaseLogger::currentLogLevels = 0;
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const RemoteConfig config = RemoteConfig::Parse(text);
    // Asking for the keys and range starts just parsed steers the lookups towards entries that
    // exist; the fixed version below is asked for even when the configuration is empty.
    for (const auto& [key, value] : config.exact) config.ValueFor(key);
    for (const auto& range : config.ranges) config.ValueFor(range.begin.ToString());
    config.ValueFor("9.0.0");
    ConfigVersionData version(text);
    (void)(version >= ConfigVersionData(version.ToString()));
    return 0;
}
