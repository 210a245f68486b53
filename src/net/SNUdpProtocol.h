#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "net/IPAddress.h"
#include "net/SNBuffer.h"
#include "net/SNQueue.h"

namespace Vesk::VeskEngine::Base {

/// A UDP socket for peers on the local network. It joins the multicast group of the setting
/// `multicastGroup` on every local address (or, with multicasting off, may broadcast), queues
/// received datagrams of 3 bytes or more (read from after their 2-byte length field) and sends
/// queued datagrams one after another on a thread of its own. Start, Stop, Send, Broadcast and
/// ReceivePacket belong to the owner's thread.
class SNUdpProtocol {
public:
    static constexpr int BUFFER_MAX_LEN = 8192;

    /// Whether Start joins the group (true) or enables broadcast (false).
    static inline std::atomic<bool> useMulticasting{true};
    /// The local address to bind; none binds to any.
    static void set_defaultBindAddress(std::optional<IPAddress> address);
    static std::optional<IPAddress> defaultBindAddress();
    /// The group of the setting `multicastGroup`.
    static IPAddress multicastIP();

    SNUdpProtocol() = default;
    ~SNUdpProtocol() { Stop(); }
    SNUdpProtocol(const SNUdpProtocol&) = delete;
    SNUdpProtocol& operator=(const SNUdpProtocol&) = delete;

    bool isActive() const { return _port.load() != -1; }
    int listeningPort() const { return std::max(_port.load(), 0); }

    /// Start(0): an endpoint that only sends.
    bool Start() { return Start(0); }
    /// Stops first, then binds to `port` and keeps a receive pending until Stop; false with an
    /// error line when the socket cannot be bound.
    bool Start(int port);
    /// Closes the socket and recycles whatever was queued either way.
    void Stop();

    /// The next received datagram; the caller recycles the buffer. On a send-only endpoint it stops
    /// the endpoint and raises Tessel::Error.
    bool ReceivePacket(SNBufferPtr& buffer, std::optional<IPEndPoint>& source);
    /// Queues the buffer's content for `target`, taking a use of its own; 255.255.255.255 goes
    /// through Broadcast.
    void Send(const SNBufferPtr& buffer, const IPEndPoint& target);
    void SendEmptyPacket(const IPEndPoint& target);
    /// Sends at once to the group (or the broadcast address) on `port`; the buffer is not taken.
    void Broadcast(const SNBufferPtr& buffer, int port);

private:
    void WorkerProc(int fd, bool receive);
    void SendQueued(int fd);
    static void Error(const std::string& text);

    std::atomic<int> _port{-1};
    int _socket = -1;  // owner's thread; the worker has its own copy
    bool _multicast = true;
    int _wakeFd = -1;
    std::atomic<bool> _stop{false};
    std::thread _worker;
    std::mutex _inLock, _outLock;
    SNQueue<Datagram> _in, _out;
};

}  // namespace Vesk::VeskEngine::Base
