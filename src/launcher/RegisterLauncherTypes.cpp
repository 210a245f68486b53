#include "launcher/RegisterLauncherTypes.h"

namespace Vesk::Plugins::UpdateSys {

// The launcher's version table serves native callers only, so there is nothing to describe.
void RegisterLauncherTypes(Tessel::TypeRegistry& /*types*/) {}

}  // namespace Vesk::Plugins::UpdateSys
