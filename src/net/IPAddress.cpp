/*
 * Converts IP addresses and endpoints between text, bytes and socket structures. An address is a
 * family plus sixteen bytes in network order, of which IPv4 uses the first four; V4 leaves the
 * rest zero, so the member-wise comparison works. Endpoints add a port in host order, swapped on
 * the way into and out of a socket address.
 */
#include "net/IPAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace Vesk::VeskEngine::Base {

IPAddress IPAddress::V4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    IPAddress ip;
    ip._bytes[0] = a;
    ip._bytes[1] = b;
    ip._bytes[2] = c;
    ip._bytes[3] = d;
    return ip;
}

std::optional<IPAddress> IPAddress::Parse(std::string_view text) {
    // inet_pton needs a terminated string, which a string_view does not promise.
    const std::string s(text);
    IPAddress ip;
    if (inet_pton(AF_INET, s.c_str(), ip._bytes.data()) == 1) return ip;
    ip._family = Family::V6;
    if (inet_pton(AF_INET6, s.c_str(), ip._bytes.data()) == 1) return ip;
    return std::nullopt;
}

bool IPAddress::IsLoopback() const {
    if (isV4()) return _bytes[0] == 127;
    static constexpr std::array<std::uint8_t, 16> v6Loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    if (_bytes == v6Loopback) return true;
    // An IPv4 loopback address mapped into IPv6 (::ffff:127.x.x.x).
    static constexpr std::uint8_t mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return std::memcmp(_bytes.data(), mapped, 12) == 0 && _bytes[12] == 127;
}

std::string IPAddress::ToString() const {
    // Large enough for either family; zeroed, so a failed conversion yields an empty string.
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(isV4() ? AF_INET : AF_INET6, _bytes.data(), text, sizeof text);
    return text;
}

std::string IPEndPoint::ToString() const {
    return address.isV4() ? address.ToString() + ":" + std::to_string(port)
                          : "[" + address.ToString() + "]:" + std::to_string(port);
}

unsigned IPEndPoint::ToSockAddr(sockaddr_storage& out) const {
    // Clears the fields not set below, such as the IPv6 flow label and scope id.
    std::memset(&out, 0, sizeof out);
    if (address.isV4()) {
        auto& in = reinterpret_cast<sockaddr_in&>(out);
        in.sin_family = AF_INET;
        // The cast keeps the low 16 bits, so the port must lie in 0 to 65535; 65536 would become
        // 0.
        in.sin_port = htons(static_cast<std::uint16_t>(port));
        std::memcpy(&in.sin_addr, address.bytes().data(), 4);
        return sizeof(sockaddr_in);
    }
    auto& in6 = reinterpret_cast<sockaddr_in6&>(out);
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(static_cast<std::uint16_t>(port));
    std::memcpy(&in6.sin6_addr, address.bytes().data(), 16);
    return sizeof(sockaddr_in6);
}

IPEndPoint IPEndPoint::FromSockAddr(const sockaddr* address) {
    IPEndPoint ep;
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        // Already in network order, so b[0] is the first number of the dotted form.
        const auto* b = reinterpret_cast<const std::uint8_t*>(&in->sin_addr);
        ep.address = IPAddress::V4(b[0], b[1], b[2], b[3]);
        ep.port = ntohs(in->sin_port);
    } else if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        // IPv6 goes through text so that Parse can fill the bytes; the scope id is not carried
        // over.
        char text[INET6_ADDRSTRLEN] = {};
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        ep.address = IPAddress::Parse(text).value_or(IPAddress());
        ep.port = ntohs(in6->sin6_port);
    }
    return ep;
}

}  // namespace Vesk::VeskEngine::Base
