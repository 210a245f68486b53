/*
 * Turns text into addresses through literal parsing or the system resolver, and finds out which
 * addresses this machine has locally and from outside. Asynchronous lookups pass as jobs through
 * one queue, while ResolveIPs gathers waiting callbacks for a second thread; both threads end when
 * their work runs out and are started again on demand. The chosen local address, the learned
 * external address and the checker URL share one non-recursive mutex, so a method that holds it
 * must not call another that locks it. Interface and host name scans run once and are kept for the
 * life of the process.
 */
#include "net/SNTools.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <ranges>
#include <thread>

#include "engine/foundation/Settings.h"
#include "net/NetLog.h"
#include "net/SNHttp.h"

namespace Vesk::VeskEngine::Base {

namespace {

// Text made only of blanks gives an empty string. The end position is inclusive, hence the + 1:
// for " 7000\n", first is 1 and last is 4, so 4 characters are kept.
std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

/// Every address a name resolves to, in the resolver's order; raises with the resolver's message.
std::vector<IPAddress> LookUp(const std::string& name) {
    addrinfo hints{};
    // Without a socket type getaddrinfo would list the same address once for each type; asking for
    // streams avoids those repeats.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (status != 0) throw std::runtime_error(gai_strerror(status));
    std::vector<IPAddress> addresses;
    for (addrinfo* a = found; a; a = a->ai_next)
        if (a->ai_family == AF_INET || a->ai_family == AF_INET6)
            addresses.push_back(IPEndPoint::FromSockAddr(a->ai_addr).address);
    freeaddrinfo(found);
    return addresses;
}

// A name that has only loopback answers ends the same way as one with no answers: none.
std::optional<IPAddress> FirstNotLoopback(const std::vector<IPAddress>& addresses) {
    for (const IPAddress& a : addresses)
        if (!a.IsLoopback()) return a;
    return std::nullopt;
}

/// The process's one lookup thread: takes queued lookups in order and ends when none is left.
class Resolver {
public:
    static Resolver& Instance() {
        static Resolver resolver;
        return resolver;
    }
    // Starts the thread only when none is running. A job may queue another one: _running is still
    // true then, so the call returns before the join and the thread never joins itself.
    void Queue(std::function<void()> job) {
        std::lock_guard guard(_lock);
        _jobs.push_back(std::move(job));
        if (_running) return;
        // Assigning to a std::thread that is still joinable terminates the process, so the ended
        // one is joined first. Holding the lock here cannot deadlock, because Run cleared _running
        // as its last step under that lock.
        if (_thread.joinable()) _thread.join();  // an earlier one that has ended
        _running = true;
        _thread = std::thread([this] { Run(); });
    }
    // Jobs still queued at process exit are run before the join returns. The lock has to be
    // released first, since Run needs it to take the next job and to finish.
    ~Resolver() {
        std::unique_lock guard(_lock);
        if (_thread.joinable()) {
            guard.unlock();
            _thread.join();
        }
    }

private:
    // The lock is dropped around each job, so a slow lookup does not hold up callers of Queue. The
    // empty test and the clearing of _running happen under one hold of the lock, so a job queued
    // at that moment is either seen here or starts a new thread. An exception that left a job
    // would end the process, so jobs catch their own.
    void Run() {
        std::unique_lock guard(_lock);
        while (!_jobs.empty()) {
            auto job = std::move(_jobs.front());
            _jobs.pop_front();
            guard.unlock();
            job();
            guard.lock();
        }
        _running = false;
    }

    std::mutex _lock;
    std::deque<std::function<void()>> _jobs;
    std::thread _thread;
    bool _running = false;
};

// Incremented before use, so the first task gets 1 and 0 stays free for IMMEDIATELY_CALLBACK_IDX.
std::atomic<std::uint32_t> resolveTaskIdx{0};
std::mutex localLock;  // guards the three below
std::optional<IPAddress> cachedLocal;
std::optional<IPAddress> cachedExternal;
std::string checkerUrl;
// Atomic, so that it can be read without localLock.
std::atomic<bool> externalReliable{false};

/// The thread of ResolveIPs and the callbacks waiting for it.
struct IPResolver {
    std::mutex lock;
    std::vector<SNTools::OnResolvedIPs> waiting;
    std::thread thread;
    bool running = false;
    ~IPResolver() {
        if (thread.joinable()) thread.join();
    }
};

IPResolver& TheIPResolver() {
    static IPResolver resolver;
    return resolver;
}

}  // namespace

std::uint32_t SNTools::SimResolveEndPointAsync(const std::string& address, int port, SimResolveAddCallback callback) {
    const std::uint32_t idx = ++resolveTaskIdx;
    if (auto literal = IPAddress::Parse(address)) {
        try {
            // The callback sees index 0 although the call returns a fresh index, so a caller can
            // tell that it was answered before it had the return value.
            callback(IMMEDIATELY_CALLBACK_IDX, address, port, IPEndPoint{*literal, port});
        } catch (const std::exception& e) {
            NetLog::Warning("[SN] Async GetHostAddresses TryParse OK Callback Error. address:{0}, ex:{1}",
                            {address, e.what()});
        }
        return idx;
    }
    try {
        Resolver::Instance().Queue([idx, address, port, callback = std::move(callback)] {
            // Stays empty when the lookup fails or finds only loopback addresses; the callback
            // below still runs and learns of the failure that way.
            std::optional<IPEndPoint> endpoint;
            try {
                if (auto ip = FirstNotLoopback(LookUp(address))) endpoint = IPEndPoint{*ip, port};
            } catch (const std::exception& e) {
                NetLog::Warning("[SN] Async GetHostAddresses GetHAsAsyncCallback Logic Error. address:{0} ex:{1}",
                                {address, e.what()});
            }
            // Kept apart from the lookup's own try, so that an exception from the callback is not
            // logged as a failed lookup and does not end the resolver thread.
            try {
                callback(idx, address, port, endpoint);
            } catch (const std::exception& e) {
                NetLog::Warning("[SN] Async GetHostAddresses Callback Error. address:{0} ex:{1}", {address, e.what()});
            }
        });
    } catch (const std::exception& e) {
        NetLog::Warning("[SN] Async GetHostAddresses Begin Error. address:{0} ex:{1}", {address, e.what()});
        try {
            callback(IMMEDIATELY_CALLBACK_IDX, address, port, std::nullopt);
        } catch (const std::exception& e2) {
            NetLog::Warning("[SN] Async GetHostAddresses Begin Error Callback Error. address:{0} ex:{1}",
                            {address, e2.what()});
        }
    }
    return idx;
}

std::optional<IPEndPoint> SNTools::SimResolveEndPoint(const std::string& address, int port) {
    if (auto literal = IPAddress::Parse(address)) return IPEndPoint{*literal, port};
    try {
        if (auto ip = FirstNotLoopback(LookUp(address))) return IPEndPoint{*ip, port};
    } catch (const std::exception& e) {
        NetLog::Warning("[SN] ResolveAddress {0} ex:{1}", {address, e.what()});
    }
    return std::nullopt;
}

std::optional<IPAddress> SNTools::ResolveAddress(std::string_view text) {
    const std::string s = Trim(text);
    if (s.empty()) return std::nullopt;
    if (s == "localhost") return IPAddress::Loopback();
    if (const auto colon = s.find(':'); colon != std::string::npos && s.find(':', colon + 1) == std::string::npos) {
        if (auto literal = IPAddress::Parse(s.substr(0, colon))) return literal;
    }
    if (auto literal = IPAddress::Parse(s)) return literal;
    try {
        return FirstNotLoopback(LookUp(s));
    } catch (const std::exception& e) {
        NetLog::Error("[SN] ResolveAddress {0} ex:{1}", {s, e.what()});
        return std::nullopt;
    }
}

std::optional<IPEndPoint> SNTools::ResolveEndPoint(std::string_view text) {
    std::string_view host = text;
    int port = 0;
    if (const auto colon = text.find(':'); colon != std::string_view::npos) {
        host = text.substr(0, colon);
        std::string_view rest = text.substr(colon + 1);
        rest = rest.substr(0, rest.find(':'));
        const std::string p = Trim(rest);
        char* end = nullptr;
        const long value = std::strtol(p.c_str(), &end, 10);
        // The whole text must be a number within 0 to 65535. "7000" gives 7000, while "80x",
        // "70000", "-1" and an empty text give 0; a bad port does not make the endpoint fail.
        port = (!p.empty() && end && *end == '\0' && value >= 0 && value <= 65535) ? static_cast<int>(value) : 0;
    }
    auto ip = ResolveAddress(host);
    if (!ip) return std::nullopt;
    return IPEndPoint{*ip, port};
}

std::optional<IPEndPoint> SNTools::ResolveEndPoint(std::string_view text, int port) {
    auto ep = ResolveEndPoint(text);
    if (ep) ep->port = port;
    return ep;
}

bool SNTools::IsValidAddress(const std::optional<IPAddress>& ip) {
    if (!ip || !ip->isV4()) return false;
    if (*ip == IPAddress::Loopback() || *ip == IPAddress::Broadcast() || *ip == IPAddress::Any()) return false;
    return ip->ToString().rfind("169.", 0) != 0;
}

const std::vector<std::string>& SNTools::networkInterfaces() {
    // Runs on the first call only, so an interface that comes up later is not seen; a failed
    // getifaddrs leaves the list empty for the whole process.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) != 0) return out;
        for (ifaddrs* a = list; a; a = a->ifa_next) {
            if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP)) continue;
            // getifaddrs has one entry per address, so an interface with two IPv4 addresses
            // appears twice and is listed once.
            if (std::find(out.begin(), out.end(), a->ifa_name) == out.end()) out.emplace_back(a->ifa_name);
        }
        freeifaddrs(list);
        return out;
    }();
    return names;
}

const std::vector<IPAddress>& SNTools::localAddresses() {
    static const std::vector<IPAddress> addresses = [] {
        std::vector<IPAddress> out;
        const auto& names = networkInterfaces();
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) == 0) {
            // The whole system list is walked again for each name, which keeps the addresses of
            // one interface together and in system order while the interfaces themselves go last
            // to first.
            for (const auto& name : std::views::reverse(names)) {
                for (ifaddrs* a = list; a; a = a->ifa_next) {
                    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || name != a->ifa_name) continue;
                    IPAddress ip = IPEndPoint::FromSockAddr(a->ifa_addr).address;
                    if (IsValidAddress(ip)) out.push_back(ip);
                }
            }
            freeifaddrs(list);
        }
        // The zeroed array and the size less one keep the last byte zero, so a host name cut to
        // fit is still terminated.
        char host[256] = {};
        if (gethostname(host, sizeof host - 1) == 0 && host[0]) {
            try {
                for (const IPAddress& ip : LookUp(host))
                    if (IsValidAddress(ip) && std::find(out.begin(), out.end(), ip) == out.end()) out.push_back(ip);
            } catch (const std::exception&) {
                // A host name that does not resolve adds nothing.
            }
        }
        // Guarantees at least one element to those who pick from the list.
        if (out.empty()) out.push_back(IPAddress::Loopback());
        return out;
    }();
    return addresses;
}

IPAddress SNTools::PreferredOf(const std::vector<IPAddress>& addresses) {
    if (addresses.empty()) return IPAddress::Loopback();
    for (const IPAddress& a : addresses)
        if (a.ToString().rfind("25.", 0) != 0) return a;
    return addresses.front();
}

// The choice is made once and kept until set_localAddress or set_ipCheckerUrl changes it. Calling
// localAddresses under the lock works because it never takes localLock itself.
IPAddress SNTools::localAddress() {
    std::lock_guard guard(localLock);
    if (!cachedLocal) cachedLocal = PreferredOf(localAddresses());
    return *cachedLocal;
}

void SNTools::set_localAddress(const std::optional<IPAddress>& address) {
    const auto& all = localAddresses();
    if (!address || std::find(all.begin(), all.end(), *address) == all.end())
        NetLog::Error("[SN] {0} is not one of the local IP addresses. Strange things may happen.",
                      {address ? address->ToString() : std::string()});
    // An address that is not in the list is stored all the same, after the error line. Passing
    // none empties the cache, so the next localAddress chooses again.
    std::lock_guard guard(localLock);
    cachedLocal = address;
}

std::string SNTools::ipCheckerUrl() {
    std::lock_guard guard(localLock);
    return checkerUrl;
}

void SNTools::set_ipCheckerUrl(const std::string& url) {
    std::lock_guard guard(localLock);
    // Setting the same URL again must not throw away addresses already found.
    if (url == checkerUrl) return;
    checkerUrl = url;
    cachedLocal.reset();
    cachedExternal.reset();
}

bool SNTools::isExternalIPReliable() {
    return externalReliable.load();
}

IPAddress SNTools::externalAddress() {
    {
        std::lock_guard guard(localLock);
        if (cachedExternal) return *cachedExternal;
    }
    // Called without the lock, because it takes localLock itself and may wait on the network. Its
    // result is read back from the cache below, which stays empty when no checker answered.
    GetExternalAddress();
    std::lock_guard guard(localLock);
    if (cachedExternal) return *cachedExternal;
    // Repeats the choice of localAddress instead of calling it, since localLock is already held
    // and cannot be taken twice.
    if (!cachedLocal) cachedLocal = PreferredOf(localAddresses());
    return *cachedLocal;
}

IPAddress SNTools::GetExternalAddress() {
    std::vector<std::string> urls;
    {
        std::lock_guard guard(localLock);
        if (cachedExternal) return *cachedExternal;
        // The URL is copied under the lock so that the requests below run without it. It may be
        // empty, in which case the loop skips it.
        urls.push_back(checkerUrl);
    }
    for (const std::string& url : Tessel::Settings::Instance().GetStringList("addressEchoUrls")) urls.push_back(url);
    for (const std::string& url : urls) {
        if (url.empty()) continue;
        SNHttp::Request request;
        request.url = url;
        const std::optional<std::string> text = SNHttp::Perform(request);
        if (!text) continue;
        // ResolveAddress trims the body, so a trailing newline in the answer does no harm. A body
        // that gives no address moves on to the next URL.
        if (auto ip = ResolveAddress(*text)) {
            std::lock_guard guard(localLock);
            cachedExternal = *ip;
            externalReliable = true;
            return *ip;
        }
    }
    NetLog::Warning("Unable to resolve the external IP address via {0}", {ipCheckerUrl()});
    return localAddress();
}

void SNTools::ResolveIPs(OnResolvedIPs callback) {
    if (isExternalIPReliable()) {
        if (callback) callback(localAddress(), externalAddress());
        return;
    }
    IPResolver& resolver = TheIPResolver();
    std::lock_guard guard(resolver.lock);
    if (callback) resolver.waiting.push_back(std::move(callback));
    // The running thread picks the new callback up on its next pass, so no second thread is
    // needed.
    if (resolver.running) return;
    if (resolver.thread.joinable()) resolver.thread.join();  // one that has ended
    resolver.running = true;
    // A callback that asks again runs on this thread, which then answers it too: the thread is
    // never joined from itself.
    resolver.thread = std::thread([&resolver] {
        // Each pass answers the callbacks gathered so far. While no external address is known, a
        // further pass asks the checkers again.
        while (true) {
            const IPAddress local = localAddress();
            const IPAddress external = externalAddress();
            std::vector<OnResolvedIPs> waiting;
            {
                std::lock_guard inner(resolver.lock);
                waiting.swap(resolver.waiting);
            }
            // Outside the lock, so that a callback may ask again.
            for (const auto& callback : waiting) callback(local, external);
            // Testing for new callbacks and clearing running under one hold of the lock means that
            // a callback added meanwhile is either answered by another pass or starts a new
            // thread.
            std::lock_guard inner(resolver.lock);
            if (resolver.waiting.empty()) {
                resolver.running = false;
                return;
            }
        }
    });
}

std::optional<std::string> SNTools::GetSubnet(const std::optional<IPAddress>& ip) {
    if (!ip) return std::nullopt;
    const std::string text = ip->ToString();
    const auto dot = text.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    return text.substr(0, dot);
}

int SNTools::randomPort() {
    using namespace std::chrono;
    // Counts steps of 100 ns. A count of 123456789 leaves 6789 after the modulo, so the port is
    // 16789; the range repeats every 5 ms, and two calls close together may get the same or
    // neighbouring ports.
    const auto ticks = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    return 10000 + static_cast<int>(ticks % 50000);
}

}  // namespace Vesk::VeskEngine::Base
