/*
 * Hands one registry to the buffer's and the two clients' describe functions in turn.
 */
#include "net/RegisterNetTypes.h"

#include "net/SNBuffer.h"
#include "net/SNTCPClient.h"

namespace Vesk::VeskEngine::Base {

void RegisterNetTypes(Tessel::TypeRegistry& types) {
    DescribeSNBuffer(types);
    DescribeSNBaseClient(types);
    DescribeSNTCPClient(types);
}

}  // namespace Vesk::VeskEngine::Base
