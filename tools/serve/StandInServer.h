#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Vesk::Serve {

/// What the server does wrong with the requests of one path, so that clients can be tried against
/// every way a download fails.
struct Fault {
    enum class Kind : std::uint8_t {
        None,        // answer normally (the body options below still apply)
        Status,      // answer `status` with a short body
        Stall,       // send `after` bytes of the body, then nothing for `milliseconds` (0: until stopped);
                     // with `after` below 0, stall before the answer
        Cut,         // declare the whole length, send `after` bytes, close the connection
        WrongBytes,  // send a body of the right length whose every byte is inverted
        Reset,       // send the headers and `after` bytes, then reset the connection
        Redirect,    // answer 302 to `location`
    };
    Kind kind = Kind::None;
    int status = 500;
    std::int64_t after = 0;
    int milliseconds = 0;
    std::string location{};
    bool chunked = false;       // no declared length
    std::size_t piece = 16384;  // bytes per write
    int pieceGapMs = 0;         // pause between writes
    int times = -1;             // requests it applies to, -1 for all
};

/// One monitoring report: the path it was posted to and its form fields in order.
struct Report {
    std::string path;
    std::vector<std::pair<std::string, std::string>> fields;
};

/// The stand-in for the servers outside the client: files of an update tree by path, head images
/// under "/heads/", and monitoring reports posted as forms under "/api/apm/". Listens on one address
/// (loopback by default) on its own threads; every member is safe from any thread.
class StandInServer {
public:
    struct Options {
        std::string root{};   // the tree served by path
        std::string heads{};  // the head images; empty for root/heads
        std::string host = "127.0.0.1";
        int port = 0;  // 0: any free port
    };

    explicit StandInServer(Options options);
    ~StandInServer();
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    /// Starts listening and returns the port; raises std::runtime_error when it cannot.
    int Start();
    /// Ends every transfer, stalled ones too, and stops listening.
    void Stop();
    int port() const;
    /// "http://host:port" followed by `path`.
    std::string Url(std::string_view path) const;

    /// Applies `fault` to requests for exactly `path` ("/dir/file.txt").
    void SetFault(const std::string& path, Fault fault);
    void ClearFaults();
    /// How many requests for `path` have arrived.
    int RequestCount(const std::string& path) const;

    std::vector<Report> Reports() const;
    /// Called, on a server thread, for every report as it arrives.
    void OnReport(std::function<void(const Report&)> listener);

private:
    struct State;
    std::unique_ptr<State> _state;
};

/// A form body's fields in order; "+" is a blank and escapes are undone.
std::vector<std::pair<std::string, std::string>> DecodeForm(std::string_view body);

}  // namespace Vesk::Serve
