#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "net/IPAddress.h"
#include "net/server/GameServerCodec.h"

namespace Vesk::VeskEngine::Base {

/// A stand-in game server for local play and tests: listens on one address, reads each client's
/// opening bytes and frames, and hands every packet to the handler on the server's own thread.
/// A client that breaks the protocol is dropped. Send and Disconnect may be called from any
/// thread, the handler included.
class GameServer {
public:
    using ClientId = int;
    using Handler = std::function<void(GameServer& server, ClientId client, const GameServerCodec::ClientPacket&)>;
    /// Told of each client that connects (true) or goes (false), on the server's thread.
    using Presence = std::function<void(GameServer& server, ClientId client, bool connected)>;

    explicit GameServer(Handler handler, Presence presence = nullptr,
                        const SNWire::Table& table = SNWire::ScrambleTable());
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    /// Listens on the endpoint (port 0: one the system chooses) and returns the port; raises
    /// Tessel::Error when it cannot.
    int Start(const IPEndPoint& at);
    void Stop();

    /// One server frame to a client; false when the client is gone or the write failed.
    bool Send(ClientId client, std::uint8_t sectionId, std::uint8_t methodId, Tessel::ByteSpan body,
              bool compress = false);
    /// Raw bytes, for tests of the client's framing.
    bool SendRaw(ClientId client, Tessel::ByteSpan bytes);
    void Disconnect(ClientId client);
    std::vector<ClientId> clients() const;

private:
    struct Client {
        int fd = -1;
        GameServerCodec codec;
        explicit Client(int f, const SNWire::Table& table) : fd(f), codec(table) {}
    };

    void Run();
    void Drop(ClientId id);

    Handler _handler;
    Presence _presence;
    const SNWire::Table& _table;
    int _listener = -1;
    int _wakeFd = -1;
    std::atomic<bool> _stop{false};
    std::thread _thread;
    mutable std::mutex _lock;  // guards _clients and the writes to them
    std::map<ClientId, std::shared_ptr<Client>> _clients;
    ClientId _nextId = 1;
};

}  // namespace Vesk::VeskEngine::Base
