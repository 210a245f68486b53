#pragma once

#include <cstdint>

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::Base {

/// The transport of a peer.
enum class NetType : std::uint8_t { NT_TCP = 1, NT_UDP = 2 };

// The other kinds of peer that scripts can name. They carry nothing yet: the game talks to its
// server through SNTCPClient alone, and local play through SNUdpProtocol.
class SNBaseServer {};
class SNClient {};
class SNServer {};
class SNTCPServer {};
class SNUDPClient {};
class SNUDPServer {};

/// Publishes NetType and the peer kinds above, each with its constructor only.
void DescribeSNPeerKinds(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Base
