#include "update/RegisterUpdateTypes.h"

#include "update/DLCUpdaterVIP.h"
#include "update/DLCUpdaterVIPPro.h"

namespace Vesk::VeskEngine::Base {

// Only the content-level downloads face scripts; the tables, the updater and the downloader serve
// native callers.
void RegisterUpdateTypes(Tessel::TypeRegistry& types) {
    DescribeDLCUpdaterVIP(types);
    DescribeDLCUpdaterVIPPro(types);
}

}  // namespace Vesk::VeskEngine::Base
