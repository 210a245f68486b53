/*
 * Claims a loopback port in the constructor and holds it through the open socket until the
 * destructor.
 */
#include "support/RefusingPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace VeskTest {

RefusingPort::RefusingPort() {
    _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed, so the port is 0 and the kernel picks a free one, which getsockname then reports.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (_fd < 0 || ::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // No destructor runs after a throwing constructor.
        if (_fd >= 0) ::close(_fd);
        throw std::runtime_error("cannot bind a loopback port");
    }
    _port = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() {
    ::close(_fd);
}

}  // namespace VeskTest
