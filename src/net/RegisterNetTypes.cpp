#include "net/RegisterNetTypes.h"

#include "net/SNBuffer.h"
#include "net/SNPeerKinds.h"
#include "net/SNTCPClient.h"

namespace Vesk::VeskEngine::Base {

void RegisterNetTypes(Tessel::TypeRegistry& types) {
    DescribeSNBuffer(types);
    DescribeSNBaseClient(types);
    DescribeSNTCPClient(types);
    DescribeSNPeerKinds(types);
}

}  // namespace Vesk::VeskEngine::Base
