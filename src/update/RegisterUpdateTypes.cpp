#include "update/RegisterUpdateTypes.h"

namespace Vesk::VeskEngine::Base {

// The version tables, the version manager, the archive helpers and the threaded downloader serve
// native callers only, so there is nothing to describe.
void RegisterUpdateTypes(Tessel::TypeRegistry& /*types*/) {}

}  // namespace Vesk::VeskEngine::Base
