/*
 * Runs a TCP server on one thread: Run polls the listener, a wake descriptor and the clients,
 * feeds what arrives to each client's codec and hands the finished packets to the handler. Start
 * opens the descriptors before it starts that thread, and Stop ends the thread before it closes
 * them. The client map and the writes to clients are guarded by _lock, which is released before
 * the handler or the presence callback runs, so both may call Send.
 */
#include "net/server/GameServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "engine/foundation/Error.h"
#include "net/NetLog.h"

namespace Vesk::VeskEngine::Base {

// Compares the body's size with the limit: with compressFrom 100, 99 bytes go back plain and 100
// deflated.
GameServer::Handler GameServer::Echo(std::size_t compressFrom) {
    return [compressFrom](GameServer& server, ClientId client, const GameServerCodec::ClientPacket& packet) {
        server.Send(client, packet.sectionId, packet.methodId, packet.body, packet.body.size() >= compressFrom);
    };
}

GameServer::GameServer(Handler handler, Presence presence, const SNWire::Table& table)
    : _handler(std::move(handler)), _presence(std::move(presence)), _table(table) {}

GameServer::~GameServer() {
    Stop();
}

int GameServer::Start(const IPEndPoint& at) {
    Stop();
    sockaddr_storage address{};
    socklen_t length = at.ToSockAddr(address);
    _listener = socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (_listener >= 0) setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (_listener < 0 || bind(_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(_listener, 64) != 0) {
        // Read before Stop, whose close calls may change errno.
        const std::string why = std::system_category().message(errno);
        Stop();
        throw Tessel::Error("the game server cannot listen on " + at.ToString() + ": " + why);
    }
    // With port 0 the system has chosen one by now; this reads it back for the return value.
    getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
    _wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    _stop = false;
    _thread = std::thread(&GameServer::Run, this);
    return IPEndPoint::FromSockAddr(reinterpret_cast<sockaddr*>(&address)).port;
}

// _stop is set before the write, so the woken poll finds it true. The join comes before _lock is
// taken, because Run may need that lock to finish. Must not be called from the handler or the
// presence callback, which run on the joined thread.
void GameServer::Stop() {
    _stop = true;
    if (_wakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = write(_wakeFd, &one, sizeof one);
    }
    if (_thread.joinable()) _thread.join();
    std::lock_guard guard(_lock);
    for (auto& [id, client] : _clients) close(client->fd);
    _clients.clear();
    if (_listener >= 0) close(_listener);
    if (_wakeFd >= 0) close(_wakeFd);
    _listener = _wakeFd = -1;
}

void GameServer::Run() {
    std::vector<pollfd> fds;
    std::vector<ClientId> ids;
    std::uint8_t chunk[16384];
    while (!_stop) {
        fds.assign({{_listener, POLLIN, 0}, {_wakeFd, POLLIN, 0}});
        // Two fillers stand for the listener and the wake descriptor, so ids[i] belongs to fds[i]
        // from index 2 on.
        ids.assign(2, 0);
        {
            std::lock_guard guard(_lock);
            for (auto& [id, client] : _clients) {
                fds.push_back({client->fd, POLLIN, 0});
                ids.push_back(id);
            }
        }
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
        if (_stop) return;
        if (fds[0].revents & POLLIN) {
            const int fd = accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                ClientId id = 0;
                {
                    std::lock_guard guard(_lock);
                    id = _nextId++;
                    _clients.emplace(id, std::make_shared<Client>(fd, _table));
                }
                if (_presence) _presence(*this, id, true);
            }
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            std::shared_ptr<Client> client;
            {
                std::lock_guard guard(_lock);
                auto found = _clients.find(ids[i]);
                if (found == _clients.end()) continue;
                client = found->second;
            }
            // MSG_DONTWAIT keeps a false wake-up from blocking the one thread that serves all
            // clients. A result of 0 means the peer closed or Disconnect shut the socket down.
            const ssize_t n = recv(client->fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                Drop(ids[i]);
                continue;
            }
            if (n < 0) continue;
            try {
                // Feed throws on a protocol breach, and whole packets ahead of the bad one in the
                // same chunk are then lost with the client.
                client->codec.Feed(Tessel::ByteSpan(chunk, static_cast<std::size_t>(n)));
            } catch (const std::exception& e) {
                NetLog::Warning("[GameServer] client {0} dropped: {1}", {ids[i], e.what()});
                Drop(ids[i]);
                continue;
            }
            // NOLINTNEXTLINE(bugprone-unchecked-optional-access): the loop condition checks it
            while (auto packet = client->codec.Next()) _handler(*this, ids[i], *packet);
        }
    }
}

bool GameServer::Send(ClientId client, std::uint8_t sectionId, std::uint8_t methodId, Tessel::ByteSpan body,
                      bool compress) {
    const Tessel::Bytes frame = GameServerCodec(_table).EncodeFrame(sectionId, methodId, body, compress);
    return SendRaw(client, frame);
}

// send may take only part, so the loop goes on from `at`. Holding _lock throughout keeps frames
// from different threads from mixing and the descriptor from being closed meanwhile. False can
// follow a partial write.
bool GameServer::SendRaw(ClientId client, Tessel::ByteSpan bytes) {
    std::lock_guard guard(_lock);
    auto found = _clients.find(client);
    if (found == _clients.end()) return false;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = send(found->second->fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

// Closing here instead would free a descriptor number that Run may still be polling.
void GameServer::Disconnect(ClientId client) {
    std::lock_guard guard(_lock);
    auto found = _clients.find(client);
    if (found == _clients.end()) return;
    shutdown(found->second->fd, SHUT_RDWR);  // the server's thread sees the end and drops it
}

void GameServer::Drop(ClientId id) {
    {
        std::lock_guard guard(_lock);
        auto found = _clients.find(id);
        if (found == _clients.end()) return;
        close(found->second->fd);
        _clients.erase(found);
    }
    if (_presence) _presence(*this, id, false);
}

std::vector<GameServer::ClientId> GameServer::clients() const {
    std::lock_guard guard(_lock);
    std::vector<ClientId> out;
    out.reserve(_clients.size());
    for (const auto& [id, client] : _clients) out.push_back(id);
    return out;
}

}  // namespace Vesk::VeskEngine::Base
