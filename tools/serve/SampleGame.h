#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/foundation/Bytes.h"
#include "net/server/GameServer.h"

namespace Vesk::Serve {

/// The sample game's side of the game server: it logs an account in with one role and relays
/// chat to everyone, each line answered by a second speaker, so that a client sees a
/// conversation with faces and links. Messages are protocol buffers of the sample's
/// definitions (Vesk/PB/pb: login.proto, chat.proto), written and read here by hand on the
/// wire format. Packets of other sections are echoed, as the plain game server does.
class SampleGame {
public:
    using ClientId = Vesk::VeskEngine::Base::GameServer::ClientId;
    using Packet = Vesk::VeskEngine::Base::GameServerCodec::ClientPacket;

    // Sections and methods of the sample's protocol.
    static constexpr std::uint8_t kAccount = 1, kLogin = 1;
    static constexpr std::uint8_t kChat = 2, kSay = 1, kLine = 2;
    /// The second speaker and the head image id the stand-in server holds for it.
    static constexpr const char* kGuide = "Bram";
    static constexpr const char* kGuideHead = "5eedc0ffee0a11ce5b0b0042";

    struct Reply {
        ClientId to = 0;
        std::uint8_t sectionId = 0, methodId = 0;
        Tessel::Bytes body;
    };

    /// What the server sends for one packet of `client`, given the clients connected now.
    /// A message that does not decode is answered with nothing and raises no error.
    std::vector<Reply> Answer(ClientId client, const Packet& packet, const std::vector<ClientId>& everyone);
    /// Forgets a client's login.
    void Gone(ClientId client);

    /// The game server's handler and presence callback over one SampleGame; the server's thread
    /// calls both.
    Vesk::VeskEngine::Base::GameServer::Handler Handler();
    Vesk::VeskEngine::Base::GameServer::Presence Presence(Vesk::VeskEngine::Base::GameServer::Presence also);

private:
    std::mutex _lock;
    std::map<ClientId, std::string> _names;  // logged-in clients and their role's name
    std::size_t _nextLine = 0;
};

}  // namespace Vesk::Serve
