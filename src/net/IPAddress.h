#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sockaddr;
struct sockaddr_storage;

namespace Vesk::VeskEngine::Base {

/// An IPv4 or IPv6 address, compared by value.
class IPAddress {
public:
    enum class Family : std::uint8_t { V4, V6 };

    IPAddress() = default;
    static IPAddress V4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);
    static IPAddress Loopback() { return V4(127, 0, 0, 1); }
    static IPAddress Any() { return V4(0, 0, 0, 0); }
    static IPAddress Broadcast() { return V4(255, 255, 255, 255); }
    /// A literal address (dotted IPv4 or IPv6 text), or none.
    static std::optional<IPAddress> Parse(std::string_view text);

    Family family() const { return _family; }
    bool isV4() const { return _family == Family::V4; }
    bool IsLoopback() const;
    /// Network byte order; the first 4 bytes for IPv4.
    const std::array<std::uint8_t, 16>& bytes() const { return _bytes; }
    std::string ToString() const;

    bool operator==(const IPAddress&) const = default;

private:
    Family _family = Family::V4;
    std::array<std::uint8_t, 16> _bytes{};
};

/// An address and a port.
struct IPEndPoint {
    IPAddress address;
    int port = 0;

    /// "address:port".
    std::string ToString() const;
    /// Fills a socket address; returns its length.
    unsigned ToSockAddr(sockaddr_storage& out) const;
    static IPEndPoint FromSockAddr(const sockaddr* address);

    bool operator==(const IPEndPoint&) const = default;
};

}  // namespace Vesk::VeskEngine::Base
