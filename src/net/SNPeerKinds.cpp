#include "net/SNPeerKinds.h"

#include "engine/reflect/ClassBuilder.h"

namespace Vesk::VeskEngine::Base {

void DescribeSNPeerKinds(Tessel::TypeRegistry& types) {
    types.Enum<NetType>("Vesk.VeskEngine.Base.NetType")
        .Value("NT_TCP", NetType::NT_TCP)
        .Value("NT_UDP", NetType::NT_UDP);
    types.Class<SNBaseServer>("Vesk.VeskEngine.Base.SNBaseServer").Constructor<>();
    types.Class<SNClient>("Vesk.VeskEngine.Base.SNClient").Constructor<>();
    types.Class<SNServer>("Vesk.VeskEngine.Base.SNServer").Constructor<>();
    types.Class<SNTCPServer>("Vesk.VeskEngine.Base.SNTCPServer").Constructor<>();
    types.Class<SNUDPClient>("Vesk.VeskEngine.Base.SNUDPClient").Constructor<>();
    types.Class<SNUDPServer>("Vesk.VeskEngine.Base.SNUDPServer").Constructor<>();
}

}  // namespace Vesk::VeskEngine::Base
