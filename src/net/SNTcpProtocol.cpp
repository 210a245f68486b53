#include "net/SNTcpProtocol.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "net/NetLog.h"
#include "net/SNTools.h"

namespace Vesk::VeskEngine::Base {

namespace {

std::atomic<int> instanceIdx{0};

std::string ErrorText(int error) {
    return std::system_category().message(error);
}

void Signal(int eventFd) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = write(eventFd, &one, sizeof one);
}

void Drain(int eventFd) {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto n = read(eventFd, &count, sizeof count);
}

/// A host lookup's result, shared between an attempt and the lookup thread.
struct Lookup {
    std::mutex lock;
    std::optional<IPEndPoint> endpoint;
    int doneFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ~Lookup() {
        if (doneFd >= 0) close(doneFd);
    }
};

}  // namespace

/// One connect attempt: its lookup, its pending socket and the thread that waits for both.
struct SNTcpProtocol::Attempt {
    std::uint32_t id = 0;
    std::string host;
    int port = 0;
    bool lookUp = false;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    int fd = -1;  // the pending connect's socket, the attempt's own until it connects
    std::thread thread;

    ~Attempt() {
        if (fd >= 0) close(fd);
        if (wakeFd >= 0) close(wakeFd);
    }
};

SNTcpProtocol::SNTcpProtocol(Notification onBeginConnect, Notification onConnected, Notification onClosed)
    : _instanceID(++instanceIdx),
      _onBeginConnect(std::move(onBeginConnect)),
      _onConnected(std::move(onConnected)),
      _onClosed(std::move(onClosed)),
      _wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      _reassembler([this](SNBufferPtr packet) {
          std::lock_guard guard(_inLock);
          _in.Enqueue(std::move(packet));
      }) {
    if (_wakeFd < 0) throw std::system_error(errno, std::system_category(), "eventfd");
}

SNTcpProtocol::~SNTcpProtocol() {
    Shutdown();
    RecycleQueues();
    close(_wakeFd);
}

void SNTcpProtocol::RecycleQueues() {
    {
        std::lock_guard guard(_inLock);
        SNBuffer::Recycle(_in);
    }
    std::lock_guard guard(_outLock);
    SNBuffer::Recycle(_out);
}

void SNTcpProtocol::Shutdown() {
    std::vector<std::shared_ptr<Attempt>> attempts;
    {
        std::lock_guard guard(_attemptLock);
        CloseCore(false);
        attempts = std::move(_retired);
        _retired.clear();
    }
    for (auto& a : attempts)
        if (a->thread.joinable()) a->thread.join();
}

bool SNTcpProtocol::isSocketConnected() const {
    std::lock_guard guard(_socketLock);
    if (_socket < 0) return false;
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    return getpeername(_socket, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
}

void SNTcpProtocol::set_noDelay(bool noDelay) {
    if (_noDelay.exchange(noDelay) == noDelay) return;
    std::lock_guard guard(_socketLock);
    const int on = noDelay ? 1 : 0;
    if (_socket >= 0) setsockopt(_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

std::string SNTcpProtocol::address() const {
    std::lock_guard guard(_attemptLock);
    return _endpoint ? _endpoint->ToString() : "0.0.0.0:0";
}

int SNTcpProtocol::port() const {
    std::lock_guard guard(_attemptLock);
    return _endpoint ? _endpoint->port : 0;
}

void SNTcpProtocol::Connect(const std::string& host, int port) {
    std::lock_guard guard(_attemptLock);
    Disconnect();
    RecycleQueues();
    _ipAddr = host;
    _port = port;
    _endpoint.reset();
    if (_onBeginConnect) _onBeginConnect();
    if (auto literal = IPAddress::Parse(host))
        StartAttempt(IPEndPoint{*literal, port}, false);
    else
        StartAttempt(std::nullopt, true);
}

void SNTcpProtocol::Connect(const IPEndPoint& endpoint) {
    std::lock_guard guard(_attemptLock);
    Disconnect();
    RecycleQueues();
    if (_onBeginConnect) _onBeginConnect();
    StartAttempt(endpoint, false);
}

void SNTcpProtocol::RetryConnect() {
    std::optional<IPEndPoint> endpoint;
    {
        std::lock_guard guard(_attemptLock);
        endpoint = _endpoint;
    }
    if (endpoint)
        Connect(*endpoint);
    else
        Connect(std::string(_ipAddr), _port);
}

void SNTcpProtocol::StartAttempt(std::optional<IPEndPoint> endpoint, bool lookUp) {
    JoinFinishedAttempts(false);
    auto attempt = std::make_shared<Attempt>();
    attempt->id = ++_attemptCount;
    attempt->host = _ipAddr;
    attempt->port = _port;
    attempt->lookUp = lookUp;
    _current = attempt;
    if (!lookUp) {
        _endpoint = endpoint;
        if (!ConnectToTcpEndPoint(*attempt, endpoint)) {
            _current.reset();
            return;
        }
    }
    try {
        attempt->thread = std::thread(&SNTcpProtocol::AttemptProc, this, attempt);
    } catch (const std::exception& e) {
        _current.reset();
        _stage = Stage::NotConnected;
        NetLog::SNError("[SN]({0}) RespondWithError ex:{1}", {_instanceID, e.what()});
        if (_onClosed) _onClosed();
    }
}

bool SNTcpProtocol::ConnectToTcpEndPoint(Attempt& attempt, const std::optional<IPEndPoint>& endpoint) {
    if (!endpoint) {
        NetLog::SNError("[SN]({0}) RespondWithError ex:{1}", {_instanceID, "Unable to resolve the specified address"});
        if (_onClosed) _onClosed();
        return false;
    }
    _stage = Stage::Connecting;
    sockaddr_storage address{};
    const socklen_t length = endpoint->ToSockAddr(address);
    int error = 0;
    const int fd = socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
    } else {
        const int on = 1;
        if (_noDelay) setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 && errno != EINPROGRESS) error = errno;
    }
    if (error == 0) {
        attempt.fd = fd;
        return true;
    }
    if (fd >= 0) close(fd);
    _stage = Stage::NotConnected;
    NetLog::SNError("[SN]({0}) RespondWithError ex:{1}", {_instanceID, ErrorText(error)});
    if (_onClosed) _onClosed();
    return false;
}

void SNTcpProtocol::AttemptProc(std::shared_ptr<Attempt> attempt) {
    [&] {
        if (attempt->lookUp) {
            // The process's lookup thread does the lookup and holds only what it shares with this
            // thread, so that an attempt that is retired never waits for the name service.
            auto lookup = std::make_shared<Lookup>();
            SNTools::SimResolveEndPointAsync(
                attempt->host, attempt->port,
                [lookup](std::uint32_t, const std::string&, int, std::optional<IPEndPoint> found) {
                    {
                        std::lock_guard guard(lookup->lock);
                        lookup->endpoint = found;
                    }
                    Signal(lookup->doneFd);
                });
            pollfd fds[2] = {{lookup->doneFd, POLLIN, 0}, {attempt->wakeFd, POLLIN, 0}};
            while (poll(fds, 2, -1) < 0 && errno == EINTR) {
            }
            std::optional<IPEndPoint> endpoint;
            {
                std::lock_guard found(lookup->lock);
                endpoint = lookup->endpoint;
            }
            std::lock_guard guard(_attemptLock);
            if (attempt->cancelled) return;
            _endpoint = endpoint;
            if (!ConnectToTcpEndPoint(*attempt, endpoint)) return;
        }
        pollfd fds[2] = {{attempt->fd, POLLOUT, 0}, {attempt->wakeFd, POLLIN, 0}};
        int ready = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(CONNECTING_TIMEOUT);
        do {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            ready = poll(fds, 2, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        } while (ready < 0 && errno == EINTR);

        std::lock_guard guard(_attemptLock);
        if (attempt->cancelled) return;
        if (ready == 0) {
            if (close(attempt->fd) == 0) {
                NetLog::SNError("[SN]({0}) Connecting timeout, CancelConnect", {_instanceID});
            } else {
                NetLog::SNError("[SN]({0}) CancelConnect ex:{1}", {_instanceID, ErrorText(errno)});
            }
            attempt->fd = -1;
            _stage = Stage::NotConnected;
            if (_onClosed) _onClosed();
            // The abandoned connect then completes on a closed socket, which closes once more.
            NetLog::SNError("[SN]({0}) RespondWithError ex:{1}", {_instanceID, "the connect was cancelled"});
            CloseCore(true);
            return;
        }
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(attempt->fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        if (error != 0) {
            close(attempt->fd);
            attempt->fd = -1;
            NetLog::SNError("[SN]({0}) RespondWithError ex:{1}", {_instanceID, ErrorText(error)});
            CloseCore(true);
            return;
        }
        const int fd = attempt->fd;
        attempt->fd = -1;
        {
            // A no-delay change made while the connect was pending applies from here on.
            std::lock_guard socketGuard(_socketLock);
            _socket = fd;
            const int on = _noDelay ? 1 : 0;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        }
        _stopNet = false;
        Drain(_wakeFd);
        try {
            if (_netThread.joinable()) _netThread.join();
            _netThread = std::thread(&SNTcpProtocol::NetThreadProc, this, fd);
        } catch (const std::exception& e) {
            NetLog::SNError("[SN]({0}) RespondWithError ex:{1}", {_instanceID, e.what()});
            CloseCore(true);
            return;
        }
        _stage = Stage::Connected;
        if (_onConnected) _onConnected();
    }();
    attempt->done = true;
}

void SNTcpProtocol::NetThreadProc(int fd) {
    _reassembler.Reset();
    std::array<std::uint8_t, BUFFER_MAX_LEN> temp;
    SNBufferPtr sending;  // a frame the socket has taken only part of
    bool wantWrite = false;
    while (true) {
        pollfd fds[2] = {{fd, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0}, {_wakeFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) {
            NetThreadError(NetLog::FormatLine("[SN]({0}) ex:{1}", {_instanceID, ErrorText(errno)}));
            break;
        }
        if (fds[1].revents & POLLIN) Drain(_wakeFd);
        if (fds[0].revents & POLLNVAL) {
            NetThreadError(NetLog::FormatLine("[SN]({0}) socket not connected", {_instanceID}));
            break;
        }

        std::lock_guard guard(_socketLock);
        if (_stopNet || _socket != fd) break;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = recv(fd, temp.data(), temp.size(), MSG_DONTWAIT);
            if (n == 0) {
                NetThreadError(NetLog::FormatLine("[SN]({0}) Receive 0, Close", {_instanceID}));
                break;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                NetThreadError(NetLog::FormatLine("[SN]({0}) ex:{1}", {_instanceID, ErrorText(errno)}));
                break;
            }
            if (n > 0) _reassembler.Process(Tessel::ByteSpan(temp.data(), static_cast<std::size_t>(n)));
        }

        bool endAfterPass = false;
        while (true) {
            if (!sending) {
                std::lock_guard out(_outLock);
                if (!_out.TryDequeue(sending)) break;
            }
            // Only the bytes the buffer holds: a position past them cannot advance, and would send
            // the same bytes forever.
            const Tessel::ByteSpan unread = sending->unread();
            const int left = static_cast<int>(unread.size());
            if (left <= 0) {
                sending->Recycle();
                sending.reset();
                continue;
            }
            const ssize_t n = send(fd, unread.data(), unread.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sending->set_position(sending->position() + static_cast<int>(n));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;  // the peer is not reading
            if (n < 0 && errno == EINTR) continue;
            NetThreadError(n == 0 ? NetLog::FormatLine("[SN]({0}) Send 0/{1}, close socket", {_instanceID, left})
                                  : NetLog::FormatLine("[SN]({0}) ex:{1}", {_instanceID, ErrorText(errno)}));
            sending->Recycle();
            sending.reset();
            endAfterPass = true;
            break;
        }
        if (endAfterPass) break;
        wantWrite = sending != nullptr;
    }
    if (sending) sending->Recycle();
    _reassembler.Reset();
}

void SNTcpProtocol::NetThreadError(std::string text) {
    std::lock_guard guard(_errorLock);
    _errors.Enqueue(std::move(text));
}

void SNTcpProtocol::Disconnect() {
    try {
        Close();
    } catch (const std::exception& e) {
        NetLog::SNError("[SN]({0}) Disconnect ex:{1}", {_instanceID, e.what()});
    }
}

void SNTcpProtocol::Close() {
    CloseCore(true);
}

void SNTcpProtocol::CloseCore(bool notify) {
    std::lock_guard guard(_attemptLock);
    {
        std::lock_guard out(_outLock);
        SNBuffer::Recycle(_out);
    }
    _stage = Stage::NotConnected;
    RetireAttempt();
    int fd = -1;
    {
        std::lock_guard socketGuard(_socketLock);
        fd = _socket;
        _socket = -1;
        if (fd >= 0) shutdown(fd, SHUT_RDWR);
        _stopNet = true;
    }
    Wake();
    // The thread never blocks while it holds the socket, so it ends as soon as it is woken.
    try {
        if (_netThread.joinable()) _netThread.join();
    } catch (const std::exception& e) {  // a close from the network thread's own notification
        NetLog::SNError("[SN]({0}) mNetThread error ex:{1}", {_instanceID, e.what()});
        _netThread.detach();
    }
    // The socket is closed only once its thread has ended, so its number cannot be reused under it.
    if (fd >= 0 && close(fd) != 0) NetLog::SNError("[SN]({0}) Close ex:{1}", {_instanceID, ErrorText(errno)});
    {
        std::lock_guard errors(_errorLock);
        std::string dropped;
        while (_errors.TryDequeue(dropped)) {
        }
    }
    JoinFinishedAttempts(false);
    if (notify && _onClosed) _onClosed();
}

void SNTcpProtocol::RetireAttempt() {
    if (!_current) return;
    _current->cancelled = true;
    Signal(_current->wakeFd);
    _retired.push_back(std::move(_current));
    _current.reset();
}

void SNTcpProtocol::JoinFinishedAttempts(bool all) {
    std::erase_if(_retired, [all](std::shared_ptr<Attempt>& a) {
        if (!all && !a->done) return false;
        if (a->thread.get_id() == std::this_thread::get_id()) return false;
        if (a->thread.joinable()) a->thread.join();
        return true;
    });
}

void SNTcpProtocol::Wake() const {
    Signal(_wakeFd);
}

void SNTcpProtocol::SendPacket(SNBufferPtr frame) {
    if (!frame) return;
    if (frame->isWriting()) {
        NetLog::Error("[SN]({0}) SendPacket: the buffer is still being written; end it before sending", {_instanceID});
        return;
    }
    {
        std::lock_guard guard(_outLock);
        _out.Enqueue(std::move(frame));
    }
    Wake();
}

bool SNTcpProtocol::ReceivePacket(SNBufferPtr& packet) {
    std::lock_guard guard(_inLock);
    return _in.TryDequeue(packet);
}

void SNTcpProtocol::UpdateState() {
    std::vector<std::string> texts;
    {
        std::lock_guard guard(_errorLock);
        std::string text;
        while (_errors.TryDequeue(text)) texts.push_back(std::move(text));
    }
    for (const std::string& text : texts) NetLog::SNError(text);
    if (!texts.empty()) Close();
}

std::size_t SNTcpProtocol::pendingSends() const {
    std::lock_guard guard(_outLock);
    return _out.size();
}

std::size_t SNTcpProtocol::pendingPackets() const {
    std::lock_guard guard(_inLock);
    return _in.size();
}

std::size_t SNTcpProtocol::pendingErrors() const {
    std::lock_guard guard(_errorLock);
    return _errors.size();
}

}  // namespace Vesk::VeskEngine::Base
