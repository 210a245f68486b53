#include "update/RegisterUpdateTypes.h"

namespace Vesk::VeskEngine::Base {

// The version tables, the version manager and the archive helpers are native only; the
// content-level download fronts that scripts drive are described here once they exist.
void RegisterUpdateTypes(Tessel::TypeRegistry& /*types*/) {}

}  // namespace Vesk::VeskEngine::Base
