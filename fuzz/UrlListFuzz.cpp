// The packaged URL list on arbitrary text, then the backup switch and the remote configuration
// over what it read: each either works or fails with an exception, never worse.
#include <cstdint>
#include <exception>
#include <string>

#include "engine/scene/Console.h"
#include "launcher/UrlList.h"
#include "platform/BaseLogger.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        Tessel::Console::Instance().SetEcho(false);
        Vesk::Plugins::Base::BaseLogger::currentLogLevels = 0;
        return true;
    }();
    (void)quiet;
    std::shared_ptr<Vesk::Plugins::Common::UrlList> list;
    try {
        list = Vesk::Plugins::Common::UrlList::FromJson({reinterpret_cast<const char*>(data), size});
    } catch (const std::exception&) {
        return 0;
    }
    list->SetBackupState();
    list->LoadConfig(list->versionCustomContent);
    list->LoadConfig(list->gameReleaseVersion);
    return 0;
}
