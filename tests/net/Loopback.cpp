/*
 * Provides the plumbing for the network tests: raw loopback sockets, time-limited waiting, counts
 * of descriptors and threads, and a recorder of log lines. The socket helpers hand out plain
 * descriptors that the caller must close. Reads and waits work against a fixed deadline, so a peer
 * that trickles data cannot stretch them. The counts come from /proc/self and are meant to be
 * compared before and after an action.
 */
#include "Loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "engine/scene/Console.h"

namespace NetTest {

namespace {

// Port 0 makes bind choose a free port.
sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

}  // namespace

LoopbackListener::LoopbackListener(int backlog) {
    _fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(0);
    if (bind(_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(_fd, backlog) != 0)
        throw std::runtime_error("cannot listen on loopback");
    // The chosen port is known only after bind, so it is read back from the socket.
    socklen_t length = sizeof a;
    getsockname(_fd, reinterpret_cast<sockaddr*>(&a), &length);
    _port = ntohs(a.sin_port);
}

LoopbackListener::~LoopbackListener() {
    close(_fd);
}

int LoopbackListener::Accept(int timeoutMs) {
    pollfd p{_fd, POLLIN, 0};
    // A timeout gives 0 and a failure gives -1; both end as -1 here.
    if (poll(&p, 1, timeoutMs) != 1) return -1;
    return accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC);
}

int LoopbackListener::ConnectRaw() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(_port);
    // The socket does not block, so connect returns at once and the poll gives the handshake up to
    // a second. The descriptor is returned even if the handshake is still pending, and the caller
    // closes it.
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    pollfd p{fd, POLLOUT, 0};
    poll(&p, 1, 1000);
    return fd;
}

Tessel::Bytes ReadExactly(int fd, std::size_t n, int timeoutMs) {
    Tessel::Bytes out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < n) {
        // The time left is worked out anew on every pass, so the limit covers the whole read and
        // not each chunk.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) != 1) break;
        std::uint8_t chunk[65536];
        // Asking for no more than is still missing leaves the bytes of a following frame in the
        // socket for the next call.
        const ssize_t got = recv(fd, chunk, std::min(sizeof chunk, n - out.size()), 0);
        if (got <= 0) break;
        out.insert(out.end(), chunk, chunk + got);
    }
    return out;
}

void WriteAll(int fd, Tessel::ByteSpan bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and end the
        // test process. send may also take only part of the data, hence the loop.
        const ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) throw std::runtime_error("the test peer could not write");
        at += static_cast<std::size_t>(n);
    }
}

void CloseWithReset(int fd) {
    // Lingering switched on with a time of 0 makes close drop unsent data and reset the
    // connection.
    linger l{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    close(fd);
}

int UnusedPort() {
    LoopbackListener l;
    return l.port();  // closed again when it goes: nothing listens there afterwards
}

std::optional<std::string> EnterPrivateNetwork() {
    // unshare moves only the calling thread, and threads started later inherit its namespace; one
    // started earlier would stay on the real network.
    if (unshare(CLONE_NEWNET) != 0)
        return std::string("cannot make a network namespace (") + std::strerror(errno) + "); needs CAP_SYS_ADMIN";
    // Links in a new namespace start out down, loopback included. The commands are chained, so the
    // first failure makes the whole setup fail.
    const char* setup =
        "ip link set lo up && ip link add vesk0 type veth peer name vesk1 && "
        "ip addr add 10.77.0.1/24 dev vesk0 && ip addr add 10.77.0.2/24 dev vesk1 && "
        "ip link set vesk0 up && ip link set vesk1 up && "
        "ip route add 224.0.0.0/4 dev vesk0 && ip route add default dev vesk0";
    if (std::system(setup) != 0) return std::string("the ip tool could not set up virtual links in the namespace");
    return std::nullopt;
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the clock, so it runs at least once, and it is not called
    // again after it has held. Callers rely on this when their condition consumes data.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Finds the socket whose own address equals the remote address of peer. Both ends must live in
// this process, as they do when a test accepts its own client.
int LocalEndOf(int peer) {
    sockaddr_in remote{};
    socklen_t length = sizeof remote;
    if (getpeername(peer, reinterpret_cast<sockaddr*>(&remote), &length) != 0) return -1;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(e.path().filename().c_str());
        sockaddr_in local{};
        // getsockname overwrites the length, so it is set again for every descriptor. The call
        // fails for files and pipes, which skips them.
        length = sizeof local;
        if (fd == peer || getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) continue;
        if (local.sin_family == AF_INET && local.sin_port == remote.sin_port &&
            local.sin_addr.s_addr == remote.sin_addr.s_addr)
            return fd;
    }
    return -1;
}

int OpenDescriptors() {
    int n = 0;
    // The listing holds a descriptor of its own while it runs. It is counted every time, so
    // differences between two calls stay right.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

int Threads() {
    // A thread stays listed for a moment after a join has returned: the join wakes once the thread
    // has let go of its memory, and the kernel unlists it a little later. By then its flags say
    // that it is exiting (the seventh field after its name), so it counts no more.
    constexpr unsigned long exiting = 0x4;
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream stat(e.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;  // gone already
        // A thread name may itself contain spaces or brackets, so fields are counted from the last
        // closing bracket.
        const auto name = line.rfind(')');
        if (name == std::string::npos) continue;
        std::istringstream fields(line.substr(name + 1));
        std::string field;
        for (int i = 0; i < 7 && fields >> field; ++i) {
        }
        if (fields && (std::stoul(field) & exiting) == 0) ++n;
    }
    return n;
}

ConsoleLines::ConsoleLines() {
    using Vesk::Plugins::Base::LogLevel;
    using Vesk::VeskEngine::Base::VLogger;
    // The callback holds this, so the destructor must unregister it before the strings go away.
    _listener = VLogger::LogMsgCallback::FromLambda([this](const std::string& message, LogLevel level) {
        std::lock_guard guard(_lock);
        _all += message + "\n";
        if (level == LogLevel::WARNING) _warnings += message + "\n";
    });
    Tessel::Console::Instance().SetEcho(false);
    VLogger::RegisterLogMsgCallBack(_listener);
}

ConsoleLines::~ConsoleLines() {
    Vesk::VeskEngine::Base::VLogger::UnRegisterLogMsgCallBack(_listener);
}

std::string ConsoleLines::Text() const {
    std::lock_guard guard(_lock);
    return _all;
}

int ConsoleLines::Count(const std::string& part) const {
    std::lock_guard guard(_lock);
    int n = 0;
    // Counts occurrences rather than lines: two in one message count as two.
    for (auto at = _all.find(part); at != std::string::npos; at = _all.find(part, at + part.size())) ++n;
    return n;
}

bool ConsoleLines::HasWarning(const std::string& part) const {
    std::lock_guard guard(_lock);
    return _warnings.find(part) != std::string::npos;
}

}  // namespace NetTest
