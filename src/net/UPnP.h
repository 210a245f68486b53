#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "net/IPAddress.h"
#include "net/SNList.h"

namespace Vesk::VeskEngine::Base {

/// Asks the local network's gateway, found by multicast discovery, to forward external TCP or UDP
/// ports to this device, and to remove those forwardings again. Discovery and requests run on
/// threads of its own; callbacks run there, or on the caller's thread for refusals and for removals
/// without a callback. Only an answer whose description address is the address that answered is
/// believed.
class UPnP {
public:
    enum class Status : std::uint8_t { Inactive = 0, Searching = 1, Success = 2, Failure = 3 };
    enum class Protocol : std::uint8_t { TCP, UDP };
    using OnPortRequest = std::function<void(UPnP& sender, int port, Protocol protocol, bool success)>;

    /// Where discovery asks.
    static inline const IPEndPoint SSDP_ENDPOINT{IPAddress::V4(239, 255, 255, 250), 1900};
    static constexpr int DISCOVERY_TIMEOUT = 3000;  // ms per local address

    UPnP();
    /// Removes the mappings asked for and waits briefly for the threads.
    ~UPnP();
    UPnP(const UPnP&) = delete;
    UPnP& operator=(const UPnP&) = delete;

    Status status() const { return _status.load(); }
    IPAddress gatewayAddress() const;
    bool hasThreadsActive() const;
    /// The description the gateway shows for each mapping; the setting `portMappingName`.
    std::string name;

    void Start();
    void OpenTCP(int port, OnPortRequest callback = nullptr) { Open(port, Protocol::TCP, std::move(callback)); }
    void OpenUDP(int port, OnPortRequest callback = nullptr) { Open(port, Protocol::UDP, std::move(callback)); }
    void CloseTCP(int port, OnPortRequest callback = nullptr) { Close(port, Protocol::TCP, std::move(callback)); }
    void CloseUDP(int port, OnPortRequest callback = nullptr) { Close(port, Protocol::UDP, std::move(callback)); }
    /// Ends the request threads and removes every mapping asked for.
    void Close();
    /// Waits for discovery and requests, at most about 2000 ms.
    void WaitForThreads();

    /// The discovery request's text.
    static std::string DiscoveryRequest();
    /// Takes a discovery answer from `from`; true when its description was found and read.
    bool ParseResponse(const std::string& text, const IPAddress& from);
    /// Finds the connection service's control address in the description at `url`.
    bool GetControlURL(const std::string& url);
    /// The SOAP body of an action with its argument elements.
    std::string SoapBody(const std::string& action, const std::string& arguments) const;
    std::string controlURL() const;
    std::string serviceType() const;

private:
    struct Request;

    void Open(int port, Protocol protocol, OnPortRequest callback);
    void Close(int port, Protocol protocol, OnPortRequest callback);
    void Discover();
    void Perform(Request& request);
    void RunOnThread(const std::shared_ptr<Request>& request);
    std::optional<std::string> SendRequest(const std::string& action, const std::string& arguments, int timeoutMs,
                                           int attempts, const std::atomic<bool>* cancelled);
    static std::string PortArguments(int port, Protocol protocol);
    static int Code(int port, Protocol protocol) { return (port << 8) + (protocol == Protocol::TCP ? 1 : 0); }

    std::atomic<Status> _status{Status::Inactive};
    mutable std::mutex _lock;  // guards what discovery finds
    IPAddress _gatewayAddress = IPAddress::Broadcast();
    std::string _gatewayURL, _controlURL, _serviceType;
    std::thread _discover;
    std::atomic<bool> _discovering{false};

    mutable std::mutex _threadsLock;
    SNList<std::shared_ptr<Request>> _threads;
    std::mutex _portsLock;
    SNList<int> _ports;
};

}  // namespace Vesk::VeskEngine::Base
