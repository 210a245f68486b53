/*
 * Finds a gateway by SSDP multicast, reads its description over HTTP and sends it SOAP requests
 * that add or delete port mappings. Discover runs on its own thread, at most once per object, and
 * stores the control URL and service type under _lock before it sets the status to Success.
 * Request threads wait for discovery to end before they send. Open and Close keep the mapped ports
 * as codes in _ports and pass requests to RunOnThread or, for removals without a callback,
 * straight to Perform.
 */
#include "net/UPnP.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <ranges>
#include <vector>

#include "engine/foundation/Settings.h"
#include "net/NetLog.h"
#include "net/SNHttp.h"
#include "net/SNTools.h"

namespace Vesk::VeskEngine::Base {

namespace {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Works in one pass over the input, so the ampersands it writes are not escaped a second time.
std::string EscapeXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

const char* ProtocolName(UPnP::Protocol protocol) {
    return protocol == UPnP::Protocol::TCP ? "TCP" : "UDP";
}

}  // namespace

struct UPnP::Request {
    std::string action;
    std::string arguments;
    int port = 0;
    Protocol protocol = Protocol::TCP;
    OnPortRequest callback;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    std::thread th;
};

UPnP::UPnP() : name(Tessel::Settings::Instance().GetString("portMappingName")) {}

// The discovery thread uses the members, so it is joined without a limit even when WaitForThreads
// gives up; destroying a joinable std::thread would end the program.
UPnP::~UPnP() {
    Close();
    WaitForThreads();
    if (_discover.joinable()) _discover.join();
    std::lock_guard guard(_threadsLock);
    for (const auto& request : _threads)
        if (request->th.joinable()) request->th.join();
}

IPAddress UPnP::gatewayAddress() const {
    std::lock_guard guard(_lock);
    return _gatewayAddress;
}

std::string UPnP::controlURL() const {
    std::lock_guard guard(_lock);
    return _controlURL;
}

std::string UPnP::serviceType() const {
    std::lock_guard guard(_lock);
    return _serviceType;
}

bool UPnP::hasThreadsActive() const {
    if (_discovering.load()) return true;
    std::lock_guard guard(_threadsLock);
    for (const auto& request : _threads)
        if (!request->done) return true;
    return false;
}

void UPnP::Start() {
    Status expected = Status::Inactive;
    if (!_status.compare_exchange_strong(expected, Status::Searching)) return;
    // Set before the thread exists, so a WaitForThreads right after Start already sees discovery
    // as active.
    _discovering = true;
    _discover = std::thread(&UPnP::Discover, this);
}

// MX lets devices delay their answers by up to 3 seconds, the same span as DISCOVERY_TIMEOUT, so
// change the two together. The empty line at the end closes the header.
std::string UPnP::DiscoveryRequest() {
    return "M-SEARCH * HTTP/1.1\r\n"
           "HOST: 239.255.255.250:1900\r\n"
           "ST:upnp:rootdevice\r\n"
           "MAN:\"ssdp:discover\"\r\n"
           "MX:3\r\n"
           "\r\n";
}

void UPnP::Discover() {
    const std::string request = DiscoveryRequest();
    sockaddr_storage target{};
    const socklen_t targetLength = SSDP_ENDPOINT.ToSockAddr(target);
    for (const IPAddress& local : SNTools::localAddresses()) {
        if (!local.isV4()) continue;
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        sockaddr_storage bound{};
        const socklen_t boundLength = IPEndPoint{local, 0}.ToSockAddr(bound);
        // Splits milliseconds into seconds and microseconds: 3000 gives 3 and 0, 2500 would give 2
        // and 500000. The limit holds for each recvfrom call.
        timeval limit{DISCOVERY_TIMEOUT / 1000, static_cast<suseconds_t>(DISCOVERY_TIMEOUT % 1000) * 1000};
        in_addr interface {};
        std::memcpy(&interface, local.bytes().data(), 4);
        bool accepted = false;
        if (bind(fd, reinterpret_cast<sockaddr*>(&bound), boundLength) == 0 &&
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0 &&
            setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &interface, sizeof interface) == 0) {
            for (int i = 0; i < 3; ++i)
                sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&target), targetLength);
            char answer[4096];
            while (!accepted) {
                sockaddr_storage from{};
                socklen_t fromLength = sizeof from;
                const ssize_t n =
                    recvfrom(fd, answer, sizeof answer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
                if (n < 0) break;  // the time limit, or a failure
                const IPAddress source = IPEndPoint::FromSockAddr(reinterpret_cast<sockaddr*>(&from)).address;
                std::string text(answer, static_cast<std::size_t>(n));
                for (char& c : text)
                    if (static_cast<unsigned char>(c) > 127) c = '?';  // read as ASCII
                // Called without _lock, because it fetches the description over HTTP and takes
                // _lock itself, which is not recursive.
                if (ParseResponse(text, source)) {
                    std::lock_guard guard(_lock);
                    _gatewayAddress = source;
                    accepted = true;
                }
            }
        }
        close(fd);
        if (accepted) {
            // Set after the address, control URL and service type are stored, so a thread that
            // sees Success reads complete values.
            _status = Status::Success;
            break;
        }
        _status = Status::Failure;
    }
    // Still Searching means that no address got as far as an open socket. Without this the request
    // threads would wait until cancelled.
    if (_status.load() == Status::Searching) _status = Status::Failure;
    _discovering = false;
}

bool UPnP::ParseResponse(const std::string& text, const IPAddress& from) {
    // Lower-casing keeps the length, so a position found in the copy fits the original. With
    // "LOCATION: abc" and a carriage return, at is 0 and end is 13, and the 4 characters from 9
    // trim to "abc".
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto at = lower.find("location:");
    if (at == std::string::npos) return false;
    const auto end = text.find('\r', at + 9);
    if (end == std::string::npos) return false;
    const std::string location = Trim(text.substr(at + 9, end - at - 9));
    // Any host on the network can answer: believe only a plain HTTP location on the one that did.
    static constexpr std::string_view scheme = "http://";
    if (location.compare(0, scheme.size(), scheme) != 0) return false;
    // The whole authority must be that address with at most a port: a user name or anything else
    // before the path could take the requests to another host.
    const auto pathAt = location.find('/', scheme.size());
    const std::string authority = location.substr(scheme.size(), pathAt - scheme.size());
    const auto colon = authority.find(':');
    if (IPAddress::Parse(authority.substr(0, colon)) != from) return false;
    if (colon != std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
            return false;
    }
    {
        // Stored first because GetControlURL puts it in front of the path it finds. The block ends
        // before that call, which locks _lock again.
        std::lock_guard guard(_lock);
        _gatewayURL = location.substr(0, location.find('/', scheme.size()));
    }
    return GetControlURL(location);
}

bool UPnP::GetControlURL(const std::string& url) {
    SNHttp::Request get;
    get.url = url;
    const std::optional<std::string> description = SNHttp::Perform(get);
    if (!description || description->empty()) return false;
    // Looks for the IP service first and takes the PPP one only when the first name is absent. The
    // name is kept bare, since SoapBody and SendRequest add the URN prefix and the version 1.
    std::string type = "WANIPConnection";
    auto at = description->find(type);
    if (at == std::string::npos) {
        type = "WANPPPConnection";
        at = description->find(type);
        if (at == std::string::npos) return false;
    }
    const auto serviceEnd = description->find("</service>", at);
    if (serviceEnd == std::string::npos) return false;
    // The search starts at the service name and must end before that service's closing tag, so the
    // control URL of a later service is not taken by mistake.
    const auto open = description->find("<controlURL>", at);
    if (open == std::string::npos || open > serviceEnd) return false;
    const auto first = open + std::strlen("<controlURL>");
    const auto close = description->find("</controlURL>", first);
    if (close == std::string::npos || close > serviceEnd) return false;
    std::lock_guard guard(_lock);
    _serviceType = type;
    _controlURL = _gatewayURL + description->substr(first, close - first);
    return true;
}

std::string UPnP::SoapBody(const std::string& action, const std::string& arguments) const {
    return "<?xml version=\"1.0\"?>\n"
           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\n"
           "<s:Body>\n"
           "<m:" +
           action + " xmlns:m=\"urn:schemas-upnp-org:service:" + serviceType() + ":1\">\n" + arguments +
           "</m:" + action + ">\n</s:Body>\n</s:Envelope>\n";
}

std::optional<std::string> UPnP::SendRequest(const std::string& action, const std::string& arguments, int timeoutMs,
                                             int attempts, const std::atomic<bool>* cancelled) {
    SNHttp::Request request;
    request.method = "POST";
    request.url = controlURL();
    request.body = SoapBody(action, arguments);
    request.timeoutMs = timeoutMs;
    request.headers = {{"SOAPACTION", "\"urn:schemas-upnp-org:service:" + serviceType() + ":1#" + action + "\""},
                       {"Content-Type", "text/xml; charset=\"utf-8\""},
                       {"Content-Length", std::to_string(request.body.size())}};
    for (int i = 0; i < attempts; ++i) {
        if (cancelled && cancelled->load()) return std::nullopt;
        std::optional<std::string> answer = SNHttp::Perform(request);
        if (!answer) return std::nullopt;  // a failure ends the attempts
        if (!answer->empty()) return answer;
    }
    return std::nullopt;
}

// These three elements identify a mapping, so adding and deleting must send the same ones. An
// empty remote host stands for any sender.
std::string UPnP::PortArguments(int port, Protocol protocol) {
    return "<NewRemoteHost></NewRemoteHost>\n<NewExternalPort>" + std::to_string(port) +
           "</NewExternalPort>\n<NewProtocol>" + ProtocolName(protocol) + "</NewProtocol>\n";
}

// Refuses a port that is not positive or is already listed for this protocol, and any port once
// discovery has failed. Otherwise the caller can block for about 2000 ms in WaitForThreads.
void UPnP::Open(int port, Protocol protocol, OnPortRequest callback) {
    bool refused = port <= 0 || status() == Status::Failure;
    if (!refused) {
        std::lock_guard guard(_portsLock);
        refused = _ports.Contains(Code(port, protocol));
    }
    if (refused) {
        if (callback) callback(*this, port, protocol, false);
        return;
    }
    Start();
    WaitForThreads();
    const IPAddress local = SNTools::localAddress();
    if (local == IPAddress::Loopback()) return;
    NetLog::Info("Opening {0} port {1}", {ProtocolName(protocol), port});
    {
        // Listed before the gateway answers, so that Close() also covers a request still under
        // way.
        std::lock_guard guard(_portsLock);
        _ports.Add(Code(port, protocol));
    }
    auto request = std::make_shared<Request>();
    request->action = "AddPortMapping";
    // A lease of 0 asks for a mapping that does not expire, so it lasts until DeletePortMapping.
    // The name is free text and needs escaping; the other values are numbers or an address.
    request->arguments = PortArguments(port, protocol) + "<NewInternalPort>" + std::to_string(port) +
                         "</NewInternalPort>\n<NewInternalClient>" + local.ToString() +
                         "</NewInternalClient>\n<NewEnabled>1</NewEnabled>\n<NewPortMappingDescription>" +
                         EscapeXml(name) + "</NewPortMappingDescription>\n<NewLeaseDuration>0</NewLeaseDuration>\n";
    request->port = port;
    request->protocol = protocol;
    request->callback = std::move(callback);
    RunOnThread(request);
}

// The port leaves the list before the gateway is asked, so a second Close for it is refused.
// Without a callback the request runs on the caller's thread, so Close() returns only after the
// removals were tried.
void UPnP::Close(int port, Protocol protocol, OnPortRequest callback) {
    bool removed = false;
    if (port > 0) {
        std::lock_guard guard(_portsLock);
        removed = _ports.Remove(Code(port, protocol));
    }
    if (!removed || status() != Status::Success) {
        if (callback) callback(*this, port, protocol, false);
        return;
    }
    auto request = std::make_shared<Request>();
    request->action = "DeletePortMapping";
    request->arguments = PortArguments(port, protocol);
    request->port = port;
    request->protocol = protocol;
    request->callback = std::move(callback);
    if (request->callback)
        RunOnThread(request);
    else
        Perform(*request);
}

void UPnP::Perform(Request& request) {
    std::optional<std::string> answer;
    if (status() == Status::Success)
        answer = SendRequest(request.action, request.arguments, 10000, 3, &request.cancelled);
    if (request.callback) request.callback(*this, request.port, request.protocol, answer && !answer->empty());
}

void UPnP::RunOnThread(const std::shared_ptr<Request>& request) {
    std::lock_guard guard(_threadsLock);
    // Threads that have ended are let go here; their entries stay until then.
    for (int i = _threads.size() - 1; i >= 0; --i) {
        if (!_threads[i]->done) continue;
        if (_threads[i]->th.joinable()) _threads[i]->th.join();
        _threads.RemoveAt(i);
    }
    _threads.Add(request);
    // The lock is held until th is set, so Close() cannot take the entry before it has its thread.
    // The lambda shares ownership, which keeps the request alive after it leaves _threads. One
    // cancelled while waiting for discovery ends without calling back.
    request->th = std::thread([this, request] {
        while (status() == Status::Searching && !request->cancelled)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!request->cancelled) Perform(*request);
        request->done = true;
    });
}

void UPnP::Close() {
    // Entries are moved out first so that no join happens under _threadsLock, which a callback on
    // one of these threads may need.
    std::vector<std::shared_ptr<Request>> taken;
    {
        std::lock_guard guard(_threadsLock);
        while (_threads.size() > 0) taken.push_back(_threads.Pop());
    }
    for (auto& request : taken) {
        request->cancelled = true;
        if (request->th.joinable() && request->th.get_id() != std::this_thread::get_id()) request->th.join();
    }
    // Close(port) locks _portsLock and removes from _ports, so the codes are copied before the
    // loop. Code puts the port above the low 8 bits and the protocol in bit 0: TCP 8080 is
    // 2068481, UDP 8080 is 2068480, and both shift back to 8080.
    std::vector<int> codes;
    {
        std::lock_guard guard(_portsLock);
        for (int code : _ports) codes.push_back(code);
    }
    for (const int code : std::views::reverse(codes))
        Close(code >> 8, (code & 1) ? Protocol::TCP : Protocol::UDP, nullptr);
}

void UPnP::WaitForThreads() {
    const auto start = std::chrono::steady_clock::now();
    while (hasThreadsActive()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(2000)) {
            NetLog::Warning("[SN] UPnP.WaitForThreads() took too long -- aborting.");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace Vesk::VeskEngine::Base
