#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace Vesk::Serve {

/// nginx on a loopback port, in front of an update tree as real deployments have it: a child
/// process of this one, never a system service. Its configuration, pid file, temporary folders and
/// logs are all in `work`. Every path under "/moved/" is answered with a 302 to the same path
/// without it. Serving a folder, it behaves as a caching front that ignores what the client asks
/// for: a file with a ".gz" beside it is always sent as that, with "Content-Encoding: gzip". In
/// front of an upstream server instead, it passes each answer on as it comes, compressed when the
/// client accepts it, so that the upstream's faults reach the client through a real proxy. It is
/// ended by its process id, when stopped or destroyed, or when the thread that started it ends.
class Nginx {
public:
    struct Options {
        std::filesystem::path root;  // the tree served by path, when there is no upstream
        std::string upstream{};      // "http://127.0.0.1:PORT" to pass every request to instead
        std::filesystem::path work;  // made if missing; holds everything nginx writes
        std::string program = "nginx";
    };

    explicit Nginx(Options options);
    ~Nginx();
    Nginx(const Nginx&) = delete;
    Nginx& operator=(const Nginx&) = delete;

    /// Starts it on a free loopback port and waits until it answers as itself (a server of
    /// another program that took the port first does not count: nginx then starts on another);
    /// raises std::runtime_error with its error log when it cannot.
    void Start();
    void Stop();
    int port() const { return _port; }
    /// "http://127.0.0.1:port" followed by `path`.
    std::string Url(std::string_view path) const;
    /// One line per answered request: the path asked for, the status, the content encoding ("-"
    /// for none).
    std::string AccessLog() const;

    /// Writes "NAME.gz" beside every file under `root` (replacing stale ones), so that the front
    /// sends each compressed.
    static void CompressTree(const std::filesystem::path& root);

private:
    bool TryStart(int port, std::string& why);

    Options _options;
    pid_t _pid = -1;
    int _port = 0;
};

}  // namespace Vesk::Serve
