#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "base/VLogger.h"
#include "engine/foundation/Bytes.h"

namespace NetTest {

/// A listening TCP socket on 127.0.0.1 with a port of the system's choosing.
class LoopbackListener {
public:
    explicit LoopbackListener(int backlog = 16);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int port() const { return _port; }
    /// The next connection, or -1 after the time limit.
    int Accept(int timeoutMs = 5000);
    /// Opens a raw connection to the listener that nobody accepts (fills a backlog of 0).
    int ConnectRaw();

private:
    int _fd = -1;
    int _port = 0;
};

/// Exactly n bytes from a socket; fewer when the peer closes or the time limit passes.
Tessel::Bytes ReadExactly(int fd, std::size_t n, int timeoutMs = 5000);
void WriteAll(int fd, Tessel::ByteSpan bytes);
/// Closes with a reset instead of an orderly end.
void CloseWithReset(int fd);
/// A port on loopback where nothing listens.
int UnusedPort();

/// Moves this process into a network namespace of its own with two virtual links that end in it:
/// 10.77.0.1 and 10.77.0.2, multicast and the default route on the first. Nothing sent there
/// leaves the machine. Call before any thread starts. The reason it could not, or none.
std::optional<std::string> EnterPrivateNetwork();

/// Polls a condition every millisecond until it holds or the time limit passes.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000);

/// This process's own end of the connection whose other end is `peer`, or -1.
int LocalEndOf(int peer);

/// Descriptors and threads of this process, for leak checks; a thread that is exiting, joined or
/// not, is not counted.
int OpenDescriptors();
int Threads();

/// Every logged line, in order, duplicates too; safe for lines from any thread.
class ConsoleLines {
public:
    ConsoleLines();
    ~ConsoleLines();
    ConsoleLines(const ConsoleLines&) = delete;
    ConsoleLines& operator=(const ConsoleLines&) = delete;
    std::string Text() const;
    int Count(const std::string& part) const;
    bool Has(const std::string& part) const { return Count(part) > 0; }
    /// Whether a line holding `part` was logged at warning level.
    bool HasWarning(const std::string& part) const;

private:
    mutable std::mutex _lock;
    Vesk::VeskEngine::Base::VLogger::LogMsgCallback _listener;
    std::string _all;
    std::string _warnings;
};

}  // namespace NetTest
