#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine/foundation/Bytes.h"
#include "net/SNPacketData.h"
#include "net/SNTcpProtocol.h"

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::Base {

/// What every client of the networking layer offers; the base does nothing.
class SNBaseClient : public std::enable_shared_from_this<SNBaseClient> {
public:
    virtual ~SNBaseClient() = default;
    virtual void Connect(const std::string& host, int port);
    virtual void Send(Tessel::ByteSpan body, std::uint8_t sectionId, std::uint8_t methodId);
    /// The next message's body with its ids, or none with both ids 0.
    virtual std::optional<Tessel::Bytes> Receive(std::uint8_t& sectionId, std::uint8_t& methodId);
    virtual void Close();
    virtual void RetryConnect();
};

/// The game-server client that scripts drive: connect, send (body, section, method), and poll for
/// messages and for state changes. The connection's notifications arrive on worker threads and are
/// folded into one state word that CheckRecentState hands out once. A new connection always opens
/// with the bytes 01 02; messages sent while no connection is up are dropped. Sequence numbers go
/// on across reconnections. Main thread, except for the notifications.
class SNTCPClient : public SNBaseClient {
public:
    static constexpr int NOCHANGE_STATE = -1;
    static constexpr int CHANGE_CONNECT_STATE = 0;
    static constexpr int CHANGE_CLOSE_STATE = 1;
    static constexpr int GAME_CONNECT = 1;
    static constexpr int GAME_UNCONNECT = 0;

    SNTCPClient();
    /// Ends the connection's threads and closes its socket, without notifications.
    ~SNTCPClient() override;

    void SetNoDelay(bool noDelay);
    void Connect(const std::string& host, int port) override;
    void Send(Tessel::ByteSpan body, std::uint8_t sectionId, std::uint8_t methodId) override;
    std::optional<Tessel::Bytes> Receive(std::uint8_t& sectionId, std::uint8_t& methodId) override;
    /// -1 when nothing changed since the last call, 0 when the connection came up, 1 when it closed,
    /// failed or was never made. Logs the network thread's errors and closes after any first.
    int CheckRecentState();
    void Close() override;
    void RetryConnect() override;
    /// Queues a frame the caller has built itself; the queue takes the caller's use of it. One
    /// still being written (no EndPacket or EndWriting yet) is refused with an error line.
    void SendDirectData(const SNBufferPtr& buffer);
    /// Empties the buffer pool.
    void ClearSNBuff();

    SNTcpProtocol& protocol() { return *_proto; }
    const std::string& ipAddr() const { return _ipAddr; }
    int port() const { return _port; }

private:
    void OnBeginConnectCB();
    void OnConnectedCB();
    void OnClosedCB();
    void SetState(int state);

    SNPacketData _snPacketData;
    std::string _ipAddr;
    int _port = 0;
    std::mutex _stateLock;
    int _lastedState = NOCHANGE_STATE;
    std::atomic<int> _gameConnectState{GAME_UNCONNECT};
    std::unique_ptr<SNTcpProtocol> _proto;  // last, so that its threads end before the rest goes
};

void DescribeSNBaseClient(Tessel::TypeRegistry& types);
void DescribeSNTCPClient(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Base
