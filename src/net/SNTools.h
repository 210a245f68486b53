#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/IPAddress.h"

namespace Vesk::VeskEngine::Base {

/// Address tools of the networking layer: host lookups that skip loopback answers, literal
/// parsing, the machine's own IPv4 addresses and small utilities for local-network peers.
class SNTools {
public:
    /// The task index of a callback that runs inside the call that asked for it.
    static constexpr std::uint32_t IMMEDIATELY_CALLBACK_IDX = 0;

    /// The result of a lookup: the task index, what was asked, and the endpoint of the first
    /// address that is not a loopback one, or none.
    using SimResolveAddCallback =
        std::function<void(std::uint32_t idx, const std::string& address, int port, std::optional<IPEndPoint>)>;

    /// A literal address calls back at once with index 0; a name is looked up on a worker thread of
    /// the process, which calls back with the returned task index. Lookups run one after another.
    static std::uint32_t SimResolveEndPointAsync(const std::string& address, int port, SimResolveAddCallback callback);
    /// The blocking form.
    static std::optional<IPEndPoint> SimResolveEndPoint(const std::string& address, int port);

    /// "localhost" is 127.0.0.1; "host:port" and literals are taken apart; a name is looked up.
    static std::optional<IPAddress> ResolveAddress(std::string_view text);
    /// "host:port" (a port that is no number is 0), or "host" with port 0.
    static std::optional<IPEndPoint> ResolveEndPoint(std::string_view text);
    static std::optional<IPEndPoint> ResolveEndPoint(std::string_view text, int port);

    /// An IPv4 address that is not loopback, broadcast, any or link-local ("169.").
    static bool IsValidAddress(const std::optional<IPAddress>& ip);

    /// The names of the interfaces that are up (or of unknown state) and carry IPv4, in system order.
    static const std::vector<std::string>& networkInterfaces();
    /// Usable IPv4 addresses of this machine, interfaces walked last to first, then those of its
    /// host name; the loopback address when there is none. Built once.
    static const std::vector<IPAddress>& localAddresses();
    /// The preferred local address: the first that does not begin with "25.", else the first.
    static IPAddress localAddress();
    static void set_localAddress(const std::optional<IPAddress>& address);

    /// The address-checker URL, asked first for the external address; changing it forgets the
    /// local and external addresses found so far.
    static std::string ipCheckerUrl();
    static void set_ipCheckerUrl(const std::string& url);
    /// Whether an external address has been learned from a checker.
    static bool isExternalIPReliable();
    /// The external address once learned, else the local one (asking the checkers first).
    static IPAddress externalAddress();
    /// Asks the checker URL, then the settings' `addressEchoUrls` in order, each a plain GET whose
    /// body is the caller's address; the local address, with a warning, when none answers.
    /// Blocks on the network.
    static IPAddress GetExternalAddress();
    using OnResolvedIPs = std::function<void(const IPAddress& local, const IPAddress& external)>;
    /// Finds both addresses on a thread of its own and tells every waiting callback there; at once
    /// when the external address is already known.
    static void ResolveIPs(OnResolvedIPs callback = nullptr);

    /// The address's text up to its last '.', or none.
    static std::optional<std::string> GetSubnet(const std::optional<IPAddress>& ip);
    /// 10000 to 59999, from the clock.
    static int randomPort();

    /// The preferred address among a list, as localAddress chooses (exposed for its rule).
    static IPAddress PreferredOf(const std::vector<IPAddress>& addresses);
};

}  // namespace Vesk::VeskEngine::Base
