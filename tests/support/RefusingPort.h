#pragma once

namespace VeskTest {

/// A loopback TCP port that refuses every connection for as long as this lives: a socket is bound
/// to it and never listens, so no other program can take the port in the meantime, and a connection
/// to it is answered with a reset ("Connection refused"), as from a port where nothing runs.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return _port; }

private:
    int _fd = -1;
    int _port = 0;
};

}  // namespace VeskTest
