/*
 * Sends and receives datagrams through one socket that the owner's thread opens and a worker
 * thread polls. Send puts a datagram on the outgoing queue and writes to an eventfd; the worker
 * wakes, empties that queue, and puts what arrives on the incoming queue for ReceivePacket. Each
 * queue has its own lock. Broadcast bypasses the queue and sends on the caller's thread. Stop ends
 * the worker before it closes the descriptors, and Start begins with Stop, so an endpoint can be
 * started again.
 */
#include "net/SNUdpProtocol.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/foundation/Settings.h"
#include "net/NetLog.h"
#include "net/SNTools.h"

namespace Vesk::VeskEngine::Base {

namespace {

// Guards bindAddress, which all endpoints share; Start reads it when it binds, so a change has no
// effect on a socket already bound.
std::mutex bindLock;
std::optional<IPAddress> bindAddress;

std::string ErrorText(int error) {
    return std::system_category().message(error);
}

bool SendTo(int fd, const SNBuffer& buffer, const IPEndPoint& target, std::string& error) {
    sockaddr_storage address{};
    const socklen_t length = target.ToSockAddr(address);
    const Tessel::ByteSpan unread = buffer.unread();
    const ssize_t n =
        sendto(fd, unread.data(), unread.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address), length);
    // A datagram without content sends 0 bytes and still counts as sent, so only a negative result
    // is a failure.
    if (n >= 0) return true;
    error = ErrorText(errno);
    return false;
}

}  // namespace

void SNUdpProtocol::set_defaultBindAddress(std::optional<IPAddress> address) {
    std::lock_guard guard(bindLock);
    bindAddress = address;
}

std::optional<IPAddress> SNUdpProtocol::defaultBindAddress() {
    std::lock_guard guard(bindLock);
    return bindAddress;
}

IPAddress SNUdpProtocol::multicastIP() {
    // The setting is read once. If it is not an IPv4 address the exception leaves the static
    // unset, and the next call reads the setting again.
    static const IPAddress group = [] {
        auto parsed = IPAddress::Parse(Tessel::Settings::Instance().GetString("multicastGroup"));
        if (!parsed || !parsed->isV4()) throw Tessel::Error("multicastGroup is not an IPv4 address");
        return *parsed;
    }();
    return group;
}

void SNUdpProtocol::Error(const std::string& text) {
    NetLog::Error("[SN] Error ex:{0}", {text});
}

bool SNUdpProtocol::Start(int port) {
    Stop();
    _port = port;
    _socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    _wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Holds the first error. Each later stage runs only while it is empty, so every recorded
    // failure ends in the same log line and Stop.
    std::string failure;
    if (_socket < 0 || _wakeFd < 0) failure = ErrorText(errno);
    if (failure.empty()) {
        const int on = 1;
        setsockopt(_socket, IPPROTO_IP, IP_MULTICAST_LOOP, &on, sizeof on);
        // Copied so that Broadcast keeps to the mode this socket was set up for, even if
        // useMulticasting changes later.
        _multicast = useMulticasting.load();
        if (_multicast) {
            ip_mreq join{};
            std::memcpy(&join.imr_multiaddr, multicastIP().bytes().data(), 4);
            for (const IPAddress& local : SNTools::localAddresses()) {
                std::memcpy(&join.imr_interface, local.bytes().data(), 4);
                setsockopt(_socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join);  // a failure is ignored
            }
        } else {
            setsockopt(_socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        }
        // With port 0 the socket is left unbound and the worker is told not to wait for incoming
        // data.
        if (port != 0) {
            IPEndPoint local{defaultBindAddress().value_or(IPAddress::Any()), port};
            sockaddr_storage address{};
            const socklen_t length = local.ToSockAddr(address);
            if (bind(_socket, reinterpret_cast<sockaddr*>(&address), length) != 0) failure = ErrorText(errno);
        }
    }
    if (failure.empty()) {
        try {
            // The Stop at the top set this flag, so it must be cleared before the thread starts or
            // the worker would leave at once.
            _stop = false;
            _worker = std::thread(&SNUdpProtocol::WorkerProc, this, _socket, port != 0);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    if (failure.empty()) return true;
    NetLog::Error("[SN] Udp.Start: {0}", {failure});
    Stop();
    return false;
}

void SNUdpProtocol::Stop() {
    _port = -1;
    // The flag is set before the wake-up, so the worker finds it when poll returns. Each step
    // checks what exists, so Stop also works on an endpoint that never started or started only in
    // part.
    _stop = true;
    if (_wakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = write(_wakeFd, &one, sizeof one);
    }
    // The join comes before the closes because the worker still polls both descriptors, and before
    // the queues are emptied so that it can add nothing afterwards.
    if (_worker.joinable()) _worker.join();
    if (_socket >= 0) close(_socket);
    if (_wakeFd >= 0) close(_wakeFd);
    _socket = -1;
    _wakeFd = -1;
    {
        std::lock_guard guard(_inLock);
        SNBuffer::Recycle(_in);
    }
    {
        std::lock_guard guard(_outLock);
        SNBuffer::Recycle(_out);
    }
}

void SNUdpProtocol::WorkerProc(int fd, bool receive) {
    std::array<std::uint8_t, BUFFER_MAX_LEN> temp;
    while (!_stop) {
        // No timeout is set, so only the socket or the eventfd ends the wait. poll reports POLLERR
        // even when no events are asked for, so a send-only endpoint still notices socket errors.
        pollfd fds[2] = {{fd, static_cast<short>(receive ? POLLIN : 0), 0}, {_wakeFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) {
            Error(ErrorText(errno));
            return;
        }
        if (fds[1].revents & POLLIN) {
            // Reading sets the counter back to zero. Several Sends may collapse into one wake-up,
            // which is enough because SendQueued empties the whole queue.
            std::uint64_t count = 0;
            [[maybe_unused]] const auto n = read(_wakeFd, &count, sizeof count);
        }
        if (_stop) return;
        // On POLLERR the recvfrom call fetches and clears the pending error; left in place, it
        // would make poll return at once again and again.
        if (fds[0].revents & (POLLIN | POLLERR)) {
            sockaddr_storage from{};
            socklen_t length = sizeof from;
            const ssize_t n =
                recvfrom(fd, temp.data(), temp.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &length);
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                Error(ErrorText(errno));
            } else if (n >= 3) {
                SNBufferPtr buffer = SNBuffer::Create();
                buffer->BeginWriting(false);
                buffer->Write(Tessel::ByteSpan(temp.data(), static_cast<std::size_t>(n)));
                // Skips the length field: a datagram of 5 bytes leaves 3 to read. Those under 3
                // bytes have nothing after the field and are dropped.
                buffer->BeginReading(2);
                std::lock_guard guard(_inLock);
                _in.Enqueue({std::move(buffer), IPEndPoint::FromSockAddr(reinterpret_cast<sockaddr*>(&from))});
            }
        }
        SendQueued(fd);
    }
}

void SNUdpProtocol::SendQueued(int fd) {
    // One datagram in flight at a time, the head of the queue; an empty one does not stop the rest.
    while (true) {
        Datagram head;
        {
            std::lock_guard guard(_outLock);
            if (_out.empty()) return;
            // The head stays queued while it is sent without the lock, so Send can go on adding.
            // Only this thread removes entries while it runs, so the dequeue below gets the same
            // datagram.
            head = _out.Front();
        }
        std::string error;
        // A failed datagram is logged and then dropped like a sent one; there is no second try.
        if (!SendTo(fd, *head.buffer, head.ip, error)) NetLog::Error("[SN] OnSend: {0}", {error});
        std::lock_guard guard(_outLock);
        Datagram done;
        _out.TryDequeue(done);
        done.buffer->Recycle();
    }
}

bool SNUdpProtocol::ReceivePacket(SNBufferPtr& buffer, std::optional<IPEndPoint>& source) {
    // Stop sets the port to -1, so after this exception a further call finds the queue empty and
    // returns false.
    if (_port.load() == 0) {
        Stop();
        throw Tessel::Error("this endpoint only sends: give Start a port above 0 before receiving data");
    }
    std::lock_guard guard(_inLock);
    Datagram d;
    if (_in.TryDequeue(d)) {
        buffer = std::move(d.buffer);
        source = d.ip;
        return true;
    }
    buffer.reset();
    source.reset();
    return false;
}

void SNUdpProtocol::Send(const SNBufferPtr& buffer, const IPEndPoint& target) {
    if (!buffer) return;
    if (target.address == IPAddress::Broadcast()) {
        Broadcast(buffer, target.port);
        return;
    }
    if (_socket < 0) {
        NetLog::Error("The socket is null. Did you forget to call UdpProtocol.Start()?");
        return;
    }
    // The worker recycles the buffer after sending, so the queue needs a use of its own; the
    // caller's use remains the caller's to give back.
    buffer->MarkAsUsed();
    buffer->BeginReading();
    {
        std::lock_guard guard(_outLock);
        _out.Enqueue({buffer, target});
    }
    // Written after the datagram is queued, so the woken worker is sure to find it.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = write(_wakeFd, &one, sizeof one);
}

void SNUdpProtocol::SendEmptyPacket(const IPEndPoint& target) {
    SNBufferPtr empty = SNBuffer::Create();
    Send(empty, target);
    // Gives back the use that came with Create; the queue's own use keeps the buffer alive until
    // the worker has sent it.
    empty->Recycle();
}

void SNUdpProtocol::Broadcast(const SNBufferPtr& buffer, int port) {
    if (!buffer) return;
    if (_socket < 0) {
        NetLog::Error("The socket is null. Did you forget to call UdpProtocol.Start()?");
        return;
    }
    // Tested here because the content goes out at once, as it stands.
    if (buffer->isWriting()) {
        Error("Broadcast: the buffer is still being written; end it before sending");
        return;
    }
    const IPEndPoint target{_multicast ? multicastIP() : IPAddress::Broadcast(), port};
    std::string error;
    if (!SendTo(_socket, *buffer, target, error)) Error(error);
}

}  // namespace Vesk::VeskEngine::Base
