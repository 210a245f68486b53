#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/IPAddress.h"
#include "net/SNBuffer.h"
#include "net/SNQueue.h"
#include "net/SNReassembler.h"

namespace Vesk::VeskEngine::Base {

/// One TCP connection to the game server. It resolves the address, connects within 5 s, and then
/// runs a network thread that sends queued frames and cuts what arrives into packets. Frames,
/// packets and the network thread's error texts cross threads through locked queues; the owner
/// polls them from the main thread.
///
/// Notifications run on the caller's thread, the connect thread or the main thread, and never while
/// a queue lock is held; the owner guards what they touch, and must not call into this object
/// while holding a lock that a notification takes. An attempt that a new Connect or a Close has
/// superseded never touches the state again. Close returns promptly whatever the peer does: sends
/// never block, and a broken pipe raises no signal.
class SNTcpProtocol {
public:
    enum class Stage : std::uint8_t { NotConnected = 0, Connecting = 1, Verifying = 2, Connected = 3 };
    using Notification = std::function<void()>;

    static constexpr int CONNECTING_TIMEOUT = 5000;  // ms
    static constexpr int BUFFER_MAX_LEN = 8192;      // the most taken from the socket at once

    SNTcpProtocol(Notification onBeginConnect, Notification onConnected, Notification onClosed);
    /// Ends every thread and closes the socket, without notifications.
    ~SNTcpProtocol();
    SNTcpProtocol(const SNTcpProtocol&) = delete;
    SNTcpProtocol& operator=(const SNTcpProtocol&) = delete;

    int instanceID() const { return _instanceID; }
    Stage stage() const { return _stage.load(); }
    bool isConnected() const { return stage() == Stage::Connected; }
    bool isTryingToConnect() const { return stage() == Stage::Connecting; }
    bool isSocketConnected() const;
    bool noDelay() const { return _noDelay.load(); }
    void set_noDelay(bool noDelay);
    /// The resolved endpoint as "address:port", or "0.0.0.0:0".
    std::string address() const;
    int port() const;

    /// Closes what is open (with its closed notification), empties both queues and starts a new
    /// attempt. A literal address starts connecting before this returns; a name is looked up first.
    void Connect(const std::string& host, int port);
    void Connect(const IPEndPoint& endpoint);
    /// The last endpoint again without a new lookup, or the last host and port.
    void RetryConnect();
    void Disconnect();
    void Close();
    /// Ends every thread and closes the socket without notifications; once it returns, no
    /// notification runs or is running. The owner calls it before it starts to go away.
    void Shutdown();

    /// Queues a whole frame (its unread content); the queue takes the caller's use of the buffer.
    /// A buffer still being written is refused with an error line and stays the caller's; the
    /// connection goes on.
    void SendPacket(SNBufferPtr frame);
    /// The next received packet, positioned after its length field; the caller recycles it.
    bool ReceivePacket(SNBufferPtr& packet);
    /// Logs the network thread's errors and closes after any. Main thread.
    void UpdateState();

    /// Frames queued and not yet wholly sent (for tests and pressure checks).
    std::size_t pendingSends() const;
    /// Packets received and not yet taken.
    std::size_t pendingPackets() const;
    /// Errors of the network thread that UpdateState has not logged yet.
    std::size_t pendingErrors() const;

private:
    struct Attempt;

    /// Gives the buffers of both queues back, each under its own lock.
    void RecycleQueues();
    void StartAttempt(std::optional<IPEndPoint> endpoint, bool lookUp);
    bool ConnectToTcpEndPoint(Attempt& attempt, const std::optional<IPEndPoint>& endpoint);
    void AttemptProc(std::shared_ptr<Attempt> attempt);
    void NetThreadProc(int fd);
    void NetThreadError(std::string text);
    void CloseCore(bool notify);
    void RetireAttempt();
    void JoinFinishedAttempts(bool all);
    void Wake() const;

    const int _instanceID;
    Notification _onBeginConnect, _onConnected, _onClosed;

    std::string _ipAddr;
    int _port = 0;
    std::optional<IPEndPoint> _endpoint;  // guarded by _attemptLock
    std::atomic<Stage> _stage{Stage::NotConnected};
    std::atomic<bool> _noDelay{false};

    // Held by an attempt while it changes shared state or notifies, and by Connect and Close; so
    // an attempt that was retired under it can do nothing more.
    mutable std::recursive_mutex _attemptLock;
    std::shared_ptr<Attempt> _current;
    std::vector<std::shared_ptr<Attempt>> _retired;
    std::uint32_t _attemptCount = 0;

    mutable std::mutex _socketLock;
    int _socket = -1;
    std::thread _netThread;
    int _wakeFd = -1;  // wakes the network thread for a new frame or its end
    std::atomic<bool> _stopNet{false};

    mutable std::mutex _inLock, _outLock, _errorLock;
    SNQueue<SNBufferPtr> _in, _out;
    SNQueue<std::string> _errors;
    SNReassembler _reassembler;  // network thread only
};

}  // namespace Vesk::VeskEngine::Base
